#include "catalog/CatalogFiles.h"

#include <QFile>
#include <QFileInfo>

#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

void SetCatalogFileReadOnly(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  QFile::setPermissions(
      path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void SetCatalogFileWritable(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

void RemoveCatalogFile(const QString& path) {
  SetCatalogFileWritable(path);
  QFile::remove(path);
}

bool CopyReplacing(const QString& source, const QString& target) {
  const QString temporary = target + QStringLiteral(".copying");
  QFile::remove(temporary);
  if (!QFile::copy(source, temporary)) {
    QFile::remove(temporary);
    return false;
  }
  RemoveCatalogFile(target);
  if (!QFile::rename(temporary, target)) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}

void ShowDeInstallRefused(const QString& name, int32_t rc) {
  const QChar cr(13);
  if (rc == PBCORE_ERR_GENERAL) {
    MsgBox(name + cr + LngText("/Error/ErrFileNotFound"), MsgInformation, LngText("/Question/DeinstallGSDTitle"));
  } else if (rc == PBCORE_ERR_GSD_IN_USE) {
    MsgBox(name + cr + LngText("/Error/ErrorGSDInUse"), MsgInformation, LngText("/Question/DeinstallGSDTitle"));
  }
}

QString CopyGSDFileFailedTitle() {
  return QStringLiteral("CopyGSDFile ") + LngText("/Error/ErrFunction");
}

int AskReplaceCatalogFile(const QString& name) {
  return MsgBox(
      name + QChar(13) + LngText("/Error/ErrFileAlreadyExist") + QChar(13) + LngText("/Question/ReplaceCatalogGSDFile"),
      MsgYesNo | MsgQuestion, CopyGSDFileFailedTitle());
}
