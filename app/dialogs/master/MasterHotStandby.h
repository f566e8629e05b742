// Hot standby in the master properties dialog: the settings read at
// opening, the master's hot-standby state at opening, the check box that
// makes the master a hot-standby master, and the host delay (switch-over
// time) with its limit.
#pragma once

#include <cstdint>

class PropertyDPMaster;

class MasterHotStandby {
 public:
  explicit MasterHotStandby(PropertyDPMaster& dialog) : d_(dialog) {}

  void Connect();

  // The switch-over default and the ten watchdog factors of the settings.
  void ReadSettings();
  // The hot-standby state of the master at opening: check box, host-delay
  // controls, picture, slave limit, and the engine's flag and switch-over
  // settings.
  void ApplyAtOpening();

  void CheckHotStandby_Click();
  void HSBYDefault_Click();
  void HSBYTimeText_LostFocus();

  // The host-delay controls shown or hidden together.
  void ShowHostDelayControls(bool visible);

 private:
  PropertyDPMaster& d_;
  int16_t hotStandbyClickBusy_ = 0;
  int16_t hostDelayCheckBusy_ = 0;
};
