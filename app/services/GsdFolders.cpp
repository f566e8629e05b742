/*
 * Fills the user's catalog and bitmap folders from the shipped ones and settles where a catalog's
 * bitmap folder lies. Both fill functions list the user's folder with FilesOf first and stop when
 * it is missing or already populated. Failed copies are passed over without a message.
 */
#include "services/GsdFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// listed tells a missing folder from an empty one. An empty name is refused because QDir would
// take it as the current directory.
QFileInfoList FilesOf(const QString& folder, bool* listed) {
  const QDir dir(folder);
  *listed = !folder.isEmpty() && dir.exists();
  if (!*listed) return {};
  return dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

bool CopyOver(const QString& source, const QString& target) {
  // QFile::copy does not replace an existing file, so the old one has to go first.
  if (QFileInfo::exists(target) && !QFile::remove(target)) return false;
  return QFile::copy(source, target);
}

// ".gs" followed by at most two more characters, in any letter case.
bool IsShippedGsdName(const QString& fileName) {
  const QString lower = fileName.toLower();
  const qsizetype at = lower.indexOf(QLatin1String(".gs"));
  if (at < 0) return false;
  // Counts from the g: unit.gsd gives 8 - 5 = 3 and passes, unit.gsd.bak gives 12 - 5 = 7 and does
  // not.
  return lower.size() - (at + 1) <= 4;
}

}  // namespace

bool IsCatalogFileName(const QString& fileName) {
  return fileName.toUpper().contains(QLatin1String(".GS"));
}

void CopyGSDFilesInUserGSDPath(const QString& fileName, const QString& targetFolder, const QString& gsdPath,
                               const QString& systemGsdPath) {
  bool listed = false;
  for (const QFileInfo& info : FilesOf(gsdPath, &listed)) {
    if (IsCatalogFileName(info.fileName())) return;
    // Pending events are handled between files so the windows keep responding; their handlers can
    // run before the copying is done.
    QCoreApplication::processEvents();
  }
  if (!listed) return;

  if (!fileName.isEmpty()) {
    // The name comes from the settings; it names a file of the shipped folder,
    // never a path elsewhere. An existing file of that name stays as it is.
    if (fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")) return;
    QFile::copy(systemGsdPath + QLatin1Char('/') + fileName, targetFolder + QLatin1Char('/') + fileName);
    return;
  }
  for (const QFileInfo& info : FilesOf(systemGsdPath, &listed)) {
    if (IsShippedGsdName(info.fileName())) CopyOver(info.filePath(), gsdPath + QLatin1Char('/') + info.fileName());
    QCoreApplication::processEvents();
  }
}

void CopyBitmapFilesInUserGSDPath(const QString& bitmapPath, const QString& systemBitmapPath) {
  bool listed = false;
  // FilesOf has to run before listed is read, which the left-to-right order of || ensures.
  if (!FilesOf(bitmapPath, &listed).isEmpty() || !listed) return;
  for (const QFileInfo& info : FilesOf(systemBitmapPath, &listed)) {
    CopyOver(info.filePath(), bitmapPath + QLatin1Char('/') + info.fileName());
    QCoreApplication::processEvents();
  }
}

QString MoveBitmapDirectory(const QString& gsdFolder, bool moveOldFolder) {
  const QString result = gsdFolder + QStringLiteral("/Bitmap");
  if (QFileInfo::exists(result)) return result;
  if (gsdFolder.isEmpty()) return result;
  QString folder = gsdFolder;
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // With the trailing slash left on, /cat/gsd/ would be its own parent; without it the parent is
  // /cat and the old folder /cat/Bitmap.
  const QString parent = QFileInfo(folder).absolutePath();
  const QString old = parent + QStringLiteral("/Bitmap");
  if (moveOldFolder && QFileInfo(old).isDir() && QDir().rename(old, result)) return result;
  // Reached also when the rename fails; mkpath creates missing parent folders as well.
  QDir().mkpath(result);
  return result;
}
