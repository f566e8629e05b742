// The records a bus view keeps per station picture and per bus line, and the
// shared look-ups that building a picture needs: the sorted station addresses
// of a master system, the device picture of a slave and the texts of a row.
//
// Records are typed; the joined "@" texts exist only where another window
// reads them (the picture's Tag), and parsing takes the numbers from the end so
// that a station name with "@" in it cannot move them.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct BusViewValues;
class QWidget;

// The station record of a station picture: kind, GSD file, name, picture
// index and station address ("MasterSet@file@name@index@address").
struct StationTag {
  enum class Kind { Master, Slave };
  Kind kind = Kind::Slave;
  QString gsdFile;
  QString name;
  int32_t pictureIndex = 0;
  int32_t address = 0;
  // Some writers put the blank that a number-to-text conversion reserves for
  // the sign before the picture index or the address; readers take both by
  // value, but the record other windows read keeps the writer's form.
  bool blankBeforeIndex = false;
  bool blankBeforeAddress = false;

  bool IsMaster() const { return kind == Kind::Master; }
  QString Join() const;
  // Nullopt for a text that is not a station record. The numbers are read by
  // value, so a leading blank makes no difference.
  static std::optional<StationTag> Parse(const QString& text);
};

// The record of a station's bus line: "Master@address@index" for the bus line
// itself, "Slave@address@index" for a slave's drop line.
struct LineTag {
  enum class Kind { None, Master, Slave };
  Kind kind = Kind::None;
  int32_t address = 0;
  int32_t pictureIndex = 0;

  QString Join() const;
};

// The title of a station picture: "(address) " and the first characters of the
// name (7 for a master; 7, 6 or 5 for a slave below 10, below 100, or above).
QString MasterPictureTitle(int32_t address, const QString& name);
QString SlavePictureTitle(int32_t address, const QString& name);

// The title a station picture would show if it had room for the whole name:
// "(address) name". The picture's tool tip gives it.
QString WholeStationTitle(int32_t address, const QString& name);

// A comment as the station list's comment cell shows it: its readable
// beginning, where every carriage return and line feed becomes one blank.
QString CommentCell(const QString& comment);

// A bus view's caption for its master system's title: the title's readable
// beginning (a title may be megabytes long), the whole title kept with the
// view's values.
void ShowBusTitle(BusViewValues& values, QWidget& window, const QString& title);
// The master system's title the view shows: the whole title behind its
// caption, or the caption itself when something else named the view since.
QString BusTitle(const BusViewValues& values, const QWidget& window);

// Splits an engine answer "name@file" into its name and its GSD file name. The
// file name is the last field (GSD file names never contain "@").
struct NameAndFile {
  QString name;
  QString file;
};
std::optional<NameAndFile> SplitNameAndFile(const QString& answer);
