// A running main window with the built engine and the shipped GSD files, and
// helpers that put master systems into the engine and stations into a view.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextDocument>
#include <QThread>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "MainWindowFixture.h"
#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/LoadedProjectViews.h"
#include "busview/MonitorMode.h"
#include "catalog/TreLLANCatalog.h"
#include "services/Conversions.h"
#include "services/PbCore.h"
#include "services/Pictures.h"

inline constexpr const char* kMasterGsd = "ZEPF0A1C.GSD";
inline constexpr const char* kSlaveGsd = "ZEP0B10.GSD";

// The station address a picture of the view stands for, -1 for none.
inline int32_t AddressOf(const BusViewForm& view, int index) {
  const StationPicture* picture = view.Picture(index);
  return picture && picture->tag ? picture->tag->address : -1;
}

// Waits, without running any window's timer, until the engine has finished
// another whole monitor cycle: a monitor window's next tick then meets a fresh
// answer, which is what steps its heartbeat.
inline void AwaitFreshCycle() {
  PbCore& core = PbCore::Instance();
  int32_t start = 0;
  core.PBCORE_GetMonitorCycle(&start);
  int32_t now = start;
  for (int i = 0; i < 500 && now == start; ++i) {
    QThread::msleep(10);
    core.PBCORE_GetMonitorCycle(&now);
  }
}

// Runs the view's monitor cycle until every station shows the diagnosis
// state expected (address, state): the engine's monitor thread has then read
// each slave once. False, with what the stations showed, when they never do.
inline bool WaitForMonitorStates(BusViewForm& view, const QList<QPair<int, int32_t>>& expected) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    view.TimerMonitor_Timer();
    bool all = true;
    for (const auto& [address, state] : expected) all = all && view.Monitor().LastDiagState(address) == state;
    if (all) return true;
    QTest::qWait(50);
  }
  for (const auto& [address, state] : expected)
    qWarning() << "station" << address << "state" << view.Monitor().LastDiagState(address) << "expected" << state;
  return false;
}

// A tool tip's text as it reads on the screen: a rich-text one (a long or
// literal text the program wraps in a paragraph) as its plain text.
inline QString ShownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument read;
  read.setHtml(tip);
  return read.toPlainText();
}

// The tool tips a station picture shows on hover over itself and over each of
// its parts, as they read on the screen; parts that show none are left out.
// Qt hides a tool tip only after a delay: a marker tip shown before each
// hover tells a part that shows none from one that shows the same text.
inline QStringList HoveredToolTips(QWidget* glyph) {
  const QString marker = QStringLiteral("marker");
  QList<QWidget*> parts{glyph};
  parts += glyph->findChildren<QWidget*>();
  QStringList shown;
  for (QWidget* part : parts) {
    const QPoint at = part->rect().center();
    QToolTip::showText(part->mapToGlobal(at), marker, part);
    QHelpEvent help(QEvent::ToolTip, at, part->mapToGlobal(at));
    QApplication::sendEvent(part, &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    if (tip.isEmpty() || tip == marker) continue;
    shown << ShownToolTip(tip);
  }
  QToolTip::hideText();
  return shown;
}

class BusViewFixture {
 public:
  BusViewFixture() {
    fx = std::make_unique<MainWindowFixture>();
    // The catalog installs the shipped GSD files into the engine at start-up.
    InstallDeviceCatalog();
    main = fx->Start();
    InstallBusView();
    ClearEngine();
  }
  // The engine lives for the whole test run: each test starts without masters.
  static void ClearEngine() {
    for (int n = 1; n <= 16; ++n) PbCore::Instance().PBCORE_RemMaster(n);
  }

  ~BusViewFixture() {
    if (main) {
      ProjectGlobals().ClosingProject = true;
      for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) {
        WindowRegistry::Instance().Remove(view);
        delete view;
      }
      ProjectGlobals().ClosingProject = false;
      ClearEngine();
    }
    fx.reset();
  }

  void SetStatus(uint32_t value) { fx->SetValue("Status", value, RegNumber); }

  bool Ready() const { return main != nullptr && main->LoadCompleted(); }

  // A master at `masterAddress` and slaves of the demo I/O device at the
  // addresses given, in master system n.
  static void AddMasterSystem(int32_t n, int32_t masterAddress, const QList<int32_t>& slaves,
                              const QString& title = {}) {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kMasterGsd)) == 1);
    QCOMPARE(core.PBCORE_AddMaster(n, masterAddress, QStringLiteral("Ferrix master")), 1);
    if (!title.isEmpty()) QCOMPARE(core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET, title), 1);
    for (int32_t address : slaves) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlaveGsd)), 0);
      QVERIFY(core.PBCORE_AddSlave(n, address, QStringLiteral("IO station %1").arg(address)) >= 0);
    }
  }

  // A view of master system n as its creator names it, not yet filled.
  BusViewForm* NewView(int16_t n) {
    auto* view = new BusViewForm();
    view->setWindowTitle(view->StrBusView() + QLatin1Char(' ') + QString::number(n));
    view->SetPBNo(n);
    return view;
  }

  // Puts a station picture with its line at a picture index of the view.
  static void PlaceStation(BusViewForm& view, int index, bool master, int32_t address) {
    if (view.PartsForTests().PicIndex < index) view.PartsForTests().PicIndex = index;
    while (view.PartsForTests().PicStrArray.size() < index) view.PartsForTests().PicStrArray += QLatin1Char('1');
    view.LoadStation(index);
    StationPicture* picture = view.Picture(index);
    picture->tag = StationTag{master ? StationTag::Kind::Master : StationTag::Kind::Slave,
                              QString::fromLatin1(kSlaveGsd), QStringLiteral("S"), index, address};
    picture->box.SetVisible(true);
    BusLine* line = view.ProfibusLine(index);
    line->Visible = true;
    line->Tag = LineTag{master ? LineTag::Kind::Master : LineTag::Kind::Slave, address, index};
    if (master) {
      view.PartsForTests().NumberOfMaster = 1;
      view.PartsForTests().MasterBusAddr = address;
    }
  }

  std::unique_ptr<MainWindowFixture> fx;
  TreLLAN* main = nullptr;
};
