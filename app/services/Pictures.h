// The picture files named in the settings document: the file test that the
// program applies before it uses a file, and the start-up check that names
// every missing picture before the main window loads them.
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
