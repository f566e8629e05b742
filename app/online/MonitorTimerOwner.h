// A window whose monitor cycle a monitor window it opened switches back on
// when the user ends an edit there (the bus view's TimerMonitor).
#pragma once

class MonitorTimerOwner {
 public:
  virtual ~MonitorTimerOwner() = default;
  virtual bool MonitorTimerEnabled() const = 0;
  // Switches the cycle on when it is off.
  virtual void EnableMonitorTimer() = 0;
};
