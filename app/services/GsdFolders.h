// The folders of the device catalog: filling an empty catalog folder and an
// empty device-bitmap folder from what ships with the program, and the
// device-bitmap folder of a catalog folder.
#pragma once

#include <QString>

// A file name counts as a GSD file when it holds ".GS" in any letter case.
bool IsCatalogFileName(const QString& fileName);

// When the catalog folder holds no GSD file yet: with an empty file name every
// shipped GSD file (".gs" followed by at most two more characters) is copied
// into it, overwriting; with a file name that one file is copied into the
// target folder, keeping an existing file there. Nothing is reported.
void CopyGSDFilesInUserGSDPath(const QString& fileName, const QString& targetFolder, const QString& gsdPath,
                               const QString& systemGsdPath);

// When the device-bitmap folder holds no file, every shipped bitmap is copied
// into it.
void CopyBitmapFilesInUserGSDPath(const QString& bitmapPath, const QString& systemBitmapPath);

// The device-bitmap folder of a catalog folder (catalog folder & "/Bitmap"),
// made sure to exist. A "Bitmap" folder beside the catalog folder is moved
// into it only when moveOldFolder is true (a catalog folder the user chose);
// otherwise the folder is created.
QString MoveBitmapDirectory(const QString& gsdFolder, bool moveOldFolder = true);
