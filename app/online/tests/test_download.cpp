// The configuration download window against the built engine and the
// simulated master module: whole downloads, failed starts and polls, and the
// window's refusal to go while the transfer runs.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "BusViewFixture.h"
#include "Patience.h"
#include "SimModule.h"
#include "online/DownloadHW.h"
#include "services/ErrorDef.h"

namespace {

QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

// The window shows its caption whole: the text in a bold face and room for
// the title bar's icon and buttons.
bool CaptionFits(const QWidget& window) {
  QFont font = QApplication::font();
  font.setBold(true);
  return window.width() >= QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 100;
}

}  // namespace

class DownloadTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // Runs the window modally as the bus view does, with a watchdog that ends
  // a window that never closes itself. Answers the bar values it showed.
  QList<int> RunModal(DownloadHW& window, int32_t pbNo, bool* timedOut = nullptr) {
    QList<int> values;
    connect(window.ProgressBar, &QProgressBar::valueChanged, &window, [&values](int v) { values << v; });
    window.GetDataFromMainForm(pbNo, fx_->main);
    bool expired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &window, [&] {
      expired = true;
      window.done(0);
    });
    watchdog.start(20000);
    window.exec();
    if (timedOut != nullptr) *timedOut = expired;
    return values;
  }

 private slots:
  void init() {
    QVERIFY(StartSimulatedBus(fx_, sim_));
    Globals().DownloadRunning = 1;
  }
  void cleanup() {
    Globals().DownloadRunning = 0;
    Globals().OemVariant = 0;
    Globals().HostWindow = 0;
    PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
  }

  void wholeDownloadMovesTheBarToItsEnd_data() {
    QTest::addColumn<QList<int32_t>>("slaves");
    QTest::newRow("master alone: two steps") << QList<int32_t>{};
    QTest::newRow("two slaves: four steps") << QList<int32_t>{3, 4};
  }
  void wholeDownloadMovesTheBarToItsEnd() {
    QFETCH(QList<int32_t>, slaves);
    BusViewFixture::AddMasterSystem(1, 1, slaves, QStringLiteral("Line A"));
    ProjectGlobals().ConfigDownloaded = false;
    fx_->main->MonitorModify = true;
    DownloadHW window;
    bool timedOut = false;
    const QList<int> values = RunModal(window, 1, &timedOut);
    QVERIFY(!timedOut);

    const int steps = static_cast<int>(slaves.size()) + 2;
    QCOMPARE(window.windowTitle(), Text("/DownLoadTitel") + QStringLiteral(" Line A"));
    QCOMPARE(window.lblDownload->text(), Text("/DownLoadProgress"));
    QCOMPARE(window.DownloadSteps, steps);
    QCOMPARE(window.ProgressBar->maximum(), steps);
    QCOMPARE(window.RemainingSteps, 0);
    QCOMPARE(window.ProgressBar->value(), steps);
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.last(), steps);
    QVERIFY(std::is_sorted(values.begin(), values.end()));

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/DownloadComplete"));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
    QCOMPARE(Boxes().shown[0].style, MsgOkOnly | MsgInformation);
    QVERIFY(Globals().DownloadOK);
    QVERIFY(ProjectGlobals().ConfigDownloaded);
    QCOMPARE(Globals().DownloadFinished, int16_t{1});
    // Success leaves monitor mode alone.
    QVERIFY(fx_->main->MonitorModify);
    QVERIFY(!window.isVisible());
    QVERIFY(!WindowRegistry::Instance().Contains(&window));

    // The module holds the database the project describes.
    const SimDatabase db = sim_->Database();
    QCOMPARE(db.complete, 1);
    QCOMPARE(db.slaveCount, static_cast<int32_t>(slaves.size()));
  }

  // The caption, with the master system's title, is shown whole; the text
  // and the bar widen with the window.
  void captionIsShownWhole() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Master system 1"));
    ProjectGlobals().ConfigDownloaded = false;
    fx_->main->MonitorModify = true;
    DownloadHW window;
    RunModal(window, 1);
    QCOMPARE(window.windowTitle(), Text("/DownLoadTitel") + QStringLiteral(" Master system 1"));
    QVERIFY(CaptionFits(window));
    QCOMPARE(window.ProgressBar->geometry().right(), window.lblDownload->geometry().right());
  }

  // A bus title at the bound of a text of the project: the window keeps the
  // width it has for a title a few times as long as a name is typed, within
  // the screen, and its caption ends there in "…"; the text and the bar
  // widen with it.
  void aLongTitleKeepsTheWindowsWidth() {
    const QString title = QStringLiteral("Line A ") + QString(PBCORE_TEXT_BOUND - 7, QLatin1Char('t'));
    BusViewFixture::AddMasterSystem(1, 1, {3}, title.left(120));
    ProjectGlobals().ConfigDownloaded = false;
    fx_->main->MonitorModify = true;
    int widths[2] = {};
    for (int run = 0; run < 2; ++run) {
      if (run == 1) QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_SET, title), 1);
      DownloadHW window;
      RunModal(window, 1);
      widths[run] = window.width();
      QVERIFY(window.width() < window.screen()->availableGeometry().width());
      QVERIFY(window.windowTitle().startsWith(Text("/DownLoadTitel") + QStringLiteral(" Line A ")));
      QVERIFY(window.windowTitle().endsWith(QChar(0x2026)));
      QVERIFY(CaptionFits(window));
      QCOMPARE(window.ProgressBar->geometry().right(), window.lblDownload->geometry().right());
    }
    QCOMPARE(widths[1], widths[0]);
  }

  void masterNumberOutOfRangeFailsTheStart() {
    fx_->main->MonitorModify = true;
    Globals().DownloadOK = true;
    DownloadHW window;
    bool timedOut = false;
    RunModal(window, 17, &timedOut);
    QVERIFY(!timedOut);
    QCOMPARE(window.DownloadSteps, PBCORE_ERR_MASTER_NUMBER);
    // No bus title could be read: the title text stands alone.
    QCOMPARE(window.windowTitle(), Text("/DownLoadTitel"));
    QCOMPARE(Boxes().shown.size(), 1);
    // No exchange took place and the engine gives no reason of its own: the
    // box still says what failed.
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrDownLoadRefused"));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrDownLoad"));
    QCOMPARE(Boxes().shown[0].style, MsgOkOnly | MsgCritical);
    QVERIFY(!Globals().DownloadOK);
    QCOMPARE(Globals().DownloadFinished, int16_t{1});
    QVERIFY(!fx_->main->MonitorModify);
    QVERIFY(!window.isVisible());
  }

  // The engine refuses the configuration (here: its GSD files are no longer
  // in the catalog, which marks the master and its stations): the box says
  // that the download failed and why, in the engine's words, and the module
  // is left alone.
  void refusedConfigurationSaysWhy() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    QVERIFY(PbCore::Instance().PBCORE_DeInstallAll() >= 0);
    fx_->main->MonitorModify = true;
    Globals().DownloadOK = true;
    DownloadHW window;
    bool timedOut = false;
    RunModal(window, 1, &timedOut);
    QVERIFY(!timedOut);
    QCOMPARE(Boxes().shown.size(), 1);
    const MessageBoxRequest box = Boxes().shown[0];
    QCOMPARE(box.title, Text("/Error/ErrDownLoad"));
    QCOMPARE(box.style, MsgOkOnly | MsgCritical);
    QVERIFY2(box.text.startsWith(Text("/Error/ErrDownloadMarked").arg(QStringLiteral("1"))), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("station 3: GSD file ")) &&
                 box.text.contains(QStringLiteral(" is not installed")),
             qPrintable(box.text));
    QVERIFY(!Globals().DownloadOK);
    QVERIFY(!fx_->main->MonitorModify);
    QVERIFY(!window.isVisible());
    QVERIFY(sim_->Database().complete != 1);
  }

  void communicationFailureShowsTheExtendedText() {
    BusViewFixture::AddMasterSystem(1, 1, {3, 4});
    // The module refuses every request: the download ends with -8.
    sim_->Fault(SIM_FAULT_REFUSE, 100, 0x0A);
    fx_->main->MonitorModify = true;
    DownloadHW window;
    bool timedOut = false;
    RunModal(window, 1, &timedOut);
    QVERIFY(!timedOut);
    QCOMPARE(Boxes().shown.size(), 1);
    const MessageBoxRequest box = Boxes().shown[0];
    QCOMPARE(box.title, Text("/Error/ErrDownLoad"));
    QCOMPARE(box.style, MsgOkOnly | MsgCritical);
    QVERIFY(!box.text.isEmpty());
    // The sentence, then the engine's own reason on lines of its own.
    const QString sentence = ErrorDef_ErrMessage_GetExtErrInfo();
    const QString reason = PbCore::Instance().TransferText();
    QVERIFY(!reason.isEmpty());
    QCOMPARE(box.text, sentence + QStringLiteral("\r\r") + reason);
    // The download wording: the head of a failed exchange.
    QVERIFY2(box.text.startsWith(Text("/Error/ErrDownLoadText")), qPrintable(box.text));
    QVERIFY(!Globals().DownloadOK);
    QVERIFY(!fx_->main->MonitorModify);
    QVERIFY(sim_->Database().complete != 1);
  }

  // Under a hosting program the engine hands the whole download to the host
  // and asks the module nothing: a host that fails is no refusal of the module.
  void failedHandOverSaysTheHostingProgramFailed() {
    PbCore& core = PbCore::Instance();
    // Set up as the program is when a hosting program starts it with its
    // window 4242; no host listens there.
    const QString setup =
        Globals().InterfaceDllName + QLatin1Char('?') + fx_->fx->DataFolder() + QStringLiteral("@0@4242@0");
    QCOMPARE(core.PBCORE_Setup(setup), 0);
    Globals().HostWindow = 4242;
    for (const char* gsd : {kMasterGsd, kSlaveGsd})
      QCOMPARE(core.PBCORE_Install(fx_->fx->ProgramPath(QStringLiteral("GSD/")) + QLatin1String(gsd)), 1);
    BusViewFixture::AddMasterSystem(1, 1, {3});
    DownloadHW window;
    bool timedOut = false;
    RunModal(window, 1, &timedOut);
    QVERIFY(!timedOut);
    QCOMPARE(Boxes().shown.size(), 1);
    const MessageBoxRequest box = Boxes().shown[0];
    QCOMPARE(box.title, Text("/Error/ErrDownLoad"));
    QVERIFY2(box.text.startsWith(Text("/HW_Error/ErrHostDownload") + QStringLiteral("\r\r")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(Text("/HW_Error/Err0")), qPrintable(box.text));
    // Then why, in the engine's words.
    QVERIFY2(box.text.contains(QStringLiteral("no hosting program link")), qPrintable(box.text));
    QVERIFY(!Globals().DownloadOK);
    QVERIFY(sim_->Database().complete != 1);
  }

  void closeRequestsWaitForTheEnd() {
    BusViewFixture::AddMasterSystem(1, 1, {3, 4});
    // Every answer comes late, so the transfer lasts a while.
    sim_->Fault(SIM_FAULT_DELAY, 6, 80);
    DownloadHW window;
    int refused = 0;
    QList<int16_t> finishedSeen;
    QTimer probe;
    connect(&probe, &QTimer::timeout, &window, [&] {
      if (!window.DownloadActive()) return;
      // The close box and Escape alike.
      if (!window.close()) ++refused;
      window.reject();
      finishedSeen << Globals().DownloadFinished;
    });
    probe.start(30);
    bool timedOut = false;
    const QList<int> values = RunModal(window, 1, &timedOut);
    probe.stop();
    QVERIFY(!timedOut);
    QVERIFY(refused > 0);
    // A refused request does not tell a waiting caller that the download ended.
    QVERIFY(!finishedSeen.isEmpty());
    QVERIFY(!finishedSeen.contains(int16_t{1}));
    QCOMPARE(values.last(), 4);
    QVERIFY(Globals().DownloadOK);
    QCOMPARE(sim_->Database().complete, 1);
  }

  void windowDestroyedMidwayLeavesNoTransferRunning() {
    BusViewFixture::AddMasterSystem(1, 1, {3, 4});
    sim_->Fault(SIM_FAULT_DELAY, 6, 80);
    {
      DownloadHW window;
      window.GetDataFromMainForm(1, fx_->main);
      window.show();
      QTRY_VERIFY_WITH_TIMEOUT(window.DownloadActive(), kPatience);
    }
    // The transfer was seen to its end: nothing remains and a new download
    // starts at once.
    int32_t remaining = -1;
    QCOMPARE(PbCore::Instance().PBCORE_GetDownloadProgress(&remaining), 0);
    QCOMPARE(remaining, 0);
    QCOMPARE(sim_->Database().complete, 1);
    QCOMPARE(PbCore::Instance().PBCORE_CfgDownload(1), 4);
    do {
      PbCore::Instance().PBCORE_GetDownloadProgress(&remaining);
    } while (remaining > 0);
  }

  void hostedEditionRunsOutOfSight() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    Globals().OemVariant = 1;
    DownloadHW window;
    window.GetDataFromMainForm(1, fx_->main);
    QVERIFY(!window.isVisible());
    QVERIFY(!fx_->main->isVisible());
    // The caller waits on the flag instead of a modal loop.
    QTRY_COMPARE_WITH_TIMEOUT(Globals().DownloadFinished, int16_t{1}, kPatience);
    QVERIFY(Globals().DownloadOK);
    QVERIFY(fx_->main->isVisible());
    // Success shows no completion box in this edition.
    QVERIFY(Boxes().shown.isEmpty());
  }
};

QTEST_MAIN(DownloadTest)
#include "test_download.moc"
