// The picture files named in the settings document: the file test that the
// program applies before it uses a file, and the start-up check that names
// every missing picture before the main window loads them; and the choice of
// a slave's station picture.
#pragma once

#include <QString>
#include <QStringList>

// True when a file exists at the path and is not empty; never shows a message.
bool TestPicturePath(const QString& path);

// One entry of the start-up check: the key below "/TRELLAN/MENU/STANDARD/"
// and the label that names it in the missing-picture message.
struct PictureCheckEntry {
  QString key;
  QString label;
};
// The 58 entries, in the order they are checked.
QList<PictureCheckEntry> PictureCheckEntries();

// Family words of the GSD slave families 0 to 12, in number order.
QStringList DeviceFamilyWords();

// Checks every entry below the program folder (appPath followed by the key's
// text) and shows one information box for each missing file.
void TestAllPicturePaths(const QString& appPath);

// The device bitmap of a slave: the file in the device bitmap folder whose
// name begins with `name` (letter case ignored), as folder + "/" + the file's
// own name. Of several matches the last one in name order counts. Empty when
// the name is empty, nothing matches or the folder cannot be listed. Callers
// pass the Bitmap_Device value of the slave's GSD file.
QString FindPictureForSlave(const QString& name, const QString& bitmapFolder);

// While one lives, FindPictureForSlave reads each folder once and
// GetPicturePathOfSlave each settings entry once, and they answer from what
// they read: a project load looks a picture up for every station of every
// master system. What was read goes with the last one.
class PictureLookupScope {
 public:
  PictureLookupScope();
  ~PictureLookupScope();
  PictureLookupScope(const PictureLookupScope&) = delete;
  PictureLookupScope& operator=(const PictureLookupScope&) = delete;
};

// The station picture of the device family named by the first "@" field of a
// catalog path (0 General to 12 PA): appPath followed by the settings text of
// "BV" + family word. Empty for an empty path, another number, or a family
// whose key cannot be read. The file is not tested.
QString GetPicturePathOfSlave(const QString& catalogPath, const QString& appPath);
