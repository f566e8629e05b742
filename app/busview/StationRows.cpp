/*
 * Keeps what a station list row knows about its station in the row item itself, and turns a
 * dragged station into text and back. Filling and emptying both go through one function, so
 * record, kind and cells change together, and the readers take their answers from those same roles
 * and cells. A drag is joined and stored in two forms; on a drop the text is picked first and then
 * has to pass the strict parser.
 */
#include "busview/StationRows.h"

#include <QMimeData>
#include <QStringList>
#include <QTreeWidgetItem>

#include "services/Conversions.h"
#include "services/OutsideText.h"

namespace {

// Cells 1 to 4 belong to the station; cell 0 holds the row's address and is never moved or cleared
// here.
constexpr int kCells = 4;
const QString kMasterMove = QStringLiteral("MasterMove");
const QString kDeviceMove = QStringLiteral("DeviceMove");
constexpr int32_t kMasterSystems = 16;

// A GSD file as the catalog names it: a file name, never a path.
bool PlainFileName(const QString& name) {
  return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

RowKind KindOfRow(const QTreeWidgetItem* row) {
  if (row == nullptr) return RowKind::Free;
  const int kind = row->data(0, kRowKindRole).toInt();
  // A row that was never filled has no stored kind, which reads as 0 and so as Free.
  return kind == 1 ? RowKind::Master : kind == 2 ? RowKind::Slave : RowKind::Free;
}

bool RowIsFree(const QTreeWidgetItem* row) {
  return row == nullptr || row->text(1).isEmpty();
}

QString RowRecord(const QTreeWidgetItem* row) {
  return row == nullptr ? QString() : row->data(0, kRowRecordRole).toString();
}

int RowPictureIndex(const QTreeWidgetItem* row) {
  // The range is checked on the double, before the cast; 32767 is the largest index an int16_t
  // picture index can hold.
  const double value = LeadingNumber(RowRecord(row));
  return value >= 1 && value <= 32767 ? static_cast<int>(value) : 0;
}

int32_t RowAddress(const QTreeWidgetItem* row) {
  // Address 0 is a valid station, so a missing row answers -1.
  return row == nullptr ? -1 : static_cast<int32_t>(LeadingNumber(row->text(0)));
}

void FillStationRow(QTreeWidgetItem* row, RowKind kind, const QString& record, const QString& type, const QString& name,
                    const QString& vendor, const QString& comment) {
  if (row == nullptr) return;
  row->setData(0, kRowRecordRole, record);
  // An empty type stores kind 0 whatever `kind` says, so KindOfRow and RowIsFree agree.
  row->setData(0, kRowKindRole, type.isEmpty() ? 0 : static_cast<int>(kind));
  row->setText(1, type);
  // Names, vendors and comments come from project and GSD files: the view
  // lays out a cell's text whenever it paints or measures it.
  row->setText(2, ReadableBeginning(name));
  row->setText(3, ReadableBeginning(vendor));
  row->setText(4, ReadableBeginning(comment));
}

void EmptyStationRow(QTreeWidgetItem* row) {
  FillStationRow(row, RowKind::Free, QString(), QString(), QString(), QString(), QString());
}

void MoveStationRow(QTreeWidgetItem* from, QTreeWidgetItem* to) {
  // Moving a row onto itself must stop here, or the final emptying would wipe the station.
  if (from == nullptr || to == nullptr || from == to) return;
  to->setData(0, kRowRecordRole, from->data(0, kRowRecordRole));
  to->setData(0, kRowKindRole, from->data(0, kRowKindRole));
  for (int cell = 1; cell <= kCells; ++cell) to->setText(cell, from->text(cell));
  EmptyStationRow(from);
}

QString StationTitle(int32_t address, const QString& name) {
  const int digits = address < 10 ? 1 : (address > 100 ? 3 : 2);
  // Address 42 counts two digits, so "(42) " is followed by six characters of the name.
  return QLatin1Char('(') + QString::number(address) + QStringLiteral(") ") + name.left(8 - digits);
}

QString StationDragText::Join() const {
  return QStringList{master ? kMasterMove : kDeviceMove, gsdFile, name, QString::number(pbNo)}.join(QLatin1Char('@'));
}

std::optional<StationDragText> StationDragText::Parse(const QString& text) {
  const QStringList fields = text.split(QLatin1Char('@'));
  if (fields.size() < 4) return std::nullopt;
  StationDragText drag;
  if (fields.first() == kMasterMove)
    drag.master = true;
  else if (fields.first() != kDeviceMove)
    return std::nullopt;
  drag.gsdFile = fields[1];
  if (!PlainFileName(drag.gsdFile)) return std::nullopt;
  drag.name = fields.mid(2, fields.size() - 3).join(QLatin1Char('@'));
  // The bus view's number exactly as it is written: digits only.
  const QString& number = fields.last();
  bool ok = false;
  drag.pbNo = number.toInt(&ok);
  // Comparing with the number written out again refuses forms toInt accepts, such as "+3" or "03".
  if (!ok || number != QString::number(drag.pbNo) || drag.pbNo < 1 || drag.pbNo > kMasterSystems) return std::nullopt;
  return drag;
}

void StationDragText::Store(QMimeData& data) const {
  const QString text = Join();
  data.setText(text);
  data.setData(QString::fromLatin1(kMimeType), text.toUtf8());
}

QString DroppedText(const QMimeData& data) {
  const QString own = QString::fromLatin1(StationDragText::kMimeType);
  if (data.hasFormat(own)) return QString::fromUtf8(data.data(own));
  return data.hasText() ? data.text() : QString();
}
