// What ships beside the program: the settings document with every key the
// program reads, language documents that hold the same keys, pictures that
// load, demo GSD files that the engine installs, and a demo catalog that builds,
// downloads and monitors a project of the simulated demo bus.
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QtTest>

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <string>

#include "Patience.h"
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

// One station of the simulated demo bus as the program folder ships it.
struct BusStation {
  int address = 0;
  QString gsd;
  QString name;
  QList<int> cfg;
  QString behaviour;
};

QList<BusStation> DemoBusStations(const QString& file) {
  QList<BusStation> stations;
  pugi::xml_document doc;
  if (!doc.load_file(QFile::encodeName(file).constData())) return stations;
  for (const pugi::xml_node& node : doc.child("SimulatedBus").children("Slave")) {
    BusStation station;
    station.address = node.attribute("address").as_int(-1);
    station.gsd = QString::fromUtf8(node.attribute("gsd").value());
    station.name = QString::fromUtf8(node.attribute("name").value());
    station.behaviour = QString::fromUtf8(node.attribute("behaviour").value());
    for (const QString& byte :
         QString::fromUtf8(node.attribute("cfg").value()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      station.cfg << byte.toInt(nullptr, 0);
    stations << station;
  }
  return stations;
}

// Bytes of an engine byte list ("017@033@" or "017@033"), up to its first non-number.
QList<int> ByteList(const QString& text, QString* rest = nullptr) {
  QList<int> bytes;
  qsizetype i = 0;
  while (i + 3 < text.size() && text.at(i + 3) == QLatin1Char('@') && text.mid(i, 3).toInt() >= 0 &&
         text.at(i).isDigit()) {
    bytes << text.mid(i, 3).toInt();
    i += 4;
  }
  if (i + 3 == text.size() && text.at(i).isDigit()) {
    bytes << text.mid(i, 3).toInt();
    i += 3;
  }
  if (rest) *rest = text.mid(i);
  return bytes;
}

}  // namespace

class ShippedDataTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;
  std::unique_ptr<QTemporaryDir> work_;

  // The engine of the program folder, set up as the program does it, with
  // every shipped GSD file installed. The program cannot work without this,
  // so a failure here fails the test.
  void SetUpEngineWithTheShippedCatalog() {
    PbCore& core = PbCore::Instance();
    core.SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    QVERIFY(SetTrellanXmlDok());
    const int32_t setup = core.PBCORE_Setup(*Setting("DLLName") + QLatin1Char('?') + work_->path());
    if (setup < 0) core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
    QVERIFY2(setup >= 0,
             qPrintable(QStringLiteral("engine set-up failed (%1): %2").arg(setup).arg(core.TransferText())));
    core.PBCORE_DeInstallAll();
    const QString gsd = BuiltProgramFolder() + QStringLiteral("/GSD/");
    const QStringList files = QDir(gsd).entryList({QStringLiteral("*.GSD")}, QDir::Files);
    QVERIFY(files.contains(*Setting("MasterGSDName")));
    QVERIFY(files.size() >= 5);
    for (const QString& file : files) {
      const int32_t rc = core.PBCORE_Install(gsd + file);
      QVERIFY2(rc >= 0, qPrintable(file + QStringLiteral(": ") + core.TransferText()));
    }
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TestFolder>();
    work_ = std::make_unique<QTemporaryDir>();
    Globals().ProgramFolderOverride = BuiltProgramFolder();
    ScriptMessageBoxes();
  }
  void cleanup() {
    PbCore& core = PbCore::Instance();
    if (core.IsLoaded()) {
      core.PBCORE_MonitorModify(0, 1);
      core.PBCORE_EndInit();
      core.PBCORE_Exit();
    }
    work_.reset();
    folder_.reset();
  }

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
    SetUpEngineWithTheShippedCatalog();
    if (QTest::currentTestFailed()) return;
    PbCore& core = PbCore::Instance();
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

  // The road a user takes without hardware: a project of the demo bus's
  // stations with their modules, built from the shipped catalog through the
  // engine, saved, downloaded to the simulated module and monitored.
  void demoCatalogBuildsDownloadsAndMonitorsTheDemoBus() {
    SetUpEngineWithTheShippedCatalog();
    if (QTest::currentTestFailed()) return;
    PbCore& core = PbCore::Instance();
    const QList<BusStation> stations = DemoBusStations(BuiltProgramFolder() + QStringLiteral("/Simulator/DemoBus.xml"));
    QVERIFY(stations.size() >= 4);

    // The master declares its memory, or no module could be placed.
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(*Setting("MasterGSDName")) >= 0);
    QCOMPARE(core.PBCORE_AddMaster(1, 1, QStringLiteral("Demo")), 1);

    for (const BusStation& station : stations) {
      const QString what = station.gsd + QStringLiteral(" at ") + QString::number(station.address);
      QVERIFY2(core.PBCORE_SetCurrentGSD_GetTreeViewPath(station.gsd) >= 0, qPrintable(what));
      QVERIFY2(core.PBCORE_AddSlave(1, station.address, station.name) >= 0, qPrintable(what));
      // A compact station brings its module; a modular one gets the GSD modules
      // whose configuration bytes make up the station's, in order.
      QList<int> wanted = station.cfg;
      QList<int> placed;
      const int32_t own = core.PBCORE_GetSlaveModuleCnt();
      for (int32_t m = 1; m <= own; ++m) {
        QVERIFY(core.PBCORE_GetModuleCfgData(m, core.Transfer()) >= 0);
        placed << ByteList(core.TransferText());
      }
      while (placed.size() < wanted.size()) {
        int32_t number = 0;
        int32_t found = 0;
        QList<int> foundCfg;
        for (int32_t rc = core.PBCORE_GetGSDFirstModuleName(1, core.Transfer()); rc > 0 && number < 100;
             rc = core.PBCORE_GetGSDNextModuleName(1, core.Transfer())) {
          ++number;
          const QList<int> cfg = ByteList(core.TransferText());
          if (!cfg.isEmpty() && cfg.size() > foundCfg.size() && wanted.mid(placed.size(), cfg.size()) == cfg) {
            found = number;
            foundCfg = cfg;
          }
        }
        QVERIFY2(found > 0, qPrintable(what + QStringLiteral(": no module fits")));
        // A modular station's slots begin at its Modul_Offset (slot s is position s + 1).
        const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
        const bool modular = core.PBCORE_GetGSDProperty(11, blanks) == 1 && core.TransferText().trimmed() == "1";
        const int32_t offset =
            modular && core.PBCORE_GetGSDProperty(6, blanks) == 1 ? core.TransferText().trimmed().toInt() : 0;
        const int32_t count = std::max(core.PBCORE_GetSlaveModuleCnt(), offset);
        const int32_t added = core.PBCORE_AddSlaveModule(count + 1, found);
        QVERIFY2(added >= 0, qPrintable(what + QStringLiteral(": module refused with %1").arg(added)));
        placed << foundCfg;
      }
      QCOMPARE(placed, wanted);
    }

    // Saved: the engine keeps the project in a folder of its name.
    const QString project = work_->path() + QStringLiteral("/Demo.xml");
    const QString catalog = BuiltProgramFolder() + QStringLiteral("/GSD");
    QCOMPARE(core.PBCORE_SaveXML(project + QLatin1Char('@') + catalog + QStringLiteral("@2.1.0")), 0);
    QVERIFY(QFileInfo(work_->path() + QStringLiteral("/Demo/Demo.xml")).size() > 0);

    // Downloaded to the simulated module on the path the router offers (1: the
    // path was chosen for the first time and the module's serial number taken).
    QCOMPARE(core.PBCORE_GetPathSelection(1, QString()), 1);
    const int32_t steps = core.PBCORE_CfgDownload(1);
    QVERIFY2(steps >= 0, qPrintable(QString::number(steps)));
    int32_t remaining = 0;
    int32_t result = 0;
    QElapsedTimer timer;
    timer.start();
    do {
      result = core.PBCORE_GetDownloadProgress(&remaining);
    } while (remaining > 0 && result >= 0 && timer.elapsed() < 60000);
    QCOMPARE(remaining, 0);
    QCOMPARE(result, 0);

    // Monitor mode: every station answers without a configuration fault, and an
    // echoing station's outputs come back as its inputs.
    QVERIFY(core.PBCORE_MonitorModify(1, 1) >= 0);
    const auto diagnosis = [&](int address) {
      int32_t mode = 0;
      core.PBCORE_GetSlaveDiag(address, &mode, core.Transfer());
      return mode;
    };
    const auto inputs = [&](int address) {
      int32_t state = -1;
      return core.PBCORE_GetModuleIOInStr(address, 1, 0, &state, core.Transfer()) >= 0 ? core.TransferText()
                                                                                       : QString();
    };
    for (const BusStation& station : stations) {
      // 1: the station exchanges data; 2: it does and reports a diagnosis of its own.
      QTRY_VERIFY2_WITH_TIMEOUT(diagnosis(station.address) >= 1, qPrintable(station.gsd), kPatience);
    }
    const auto echo = std::find_if(stations.begin(), stations.end(),
                                   [](const BusStation& s) { return s.behaviour == QLatin1String("echo"); });
    QVERIFY(echo != stations.end());
    QCOMPARE(core.PBCORE_SetModuleIOOutStr(echo->address, 1, 0, QStringLiteral("0x5A,0xC3")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(inputs(echo->address), QStringLiteral("0x5A;0xC3"), kPatience);
    QCOMPARE(core.PBCORE_MonitorModify(0, 1), 1);
  }
};

QTEST_MAIN(ShippedDataTest)
#include "test_shipped_data.moc"
