// The rows of a bus view's station list and the drag text of a station.
//
// The list has one row per station address 0 to 125 (row index = address).
// An occupied row carries the kind, name, vendor and comment cells, the row
// record (the station picture's index, for a master from the catalog followed
// by "@" and its GSD file) and the station's kind. The kind is kept in the
// row itself, so that the master's row is found whatever language its kind
// cell was written in.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

class QMimeData;
class QTreeWidgetItem;

inline constexpr int kRowRecordRole = Qt::UserRole;
inline constexpr int kRowKindRole = Qt::UserRole + 1;

enum class RowKind { Free = 0, Master = 1, Slave = 2 };

// The kind the row was written with; Free for a row without a station.
RowKind KindOfRow(const QTreeWidgetItem* row);
// True when the row shows no station (its kind cell is empty).
bool RowIsFree(const QTreeWidgetItem* row);
QString RowRecord(const QTreeWidgetItem* row);
// The picture index at the start of the row record; 0 for a free row.
int RowPictureIndex(const QTreeWidgetItem* row);
// The station address the row belongs to (its text).
int32_t RowAddress(const QTreeWidgetItem* row);

// Fills a row: record, kind and the four cells (each its readable beginning).
void FillStationRow(QTreeWidgetItem* row, RowKind kind, const QString& record, const QString& type, const QString& name,
                    const QString& vendor, const QString& comment);
// Leaves the row with its address only.
void EmptyStationRow(QTreeWidgetItem* row);
// Re-addressing: the cells, record and kind go to `to`, `from` is emptied.
void MoveStationRow(QTreeWidgetItem* from, QTreeWidgetItem* to);

// The caption of a station picture after re-addressing: "(address) " and the
// first 7, 6 or 5 characters of the name for an address below 10, up to 100,
// or above 100.
QString StationTitle(int32_t address, const QString& name);

// A station dragged from the station list: "MasterMove" or "DeviceMove", the
// GSD file, the station name and the master-system number of its bus view,
// joined by "@". It travels as plain text and, so that a drop can tell it
// from any text dragged in from elsewhere, under the program's own format.
struct StationDragText {
  static constexpr const char* kMimeType = "application/x-trellan-station";
  bool master = false;
  QString gsdFile;
  QString name;
  int32_t pbNo = 0;

  QString Join() const;
  // Nullopt unless the text is exactly a station drag text: the kind, a GSD
  // file name without path, a name, and a master-system number 1 to 16.
  // The name is the part between the file and the last field, so a name
  // holding "@" is taken whole.
  static std::optional<StationDragText> Parse(const QString& text);
  // Puts the text in the data object in both forms.
  void Store(QMimeData& data) const;
};

// The text a drop carries: the program's own format when present, else the
// plain text.
QString DroppedText(const QMimeData& data);
