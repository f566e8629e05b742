// A running main window whose engine holds the demo bus's project (the
// stations of the simulated bus with their modules), downloaded to the
// simulated master module and in monitor mode.
#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>

#include "BusViewFixture.h"
#include "ChildControl.h"
#include "online/MonitorTimerOwner.h"

// A bus view as a monitor window sees it: the opener whose monitor timer it
// switches back on, reached by interface or by the timer's name.
class FakeBusView : public QWidget, public MonitorTimerOwner {
 public:
  FakeBusView() {
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TimerMonitor"));
    timer->setInterval(250);
  }
  bool MonitorTimerEnabled() const override { return timer->isActive(); }
  void EnableMonitorTimer() override { timer->start(); }
  QTimer* timer;
};

class OnlineFixture {
 public:
  struct Station {
    int32_t address;
    const char* gsd;
    QList<int32_t> gsdModules;  // modules to add; a compact station brings its own
    bool dpv1 = false;          // DP-V1 switched on (the drive supports it)
  };

  OnlineFixture() : bus(std::make_unique<BusViewFixture>()) {}
  ~OnlineFixture() {
    if (bus && bus->main) {
      bus->main->MonitorModify = false;
      PbCore::Instance().PBCORE_MonitorModify(0, 1);
    }
    opener.reset();
    bus.reset();
  }

  TreLLAN* Main() const { return bus->main; }

  // The demo bus's stations with the modules they run.
  static QList<Station> DemoStations() {
    return {
        {3, "ZEP0B10.GSD", {}}, {4, "ZEP0B11.GSD", {2, 4, 5}}, {5, "ZEP0B12.GSD", {1}, true}, {6, "ZEP0B13.GSD", {1}}};
  }

  // The stations (by default the demo bus's) downloaded and in monitor mode,
  // once for a whole test: the module keeps what it was given. Null with the
  // reason in `why` on failure.
  static std::unique_ptr<OnlineFixture> Start(QString& why, const QList<Station>& stations = DemoStations()) {
    auto fx = std::make_unique<OnlineFixture>();
    if (!fx->bus->Ready()) {
      why = QStringLiteral("the main window did not load");
      return nullptr;
    }
    if (!fx->BuildBus(stations, why) || !fx->GoOnline(why)) return nullptr;
    return fx;
  }

  // Each case starts in monitor mode with no message box shown and a fresh
  // opener for its window; EndCase drops the opener.
  FakeBusView* BeginCase() {
    Main()->MonitorModify = true;
    bus->fx->boxes->shown.clear();
    opener = std::make_unique<FakeBusView>();
    return opener.get();
  }
  void EndCase() {
    PbCore::Instance().SetResultOverride(nullptr);
    opener.reset();
  }

  // Master 1 at address 1 and the stations; false with the reason in `why`
  // when a step fails.
  bool BuildBus(const QList<Station>& stations, QString& why) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kMasterGsd)) < 0 ||
        core.PBCORE_AddMaster(1, 1, QStringLiteral("Ferrix master")) != 1) {
      why = QStringLiteral("master refused");
      return false;
    }
    for (const Station& s : stations) {
      core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(s.gsd));
      if (core.PBCORE_AddSlave(1, s.address, QStringLiteral("Station %1").arg(s.address)) < 0) {
        why = QStringLiteral("slave %1 refused").arg(s.address);
        return false;
      }
      // A modular station's slots begin at its Modul_Offset (slot s is position s + 1).
      const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
      const bool modular = core.PBCORE_GetGSDProperty(11, blanks) == 1 && core.TransferText().trimmed() == "1";
      const int32_t offset =
          modular && core.PBCORE_GetGSDProperty(6, blanks) == 1 ? core.TransferText().trimmed().toInt() : 0;
      int32_t position = std::max(core.PBCORE_GetSlaveModuleCnt(), offset) + 1;
      for (int32_t module : s.gsdModules) {
        const int32_t rc = core.PBCORE_AddSlaveModule(position++, module);
        if (rc < 0) {
          why = QStringLiteral("module %1 of slave %2 refused: %3").arg(module).arg(s.address).arg(rc);
          return false;
        }
      }
      if (s.dpv1 &&
          core.PBCORE_GetSetSlaveProperty(SLAVE_DPV1_ACTIVATE, PBCORE_PROPERTY_SET, QStringLiteral("1")) < 0) {
        why = QStringLiteral("DP-V1 of slave %1 refused").arg(s.address);
        return false;
      }
    }
    return true;
  }

  // Downloads master system 1 to the simulated module and enters monitor mode.
  bool GoOnline(QString& why) {
    PbCore& core = PbCore::Instance();
    const int32_t path = core.PBCORE_GetPathSelection(1, QString());
    if (path < 0) {
      why = QStringLiteral("no path: %1").arg(path);
      return false;
    }
    if (const int32_t steps = core.PBCORE_CfgDownload(1); steps < 0) {
      why = QStringLiteral("download refused: %1").arg(steps);
      return false;
    }
    int32_t remaining = 0;
    int32_t result = 0;
    QElapsedTimer timer;
    timer.start();
    do {
      result = core.PBCORE_GetDownloadProgress(&remaining);
    } while (remaining > 0 && result >= 0 && timer.elapsed() < 60000);
    if (remaining != 0 || result != 0) {
      why = QStringLiteral("download ended with %1, %2 steps left").arg(result).arg(remaining);
      return false;
    }
    if (const int32_t rc = core.PBCORE_MonitorModify(1, 1); rc < 0) {
      why = QStringLiteral("monitor mode refused: %1").arg(rc);
      return false;
    }
    Main()->MonitorModify = true;
    return true;
  }

  std::unique_ptr<BusViewFixture> bus;
  std::unique_ptr<FakeBusView> opener;
};

// The frame of a test of an online window: the demo bus online once for the
// whole test; each case in monitor mode with a fresh opener (busView_). A
// test opens its window in CaseStarted or in the case itself and drops it in
// CaseEnding.
class OnlineWindowTest : public QObject {
  Q_OBJECT

 protected:
  virtual void CaseStarted() {}
  virtual void CaseEnding() {}

  std::unique_ptr<OnlineFixture> fx_;
  FakeBusView* busView_ = nullptr;

 private slots:
  void initTestCase() {
    QString why;
    fx_ = OnlineFixture::Start(why);
    QVERIFY2(fx_, qPrintable(why));
  }
  void cleanupTestCase() { fx_.reset(); }
  void init() {
    busView_ = fx_->BeginCase();
    CaseStarted();
  }
  void cleanup() {
    CaseEnding();
    fx_->EndCase();
    busView_ = nullptr;
  }
};
