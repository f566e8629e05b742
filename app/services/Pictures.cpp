#include "services/Pictures.h"

#include <QFileInfo>

#include "services/ErrorDef.h"
#include "services/TrellanXml.h"

bool TestPicturePath(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && info.size() != 0;
}

QStringList DeviceFamilyWords() {
  return {QStringLiteral("General"), QStringLiteral("Drives"),  QStringLiteral("SwitchingDevices"),
          QStringLiteral("IO"),      QStringLiteral("Valves"),  QStringLiteral("Controllers"),
          QStringLiteral("HMI"),     QStringLiteral("Encoder"), QStringLiteral("NCRC"),
          QStringLiteral("Gateway"), QStringLiteral("PLCs"),    QStringLiteral("IdentSystems"),
          QStringLiteral("PA")};
}

QList<PictureCheckEntry> PictureCheckEntries() {
  // The labels are shown as they stand: both monitor pictures share one, and
  // the two station pictures of masters begin with a blank.
  QList<PictureCheckEntry> entries = {
      {QStringLiteral("TBBNew"), QStringLiteral("New-Toolbar-Icon")},
      {QStringLiteral("TBBOpen"), QStringLiteral("Open-Toolbar-Icon")},
      {QStringLiteral("TBBSave"), QStringLiteral("Save-Toolbar-Icon")},
      {QStringLiteral("TBBPrint"), QStringLiteral("Print-Toolbar-Icon")},
      {QStringLiteral("TBBPrintPreview"), QStringLiteral("PrintPreview-Toolbar-Icon")},
      {QStringLiteral("TBBDownload"), QStringLiteral("Download-Toolbar-Icon")},
      {QStringLiteral("TBBMonitorModify"), QStringLiteral("MonitorModify-Toolbar-Iconp")},
      {QStringLiteral("TBBNotMonitorModify"), QStringLiteral("MonitorModify-Toolbar-Iconp")},
      {QStringLiteral("LogoBitmap"), QStringLiteral("LogoBitmap")},
      {QStringLiteral("MasterBitmap"), QStringLiteral(" Master standard")},
      {QStringLiteral("HotMasterBitmap"), QStringLiteral(" Hot Standby Master")},
  };
  for (const char* key : {"TVProfibus", "TVProfibusSel", "TVModule", "TVModuleSel", "TVFolder", "TVFolderSel",
                          "TVFerrixMaster", "TVFerrixMasterSel"}) {
    entries.append({QString::fromLatin1(key), QString::fromLatin1(key)});
  }
  for (const QString& family : DeviceFamilyWords()) {
    for (const QString& key : {QStringLiteral("TV") + family, QStringLiteral("TV") + family + QStringLiteral("Sel"),
                               QStringLiteral("BV") + family}) {
      entries.append({key, key});
    }
  }
  return entries;
}

void TestAllPicturePaths(const QString& appPath) {
  for (const PictureCheckEntry& entry : PictureCheckEntries()) {
    // Each entry forms its own path; a key that is missing counts as a
    // missing file.
    const auto text = Setting(entry.key);
    if (!text || !TestPicturePath(appPath + *text)) ErrorDef_ErrPicturePath(entry.label);
  }
}
