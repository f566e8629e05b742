// The network scan window against the built engine and the simulated master
// module with its demo bus: the rows of a scan, stations already in the
// project, scans that find nothing or fail, the buttons and the hover help,
// the records of the adopted stations and every way of leaving the window.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <cstring>

#include "BusViewFixture.h"
#include "CaptionTable.h"
#include "ChildControl.h"
#include "Patience.h"
#include "SimModule.h"
#include "dialogs/frmHelp.h"
#include "online/NetworkScan.h"
#include "online/NetworkScanCaller.h"
#include "online/NetworkscanProgressbar.h"
#include "online/SetSlaveAdress.h"
#include "services/AppGlobals.h"
#include "services/OutsideText.h"
#include "services/WindowHelpers.h"

namespace {

QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

QString Fixture(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/app/online/tests/fixtures/") + name;
}

// A bus view as the scan sees it.
class FakeCaller : public NetworkScanCaller {
 public:
  QList<PlacedStation> stations;
  QString moduleListGsd;
  QStringList moduleListNames;
  int16_t activeIndex = 0;
  uint8_t startedMaster = 0;
  QList<QStringList> adopted;  // one entry per CreateBusConfiguration
  QList<PlacedStation> PlacedStations() const override { return stations; }
  void SetActiveIndex(int16_t index) override { activeIndex = index; }
  QString ModuleListGsdFile() const override { return moduleListGsd; }
  QStringList ModuleListNames() const override { return moduleListNames; }
  uint8_t ScanStartedMaster() const override { return startedMaster; }
  void SetScanStartedMaster(uint8_t value) override { startedMaster = value; }
  int32_t CreateBusConfiguration(const QStringList& rows, int16_t count) override {
    adopted.append(rows.mid(0, count));
    return 1;
  }
};

struct ExpectedRow {
  const char* state;  // language key of column 1, "" for a module row
  ScanMark mark;
  uint32_t markColor;
  const char* address;
  const char* ident;
  const char* module;
  const char* gsd;
};

}  // namespace

class NetworkScanTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  int liveListReads_ = 0;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }
  static QString BlankText() { return QString(PbCore::kCapacity, QLatin1Char(' ')); }

  // As the bus view's scan command does: the path opened and the master
  // module started, so that it can ask the stations for their identity.
  static void StartMaster() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_GetPathSelection(1, QString()) >= 0);
    const int32_t state = core.PBCORE_IsMasterInitialized(1);
    QVERIFY(core.PBCORE_InitMaster(1, 1, state) >= 0);
  }

  void CheckRows(const NetworkScan& scan, const QList<ExpectedRow>& rows) {
    // One empty row closes the table.
    QCOMPARE(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan")->rowCount(), rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
      const int row = i + 1;
      const ExpectedRow& e = rows[i];
      const QByteArray where = "row " + QByteArray::number(row);
      QVERIFY2(scan.Mark(row) == e.mark, where);
      if (e.mark != ScanMark::None) QVERIFY2(scan.CellColor(row, NetworkScan::ColMark) == e.markColor, where);
      QCOMPARE(scan.CellText(row, NetworkScan::ColState), *e.state ? Text(e.state) : QString());
      QCOMPARE(scan.CellText(row, NetworkScan::ColAddress), QLatin1String(e.address));
      QCOMPARE(scan.CellText(row, NetworkScan::ColIdent), QLatin1String(e.ident));
      QCOMPARE(scan.CellText(row, NetworkScan::ColModule), QLatin1String(e.module));
      QCOMPARE(scan.CellText(row, NetworkScan::ColGsd), QLatin1String(e.gsd));
    }
    QVERIFY(scan.CellText(rows.size() + 1, NetworkScan::ColModule).isEmpty());
  }

 private slots:
  void init() {
    QVERIFY(StartSimulatedBus(fx_, sim_));
    BusViewFixture::AddMasterSystem(1, 1, {3, 5});
    StartMaster();
    liveListReads_ = 0;
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      if (std::strcmp(name, "PBCORE_GetFirstLLModuleInfo") == 0) ++liveListReads_;
      return std::nullopt;
    });
  }
  void cleanup() {
    PbCore::Instance().SetResultOverride(nullptr);
    PbCore::Instance().PBCORE_EndInit();
    Globals().OemVariant = 0;
    sim_.reset();
    fx_.reset();
  }

  void scanOfTheDemoBusListsEveryStation() {
    FakeCaller caller;
    NetworkscanProgressbar progress;
    progress.GetDataFromMainForm(nullptr);
    progress.show();
    NetworkScan scan;
    QVERIFY(scan.GetDataFromMainForm(1, 1, 1, &caller));
    // The first scan ran inside and closed the progress window.
    QVERIFY(!progress.isVisible());
    QCOMPARE(progress.ProgressBar->value(), 100);
    QCOMPARE(liveListReads_, 1);

    const uint32_t green = NetworkScan::kGreen;
    CheckRows(
        scan,
        {
            {"/MasterInConfig", ScanMark::Fixed, green, "1", "0x0A1C", "-", "ZEPF0A1C.GSD"},
            {"/SlaveNotInConfig", ScanMark::Selected, green, "3", "0x0B10", "16 DI / 16 DO", "ZEP0B10.GSD"},
            {"/SlaveNotInConfig", ScanMark::Selected, green, "4", "0x0B11", "DI 16 x DC 24 V", "ZEP0B11.GSD"},
            {"", ScanMark::None, 0, "", "", "DO 16 x DC 24 V / 0.5 A", ""},
            {"", ScanMark::None, 0, "", "", "AI 2 x U/I 12 bit", ""},
            {"/SlaveNotInConfig", ScanMark::Selected, green, "5", "0x0B12", "PPO 1: 4 PKW + 2 PZD", "ZEP0B12.GSD"},
            {"/SlaveNotInConfig", ScanMark::Selected, green, "6", "0x0B13", "Position 32 bit", "ZEP0B13.GSD"},
        });
    // Addresses and idents are shown whole.
    for (int column : {int(NetworkScan::ColAddress), int(NetworkScan::ColIdent)})
      QVERIFY(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan")->columnWidth(column) >=
              static_cast<QAbstractItemView*>(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan"))
                  ->sizeHintForColumn(column));
    QCOMPARE(scan.CellText(2, NetworkScan::ColModel), QStringLiteral("ZIO 16DI/16DO compact"));
    QCOMPARE(scan.CellText(2, NetworkScan::ColVendor), QStringLiteral("ZEP Automation"));
    QCOMPARE(scan.CellColor(2, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kBlack));
    QCOMPARE(scan.Findings().ScannedSlaveAddresses, (std::vector<int32_t>{3, 4, 5, 6, 0}));
    QVERIFY(scan.Findings().DifferingPictures.isEmpty());
    QVERIFY(scan.Findings().GsdChoices.empty());
    QCOMPARE(scan.windowTitle(), Text("/MasterProperty/NSCaption"));
    // The buttons' row ends the window: no empty strip below it.
    QVERIFY(scan.height() - Child<QPushButton>(&scan, "cmdCancel")->geometry().bottom() <= TwipsToPixels(120));
    QCOMPARE(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan")->horizontalHeaderItem(6)->text(),
             Text("/MasterProperty/NetworkScanHeader6"));
    QCOMPARE(Child<QPushButton>(&scan, "cmdRescan")->text(), GetMenuWithAlt(Text("/CmdRescan")));
    for (QPushButton* button :
         {Child<QPushButton>(&scan, "cmdSelectAll"), Child<QPushButton>(&scan, "cmdDeselectAll"),
          Child<QPushButton>(&scan, "cmdRescan"), Child<QPushButton>(&scan, "cmdAdoptSelectedSlaves"),
          Child<QPushButton>(&scan, "cmdCancel"), Child<QPushButton>(&scan, "cmdHelp")})
      QVERIFY(button->isEnabled());
    QVERIFY(!Child<QPushButton>(&scan, "cmdAddress")->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(Boxes().shown.isEmpty());
  }

  void configuredStationsAreRecognised() {
    // The view holds slaves at 3 and 5, both with the compact I/O station's
    // file: station 3 matches, station 5 is another device.
    FakeCaller caller;
    caller.stations = {{1, QString::fromLatin1(kMasterGsd), 1},
                       {2, QString::fromLatin1(kSlaveGsd), 3},
                       {3, QString::fromLatin1(kSlaveGsd), 5}};
    // Another master on the bus whose device no installed file describes.
    QCOMPARE(sim_->AddBusMaster(20, 0x1234), 0);
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    QCOMPARE(scan.CellText(2, NetworkScan::ColState), Text("/SlaveInConfig"));
    QVERIFY(scan.Mark(2) == ScanMark::Fixed);
    QCOMPARE(scan.CellColor(2, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGreen));
    const int row5 = 6;  // the master, station 3, and station 4 on rows 3 to 5
    QCOMPARE(scan.CellText(row5, NetworkScan::ColAddress), QStringLiteral("5"));
    QCOMPARE(scan.CellText(row5, NetworkScan::ColState), Text("/SlaveDiffer"));
    QVERIFY(scan.Mark(row5) == ScanMark::Unselected);
    QCOMPARE(scan.CellColor(row5, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kDarkRed));
    // The scanned device's own file is chosen, not the configured one.
    QCOMPARE(scan.CellText(row5, NetworkScan::ColGsd), QStringLiteral("ZEP0B12.GSD"));
    QCOMPARE(scan.Findings().DifferingPictures, QStringLiteral("3@"));
    QCOMPARE(caller.activeIndex, int16_t(3));

    const int masterRow = 8;
    QCOMPARE(scan.CellText(masterRow, NetworkScan::ColAddress), QStringLiteral("20"));
    QCOMPARE(scan.CellText(masterRow, NetworkScan::ColState), Text("/MasterNotInConfig"));
    QVERIFY(scan.Mark(masterRow) == ScanMark::Fixed);
    QCOMPARE(scan.CellColor(masterRow, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGrey));
    QCOMPARE(scan.CellText(masterRow, NetworkScan::ColModule), QStringLiteral("-"));
    QCOMPARE(scan.CellText(masterRow, NetworkScan::ColGsd), Text("/NoGSDFound"));
    QCOMPARE(scan.CellColor(masterRow, NetworkScan::ColGsd), std::optional<uint32_t>(NetworkScan::kRed));
    QCOMPARE(scan.CellText(masterRow, NetworkScan::ColModel), Text("/Unknown"));
    // Masters are never counted among the scanned slaves.
    QCOMPARE(scan.Findings().ScannedSlaveAddresses, (std::vector<int32_t>{3, 4, 5, 6, 0}));
  }

  // A module not started (the scan leaves it so on a project that breaks a
  // rule) reads no station's diagnosis, so no ident: the project's stations
  // are still recognised at their addresses, their configuration bytes read
  // by their own files; a station the project does not hold stays unknown.
  void anUnstartedModuleShowsTheProjectsStations() {
    PbCore::Instance().PBCORE_EndInit();
    sim_->Reset();
    QVERIFY(PbCore::Instance().PBCORE_GetPathSelection(1, QString()) >= 0);
    FakeCaller caller;
    caller.stations = {{1, QString::fromLatin1(kMasterGsd), 1},
                       {2, QStringLiteral("ZEP0B10.GSD"), 3},
                       {3, QStringLiteral("ZEP0B11.GSD"), 4},
                       {4, QStringLiteral("ZEP0B12.GSD"), 5}};
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    const uint32_t green = NetworkScan::kGreen;
    const QByteArray noGsd = Text("/NoGSDFound").toLatin1();
    CheckRows(scan,
              {
                  {"/SlaveInConfig", ScanMark::Fixed, green, "3", "------", "16 DI / 16 DO", "ZEP0B10.GSD"},
                  {"/SlaveInConfig", ScanMark::Fixed, green, "4", "------", "DI 16 x DC 24 V", "ZEP0B11.GSD"},
                  {"", ScanMark::None, 0, "", "", "DO 16 x DC 24 V / 0.5 A", ""},
                  {"", ScanMark::None, 0, "", "", "AI 2 x U/I 12 bit", ""},
                  {"/SlaveInConfig", ScanMark::Fixed, green, "5", "------", "PPO 1: 4 PKW + 2 PZD", "ZEP0B12.GSD"},
                  {"/SlaveNotInConfig", ScanMark::Fixed, NetworkScan::kGrey, "6", "------", "0xD1", noGsd.constData()},
              });
    QCOMPARE(scan.CellText(1, NetworkScan::ColModel), QStringLiteral("ZIO 16DI/16DO compact"));
    QCOMPARE(scan.CellText(1, NetworkScan::ColVendor), QStringLiteral("ZEP Automation"));
    QVERIFY(scan.Findings().DifferingPictures.isEmpty());
    QCOMPARE(caller.activeIndex, int16_t(0));
  }

  // Without idents only a station's configuration bytes tell which device
  // answers. Where they fit the project's station at the address, the row
  // is in the configuration: at 3 they are the bytes the station holds,
  // though the file the view names for it is not installed; at 4 its file's
  // modules make them up. Where they do not (the inverter answers at 5,
  // where the project holds the compact I/O station), the row says that the
  // device there differs, names no device and cannot be adopted, Select all
  // and all: the project's station is not taken for it.
  void withoutIdentsTheBytesTellWhetherTheProjectsStationAnswers() {
    PbCore::Instance().PBCORE_EndInit();
    sim_->Reset();
    QVERIFY(PbCore::Instance().PBCORE_GetPathSelection(1, QString()) >= 0);
    FakeCaller caller;
    caller.stations = {{1, QString::fromLatin1(kMasterGsd), 1},
                       {2, QStringLiteral("ZEP0B1E.GSD"), 3},
                       {3, QStringLiteral("ZEP0B11.GSD"), 4},
                       {4, QString::fromLatin1(kSlaveGsd), 5}};
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    const uint32_t grey = NetworkScan::kGrey;
    const QByteArray noGsd = Text("/NoGSDFound").toLatin1();
    CheckRows(scan, {
                        {"/SlaveInConfig", ScanMark::Fixed, grey, "3", "------", "0x11, 0x21", noGsd.constData()},
                        {"/SlaveInConfig", ScanMark::Fixed, NetworkScan::kGreen, "4", "------", "DI 16 x DC 24 V",
                         "ZEP0B11.GSD"},
                        {"", ScanMark::None, 0, "", "", "DO 16 x DC 24 V / 0.5 A", ""},
                        {"", ScanMark::None, 0, "", "", "AI 2 x U/I 12 bit", ""},
                        {"/SlaveDiffer", ScanMark::Fixed, grey, "5", "------", "0xF3, 0xF1", noGsd.constData()},
                        {"/SlaveNotInConfig", ScanMark::Fixed, grey, "6", "------", "0xD1", noGsd.constData()},
                    });
    // The differing row claims no device: not the project's.
    QCOMPARE(scan.CellText(5, NetworkScan::ColModel), Text("/Unknown"));
    QCOMPARE(scan.CellText(5, NetworkScan::ColVendor), Text("/Unknown"));
    QCOMPARE(scan.CellColor(5, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kRed));
    // The project's station there is the one the view shows as differing.
    QCOMPARE(scan.Findings().DifferingPictures, QStringLiteral("4@"));
    QCOMPARE(caller.activeIndex, int16_t(4));

    scan.show();
    QTest::mouseClick(Child<QPushButton>(&scan, "cmdSelectAll"), Qt::LeftButton);
    QVERIFY(scan.Mark(5) == ScanMark::Fixed);
    QVERIFY2(scan.AdoptedStationStrings().isEmpty(), qPrintable(scan.AdoptedStationStrings().join('\n')));
    Boxes().shown.clear();
    QTest::mouseClick(Child<QPushButton>(&scan, "cmdAdoptSelectedSlaves"), Qt::LeftButton);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown.front().text, Text("/Question/NoStationToAdopt"));
    QVERIFY(caller.adopted.isEmpty());
  }

  // Without idents, bytes that fit the project's station only in part, or
  // no bytes at all, do not make the device at its address that station:
  // at 4 the project holds the compact I/O station, whose one module takes
  // the first two of the modular station's three bytes; or a modular
  // station without modules, whose bytes are as empty as those of a device
  // that answers none. Either way the row says that the device differs and
  // cannot be adopted.
  void withoutIdentsBytesThatFitOnlyInPartOrNoneAreNotTheStation_data() {
    QTest::addColumn<QString>("projectGsd");
    QTest::addColumn<bool>("answersNoBytes");
    QTest::newRow("bytes fit in part") << QString::fromLatin1(kSlaveGsd) << false;
    QTest::newRow("no bytes") << QStringLiteral("ZEP0B11.GSD") << true;
  }
  void withoutIdentsBytesThatFitOnlyInPartOrNoneAreNotTheStation() {
    QFETCH(QString, projectGsd);
    QFETCH(bool, answersNoBytes);
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(projectGsd), 0);
    QVERIFY(core.PBCORE_AddSlave(1, 4, QStringLiteral("Station 4")) >= 0);
    QVERIFY(core.PBCORE_SetActiveSlave(1, 4) >= 0);
    QCOMPARE(core.PBCORE_GetSlaveModuleCnt(), answersNoBytes ? 0 : 1);
    core.PBCORE_EndInit();
    sim_->Reset();
    QVERIFY(core.PBCORE_GetPathSelection(1, QString()) >= 0);
    if (answersNoBytes) {
      core.SetResultOverride([](const char* name) -> std::optional<int32_t> {
        if (std::strcmp(name, "PBCORE_GetConfigData") == 0) return 0;
        return std::nullopt;
      });
    }
    FakeCaller caller;
    caller.stations = {{1, QString::fromLatin1(kMasterGsd), 1},
                       {2, QString::fromLatin1(kSlaveGsd), 3},
                       {3, projectGsd, 4},
                       {4, QString::fromLatin1(kSlaveGsd), 5}};
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    int row = 1;
    while (row <= 20 && scan.CellText(row, NetworkScan::ColAddress) != QLatin1String("4")) ++row;
    QVERIFY(row <= 20);
    QCOMPARE(scan.CellText(row, NetworkScan::ColIdent), QStringLiteral("------"));
    QCOMPARE(scan.CellText(row, NetworkScan::ColState), Text("/SlaveDiffer"));
    QVERIFY(scan.Mark(row) == ScanMark::Fixed);
    QCOMPARE(scan.CellColor(row, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGrey));
    QCOMPARE(scan.CellText(row, NetworkScan::ColModel), Text("/Unknown"));
    QCOMPARE(scan.CellText(row, NetworkScan::ColModule),
             answersNoBytes ? Text("/NoCfgData") : QStringLiteral("0x11, 0x21, 0x51"));
    QVERIFY2(scan.Findings().DifferingPictures.split(QLatin1Char('@')).contains(QStringLiteral("3")),
             qPrintable(scan.Findings().DifferingPictures));
    for (const QString& record : scan.AdoptedStationStrings())
      QVERIFY2(record.section(QLatin1Char('@'), 1, 1) != QLatin1String("4"), qPrintable(record));
  }

  void scansThatFindNothingOrFailRestoreTheButtons() {
    FakeCaller caller;
    NetworkScan scan;
    // No path to the module: one message, and the window is usable again.
    PbCore::Instance().PBCORE_EndInit();
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrPathNotDefined"));
    QCOMPARE(Boxes().shown[0].style, MsgOkOnly | MsgCritical);
    QVERIFY(Child<QPushButton>(&scan, "cmdRescan")->isEnabled());
    QVERIFY(Child<QPushButton>(&scan, "cmdCancel")->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(liveListReads_, 1);

    // An empty live list is read again three times in the standard layouts,
    // once in the hosted edition.
    // A fresh module that holds no configuration lists no master, and no
    // station answers.
    sim_->Reset();
    QVERIFY(PbCore::Instance().PBCORE_GetPathSelection(1, QString()) >= 0);
    for (int address : {3, 4, 5, 6}) QCOMPARE(sim_->SetPresent(address, false), 0);
    liveListReads_ = 0;
    scan.cmdGetNetworkScan_Click(0);
    QCOMPARE(liveListReads_, 4);
    QVERIFY(Child<QPushButton>(&scan, "cmdRescan")->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(scan.CellText(1, NetworkScan::ColAddress).isEmpty());
    Globals().OemVariant = 1;
    liveListReads_ = 0;
    scan.cmdGetNetworkScan_Click(0);
    QCOMPARE(liveListReads_, 1);
  }

  void selectAndDeselectAllChangeOnlyFreeMarks() {
    FakeCaller caller;
    caller.stations = {{2, QString::fromLatin1(kSlaveGsd), 3}};
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    QVERIFY(scan.Mark(2) == ScanMark::Fixed);  // station 3 is in the project
    scan.cmdDeselectAll_Click();
    for (int row : {3, 6, 7}) {
      QVERIFY(scan.Mark(row) == ScanMark::Unselected);
      QCOMPARE(scan.CellColor(row, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kDarkRed));
    }
    QVERIFY(scan.Mark(2) == ScanMark::Fixed);
    QVERIFY(scan.Mark(1) == ScanMark::Fixed);
    QVERIFY(scan.Mark(4) == ScanMark::None);
    scan.cmdSelectAll_Click();
    for (int row : {3, 6, 7}) {
      QVERIFY(scan.Mark(row) == ScanMark::Selected);
      QCOMPARE(scan.CellColor(row, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGreen));
    }
    QVERIFY(scan.Mark(1) == ScanMark::Fixed);
  }

  void hoverHelpShowsLongTextsAndTheInstallHint() {
    FakeCaller caller;
    QCOMPARE(sim_->AddBusMaster(20, 0x1234), 0);
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    QTableWidget* grid = Child<QTableWidget>(&scan, "MSFlexGridNetworkScan");
    auto centre = [grid](int row, int column) { return grid->visualItemRect(grid->item(row - 1, column)).center(); };
    // A module name.
    QPoint at = centre(4, NetworkScan::ColModule);
    scan.MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    QVERIFY(scan.HoverHelp()->isVisible());
    QCOMPARE(scan.HoverHelp()->Label1->text(), QStringLiteral("DO 16 x DC 24 V / 0.5 A"));
    // The master's one-character placeholder has none.
    const int masterRow = 8;
    at = centre(masterRow, NetworkScan::ColModule);
    scan.MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    QVERIFY(!scan.HoverHelp()->isVisible());
    at = centre(masterRow, NetworkScan::ColGsd);
    scan.MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    QVERIFY(scan.HoverHelp()->isVisible());
    QCOMPARE(scan.HoverHelp()->Label1->text(), Text("/ClickToInstall"));
    // Another column-7 cell hides it.
    at = centre(2, NetworkScan::ColGsd);
    scan.MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    QVERIFY(!scan.HoverHelp()->isVisible());
    scan.close();
  }

  // A module name is text from a GSD file: markup in it is shown as
  // written, never drawn as formatting.
  void hoverHelpShowsMarkupAsWritten() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    QTableWidget* grid = Child<QTableWidget>(&scan, "MSFlexGridNetworkScan");
    const QString name = QStringLiteral("<b>DO</b> 16 x <i>DC</i> 24 V");
    grid->item(3, NetworkScan::ColModule)->setText(name);
    const QPoint at = grid->visualItemRect(grid->item(3, NetworkScan::ColModule)).center();
    scan.MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    QLabel* label = scan.HoverHelp()->Label1;
    QVERIFY(scan.HoverHelp()->isVisible());
    QCOMPARE(label->text(), name);
    // Drawn as formatting, the tags would take no room.
    QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(name));
    scan.close();
  }

  // A model name too long for its cell (text of a GSD file, markup and all)
  // shows whole, as written, on hover; one that fits shows no tool tip.
  void aCutModelNameShowsWholeOnHover() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scan));
    QTableWidget* grid = Child<QTableWidget>(&scan, "MSFlexGridNetworkScan");
    const QString name = QStringLiteral("ZIO twin <b>bold</b> station with a model name longer than its column");
    grid->setItem(3, NetworkScan::ColModel, new QTableWidgetItem(name));
    grid->setItem(4, NetworkScan::ColModel, new QTableWidgetItem(QStringLiteral("ZIO")));
    const auto hover = [grid](int row) {
      const QPoint at = grid->visualItemRect(grid->item(row - 1, NetworkScan::ColModel)).center();
      QHelpEvent event(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid->viewport(), &event);
    };
    hover(4);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatience);
    QCOMPARE(QToolTip::text(), PlainToolTip(name));
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), kPatience);
    hover(5);
    QVERIFY(!QToolTip::isVisible());
    scan.close();
  }

  // Two files of station 3's ident: the demo file with one module of its
  // bytes, and a copy whose second module has the same bytes under another
  // name. After a file is chosen, the module cell offers the names of that
  // file, not of the first file that holds the name shown.
  void moduleListFollowsTheFileChosen() {
    const QString copy = QStringLiteral("ZEP0B1X.GSD");
    const QString target = fx_->main->GSDPath + QLatin1Char('/') + copy;
    QVERIFY(QFile::copy(Fixture(copy), target));
    QVERIFY(PbCore::Instance().PBCORE_Install(target) >= 0);
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    const int row = 2;  // station 3, below the master
    QCOMPARE(scan.CellText(row, NetworkScan::ColAddress), QStringLiteral("3"));
    QCOMPARE(scan.CellColor(row, NetworkScan::ColGsd), std::optional<uint32_t>(NetworkScan::kBlue));
    auto* gsdList = Child<QComboBox>(&scan, "ComboForGSD");
    auto* moduleList = Child<QComboBox>(&scan, "ComboForModule");
    const auto chooseFile = [&](const QString& file) {
      scan.MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColGsd);
      QVERIFY(gsdList->isVisible());
      gsdList->hidePopup();
      const int index = gsdList->findText(file);
      QVERIFY(index >= 0);
      gsdList->setCurrentIndex(index);
      scan.ComboForGSD_Click();
      QVERIFY(!gsdList->isVisible());
      QCOMPARE(scan.CellText(row, NetworkScan::ColGsd), file);
      QCOMPARE(scan.CellText(row, NetworkScan::ColModule), QStringLiteral("16 DI / 16 DO"));
    };
    // The demo file first: its one name is black and opens nothing.
    chooseFile(QString::fromLatin1(kSlaveGsd));
    QCOMPARE(scan.CellColor(row, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kBlack));
    scan.MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColModule);
    QVERIFY(!moduleList->isVisible());
    // The copy: two names for the bytes, offered in a list.
    chooseFile(copy);
    QCOMPARE(scan.CellColor(row, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kBlue));
    scan.MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColModule);
    QVERIFY(moduleList->isVisible());
    QCOMPARE(moduleList->count(), 2);
    QCOMPARE(moduleList->itemText(0), QStringLiteral("16 DI / 16 DO"));
    QCOMPARE(moduleList->itemText(1), QStringLiteral("16 DI / 16 DO with diagnosis"));
    QCOMPARE(moduleList->currentIndex(), 0);
    moduleList->hidePopup();
    moduleList->setCurrentIndex(1);
    scan.ComboForModule_Click();
    QVERIFY(!moduleList->isVisible());
    QCOMPARE(scan.AdoptedStationStrings().first(),
             QStringLiteral("ZEP0B1X.GSD@3@0x0B10@ZIO 16DI/16DO compact variant@0@16 DI / 16 DO with diagnosis"));

    // One Escape, as a user presses it in the open drop-down, leaves the list
    // without a choice and gives the buttons back; the window stays.
    scan.MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColModule);
    QTRY_VERIFY_WITH_TIMEOUT(moduleList->view()->isVisible(), kPatience);
    QVERIFY(!Child<QPushButton>(&scan, "cmdCancel")->isEnabled());
    moduleList->setCurrentIndex(0);
    QTest::keyClick(moduleList->view()->window()->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!moduleList->view()->isVisible(), kPatience);
    QVERIFY(!moduleList->isVisible());
    for (const char* name : {"cmdSelectAll", "cmdRescan", "cmdAdoptSelectedSlaves", "cmdCancel", "cmdHelp"})
      QVERIFY2(Child<QPushButton>(&scan, name)->isEnabled(), name);
    QVERIFY(scan.isVisible());
    QCOMPARE(scan.CellText(row, NetworkScan::ColModule), QStringLiteral("16 DI / 16 DO with diagnosis"));
    scan.close();
    PbCore::Instance().PBCORE_DeInstall(copy);
  }

  // Each caption shows the text of its own key.
  void captionsAreTheirOwnKeys() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    const QStringList wrong = CaptionMismatches(&scan, {{"cmdSelectAll", "/CmdSelectAll"},
                                                        {"cmdDeselectAll", "/CmdDeselectAll"},
                                                        {"cmdRescan", "/CmdRescan"},
                                                        {"cmdAddress", "/CmdAddress"},
                                                        {"cmdAdoptSelectedSlaves", "/CmdAdoptSelectedSlaves"},
                                                        {"cmdCancel", "/CmdCancel"},
                                                        {"cmdHelp", "/CmdHelp"}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    for (int column = 0; column < NetworkScan::ColumnCount; ++column)
      QCOMPARE(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan")->horizontalHeaderItem(column)->text(),
               Text(("/MasterProperty/NetworkScanHeader" + QByteArray::number(column)).constData()));
  }

  // In German as in English every button under the table shows its whole
  // caption, and no two buttons overlap.
  // The table follows the window (maximised, or pulled larger and smaller):
  // it fills what lies above the buttons' row, which stays at the bottom,
  // the right group at the right edge. Tab leaves the table for the next
  // control; the arrows move between its cells.
  void theTableFollowsTheWindowAndTabLeavesIt() {
    FakeCaller caller;
    NetworkScan scan;
    QVERIFY(scan.GetDataFromMainForm(1, 1, 1, &caller));
    scan.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scan));
    auto* table = Child<QTableWidget>(&scan, "MSFlexGridNetworkScan");
    auto* help = Child<QPushButton>(&scan, "cmdHelp");
    auto* selectAll = Child<QPushButton>(&scan, "cmdSelectAll");
    const QSize first = scan.size();
    const int rightMargin = scan.width() - help->geometry().right();
    const int bottomMargin = scan.height() - help->geometry().bottom();
    for (const QSize size : {first + QSize(400, 300), first - QSize(200, 100), first}) {
      scan.resize(size);
      QCoreApplication::processEvents();
      QCOMPARE(scan.size(), size);
      QCOMPARE(table->geometry().right(), help->geometry().right());
      QVERIFY(table->geometry().bottom() < help->geometry().top());
      QCOMPARE(scan.width() - help->geometry().right(), rightMargin);
      QCOMPARE(scan.height() - help->geometry().bottom(), bottomMargin);
      QCOMPARE(selectAll->y(), help->y());
      QVERIFY(help->geometry().top() - table->geometry().bottom() <= TwipsToPixels(240));
    }
    // All rows of a scan fit a larger window: no scroll bar.
    scan.resize(first + QSize(0, 300));
    QCoreApplication::processEvents();
    QVERIFY(!table->verticalScrollBar()->isVisible());

    scan.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scan));
    table->setFocus();
    table->setCurrentCell(1, NetworkScan::ColAddress);
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(!table->hasFocus());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(selectAll));
    QTest::keyClick(selectAll, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(table->hasFocus());
    QCOMPARE(table->currentRow(), 1);
  }

  void buttonCaptionsFitInBothLanguages() {
    for (int entry : {2, 1}) {
      fx_->main->LanguageMenuEntry(entry)->trigger();
      FakeCaller caller;
      NetworkScan scan;
      scan.GetDataFromMainForm(1, 1, 1, &caller);
      const QStringList cut = CutCaptions(&scan);
      QVERIFY2(cut.isEmpty(),
               qPrintable(Globals().LanguageName + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
      const QList<QPushButton*> buttons = scan.findChildren<QPushButton*>();
      for (const QPushButton* a : buttons) {
        QVERIFY(scan.rect().contains(a->geometry()));
        for (const QPushButton* b : buttons)
          QVERIFY2(a == b || !a->geometry().intersects(b->geometry()), qPrintable(a->text() + " / " + b->text()));
      }
    }
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
  }

  void helpTextsBreakIntoLines_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("lines");
    const QString bytes17 = QStringList(17, QStringLiteral("0x10")).join(QStringLiteral(", "));
    QCOMPARE(bytes17.size(), 100);
    QTest::newRow("17 Cfg bytes") << 100
                                  << QStringList{QStringList(16, QStringLiteral("0x10")).join(QStringLiteral(", ")),
                                                 QStringLiteral("0x10")};
    QTest::newRow("96 characters") << 96 << QStringList{QString(94, QLatin1Char('a')), QString()};
    QTest::newRow("95 characters") << 95 << QStringList{QString(94, QLatin1Char('a'))};
    QTest::newRow("10 characters") << 10 << QStringList{QString(10, QLatin1Char('a'))};
  }
  void helpTextsBreakIntoLines() {
    QFETCH(int, length);
    QFETCH(QStringList, lines);
    const QString text = length == 100 ? QStringList(17, QStringLiteral("0x10")).join(QStringLiteral(", "))
                                       : QString(length, QLatin1Char('a'));
    QCOMPARE(NetworkScan::HelpLines(text), lines.join(QStringLiteral("\r\n")));
  }

  void closingReleasesTheMasterModule() {
    FakeCaller caller;
    caller.startedMaster = 1;
    fx_->main->setEnabled(false);
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    QVERIFY(WindowRegistry::Instance().Contains(&scan));
    Child<QPushButton>(&scan, "cmdCancel")->click();
    QVERIFY(!scan.isVisible());
    QCOMPARE(caller.startedMaster, uint8_t(0));
    QVERIFY(fx_->main->isEnabled());
    QVERIFY(!WindowRegistry::Instance().Contains(&scan));
    // The path is closed: a live-list read has nothing to ask.
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);
  }

  // The records handed to the bus view, for tables as the user left them.
  void adoptionRecordsFollowTheTable_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("records");
    const QString st3 = QStringLiteral("ZEP0B10.GSD@3@0x0B10@ZIO 16DI/16DO compact@0@16 DI / 16 DO");
    const QString st4 = QStringLiteral(
        "ZEP0B11.GSD@4@0x0B11@ZIO-M modular station@0@DI 16 x DC 24 V@DO 16 x DC 24 V / 0.5 A@AI 2 x U/I 12 bit");
    const QString st5 = QStringLiteral("ZEP0B12.GSD@5@0x0B12@ZDRIVE 400 inverter@0@PPO 1: 4 PKW + 2 PZD");
    const QString st6 = QStringLiteral("ZEP0B13.GSD@6@0x0B13@ZENC 25 multi-turn@0@Position 32 bit");
    QTest::newRow("every free station") << "all" << QStringList{st3, st4, st5, st6};
    // Station 3 is in the project already and cannot be ticked; station 5
    // is unticked by a click on its mark.
    QTest::newRow("configured and unticked") << "configured" << QStringList{st4, st6};
    // Stations 4, 5 and 6 stand where the project has another device
    // (pictures 7, 8, 9): the first cannot be ticked, the second is left
    // unticked, the third is ticked and carries the third picture.
    QTest::newRow("differing stations")
        << "differing" << QStringList{st3, QStringLiteral("ZEP0B13.GSD@6@0x0B13@ZENC 25 multi-turn@9@Position 32 bit")};
    // Without configuration bytes (red text) a station goes in without
    // modules.
    QTest::newRow("no configuration bytes")
        << "nocfg"
        << QStringList{QStringLiteral("ZEP0B10.GSD@3@0x0B10@ZIO 16DI/16DO compact@0"),
                       QStringLiteral("ZEP0B11.GSD@4@0x0B11@ZIO-M modular station@0"),
                       QStringLiteral("ZEP0B12.GSD@5@0x0B12@ZDRIVE 400 inverter@0"),
                       QStringLiteral("ZEP0B13.GSD@6@0x0B13@ZENC 25 multi-turn@0")};
  }
  void adoptionRecordsFollowTheTable() {
    QFETCH(QString, setup);
    QFETCH(QStringList, records);
    FakeCaller caller;
    PbCore& core = PbCore::Instance();
    if (setup == QLatin1String("configured")) {
      caller.stations = {{2, QString::fromLatin1(kSlaveGsd), 3}};
    } else if (setup == QLatin1String("differing")) {
      for (int32_t address : {4, 6}) {
        QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlaveGsd)), 0);
        QVERIFY(core.PBCORE_AddSlave(1, address, QStringLiteral("IO station %1").arg(address)) >= 0);
      }
      caller.stations = {{7, QString::fromLatin1(kSlaveGsd), 4},
                         {8, QString::fromLatin1(kSlaveGsd), 5},
                         {9, QString::fromLatin1(kSlaveGsd), 6}};
    } else if (setup == QLatin1String("nocfg")) {
      core.SetResultOverride([](const char* name) -> std::optional<int32_t> {
        if (std::strcmp(name, "PBCORE_GetConfigData") == 0) return PBCORE_ERR_COMMUNICATION;
        return std::nullopt;
      });
    }
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    core.SetResultOverride(nullptr);
    if (setup == QLatin1String("configured")) {
      scan.MSFlexGridNetworkScan_MouseDown(6, NetworkScan::ColMark);
      QVERIFY(scan.Mark(6) == ScanMark::Unselected);
      QCOMPARE(scan.CellColor(6, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kDarkRed));
    } else if (setup == QLatin1String("differing")) {
      QCOMPARE(scan.Findings().DifferingPictures, QStringLiteral("7@8@9@"));
      scan.SetMark(3, ScanMark::Fixed, NetworkScan::kGrey);
      scan.MSFlexGridNetworkScan_MouseDown(7, NetworkScan::ColMark);
    } else if (setup == QLatin1String("nocfg")) {
      QCOMPARE(scan.CellText(2, NetworkScan::ColModule), Text("/NoCfgData"));
    }
    QCOMPARE(scan.AdoptedStationStrings(), records);

    // Adopting hands exactly these to the bus view, releases the module and
    // closes the window.
    caller.startedMaster = 1;
    scan.show();
    Boxes().answers = {MsgAnsYes};
    Child<QPushButton>(&scan, "cmdAdoptSelectedSlaves")->click();
    QCOMPARE(Boxes().shown.last().text, Text("/Question/AcceptConfiguration"));
    QCOMPARE(caller.adopted, QList<QStringList>{records});
    QCOMPARE(caller.startedMaster, uint8_t(0));
    QVERIFY(!scan.isVisible());
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);
  }

  void adoptingAsksFirst() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    // No: nothing happens, the window stays.
    Boxes().answers = {MsgAnsNo};
    scan.cmdAdoptSelectedSlaves_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/AcceptConfiguration"));
    QVERIFY(caller.adopted.isEmpty());
    QVERIFY(scan.isVisible());
  }

  // With no station ticked there is nothing to adopt: the user is told so
  // before any question, and the window stays for ticking or cancelling.
  void adoptingNothingSaysSo_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("every free station unticked") << "unticked";
    QTest::newRow("every box crossed") << "crossed";
  }
  void adoptingNothingSaysSo() {
    QFETCH(QString, table);
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    if (table == QLatin1String("unticked")) {
      scan.cmdDeselectAll_Click();
    } else {
      // As a scan shows stations that cannot be taken over.
      for (int row = 1; !scan.CellText(row, NetworkScan::ColModule).isEmpty(); ++row)
        if (scan.Mark(row) != ScanMark::None) scan.SetMark(row, ScanMark::Fixed, NetworkScan::kGrey);
    }
    for (int row = 1; !scan.CellText(row, NetworkScan::ColModule).isEmpty(); ++row)
      QVERIFY2(scan.Mark(row) != ScanMark::Selected, qPrintable(QStringLiteral("row %1").arg(row)));
    Boxes().answers = {MsgAnsOk};
    Child<QPushButton>(&scan, "cmdAdoptSelectedSlaves")->click();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/NoStationToAdopt"));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
    QCOMPARE(Boxes().shown[0].style, MsgOkOnly | MsgInformation);
    QVERIFY(caller.adopted.isEmpty());
    QVERIFY(scan.isVisible());
    // The path stays open for the ticks to come.
    QVERIFY(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString(PbCore::kCapacity, QLatin1Char(' '))) > 0);
  }

  void closeBoxAndCancelAskBeforeTheModuleIsReleased() {
    int restarts = 0;
    PbCore::Instance().SetResultOverride([&restarts](const char* name) -> std::optional<int32_t> {
      if (std::strcmp(name, "PBCORE_RestartMaster") == 0) ++restarts;
      return std::nullopt;
    });
    FakeCaller caller;
    caller.startedMaster = 1;
    fx_->main->setEnabled(false);
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    // No to the close box's question: everything stays as it is.
    Boxes().answers = {MsgAnsNo};
    QVERIFY(!scan.close());
    QCOMPARE(Boxes().shown.last().text, Text("/Question/CancelScan"));
    QVERIFY(scan.isVisible());
    QVERIFY(!fx_->main->isEnabled());
    QCOMPARE(caller.startedMaster, uint8_t(1));
    QVERIFY(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(BlankText()) > 0);
    // No to Cancel's question likewise.
    Boxes().answers = {MsgAnsNo};
    scan.cmdCancel_Click();
    QVERIFY(scan.isVisible());
    QCOMPARE(restarts, 0);
    // Yes to the close box: the module the scan started is restarted once,
    // the path closed, the main window back.
    Boxes().answers = {MsgAnsYes};
    QVERIFY(scan.close());
    QCOMPARE(restarts, 1);
    QCOMPARE(caller.startedMaster, uint8_t(0));
    QVERIFY(fx_->main->isEnabled());
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);

    // A module that ran before the scan is not restarted.
    StartMaster();
    NetworkScan again;
    again.GetDataFromMainForm(1, 1, 1, &caller);
    again.show();
    Boxes().answers = {MsgAnsYes};
    again.cmdCancel_Click();
    QVERIFY(!again.isVisible());
    QCOMPARE(restarts, 1);
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);
  }

  void rescanAsksAndF5AsksToo() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.MSFlexGridNetworkScan_MouseDown(2, NetworkScan::ColMark);
    QVERIFY(scan.Mark(2) == ScanMark::Unselected);
    liveListReads_ = 0;
    Boxes().answers = {MsgAnsNo};
    QTest::keyClick(Child<QTableWidget>(&scan, "MSFlexGridNetworkScan"), Qt::Key_F5);
    QCOMPARE(Boxes().shown.last().text, Text("/Question/Rescan"));
    QCOMPARE(liveListReads_, 0);
    QVERIFY(scan.Mark(2) == ScanMark::Unselected);
    // F5 on a button asks the same; Yes scans anew.
    Boxes().answers = {MsgAnsYes};
    QTest::keyClick(Child<QPushButton>(&scan, "cmdHelp"), Qt::Key_F5);
    QCOMPARE(liveListReads_, 1);
    QVERIFY(scan.Mark(2) == ScanMark::Selected);
  }

  void setSlaveAddressShowsTheAddressTheDeviceTook() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    // The encoder's file says it cannot change its address.
    scan.MSFlexGridNetworkScan_MouseDown(7, NetworkScan::ColAddress);
    QVERIFY(Child<QPushButton>(&scan, "cmdAddress")->isEnabled());
    scan.cmdAddress_Click();
    QCOMPARE(Boxes().shown.last().text, Text("/SetSlaveAddr/SlaveDoNotSupport"));
    // A module row and the master's address cannot be changed.
    scan.MSFlexGridNetworkScan_MouseDown(4, NetworkScan::ColAddress);
    QVERIFY(!Child<QPushButton>(&scan, "cmdAddress")->isEnabled());
    scan.MSFlexGridNetworkScan_MouseDown(1, NetworkScan::ColAddress);
    QVERIFY(!Child<QPushButton>(&scan, "cmdAddress")->isEnabled());

    // The compact station goes to address 0, a real address.
    scan.MSFlexGridNetworkScan_MouseDown(2, NetworkScan::ColMark);
    scan.MSFlexGridNetworkScan_MouseDown(2, NetworkScan::ColAddress);
    QVERIFY(Child<QPushButton>(&scan, "cmdAddress")->isEnabled());
    Boxes().answers = {MsgAnsYes};
    QTimer::singleShot(0, &scan, [] {
      auto* dialog = qobject_cast<SetSlaveAdress*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->txtCurrentAddress->text(), QStringLiteral("3"));
      dialog->txtNewAddress->setText(QStringLiteral("0"));
      dialog->cmdSend_Click();
      if (dialog->isVisible()) dialog->reject();
    });
    scan.cmdAddress_Click();
    QCOMPARE(scan.NewAddressForSlave(), std::optional<int16_t>(0));
    QCOMPARE(scan.CellText(2, NetworkScan::ColAddress), QStringLiteral("0"));
    QVERIFY(scan.Mark(2) == ScanMark::Selected);
    QCOMPARE(scan.CellColor(2, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGreen));
    QCOMPARE(scan.Findings().ScannedSlaveAddresses, (std::vector<int32_t>{0, 4, 5, 6, 0}));
    QVERIFY(scan.AdoptedStationStrings().first().startsWith(QStringLiteral("ZEP0B10.GSD@0@")));

    // Pressed again without a click: the address is still read from its
    // cell; a dialog closed without a change leaves the row as it is.
    QTimer::singleShot(0, &scan, [] {
      auto* dialog = qobject_cast<SetSlaveAdress*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->txtCurrentAddress->text(), QStringLiteral("0"));
      dialog->reject();
    });
    scan.cmdAddress_Click();
    QVERIFY(!scan.NewAddressForSlave().has_value());
    QCOMPARE(scan.CellText(2, NetworkScan::ColAddress), QStringLiteral("0"));
  }

  // Select all and Deselect all make the closing empty row current: the
  // address command goes off and, pressed all the same, does nothing there.
  void setSlaveAddressIsOfferedOnlyOnAStationRow() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    auto* address = Child<QPushButton>(&scan, "cmdAddress");
    for (const char* button : {"cmdSelectAll", "cmdDeselectAll"}) {
      scan.MSFlexGridNetworkScan_MouseDown(2, NetworkScan::ColAddress);
      QVERIFY(address->isEnabled());
      QTest::mouseClick(Child<QPushButton>(&scan, button), Qt::LeftButton);
      QVERIFY2(!address->isEnabled(), button);
      QVERIFY(scan.CellText(scan.CurrentRow(), NetworkScan::ColAddress).isEmpty());
      Boxes().shown.clear();
      scan.cmdAddress_Click();
      QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    }
  }

  // The scan table follows each change the device takes at once, while the
  // set-address dialog stays open (No to its question) for another change.
  void theTableFollowsEachAddressTheDeviceTakes() {
    FakeCaller caller;
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    scan.MSFlexGridNetworkScan_MouseDown(2, NetworkScan::ColAddress);
    QCOMPARE(scan.CellText(2, NetworkScan::ColAddress), QStringLiteral("3"));
    Boxes().answers = {MsgAnsNo, MsgAnsNo};
    QStringList seen;
    QTimer::singleShot(0, &scan, [&scan, &seen] {
      auto* dialog = qobject_cast<SetSlaveAdress*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      // The device must take a later change too.
      if (dialog->chkNoAddChange->isChecked()) QTest::mouseClick(dialog->chkNoAddChange, Qt::LeftButton);
      for (const char* to : {"8", "9"}) {
        dialog->txtNewAddress->setFocus();
        dialog->txtNewAddress->selectAll();
        QTest::keyClicks(dialog->txtNewAddress, QLatin1String(to));
        QTest::mouseClick(dialog->cmdSend, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtCurrentAddress->text(), QLatin1String(to));
        seen << scan.CellText(2, NetworkScan::ColAddress);
      }
      dialog->reject();
    });
    scan.cmdAddress_Click();
    QCOMPARE(seen, QStringList({"8", "9"}));
    QCOMPARE(scan.CellText(2, NetworkScan::ColAddress), QStringLiteral("9"));
    QCOMPARE(scan.NewAddressForSlave(), std::optional<int16_t>(9));
    QCOMPARE(scan.Findings().ScannedSlaveAddresses, (std::vector<int32_t>{9, 4, 5, 6, 0}));
  }

  // A station moved away from its project address and back is judged at
  // each address as a new scan would judge it there: a project station at
  // the new address decides its mark, state and picture entry, and adopting
  // leaves out a station the project already holds.
  void addressChangesJudgeTheRowAgain_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("stateKey");
    QTest::addColumn<int>("mark");
    QTest::newRow("the configured station") << 2 << 3 << "/SlaveInConfig" << int(ScanMark::Fixed);
    QTest::newRow("a station the project holds another device at")
        << 6 << 5 << "/SlaveDiffer" << int(ScanMark::Unselected);
  }
  void addressChangesJudgeTheRowAgain() {
    QFETCH(int, row);
    QFETCH(int, address);
    QFETCH(QString, stateKey);
    QFETCH(int, mark);
    FakeCaller caller;
    caller.stations = {{1, QString::fromLatin1(kMasterGsd), 1},
                       {2, QString::fromLatin1(kSlaveGsd), 3},
                       {3, QString::fromLatin1(kSlaveGsd), 5}};
    NetworkScan scan;
    scan.GetDataFromMainForm(1, 1, 1, &caller);
    scan.show();
    const auto moveTo = [&](int from, int to) {
      scan.MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColAddress);
      Boxes().answers = {MsgAnsYes};
      QTimer::singleShot(0, &scan, [from, to] {
        auto* dialog = qobject_cast<SetSlaveAdress*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->txtCurrentAddress->text(), QString::number(from));
        dialog->txtNewAddress->setText(QString::number(to));
        // The device must take a later change too.
        dialog->chkNoAddChange->setChecked(false);
        dialog->cmdSend_Click();
        if (dialog->isVisible()) dialog->reject();
      });
      scan.cmdAddress_Click();
      QCOMPARE(scan.NewAddressForSlave(), std::optional<int16_t>(to));
      QCOMPARE(scan.CellText(row, NetworkScan::ColAddress), QString::number(to));
    };
    QCOMPARE(scan.CellText(row, NetworkScan::ColState), Text(stateKey.toLatin1()));
    QCOMPARE(scan.Findings().DifferingPictures, QStringLiteral("3@"));

    // Nothing of the project at 9: free to adopt, as any new station.
    moveTo(address, 9);
    QCOMPARE(scan.CellText(row, NetworkScan::ColState), Text("/SlaveNotInConfig"));
    QVERIFY(scan.Mark(row) == ScanMark::Selected);
    QCOMPARE(scan.CellColor(row, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGreen));
    QCOMPARE(scan.Findings().DifferingPictures, row == 6 ? QString() : QStringLiteral("3@"));
    QVERIFY(scan.AdoptedStationStrings().join(QLatin1Char('|')).contains(QStringLiteral("@9@")));

    // Back at the project's address: as the scan found it first.
    moveTo(9, address);
    QCOMPARE(scan.CellText(row, NetworkScan::ColState), Text(stateKey.toLatin1()));
    QCOMPARE(int(scan.Mark(row)), mark);
    QCOMPARE(scan.Findings().DifferingPictures, QStringLiteral("3@"));
    const QString adopted = scan.AdoptedStationStrings().join(QLatin1Char('|'));
    // The configured station is not adopted a second time; the differing one
    // is offered unticked, as at first.
    QVERIFY2(!adopted.contains(QStringLiteral("@%1@").arg(address)), qPrintable(adopted));
  }
};

QTEST_MAIN(NetworkScanTest)
#include "test_networkscan.moc"
