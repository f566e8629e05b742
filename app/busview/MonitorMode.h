// Monitor mode of a bus view: entering and leaving it and the state of its
// command.
#pragma once

#include "busview/BusViewForm.h"

class MonitorMode {
 public:
  explicit MonitorMode(BusViewForm& view) : view_(view) {}

  void SetMonitorCommandEnabled(bool enabled);
  void MenuTargetSystemMonitor_Click();
  void LeaveMonitorMode();

 private:
  BusViewForm& view_;
};
