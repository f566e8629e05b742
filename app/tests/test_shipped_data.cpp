// What ships beside the program: the settings document with every key the
// program reads, language documents that hold the same keys, pictures that
// load, and demo GSD files that the engine installs.
#include <QImage>
#include <QtTest>

#include <pugixml.hpp>

#include <set>
#include <string>

#include "TestFolder.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

const char* const kFamilies[] = {"General", "Drives", "SwitchingDevices", "IO",   "Valves",       "Controllers", "HMI",
                                 "Encoder", "NCRC",   "Gateway",          "PLCs", "IdentSystems", "PA"};

QStringList PictureKeys() {
  QStringList keys = {"BigIcon",      "BusViewIcon", "HotMasterBitmap", "LogoBitmap",
                      "MasterBitmap", "SlaveBitmap", "SplashScreen"};
  for (const char* b :
       {"New", "Open", "Save", "Print", "PrintPreview", "Download", "MonitorModify", "NotMonitorModify"})
    keys << QStringLiteral("TBB") + QLatin1String(b);
  for (const char* t : {"Profibus", "Module", "Folder", "FerrixMaster"}) {
    keys << QStringLiteral("TV") + QLatin1String(t) << QStringLiteral("TV") + QLatin1String(t) + QStringLiteral("Sel");
  }
  for (const char* f : kFamilies) {
    keys << QStringLiteral("TV") + QLatin1String(f) << QStringLiteral("TV") + QLatin1String(f) + QStringLiteral("Sel")
         << QStringLiteral("BV") + QLatin1String(f);
  }
  return keys;
}

// Every element path of a document that holds text, as "/Section/Key".
std::set<std::string> TextPaths(const QString& file) {
  pugi::xml_document doc;
  std::set<std::string> paths;
  if (!doc.load_file(QFile::encodeName(file).constData())) return paths;
  std::function<void(const pugi::xml_node&, const std::string&)> walk = [&](const pugi::xml_node& node,
                                                                            const std::string& path) {
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string p = path + "/" + child.name();
      if (child.first_child().type() == pugi::node_pcdata || !child.first_child()) paths.insert(p);
      walk(child, p);
    }
  };
  walk(doc.document_element(), "");
  return paths;
}

}  // namespace

class ShippedDataTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;

 private slots:
  void init() {
    folder_ = std::make_unique<TestFolder>();
    Globals().ProgramFolderOverride = BuiltProgramFolder();
    ScriptMessageBoxes();
  }
  void cleanup() { folder_.reset(); }

  void settingsHoldEveryKeyTheProgramReads() {
    QVERIFY(SetTrellanXmlDok());
    QStringList keys = PictureKeys();
    keys << "DLLName"
         << "DPV1_MC2"
         << "DefaultProjectPath"
         << "LblVersionQVMLINK"
         << "MasterGSDName"
         << "MaxMaster"
         << "ModuleType"
         << "TrellanTitel"
         << "ShowSplashScreen"
         << "TagArray"
         << "Vendor";
    QCOMPARE(keys.size(), 73);
    for (const QString& key : keys) QVERIFY2(Setting(key).has_value(), qPrintable(key));
    for (const char* key :
         {"HotStandbyEn", "HsbySwitchoverTime", "HsbyWdFactor_BD_9K6", "HsbyWdFactor_BD_19K2", "HsbyWdFactor_BD_45K45",
          "HsbyWdFactor_BD_93K75", "HsbyWdFactor_BD_187K5", "HsbyWdFactor_BD_500K", "HsbyWdFactor_BD_1M5",
          "HsbyWdFactor_BD_3M", "HsbyWdFactor_BD_6M", "HsbyWdFactor_BD_12M"}) {
      const auto text = RootSetting(QLatin1String(key));
      QVERIFY2(text && !text->isEmpty(), key);
    }
    QCOMPARE(*Setting("DLLName"), QStringLiteral("libqvmlink.so"));
    QCOMPARE(*Setting("ShowSplashScreen"), QStringLiteral("1"));
    // The standard edition: no customer vendor word.
    QVERIFY(!Setting("Vendor")->contains(QLatin1String("Varnex")));
  }

  void everyPictureKeyNamesALoadablePicture() {
    QVERIFY(SetTrellanXmlDok());
    for (const QString& key : PictureKeys()) {
      const QString path = ProgramFile(*Setting(key));
      QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
      QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    QCOMPARE(QImage(ProgramFile(*Setting("SplashScreen"))).size(), QSize(505, 277));
  }

  void languagesHoldTheSameKeys() {
    const QString folder = BuiltProgramFolder() + QStringLiteral("/XML/Language/");
    const auto english = TextPaths(folder + QStringLiteral("English.xml"));
    const auto german = TextPaths(folder + QStringLiteral("German.xml"));
    QVERIFY(english.size() > 150);
    std::vector<std::string> onlyOne;
    std::set_symmetric_difference(english.begin(), english.end(), german.begin(), german.end(),
                                  std::back_inserter(onlyOne));
    QVERIFY2(onlyOne.empty(), onlyOne.empty() ? "" : onlyOne.front().c_str());
  }

  void everyErrorBoxFindsItsTexts() {
    for (const char* language : {"English", "German"}) {
      Globals().LanguageName = QLatin1String(language);
      QVERIFY(SetTrellanXmlLng());
      QVERIFY(Lng(QStringLiteral("/LanguageMenu")).has_value());
      for (int code = -40; code <= 1; ++code) {
        const ErrorBoxSpec box = ErrorDef_BoxFor(code);
        if (box.messageKey != nullptr && *box.messageKey)
          QVERIFY2(Lng(QLatin1String(box.messageKey)).has_value(), box.messageKey);
        if (box.titleKey != nullptr) QVERIFY2(Lng(QLatin1String(box.titleKey)).has_value(), box.titleKey);
      }
      QStringList keys = {"/Error/ErrMonitorModifyMode", "/Error/ErrDownLoad",        "/Error/ErrDownLoadText",
                          "/Error/ErrOffline",           "/Error/ErrBitmapPath",      "/Error/ErrGSDRuntime1",
                          "/Error/ErrGSDRuntime2",       "/Error/ErrGSDRuntimeTitel", "/HW_Error/ErrInfo"};
      for (int i = 0; i <= 10; ++i) keys << QStringLiteral("/HW_Error/Err%1").arg(i);
      for (const QString& key : keys) QVERIFY2(Lng(key).has_value(), qPrintable(key));
      // Every link status has its own wording.
      for (int status : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x1000, 0x1001, 0x1002, 0x1003})
        QVERIFY(ErrorDef_LinkStatusText(status, QStringLiteral("x")).size() > 3);
    }
  }

  void demoGsdFilesInstall() {
    PbCore& core = PbCore::Instance();
    core.SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    QVERIFY(SetTrellanXmlDok());
    QTemporaryDir work;
    const int32_t setup = core.PBCORE_Setup(*Setting("DLLName") + QLatin1Char('?') + work.path());
    if (setup < 0) {
      core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
      QSKIP(qPrintable(QStringLiteral("engine set-up failed (%1): %2").arg(setup).arg(core.TransferText())));
    }
    const QString gsd = BuiltProgramFolder() + QStringLiteral("/GSD/");
    const QStringList files = QDir(gsd).entryList({QStringLiteral("*.GSD")}, QDir::Files);
    QVERIFY(files.contains(*Setting("MasterGSDName")));
    QVERIFY(files.size() >= 5);
    for (const QString& file : files) {
      const int32_t rc = core.PBCORE_Install(gsd + file);
      QVERIFY2(rc >= 0, qPrintable(file + QStringLiteral(": ") + core.TransferText()));
    }
    // The slaves cover several device families; the master names none.
    const QList<QPair<QString, int>> families = {
        {"ZEP0B10.GSD", 3}, {"ZEP0B11.GSD", 3}, {"ZEP0B12.GSD", 1}, {"ZEP0B13.GSD", 7}};
    for (const auto& [file, family] : families) {
      QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(file) >= 0);
      const QString path = core.TransferText();
      QCOMPARE(int(LeadingNumber(path.section(QLatin1Char('@'), 0, 0))), family);
      QVERIFY(path.contains(QStringLiteral("ZEP Automation")));
    }
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(*Setting("MasterGSDName")) >= 0);
    QVERIFY(core.TransferText().section(QLatin1Char('@'), 0, 0).trimmed().isEmpty());
    // The modular station offers its plug-in modules.
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B11.GSD")) >= 0);
    int modules = 0;
    for (int32_t rc = core.PBCORE_GetGSDFirstModuleName(0, core.Transfer()); rc > 0 && modules < 50;
         rc = core.PBCORE_GetGSDNextModuleName(0, core.Transfer()))
      ++modules;
    QCOMPARE(modules, 8);
  }
};

QTEST_MAIN(ShippedDataTest)
#include "test_shipped_data.moc"
