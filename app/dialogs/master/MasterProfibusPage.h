// The "Profibus" page of the master properties dialog: the baud rate with
// the default bus parameters it brings, the master's station address, and
// the bus profile with the enabling of the dialog's controls.
#pragma once

#include <cstdint>

class PropertyDPMaster;

class MasterProfibusPage {
 public:
  explicit MasterProfibusPage(PropertyDPMaster& dialog) : d_(dialog) {}

  void Connect();

  // ---- Baud rate ----
  void lstBaudrate_Click();
  void lstBaudrate_LostFocus();
  // The box for a baud rate the engine refused. `row`: the list row of the
  // refused rate; a refusal of the rate the master holds (a slave revised
  // since it was chosen) is told once while the dialog is open, not each time
  // the dialog writes that rate again.
  void ReportBaudrateRefusal(int32_t rc, int row = -1);

  // ---- Station address ----
  void ReArrangeProfibusAddressSelector();
  void lstMasterAddr_Click();
  void txtBusAddr_Validate(bool& Cancel);
  // The address box shows the address the list has chosen, as the slave
  // dialog's does.
  void ShowChosenAddress();
  // The address of a list entry (-1 for none).
  int AddressAt(int row) const;

  // ---- Bus profile ----
  void SetSelectedProfile(int16_t P);
  void lstProfile_Click();
  void EnableControls();
  // The note below the lists on a hot-standby master under a profile that
  // does not allow hot standby, shown while that is so.
  void ShowProfileNote();
  // The list of the two profiles of a hot-standby master, on the profile
  // selected (made without running the profile handler).
  void ShowHotStandbyProfiles();
  // The list row of a profile (-1 when the list does not show it).
  int ProfileRow(int16_t P) const;

 private:
  // A question with OK and Cancel; true when the change may go on.
  bool Confirmed(const char* promptKey);
  // The note by the rate list on the rate of list row `row`, which the
  // master holds and the engine refused with `rc` while the dialog opened;
  // false when `rc` has no note (the box tells it).
  bool ShowHeldRateNote(int32_t rc, int row);
  // Puts the list back on the profile the master has after a refused choice.
  void RestoreProfile();
  int16_t MasterSystemCount() const;
  PropertyDPMaster& d_;
  int16_t masterAddrClickBusy_ = 0;
  int16_t busAddrValidateBusy_ = 0;
  bool ownRateRefusalTold_ = false;
  // Whether the engine refused the rate of the opening in this dialog.
  bool openingRateRefused_ = false;
  // The list row of the rate the engine took last in this dialog; -2 while
  // it holds the rate of the opening.
  int heldRateRow_ = -2;
};
