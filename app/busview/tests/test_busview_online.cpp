// The bus view's Online menu against the built engine and the simulated
// master module with its demo bus: downloading the project, monitor mode with
// its cycle and colours, its failure path, and the menu's item states.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>

#include <QPushButton>
#include "BusViewFixture.h"
#include "PathDialogScript.h"
#include "Patience.h"
#include "SimModule.h"
#include "busview/MonitorMode.h"
#include "busview/StationMarks.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/NetworkScan.h"
#include "online/NetworkscanProgressbar.h"
#include "online/SetSlaveAdress.h"
#include "project/ProjectWorkflow.h"
#include "services/Help.h"

namespace {

QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

constexpr uint32_t kFrameGreen = 0x0000C000;
constexpr uint32_t kFrameBlue = 0x00C00000;
constexpr uint32_t kFrameGrey = 0x00C0C0C0;
constexpr uint32_t kFrameWhite = 0x00FFFFFF;

uint32_t FrameColor(NodeGlyph* glyph) {
  QWidget* frame = glyph != nullptr ? glyph->findChild<QWidget*>(QStringLiteral("Picture1")) : nullptr;
  return frame != nullptr ? frame->property("backColor").toUInt() : 0xFFFFFFFFu;
}

}  // namespace

class BusViewOnlineTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  QStringList calls_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }
  TreLLAN* Main() { return fx_->main; }

  // The demo bus as a project: the master at 1, the compact I/O station at 3,
  // the inverter at 5 (which reports a device diagnosis) and the encoder at 6,
  // each with the module the simulated station runs; saved, then opened as
  // File > Open does, so that the project has no changes.
  // `edit`, when given, changes the saved file before it is opened;
  // `secondLine` adds master system 2 (one slave, no path).
  BusViewForm* OpenDemoProject(bool withModules = true, const std::function<QByteArray(QByteArray)>& edit = {},
                               bool secondLine = false) {
    PbCore& core = PbCore::Instance();
    BusViewFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Demo line"));
    if (secondLine) BusViewFixture::AddMasterSystem(2, 2, {7}, QStringLiteral("Second line"));
    for (const auto& [address, gsd] :
         {std::pair{3, "ZEP0B10.GSD"}, std::pair{5, "ZEP0B12.GSD"}, std::pair{6, "ZEP0B13.GSD"}}) {
      if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(gsd)) < 0) return nullptr;
      if (core.PBCORE_AddSlave(1, address, QStringLiteral("Station %1").arg(address)) < 0) return nullptr;
      // A compact station comes with its module; a modular one gets the
      // first module of its file, which its simulated device runs.
      if (core.PBCORE_SetActiveSlave(1, address) < 0) return nullptr;
      if (withModules && core.PBCORE_GetSlaveModuleCnt() == 0 && core.PBCORE_AddSlaveModule(1, 1) < 0) return nullptr;
    }
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/demo.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + Main()->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
      return nullptr;
    const QString written = core.TransferText();
    BusViewFixture::ClearEngine();
    if (edit) {
      QFile file(written);
      if (!file.open(QIODevice::ReadOnly)) return nullptr;
      const QByteArray edited = edit(file.readAll());
      file.close();
      if (edited.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
      file.write(edited);
    }
    TheOpenProject().Opening(written);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    // Loading may tidy the project (addresses, bus parameters); saving it once
    // more leaves nothing to ask about.
    if (core.PBCORE_SaveXML(written + QLatin1Char('@') + Main()->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
      return nullptr;
    if (core.PBCORE_Project_Changed() != 0) return nullptr;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == 1) return view;
    return nullptr;
  }

  int Calls(const char* name) const { return static_cast<int>(calls_.count(QLatin1String(name))); }

  // Ticks of the view's cycle without waiting for its timer.
  static void Tick(BusViewForm& view, int n = 1) {
    for (int i = 0; i < n; ++i) view.TimerMonitor_Timer();
  }

  // Downloads the project as the Online menu does.
  // Selecting the path records it in the project, which the user saves
  // when asked.
  void Download(BusViewForm& view) {
    Boxes().answers = {MsgAnsYes};
    view.MenuTargetSystemDownloadConfiguration_Click();
    QVERIFY(Globals().DownloadOK);
  }

  // The module's serial number as the master's Hardware information page
  // shows it, the window opened and closed as the user does.
  static QString HardwareSerialNumber(BusViewForm& view) {
    QString serial = QStringLiteral("<not opened>");
    QTimer::singleShot(0, &view, [&serial] {
      const QList<MonitorModifyAddressesForMaster*> windows =
          WindowRegistry::Instance().OfType<MonitorModifyAddressesForMaster>();
      if (windows.isEmpty()) return;
      serial = windows.front()->lblSerialNoValue->text();
      windows.front()->cmdOK->click();
    });
    MonitorModifyAddressesForMaster::ShowModal(1, 1, view.PartsForTests().MasterIndex, &view);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return serial;
  }

  // Target system > Interface selection, the router's dialog answered with
  // the path `answer` (0: Cancel). False when no dialog came up.
  static bool SelectInterface(BusViewForm& view, int32_t answer, int32_t* preselected = nullptr) {
    PathDialogScript user(answer);
    view.PartsForTests().MenuTargetSystemDriverSelection->trigger();
    if (preselected != nullptr) *preselected = user.preselected;
    return user.shown;
  }

  // The router's next user selection fails with `status` (a router status).
  static void RouterFault(uint32_t status) {
    const QByteArray file = (BuiltProgramFolder() + QStringLiteral("/libzeptprtr.so")).toLocal8Bit();
    void* router = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    QVERIFY(router != nullptr);
    const auto inject = reinterpret_cast<SIM_InjectFault_t>(dlsym(router, "SIM_InjectFault"));
    QVERIFY(inject != nullptr);
    const SimFault fault{SIM_FAULT_STATUS, 1, status, 0, "TP_UserSelectPath"};
    QCOMPARE(inject(&fault), 0);
    dlclose(router);
  }

  // How many boxes showed the text of the key.
  int Shown(const char* key) {
    const QString text = Text(key);
    return static_cast<int>(std::count_if(Boxes().shown.begin(), Boxes().shown.end(),
                                          [&](const MessageBoxRequest& box) { return box.text.endsWith(text); }));
  }

 private slots:
  void init() {
    QVERIFY(StartSimulatedBus(fx_, sim_));
    calls_.clear();
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      calls_ << QLatin1String(name);
      return std::nullopt;
    });
  }
  void cleanup() {
    PbCore::Instance().SetResultOverride(nullptr);
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsOnline()) view->MenuTargetSystemMonitor_Click();
    PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
  }

  void downloadPutsTheProjectIntoTheModule() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    QCOMPARE(Boxes().shown.size(), 2);
    QCOMPARE(Shown("/Question/SaveChangedProject"), 1);
    QCOMPARE(Shown("/DownloadComplete"), 1);
    const SimDatabase db = sim_->Database();
    QCOMPARE(db.complete, 1);
    QCOMPARE(db.slaveCount, 3);
    QCOMPARE(Globals().DownloadRunning, int16_t(0));
    // The toolbar's Download button reaches the same command.
    Boxes().shown.clear();
    Main()->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(8));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/DownloadComplete"));
    QVERIFY(Globals().DownloadOK);
  }

  // A station without input or output data is marked where it shows, and
  // the download is refused for that mark before the module is asked for
  // anything: the engine's rule, which the marks and the download both ask.
  void downloadRefusesAStationWithoutModulesForItsMark() {
    // The compact station comes with its one module; the inverter at 5 and
    // the encoder at 6 have none.
    BusViewForm* view = OpenDemoProject(false);
    QVERIFY(view != nullptr);
    for (int32_t address : {5, 6}) {
      QTRY_COMPARE_WITH_TIMEOUT(view->Marks().MarksOf(address).size(), size_t(1), kPatience);
      int picture = 0;
      for (int i = 1; i <= view->PartsForTests().PicIndex; ++i)
        if (view->PictureInUse(i) && AddressOf(*view, i) == address) picture = i;
      QVERIFY(picture != 0 && view->NodeGlyphAt(picture)->MendMarkShown());
    }
    QVERIFY(view->Marks().MarksOf(3).empty());
    view->MenuTargetSystemDownloadConfiguration_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    const MessageBoxRequest& box = Boxes().shown[0];
    QCOMPARE(box.title, Text("/Error/ErrDownLoad"));
    QCOMPARE(box.style, MsgOkOnly | MsgExclamation);
    QVERIFY2(box.text.startsWith(Text("/Error/ErrDownloadMarked").arg(QStringLiteral("Demo line"))),
             qPrintable(box.text));
    for (const char* station : {"station 5: ", "station 6: "})
      QVERIFY2(box.text.contains(QLatin1String(station) + Text("/Error/ErrSlaveNoModule2") + QLatin1Char(' ') +
                                 Text("/Marks/NoDataMend")),
               qPrintable(box.text));
    QVERIFY(!Globals().DownloadOK);
    // Nothing was asked of the module: no path, no download.
    QCOMPARE(Calls("PBCORE_GetPathSelection"), 0);
    QCOMPARE(Calls("PBCORE_CfgDownload"), 0);
  }

  void freshModuleIsDownloadedOnTheWayOnline() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    // The module holds no configuration: Yes downloads it, then monitor
    // mode is asked for once more.
    Boxes().answers = {MsgAnsYes, MsgAnsYes};
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(9));
    QVERIFY(view->IsOnline());
    QCOMPARE(Boxes().shown.size(), 3);
    QCOMPARE(Shown("/Question/SaveChangedProject"), 1);
    QCOMPARE(Boxes().shown[1].text, Text("/Error/ErrCRC"));
    QCOMPARE(Boxes().shown[2].text, Text("/DownloadComplete"));
    QCOMPARE(Calls("PBCORE_MonitorModify"), 2);
    QVERIFY(Main()->MonitorModify);
    QVERIFY(view->PartsForTests().MenuTargetSystemMonitor->isChecked());
    QVERIFY(view->PartsForTests().TimerMonitor->isActive());
    QVERIFY(!view->PartsForTests().ProgressBarMM->isHidden());
    QVERIFY(Main()->ToolbarButton(9)->isChecked());
    QVERIFY(!Main()->ToolbarButton(8)->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    QCOMPARE(view->Monitor().MonitorSlaveAddresses(), (std::vector<int32_t>{3, 5, 6}));

    // Off again: the view, its item and the toolbar say so.
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(9));
    QVERIFY(!view->IsOnline());
    QVERIFY(!view->PartsForTests().MenuTargetSystemMonitor->isChecked());
    QVERIFY(!view->PartsForTests().TimerMonitor->isActive());
    QVERIFY(view->PartsForTests().ProgressBarMM->isHidden());
    QVERIFY(!Main()->MonitorModify);
    QVERIFY(!Main()->ToolbarButton(9)->isChecked());
    QVERIFY(view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
  }

  void monitorCommandAsksToSaveOnceAlsoWhenItDownloads() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    // The path selection changes the project; the user keeps it unsaved and
    // lets the module be downloaded. The download is part of the same
    // command and does not ask again.
    Boxes().answers = {MsgAnsNo, MsgAnsYes};
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(9));
    QCOMPARE(Shown("/Question/SaveChangedProject"), 1);
    QCOMPARE(Shown("/Error/ErrCRC"), 1);
    QCOMPARE(Shown("/DownloadComplete"), 1);
    QCOMPARE(Boxes().shown.size(), 3);
    QVERIFY(view->IsOnline());
    // The next command asks afresh.
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(9));
    QVERIFY(!view->IsOnline());
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    Main()->Toolbar_ButtonClick(Main()->ToolbarButton(9));
    QCOMPARE(Shown("/Question/SaveChangedProject"), 1);
    QVERIFY(view->IsOnline());
  }

  void refusedDownloadLeavesTheViewOffline() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Boxes().answers = {MsgAnsYes, MsgAnsNo};
    view->PartsForTests().MenuTargetSystemMonitor->trigger();
    QVERIFY(!view->IsOnline());
    QCOMPARE(Boxes().shown.size(), 2);
    QCOMPARE(Boxes().shown[1].text, Text("/Error/ErrCRC"));
    // The check mark follows the view, not the click.
    QVERIFY(!view->PartsForTests().MenuTargetSystemMonitor->isChecked());
    QVERIFY(!Main()->MonitorModify);
    // No leave request; the path the selection opened is closed.
    QCOMPARE(Calls("PBCORE_MonitorModify"), 1);
    QCOMPARE(Calls("PBCORE_CfgDownload"), 0);
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);
  }

  void processImagesTooSmallAreReportedOnce() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    QCOMPARE(sim_->SetImageSizes(2, 2), 0);
    Boxes().shown.clear();
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMMOutSideIOData"));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrMonitorModifyMode"));
    QVERIFY(view->PartsForTests().TimerMonitor->isActive());
  }

  void heartbeatAndColoursFollowTheStations() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());

    QList<int> beats;
    for (int i = 0; i < 26; ++i) {
      AwaitFreshCycle();
      Tick(*view);
      beats << view->PartsForTests().ProgressBarMM->value();
    }
    QList<int> expected;
    for (int v = 8; v <= 96; v += 8) expected << v;
    for (int v = 88; v >= 0; v -= 8) expected << v;
    expected << 8 << 16;
    QCOMPARE(beats, expected);

    // Station 3 exchanges data, station 5 reports its diagnosis.
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}, {5, 2}}));
    NodeGlyph* station3 = nullptr;
    NodeGlyph* station5 = nullptr;
    for (int j = 1; j <= view->PartsForTests().PicIndex; ++j) {
      const StationPicture* picture = view->Picture(j);
      if (picture == nullptr || !picture->tag) continue;
      if (picture->tag->address == 3) station3 = view->NodeGlyphAt(j);
      if (picture->tag->address == 5) station5 = view->NodeGlyphAt(j);
    }
    QCOMPARE(FrameColor(station3), kFrameGreen);
    QCOMPARE(FrameColor(station5), kFrameBlue);

    // An unchanged state draws nothing: a colour put on the picture stays.
    station3->BorderColor(3);
    Tick(*view, 3);
    QCOMPARE(FrameColor(station3), kFrameWhite);

    // The simulator clears station 5's diagnosis: it turns green.
    QCOMPARE(sim_->SetDiagnosis(5, {}), 0);
    QVERIFY(WaitForMonitorStates(*view, {{5, 1}}));
    QCOMPARE(FrameColor(station5), kFrameGreen);

    // Offline every picture is grey again.
    view->MenuTargetSystemMonitor_Click();
    QCOMPARE(FrameColor(station3), kFrameGrey);
    QCOMPARE(FrameColor(station5), kFrameGrey);
  }

  void lostModuleTakesTheViewOfflineOnce() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}}));
    Boxes().shown.clear();

    // The memory monitor is open, modal, when the module stops answering.
    bool reported = false;
    QTimer::singleShot(0, view, [&] {
      // The link to the module fails on every request from now on.
      sim_->Fault(SIM_FAULT_STATUS, 1000000, 7, "QVS_SendMail");
      for (int i = 0; i < 200 && view->PartsForTests().TimerMonitor->isActive(); ++i) {
        Tick(*view);
        QTest::qWait(20);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!Boxes().shown.isEmpty(), kPatience);
      reported = true;
    });
    MonitorModifyAddressesForMaster::ShowModal(1, 1, view->PartsForTests().MasterIndex, view);
    QVERIFY(reported);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(WindowRegistry::Instance().OfType<MonitorModifyAddressesForMaster>().isEmpty());

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrMonitorModifyMode"));
    QCOMPARE(Boxes().shown[0].style, MsgOkOnly | MsgCritical);
    QVERIFY(!view->IsOnline());
    QVERIFY(!view->PartsForTests().MenuTargetSystemMonitor->isChecked());
    QVERIFY(!Main()->MonitorModify);
    QVERIFY(!view->PartsForTests().TimerMonitor->isActive());
    sim_->ClearFaults();
  }

  // A module that falls silent: the heartbeat stops with the last fresh
  // answer, the stations lose their colours once an answer is overdue, and the
  // failure box still waits for the mail time-out.
  void silentModuleStopsTheHeartbeatAndGreysTheStations() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}, {5, 2}}));
    Boxes().shown.clear();

    sim_->Fault(SIM_FAULT_NO_ANSWER, 1);
    QElapsedTimer silent;
    silent.start();
    // The view's own timer ticks while the test waits.
    QTRY_VERIFY_WITH_TIMEOUT(view->Monitor().LastDiagState(3) == 3 && view->Monitor().LastDiagState(5) == 3, kPatience);
    for (int j = 1; j <= view->PartsForTests().PicIndex; ++j) {
      const StationPicture* picture = view->Picture(j);
      if (picture != nullptr && picture->tag && !picture->tag->IsMaster())
        QCOMPARE(FrameColor(view->NodeGlyphAt(j)), kFrameGrey);
    }
    const int beat = view->PartsForTests().ProgressBarMM->value();
    QTest::qWait(1000);
    QCOMPARE(view->PartsForTests().ProgressBarMM->value(), beat);
    QCOMPARE(view->Monitor().LastDiagState(3), 3);
    QVERIFY(view->IsOnline());
    QVERIFY(Boxes().shown.isEmpty());

    // The mail time-out still ends monitor mode with the failure box.
    QTRY_VERIFY_WITH_TIMEOUT(!Boxes().shown.isEmpty(), 60000);
    QVERIFY(silent.elapsed() > 10000);
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrMonitorModifyMode"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->IsOnline(), kPatience);
    sim_->ClearFaults();
  }

  // Interface selection shows the router's dialog; the path picked there is
  // the master system's from then on: online without being asked again, its
  // module named on the Hardware information page. Choosing again opens on
  // that path, and Cancel keeps it.
  void interfaceSelectionChoosesTheMastersPath_data() {
    QTest::addColumn<int32_t>("path");
    QTest::addColumn<QString>("serialNumber");
    QTest::newRow("serial path") << 2 << QStringLiteral("00A10002");
    QTest::newRow("driver path") << 1 << QStringLiteral("00A10001");
  }
  void interfaceSelectionChoosesTheMastersPath() {
    QFETCH(int32_t, path);
    QFETCH(QString, serialNumber);
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    const RouterDialogShown dialog;
    QVERIFY(view->PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
    int32_t preselected = 0;
    QVERIFY(SelectInterface(*view, path, &preselected));
    QCOMPARE(preselected, 1);  // a new project has no path yet: the router's own choice
    QCOMPARE(Calls("PBCORE_HWSel"), 1);
    QVERIFY(Boxes().shown.isEmpty());

    {
      PathDialogScript unexpected(0);
      Download(*view);
      view->MenuTargetSystemMonitor_Click();
      QVERIFY(view->IsOnline());
      QVERIFY(!unexpected.shown);
    }
    QCOMPARE(HardwareSerialNumber(*view), serialNumber);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(!view->IsOnline());

    Boxes().shown.clear();
    QVERIFY(SelectInterface(*view, 0, &preselected));
    QCOMPARE(preselected, path);
    // A cancelled choice is no failure: nothing is said, and nothing changes.
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    {
      PathDialogScript unexpected(0);
      view->MenuTargetSystemMonitor_Click();
      QVERIFY(view->IsOnline());
      QVERIFY(!unexpected.shown);
    }
    QCOMPARE(HardwareSerialNumber(*view), serialNumber);
  }

  // Every command that opens the router's path dialog ends quietly when the
  // user cancels the choice; a selection that fails is still reported.
  void cancelledPathChoiceEndsQuietly_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("monitor") << QStringLiteral("MenuTargetSystemMonitor");
    QTest::newRow("download") << QStringLiteral("MenuTargetSystemDownloadConfiguration");
    QTest::newRow("network scan") << QStringLiteral("MenuTargetSystemScanNetwork");
    QTest::newRow("interface selection") << QStringLiteral("MenuTargetSystemDriverSelection");
  }
  void cancelledPathChoiceEndsQuietly() {
    QFETCH(QString, command);
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    const BusViewParts& parts = view->PartsForTests();
    QAction* const action = command == QLatin1String("MenuTargetSystemMonitor") ? parts.MenuTargetSystemMonitor
                            : command == QLatin1String("MenuTargetSystemDownloadConfiguration")
                                ? parts.MenuTargetSystemDownloadConfiguration
                            : command == QLatin1String("MenuTargetSystemScanNetwork")
                                ? parts.MenuTargetSystemScanNetwork
                                : parts.MenuTargetSystemDriverSelection;
    QVERIFY(action->isEnabled());
    const RouterDialogShown dialog;
    {
      // A new project has no path yet: the router asks, and the user cancels.
      PathDialogScript user(0);
      action->trigger();
      QVERIFY(user.shown);
    }
    QVERIFY2(Boxes().shown.isEmpty(),
             qPrintable(Boxes().shown.value(0).title + QLatin1String(": ") + Boxes().shown.value(0).text));
    QVERIFY(!view->IsOnline());
    QVERIFY(!parts.MenuTargetSystemMonitor->isChecked());
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);

    // The router failing to open the chosen path is no cancel: it is told.
    RouterFault(8 /* no hardware */);
    action->trigger();
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(!view->IsOnline());
  }

  void menuOpeningSetsTheOnlineItems() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    emit view->PartsForTests().MenuTargetSystem->aboutToShow();
    QVERIFY(!view->PartsForTests().MenuTargetSystemSetSlaveAddr->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemObjectPropertyOnline->isEnabled());
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    // The master is selected when the view goes offline and stays so.
    view->PartsForTests().OldIndex = view->PartsForTests().MasterIndex;
    emit view->PartsForTests().MenuTargetSystem->aboutToShow();
    QVERIFY(!view->PartsForTests().MenuTargetSystemSetSlaveAddr->isEnabled());
    for (int j = 1; j <= view->PartsForTests().PicIndex; ++j) {
      const StationPicture* picture = view->Picture(j);
      if (picture != nullptr && picture->tag && picture->tag->address == 3)
        view->PartsForTests().OldIndex = static_cast<int16_t>(j);
    }
    emit view->PartsForTests().MenuTargetSystem->aboutToShow();
    QVERIFY(view->PartsForTests().MenuTargetSystemSetSlaveAddr->isEnabled());
  }

  void setSlaveAddressAsksTheDeviceFileFirst() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    auto selectStation = [view](int32_t address) {
      for (int j = 1; j <= view->PartsForTests().PicIndex; ++j) {
        const StationPicture* picture = view->Picture(j);
        if (picture != nullptr && picture->tag && picture->tag->address == address) {
          view->ActiveNodeGlyph(static_cast<int16_t>(j));
          view->PartsForTests().OldIndex = static_cast<int16_t>(j);
        }
      }
    };

    // The encoder's file says it cannot have its address set.
    selectStation(6);
    Boxes().shown.clear();
    view->PartsForTests().MenuTargetSystemSetSlaveAddr->trigger();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/SetSlaveAddr/SlaveDoNotSupport"));
    QCOMPARE(Boxes().shown[0].title, Text("/SetSlaveAddr/SetSlaveAddrTitel"));
    QVERIFY(view->PartsForTests().TimerMonitor->isActive());
    QVERIFY(!view->Monitor().SlaveAddressChangeActive);

    // The I/O station's does: the dialog opens with its configured address
    // fixed, and the cycle rests meanwhile.
    selectStation(3);
    bool opened = false;
    bool cycleRested = false;
    QString fixed;
    QTimer::singleShot(0, view, [&] {
      auto* dialog = qobject_cast<SetSlaveAdress*>(QApplication::activeModalWidget());
      opened = dialog != nullptr;
      if (dialog == nullptr) return;
      fixed = dialog->txtNewAddress->text();
      cycleRested = !view->PartsForTests().TimerMonitor->isActive() && view->Monitor().SlaveAddressChangeActive;
      dialog->close();
    });
    view->PartsForTests().MenuTargetSystemSetSlaveAddr->trigger();
    QVERIFY(opened);
    QCOMPARE(fixed, QStringLiteral("3"));
    QVERIFY(cycleRested);
    QVERIFY(view->PartsForTests().TimerMonitor->isActive());
    QVERIFY(!view->Monitor().SlaveAddressChangeActive);
  }

  // A project file that puts the encoder at 6 (no sync mode) into group 1,
  // a sync group, opens marked: the download, monitor mode's offer of a
  // download and the scan's start of the module are refused before anything
  // else is asked, naming the station, while the scan itself opens on the
  // module as it is; once the user mends it, the project downloads.
  void markedProjectIsNotSentUntilMended() {
    BusViewForm* view = OpenDemoProject(true, [](QByteArray file) {
      const QByteArray master = "<mRecord_Group_Sync Value=\"00000000\"/>";
      const qsizetype station = file.indexOf("<Address Value=\"6\"/>");
      const qsizetype groups = file.indexOf("<Group_Ident Value=\"", station);
      const qsizetype end = file.indexOf("/>", groups) + 2;
      if (!file.contains(master) || station < 0 || groups < 0 || end < groups) return QByteArray();
      file.replace(groups, end - groups, "<Group_Ident Value=\"00000001\"/>");
      return file.replace(master, "<mRecord_Group_Sync Value=\"00000001\"/>");
    });
    QVERIFY(view != nullptr);
    const std::vector<EngineMark> marks = MasterSystemMarks(PbCore::Instance(), 1);
    QCOMPARE(marks.size(), size_t(1));
    QCOMPARE(marks.front().station, 6);
    const QString reason = marks.front().reason;
    const auto refusedFor = [&](const char* head, const char* title) {
      if (Boxes().shown.isEmpty()) return false;
      const MessageBoxRequest& box = Boxes().shown.back();
      return box.text.startsWith(Text(head).arg(QStringLiteral("Demo line"))) && box.text.contains(reason) &&
             box.title == Text(title);
    };

    Boxes().shown.clear();
    view->MenuTargetSystemDownloadConfiguration_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(refusedFor("/Error/ErrDownloadMarked", "/Error/ErrDownLoad"));
    QVERIFY(!Globals().DownloadOK);
    QCOMPARE(Calls("PBCORE_GetPathSelection"), 0);
    QCOMPARE(Calls("PBCORE_CfgDownload"), 0);

    // The module holds another configuration: no offer to download it.
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    view->PartsForTests().MenuTargetSystemMonitor->trigger();
    QVERIFY(!view->IsOnline());
    QCOMPARE(Shown("/Error/ErrCRC"), 0);
    QVERIFY(refusedFor("/Error/ErrMonitorMarked", "/Error/ErrMonitorModifyMode"));
    QCOMPARE(Calls("PBCORE_CfgDownload"), 0);

    // The scan does not start the module with the master system's record,
    // and says so; the scan opens all the same.
    Boxes().shown.clear();
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    QCOMPARE(Shown("/Question/DownloadMasterConfig"), 0);
    QCOMPARE(Boxes().shown.size(), 1);
    QString scanTitle = Text("/ScanNetwork");
    scanTitle.remove(QLatin1Char('@'));
    scanTitle.remove(QStringLiteral("..."));
    const MessageBoxRequest& told = Boxes().shown.back();
    QVERIFY(told.text.startsWith(Text("/Error/ErrScanMarked").arg(QStringLiteral("Demo line"))));
    QVERIFY(told.text.contains(reason));
    QCOMPARE(told.title, scanTitle);
    QCOMPARE(Calls("PBCORE_InitMaster"), 0);
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    QCOMPARE(scans.size(), 1);
    QVERIFY(scans.front()->isVisible());
    QVERIFY(!Main()->isEnabled());
    // The module, not started, is not on the bus itself; the project's
    // stations are found there.
    QStringList found;
    for (int row = 1; row <= 8; ++row) found << scans.front()->CellText(row, NetworkScan::ColAddress);
    QVERIFY2(found.contains(QStringLiteral("3")) && found.contains(QStringLiteral("6")), qPrintable(found.join(',')));
    scans.front()->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(Main()->isEnabled());
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(0));
    QTRY_VERIFY_WITH_TIMEOUT(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty(), kPatience);

    // Mended: out of the group, the mark goes and the project downloads.
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 6) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("0")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(view->Marks().Marks().empty(), kPatience);
    Boxes().shown.clear();
    Download(*view);
    QCOMPARE(Shown("/DownloadComplete"), 1);
  }

  // A station whose project file names a master module's GSD file is one of
  // the project's stations on the bus, as one whose file is missing is: in
  // the configuration, no GSD file found for it; never a device the project
  // lacks, nor one of the master module's file.
  void scanCountsAStationNamingAMastersFileAsTheProjects() {
    BusViewForm* view = OpenDemoProject(true, [](QByteArray file) {
      const QByteArray own = "<GSDFileName Value=\"ZEP0B10.GSD\"/>";
      if (!file.contains(own)) return QByteArray();
      return file.replace(own, "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>");
    });
    QVERIFY(view != nullptr);
    Boxes().answers = {MsgAnsOk};
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    QCOMPARE(scans.size(), 1);
    NetworkScan& scan = *scans.front();
    int row = 0;
    for (int r = 1; r <= 8 && row == 0; ++r)
      if (scan.CellText(r, NetworkScan::ColAddress) == QLatin1String("3")) row = r;
    QVERIFY(row != 0);
    QCOMPARE(scan.CellText(row, NetworkScan::ColState), Text("/SlaveInConfig"));
    QCOMPARE(scan.CellText(row, NetworkScan::ColGsd), Text("/NoGSDFound"));
    scan.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty(), kPatience);
  }

  // The scan window over the disabled main window: owned by it (a dialog to
  // the window system, transient for the main window, so that the window
  // manager keeps it above the main window and brings it back with it), and
  // the one window that takes input, also after a click on the main window
  // has made that the active one.
  void ScanWindowWorksOverTheMainWindow(BusViewForm& view, NetworkScan& scan) {
    QCOMPARE(scan.parentWidget(), static_cast<QWidget*>(Main()));
    QVERIFY(scan.isWindow());
    QCOMPARE(scan.windowType(), Qt::Dialog);
    QVERIFY(scan.windowHandle() != nullptr && Main()->windowHandle() != nullptr);
    QCOMPARE(scan.windowHandle()->transientParent(), Main()->windowHandle());
    QVERIFY(!Main()->isEnabled());
    QVERIFY(scan.isEnabled());
    for (const char* name : {"cmdCancel", "cmdRescan", "cmdHelp"}) {
      const auto* button = scan.findChild<QPushButton*>(QLatin1String(name));
      QVERIFY2(button != nullptr && button->isEnabled(), name);
    }
    QWidget* canvas = view.PartsForTests().InnerProfibusFrameWidget;
    Main()->activateWindow();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    QVERIFY(scan.isVisible());
    QVERIFY(scan.isEnabled());
    QCOMPARE(scan.windowHandle()->transientParent(), Main()->windowHandle());
    QVERIFY(!Main()->isEnabled());
  }

  void scanCommandStartsTheModuleAndOpensTheScan() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    // A module without a configuration: No leaves everything as it was.
    Boxes().answers = {MsgAnsNo};
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    QCOMPARE(Shown("/Question/DownloadMasterConfig"), 1);
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
    QVERIFY(Main()->isEnabled());
    QCOMPARE(PbCore::Instance().PBCORE_GetFirstLLModuleInfo(QString()), PBCORE_ERR_NO_PATH);

    // Yes starts it with the master's own configuration, then the scan opens
    // over the disabled main window. While the module starts, the progress
    // window stands over the busy main window, owned by it as the scan
    // window is: a click on the main window cannot put it out of sight.
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    QStringList progressAtStart;
    PbCore::Instance().SetResultOverride([this, &progressAtStart](const char* name) -> std::optional<int32_t> {
      calls_ << QLatin1String(name);
      if (std::strcmp(name, "PBCORE_InitMaster") != 0) return std::nullopt;
      for (NetworkscanProgressbar* p : WindowRegistry::Instance().OfType<NetworkscanProgressbar>()) {
        if (!p->isVisible()) continue;
        const QWindow* handle = p->windowHandle();
        progressAtStart << QStringLiteral("owner %1, dialog %2, transient %3")
                               .arg(p->parentWidget() == Main())
                               .arg(p->windowType() == Qt::Dialog)
                               .arg(handle != nullptr && handle->transientParent() == Main()->windowHandle());
      }
      return std::nullopt;
    });
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    QCOMPARE(progressAtStart, QStringList{QStringLiteral("owner 1, dialog 1, transient 1")});
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    QCOMPARE(scans.size(), 1);
    NetworkScan* scan = scans.front();
    QVERIFY(scan->isVisible());
    QVERIFY(!Main()->isEnabled());
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(1));
    QVERIFY(WindowRegistry::Instance().OfType<NetworkscanProgressbar>().isEmpty());
    // The project's stations are recognised.
    QCOMPARE(scan->CellText(2, NetworkScan::ColAddress), QStringLiteral("3"));
    QCOMPARE(scan->CellText(2, NetworkScan::ColState), Text("/SlaveInConfig"));
    ScanWindowWorksOverTheMainWindow(*view, *scan);

    // No to the close box's question: the window stays open, still owned by
    // the main window and working over it.
    Boxes().answers = {MsgAnsNo};
    QVERIFY(!scan->close());
    QCOMPARE(Shown("/Question/CancelScan"), 1);
    QVERIFY(scan->isVisible());
    ScanWindowWorksOverTheMainWindow(*view, *scan);

    // Its help window belongs to it the same way: above the scan window and
    // the main window, taking input while the main window takes none.
    CopyTree(BuiltProgramFolder() + QStringLiteral("/Help"), fx_->fx->ProgramPath(QStringLiteral("Help")));
    scan->findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click();
    QVERIFY(HelpService::Browser() != nullptr);
    QWidget* help = HelpService::Browser()->window();
    QCOMPARE(help->parentWidget(), static_cast<QWidget*>(scan));
    QCOMPARE(help->windowType(), Qt::Dialog);
    QVERIFY(help->windowHandle() != nullptr);
    QCOMPARE(help->windowHandle()->transientParent(), scan->windowHandle());
    Main()->activateWindow();
    QTest::mouseClick(view->PartsForTests().InnerProfibusFrameWidget, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    QVERIFY(help->isVisible());
    QVERIFY(help->isEnabled());

    scan->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(Main()->isEnabled());
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(0));
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());

    // Online, the command does nothing.
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    Boxes().shown.clear();
    view->MenuTargetSystemScanNetwork_Click();
    QVERIFY(Boxes().shown.isEmpty());
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
  }

  // A scan of a project just changed in the group overview: its OK, the
  // focus coming back to the view and the scan's start leave every station
  // of the project configured, each device at a station's address known
  // as that station; only the device the project lacks is free.
  void aScanAfterTheGroupOverviewKnowsEveryConfiguredStation() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    const auto placed = [view] {
      QList<int32_t> addresses;
      for (const NetworkScanCaller::PlacedStation& station : view->PlacedStations()) addresses << station.address;
      return addresses;
    };
    QCOMPARE(placed(), (QList<int32_t>{1, 3, 5, 6}));
    bool ticked = false;
    QTimer::singleShot(0, view, [&ticked] {
      auto* groups = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      QVERIFY(groups != nullptr);
      auto* sync = groups->findChild<QCheckBox*>(QStringLiteral("chkS1"));
      QVERIFY(sync != nullptr && sync->isEnabled());
      sync->click();
      ticked = sync->isChecked();
      groups->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    view->PartsForTests().MenuProfibusGroupOverview->trigger();
    QVERIFY(ticked);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(placed(), (QList<int32_t>{1, 3, 5, 6}));

    Boxes().answers = {MsgAnsYes};
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    QCOMPARE(scans.size(), 1);
    NetworkScan* scan = scans.front();
    QStringList states;
    for (int row = 1; !scan->CellText(row, NetworkScan::ColModule).isEmpty(); ++row) {
      const QString address = scan->CellText(row, NetworkScan::ColAddress);
      if (!address.isEmpty()) states << address + QLatin1Char(' ') + scan->CellText(row, NetworkScan::ColState);
    }
    QCOMPARE(
        states,
        (QStringList{QStringLiteral("1 ") + Text("/MasterInConfig"), QStringLiteral("3 ") + Text("/SlaveInConfig"),
                     QStringLiteral("4 ") + Text("/SlaveNotInConfig"), QStringLiteral("5 ") + Text("/SlaveInConfig"),
                     QStringLiteral("6 ") + Text("/SlaveInConfig")}));
    scan->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(Main()->isEnabled());
  }

  // The group overview shows every master system: opened while a view is
  // online, a tab of another master system leaves that one current in the
  // engine, which refuses the view's diagnosis reads over a path that is not
  // that master system's. The view's cycle, running on under the dialog and
  // after it, reads its own master system's stations all the same.
  void cycleGoesOnWhileTheGroupOverviewShowsAnotherMasterSystem() {
    BusViewForm* view = OpenDemoProject(true, {}, true);
    QVERIFY(view != nullptr);
    Download(*view);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}, {5, 2}}));
    const qsizetype boxes = Boxes().shown.size();
    bool otherShown = false;
    bool cycleRan = false;
    QTimer::singleShot(0, view, [&] {
      auto* groups = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      QVERIFY(groups != nullptr);
      const GroupForm::Seam seam = groups->ForTests();
      for (int tab = 0; tab < seam.NumberOfTabs; ++tab) {
        if (seam.TabPBNo[static_cast<size_t>(tab)] != 2) continue;
        seam.GroupviewTab->SetTab(tab);
        otherShown = groups->ForTests().page.PicAllTag == QLatin1String("2");
      }
      AwaitFreshCycle();
      Tick(*view, 3);
      cycleRan = view->PartsForTests().TimerMonitor->isActive();
      seam.cmdCancel->click();
    });
    view->PartsForTests().MenuProfibusGroupOverview->trigger();
    QVERIFY(otherShown);
    QVERIFY(cycleRan);
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}, {5, 2}}));
    QVERIFY(view->IsOnline());
    QVERIFY(view->PartsForTests().TimerMonitor->isActive());
    QCOMPARE(Boxes().shown.size(), boxes);
  }

  // The question about the master's own configuration must be readable: no
  // scan progress window may stand over it, also not one that an earlier
  // start left open; after Yes the progress window is back and the scan goes
  // on as before.
  void scanQuestionIsNotCoveredByTheProgressWindow() {
    BusViewForm* view = OpenDemoProject();
    QVERIFY(view != nullptr);
    // A progress window left on screen, as a start cut short leaves it.
    auto* leftOver = new NetworkscanProgressbar();
    leftOver->setAttribute(Qt::WA_DeleteOnClose);
    leftOver->GetDataFromMainForm(view);
    leftOver->show();
    QPointer<NetworkscanProgressbar> guard = leftOver;

    // The start blocks the program's thread: by then the progress window must
    // have drawn its text and bar over the place where the question stood.
    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<NetworkscanProgressbar*>(watched) != nullptr) ++paints;
        return false;
      }
    } painted;
    qApp->installEventFilter(&painted);
    int progressVisibleAtQuestion = -1;
    Boxes().whileShown = [&](const MessageBoxRequest& box) {
      if (!box.text.endsWith(Text("/Question/DownloadMasterConfig"))) return;
      progressVisibleAtQuestion = 0;
      painted.paints = 0;
      for (NetworkscanProgressbar* p : WindowRegistry::Instance().OfType<NetworkscanProgressbar>())
        if (p->isVisible()) ++progressVisibleAtQuestion;
    };
    QList<int> progressAfterStart;
    int paintsBeforeStart = -1;
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      calls_ << QLatin1String(name);
      if (std::strcmp(name, "PBCORE_InitMaster") == 0) {
        int visible = 0;
        for (NetworkscanProgressbar* p : WindowRegistry::Instance().OfType<NetworkscanProgressbar>())
          if (p->isVisible()) ++visible;
        progressAfterStart << visible;
        paintsBeforeStart = painted.paints;
      }
      return std::nullopt;
    });

    Boxes().answers = {MsgAnsYes};
    view->PartsForTests().MenuTargetSystemScanNetwork->trigger();
    Boxes().whileShown = nullptr;
    QCOMPARE(Shown("/Question/DownloadMasterConfig"), 1);
    QCOMPARE(progressVisibleAtQuestion, 0);
    // After Yes the scan's own progress window shows while the module starts.
    QCOMPARE(progressAfterStart, QList<int>{1});
    qApp->removeEventFilter(&painted);
    QVERIFY(paintsBeforeStart > 0);
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    QCOMPARE(scans.size(), 1);
    QVERIFY(scans.front()->isVisible());
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(1));
    QCOMPARE(scans.front()->CellText(2, NetworkScan::ColAddress), QStringLiteral("3"));
    QVERIFY(guard.isNull() || !guard->isVisible());
    QVERIFY(WindowRegistry::Instance().OfType<NetworkscanProgressbar>().isEmpty());
    scans.front()->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(Main()->isEnabled());
  }

  QString BoxTexts() {
    QStringList texts;
    for (const MessageBoxRequest& box : Boxes().shown) texts << box.text;
    return texts.join(QStringLiteral("\n---\n"));
  }

  // The demo project as the version before wrote it with every demo file
  // (fixtures/version_before_demo.xml), copied into the data folder as
  // `name` and opened as File > Open does: the view of master system 1.
  BusViewForm* OpenVersionBefore(const QString& name) {
    CloseProjectWindows(0);
    BusViewFixture::ClearEngine();
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file names the catalog folder of the computer it was saved on:
    // here the program's own, as where the user keeps one catalog.
    QFile fixture(QStringLiteral(TRELLAN_SOURCE_DIR "/app/busview/tests/fixtures/version_before_demo.xml"));
    if (!fixture.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = fixture.readAll();
    const QByteArray named = "<GSDPathName Value=\"/home/plant/Trellan/GSD\"/>";
    if (!bytes.contains(named)) return nullptr;
    bytes.replace(named, "<GSDPathName Value=\"" + Main()->GSDPath.toUtf8() + "\"/>");
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size()) return nullptr;
    copy.close();
    TheOpenProject().Opening(path);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == 1) return view;
    return nullptr;
  }

  // A project the version before saved with every file, whose configuration
  // the module holds, opened where the encoder's file is missing: monitor
  // mode stays off, and the box says which file it needs and that installing
  // it is the way, that the file is of an earlier version and that one save
  // where every file is there mends that; it offers no other station in
  // place of the encoder. Saved once with every file, the project is
  // monitored with the file missing.
  void anEarlierVersionsFileSaysWhyMonitorModeStaysOffAndHowOneSaveMendsIt() {
    PbCore& core = PbCore::Instance();
    BusViewForm* view = OpenVersionBefore(QStringLiteral("downloaded.xml"));
    QVERIFY(view != nullptr);
    Download(*view);
    const QString encoder = QStringLiteral("ZEP0B13.GSD");
    CloseProjectWindows(0);
    BusViewFixture::ClearEngine();
    QCOMPARE(core.PBCORE_DeInstall(encoder), 1);

    view = OpenVersionBefore(QStringLiteral("earlier.xml"));
    QVERIFY(view != nullptr);
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(!view->IsOnline());
    const auto refusal = std::find_if(Boxes().shown.begin(), Boxes().shown.end(), [this](const MessageBoxRequest& box) {
      return box.text.startsWith(Text("/Error/ErrMonitorCannotCompare"));
    });
    QVERIFY2(refusal != Boxes().shown.end(), qPrintable(BoxTexts()));
    QVERIFY2(refusal->text.contains(QStringLiteral("GSD file ZEP0B13.GSD is not installed: install it")),
             qPrintable(refusal->text));
    QVERIFY2(refusal->text.contains(QStringLiteral("saved by an earlier version")), qPrintable(refusal->text));
    QVERIFY2(
        refusal->text.contains(QStringLiteral("saved once on a computer where every GSD file it names is installed")),
        qPrintable(refusal->text));
    QVERIFY2(!refusal->text.contains(QStringLiteral("replace the station")), qPrintable(refusal->text));

    // One save on a computer that holds every file.
    CloseProjectWindows(0);
    BusViewFixture::ClearEngine();
    QCOMPARE(core.PBCORE_Install(Main()->GSDPath + QLatin1Char('/') + encoder), 1);
    view = OpenVersionBefore(QStringLiteral("saved-once.xml"));
    QVERIFY(view != nullptr);
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/saved-once.xml");
    QCOMPARE(core.PBCORE_SaveXML(path + QLatin1Char('@') + Main()->GSDPath + QLatin1Char('@') + ProgramVersionText()),
             0);
    const QString written = core.TransferText();
    CloseProjectWindows(0);
    BusViewFixture::ClearEngine();
    QCOMPARE(core.PBCORE_DeInstall(encoder), 1);
    TheOpenProject().Opening(written);
    QCOMPARE(OpenLoadedXMLProject(0), 0);
    view = nullptr;
    for (BusViewForm* v : WindowRegistry::Instance().OfType<BusViewForm>())
      if (v->IsSetUp() && v->PBNo() == 1) view = v;
    QVERIFY(view != nullptr);
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY2(view->IsOnline(), qPrintable(BoxTexts()));
    QCOMPARE(core.PBCORE_Install(Main()->GSDPath + QLatin1Char('/') + encoder), 1);
  }
};

QTEST_MAIN(BusViewOnlineTest)
#include "test_busview_online.moc"
