// Monitor mode of a bus view: going online and offline with the master
// module, the 250 ms cycle that shows each slave's diagnosis state as the
// border colour of its picture, and the failure path that takes the view
// offline when the cycle loses the module. The engine's monitor thread does
// the bus traffic; the cycle only reads what the engine stored.
#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

#include "online/MonitorCycleWatch.h"

class BusViewHost;
struct BusViewParts;

// Whether the program is in monitor mode (the main window's flag).
bool MonitorModeOn();

class MonitorMode {
 public:
  // Border colour index of the station picture per diagnosis state (fault,
  // OK, diagnosis, no data); other states leave the colour alone.
  static int BorderIndexOfState(int32_t state);
  // Pause between the cycle's failure and its report.
  static constexpr int kFailurePauseMs = 1000;

  MonitorMode(BusViewParts& view, BusViewHost& host);

  void SetMonitorCommandEnabled(bool enabled);
  // The menu item's toggle: enters monitor mode when the view is offline,
  // leaves it when it is online.
  void MenuTargetSystemMonitor_Click();
  void EnterMonitorMode();
  void LeaveMonitorMode();
  // A tick of the view's TimerMonitor.
  void TimerMonitor_Timer();

  // ---- State the cycle keeps ----
  const std::vector<int32_t>& MonitorSlaveAddresses() const { return slaveAddresses_; }
  int32_t LastDiagState(int32_t address) const;
  int32_t ProgressValue() const { return progressValue_; }
  // True while the set-slave-address command runs: the cycle asks nothing.
  bool SlaveAddressChangeActive = false;

 private:
  // What happens after the engine's enter or leave request.
  void CommonEnd(int32_t result);
  void OnlineLook();
  void OfflineLook();
  void MonitorModifiyCyclic();
  void ShowStationsNotCurrent();
  void CycleFailure(int32_t code, int32_t address);
  void ReportCycleFailure(int32_t code);
  void SendLeaveRequest();
  void SetMainMonitorFlag(bool on);
  void ClosePathUnlessOnline();
  bool AnyOtherViewOnline() const;

  BusViewParts& view_;
  BusViewHost& host_;
  std::vector<int32_t> slaveAddresses_;
  std::array<int16_t, 127> picIndexOfAddr_{};
  MonitorCycleWatch cycleWatch_;
  int32_t progressValue_ = 0;
  bool progressDown_ = false;
  bool failing_ = false;
  bool inToggle_ = false;
};
