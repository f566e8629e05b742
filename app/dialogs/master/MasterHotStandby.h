// Hot standby in the master properties dialog: the settings read at
// opening, the master's hot-standby state at opening, the check box that
// makes the master a hot-standby master, and the host delay (switch-over
// time) with its limit.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class PropertyDPMaster;

class MasterHotStandby {
 public:
  explicit MasterHotStandby(PropertyDPMaster& dialog) : d_(dialog) {}

  // Wires the page's hot-standby controls for a new opening.
  void Connect();

  // The switch-over default and the ten watchdog factors of the settings.
  void ReadSettings();
  // The hot-standby state of the master at opening: check box, host-delay
  // controls, picture, slave limit, and the engine's flag and switch-over
  // settings.
  void ApplyAtOpening();

  void CheckHotStandby_Click();
  void HSBYDefault_Click();
  // The user left the host-delay box or the baud-rate list: the host delay
  // is checked where the box's text or the rate changed since its last
  // check, and nothing is written otherwise.
  void HSBYTimeText_LostFocus();
  // A change of the rate or the profile: the host delay of a hot-standby
  // master checked against it, cut to the limit the rate and the watchdog
  // leave, and written where it differs from what the engine holds; the
  // watchdog checked for the rate. A master without hot standby has no host
  // delay: its time is neither checked nor written.
  void CheckHostDelay();
  // A hot-standby master without a switch-over time gets the one the box
  // offers, with the settings' watchdog factors of every rate.
  void GiveSwitchoverTime();
  // What the dialog shows now counts as checked (at the end of the opening).
  void TakeAsChecked();

  // The host-delay controls shown or hidden together.
  void ShowHostDelayControls(bool visible);
  // The switch-over time a master without one is offered: the command
  // line's where it asks for hot standby, else the settings' default.
  int16_t DefaultSwitchoverTime() const;

 private:
  // The host delay of a hot-standby master against the rate of list row
  // `index` and the watchdog: cut to the limit and written where the engine
  // holds another. True where no host delay fits.
  bool LimitHostDelay(int index);
  // Where the watchdog time alone reaches the maximum of the rate, no host
  // delay fits: the box and the engine hold 0, and the user is told once.
  void TellNoRoom(int index);
  // The watchdog box and the engine at most at the maximum of the rate.
  void HoldWatchdogAtMaximum(int index);
  // The box's switch-over time with the settings' watchdog factors of every
  // rate, for a hot-standby master that had no switch-over time.
  void WriteSwitchoverWithFactors();
  PropertyDPMaster& d_;
  // The rate list position for which the lack of room was last told.
  std::optional<int> noRoomTold_;
  // The rate list position and the host-delay text of the last check.
  std::optional<std::pair<int, QString>> checked_;
  int16_t hotStandbyClickBusy_ = 0;
  int16_t hostDelayCheckBusy_ = 0;
};
