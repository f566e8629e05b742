#include "services/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <optional>

#include "services/Conversions.h"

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

namespace {

// The names of the files in a picture folder, in name order (letter case
// ignored); nullopt when the folder cannot be listed. The window keeps
// answering while a long folder is read.
std::optional<QStringList> ListPictureFiles(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) return std::nullopt;
  // Linux lists a folder in no particular order; by name the same file wins
  // on every run. The name is the file's real one: Linux names are
  // case-sensitive, so an upper-cased name would point at nothing.
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  QStringList files;
  for (const QFileInfo& info : entries) {
    if (!info.isDir()) files.append(info.fileName());
    QCoreApplication::processEvents();
  }
  return files;
}

struct PictureLookups {
  int scopes = 0;
  QHash<QString, std::optional<QStringList>> folders;
  // Settings texts of the family pictures by key.
  QHash<QString, std::optional<QString>> familyPictures;
};

PictureLookups& Listings() {
  static PictureLookups listings;
  return listings;
}

}  // namespace

PictureLookupScope::PictureLookupScope() {
  ++Listings().scopes;
}

PictureLookupScope::~PictureLookupScope() {
  PictureLookups& listings = Listings();
  if (--listings.scopes > 0) return;
  listings.folders.clear();
  listings.familyPictures.clear();
}

QString FindPictureForSlave(const QString& name, const QString& bitmapFolder) {
  if (bitmapFolder.isEmpty()) return {};
  PictureLookups& listings = Listings();
  std::optional<QStringList> files;
  if (listings.scopes > 0) {
    auto it = listings.folders.constFind(bitmapFolder);
    if (it == listings.folders.cend()) it = listings.folders.insert(bitmapFolder, ListPictureFiles(bitmapFolder));
    files = *it;
  } else {
    files = ListPictureFiles(bitmapFolder);
  }
  if (!files || name.isEmpty()) return {};
  const QString wanted = name.toUpper();
  QString result;
  for (const QString& file : *files) {
    if (file.toUpper().startsWith(wanted)) result = bitmapFolder + QLatin1Char('/') + file;
  }
  return result;
}

QString GetPicturePathOfSlave(const QString& catalogPath, const QString& appPath) {
  if (catalogPath.isEmpty()) return {};
  const QString first = catalogPath.section(QLatin1Char('@'), 0, 0);
  // A field that does not begin with a number counts as family 0.
  const double family = LeadingNumber(first);
  const QStringList words = DeviceFamilyWords();
  if (family < 0 || family > words.size() - 1 || std::floor(family) != family) return {};
  const QString key = QStringLiteral("BV") + words[static_cast<int>(family)];
  std::optional<QString> text;
  if (PictureLookups& lookups = Listings(); lookups.scopes > 0) {
    auto it = lookups.familyPictures.constFind(key);
    if (it == lookups.familyPictures.cend()) it = lookups.familyPictures.insert(key, Setting(key));
    text = *it;
  } else {
    text = Setting(key);
  }
  if (!text) return {};
  return appPath + *text;
}
