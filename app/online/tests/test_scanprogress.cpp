// The scan progress window: its own creeping timer, the callers' milestones
// and closing at 100.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "TestFolder.h"
#include "online/NetworkscanProgressbar.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/WindowRegistry.h"

// Drives the progress window directly, without letting an event loop run. Each case opens a window
// through GetDataFromMainForm, then moves the bar with Tick or UpdateProgressBar. Because the real
// 100 ms timer gets no chance to fire in between, the bar's value after n ticks is exact.
class ScanProgressTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;

  // Runs the window's timer tick n times without waiting for it.
  static void Tick(NetworkscanProgressbar& window, int n) {
    // A stopped timer would deliver no more ticks, so the loop ends early rather than force a call
    // the running window would not get.
    for (int i = 0; i < n; ++i) {
      if (!window.TimerProgessbar->isActive()) return;
      // The slot is invoked by name, and invokeMethod returns false if no such slot can be called,
      // so a renamed slot fails here.
      QVERIFY(QMetaObject::invokeMethod(&window, "TimerProgessbar_Timer"));
    }
  }

 private slots:
  // The language file and LanguageName must be in place before SetTrellanXmlLng loads the texts;
  // "Scanning" is what the window's label is compared with later.
  void init() {
    folder_ = std::make_unique<TestFolder>();
    ScriptMessageBoxes();
    folder_->WriteLanguage(QStringLiteral("English"), "<ScanProgress>Scanning</ScanProgress>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
  }
  void cleanup() { folder_.reset(); }

  void opensAtOneAndCreepsUpToNinetyFour() {
    NetworkscanProgressbar window;
    QCOMPARE(window.GetDataFromMainForm(nullptr), 0);
    window.show();
    QCOMPARE(window.lblNetworkscan->text(), QStringLiteral("Scanning"));
    QCOMPARE(HelpService::HelpContextIdOf(&window), 202);
    QCOMPARE(window.ProgressBar->minimum(), 1);
    QCOMPARE(window.ProgressBar->maximum(), 100);
    QCOMPARE(window.ProgressBar->value(), 1);
    QVERIFY(window.TimerProgessbar->isActive());
    QCOMPARE(window.TimerProgessbar->interval(), 100);
    QVERIFY(WindowRegistry::Instance().Contains(&window));
    // Opening sets 1 and each tick adds one, so 93 ticks give 94.
    Tick(window, 93);
    QCOMPARE(window.ProgressBar->value(), 94);
    QVERIFY(window.TimerProgessbar->isActive());
    // The next tick stops the timer for good; the bar keeps its value.
    Tick(window, 1);
    QVERIFY(!window.TimerProgessbar->isActive());
    QCOMPARE(window.ProgressBar->value(), 94);
    // A milestone after the stop stays put.
    window.UpdateProgressBar(60);
    QCOMPARE(window.ProgressBar->value(), 60);
    QVERIFY(!window.TimerProgessbar->isActive());
  }

  void milestonesMoveTheBarBothWays() {
    NetworkscanProgressbar window;
    window.GetDataFromMainForm(nullptr);
    window.show();
    // From 1, 39 ticks give 40, which leaves room to show a milestone moving the bar back to 30.
    Tick(window, 39);
    QCOMPARE(window.ProgressBar->value(), 40);
    window.UpdateProgressBar(30);
    QCOMPARE(window.ProgressBar->value(), 30);
    Tick(window, 1);
    QCOMPARE(window.ProgressBar->value(), 31);
    // Outside the range (other than 100) nothing moves.
    window.UpdateProgressBar(0);
    window.UpdateProgressBar(150);
    QCOMPARE(window.ProgressBar->value(), 31);
    // 95 stops the creeping at the next tick.
    window.UpdateProgressBar(95);
    Tick(window, 1);
    QVERIFY(!window.TimerProgessbar->isActive());
    // The tick that stops the timer adds nothing, so the bar stays at 95 instead of going to 96.
    QCOMPARE(window.ProgressBar->value(), 95);
  }

  void hundredClosesAndLaterUpdatesShowNothing() {
    NetworkscanProgressbar window;
    window.GetDataFromMainForm(nullptr);
    window.show();
    window.UpdateProgressBar(100);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.ProgressBar->value(), 100);
    QVERIFY(!window.TimerProgessbar->isActive());
    QVERIFY(!WindowRegistry::Instance().Contains(&window));
    // A late milestone from a caller must not bring the closed window back.
    window.UpdateProgressBar(50);
    QVERIFY(!window.isVisible());
    // A new opening starts afresh.
    window.GetDataFromMainForm(nullptr);
    // The same window object is reused: the bar returns from its earlier value to 1 and the
    // stopped timer runs again.
    QCOMPARE(window.ProgressBar->value(), 1);
    QVERIFY(window.TimerProgessbar->isActive());
  }

  void userMayCloseItAnyTime() {
    NetworkscanProgressbar window;
    window.GetDataFromMainForm(nullptr);
    window.show();
    QVERIFY(window.close());
    // Closing by the user stops the timer as reaching 100 does, and the milestone that follows
    // leaves the window hidden.
    QVERIFY(!window.TimerProgessbar->isActive());
    window.UpdateProgressBar(30);
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(ScanProgressTest)
#include "test_scanprogress.moc"
