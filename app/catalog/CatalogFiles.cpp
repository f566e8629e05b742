/*
 * Looks after the GSD files of the catalog folder: their permissions, their replacement and
 * removal, searches among them, and the boxes that ask or tell the user about them. Removal and
 * replacement both pass through SetCatalogFileWritable, which lifts the read-only state. The
 * search by property and the check for cut names ask the shared PbCore engine and read its answer
 * from TransferText, so that text has to be read before the next engine call.
 */
#include "catalog/CatalogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "catalog/CatalogRules.h"
#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

void SetCatalogFileReadOnly(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  QFile::setPermissions(
      path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void SetCatalogFileWritable(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  // Adds the write bits to the permissions the file already has, so read access for others stays
  // as it was.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

void RemoveCatalogFile(const QString& path) {
  SetCatalogFileWritable(path);
  QFile::remove(path);
}

bool CopyReplacing(const QString& source, const QString& target) {
  const QString temporary = target + QStringLiteral(".copying");
  // QFile::copy does not overwrite, so a leftover of an earlier copy would make this one fail.
  QFile::remove(temporary);
  if (!QFile::copy(source, temporary)) {
    QFile::remove(temporary);
    return false;
  }
  // QFile::rename does not overwrite either, so the target has to go first; this waits until the
  // copy is complete.
  RemoveCatalogFile(target);
  if (!QFile::rename(temporary, target)) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}

QString DeInstallRefusal(int32_t rc) {
  if (rc == PBCORE_ERR_GENERAL) return LngText("/Error/ErrFileNotFound");
  if (rc == PBCORE_ERR_GSD_IN_USE) return LngText("/Error/ErrorGSDInUse");
  return {};
}

void ShowDeInstallRefused(const QString& name, int32_t rc, const QString& title) {
  const QString reason = DeInstallRefusal(rc);
  if (!reason.isEmpty()) MsgBox(name + QChar(13) + reason, MsgInformation, title);
}

QStringList OtherInstalledFilesWhere(const QString& folder, const QString& exceptName, int32_t propertyId,
                                     const QString& value, Qt::CaseSensitivity cs) {
  PbCore& core = PbCore::Instance();
  QStringList found;
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString other = entry.fileName();
    if (!PassesGsdNameRule(other) || other.compare(exceptName, cs) == 0) continue;
    // PBCORE_GetGSDProperty reads the engine's current GSD file, so each file is made current
    // first; one the engine refuses is skipped.
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(other) < 0) continue;
    if (core.PBCORE_GetGSDProperty(propertyId, QString()) != 1) continue;
    if (core.TransferText().compare(value, cs) == 0) found << other;
  }
  return found;
}

QString InstalledCatalogName(const QString& folder, const QString& name) {
  // An exact match goes first. Otherwise the first entry in name order that differs only in case
  // is taken: "ABC.GSD" finds "abc.gsd".
  if (QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return name;
}

QString CopyGSDFileFailedTitle() {
  return QStringLiteral("CopyGSDFile ") + LngText("/Error/ErrFunction");
}

int AskReplaceCatalogFile(const QString& name) {
  return MsgBox(
      name + QChar(13) + LngText("/Error/ErrFileAlreadyExist") + QChar(13) + LngText("/Question/ReplaceCatalogGSDFile"),
      MsgYesNo | MsgQuestion, CopyGSDFileFailedTitle());
}

bool AcceptGsdCutNames(const QString& source, const QString& name) {
  PbCore& core = PbCore::Instance();
  // An unreadable file is the install's to report.
  if (core.PBCORE_GetGSDCutNames(source) <= 0 || core.TransferLength() <= 0) return true;
  const QChar cr(13);
  QString text = name + cr + cr + LngText("/Question/GSDNamesCut") + cr;
  // Each line: its number, the keyword, the line as the file has it.
  for (const QString& entry : core.TransferText().split(QLatin1Char('\n'))) {
    const QStringList parts = entry.split(QLatin1Char('@'));
    if (parts.size() < 3) continue;
    // The file's line may contain "@" itself, so everything from the third field on is kept:
    // "12@Key@a@b" shows "12, Key: a@b".
    text += cr + LngText("/Question/GSDNamesCutLine") + QLatin1Char(' ') + parts[0] + QStringLiteral(", ") + parts[1] +
            QStringLiteral(": ") + entry.section(QLatin1Char('@'), 2);
  }
  text += QString(cr) + cr + LngText("/Question/GSDNamesCutInstall");
  return MsgBox(text, MsgYesNo | MsgQuestion, LngText("/Question/GSDNamesCutTitle")) == MsgAnsYes;
}
