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

// A comment as the station list's comment cell shows it: every carriage return
// and line feed becomes one blank.
QString CommentCell(const QString& comment);

// Splits an engine answer "name@file" into its name and its GSD file name. The
// file name is the last field (GSD file names never contain "@").
struct NameAndFile {
  QString name;
  QString file;
};
std::optional<NameAndFile> SplitNameAndFile(const QString& answer);
