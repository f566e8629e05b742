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
  // The box for a baud rate the engine refused.
  void ReportBaudrateRefusal(int32_t rc);

  // ---- Station address ----
  void ReArrangeProfibusAddressSelector();
  void lstMasterAddr_Click();
  void txtBusAddr_Validate(bool& Cancel);
  // The address of a list entry (-1 for none).
  int AddressAt(int row) const;

  // ---- Bus profile ----
  void SetSelectedProfile(int16_t P);
  void lstProfile_Click();
  void EnableControls();

 private:
  // A question with OK and Cancel; true when the change may go on.
  bool Confirmed(const char* promptKey);
  // The list row of a profile (-1 when the list does not show it).
  int ProfileRow(int16_t P) const;
  // Puts the list back on the profile the master has after a refused choice.
  void RestoreProfile();
  int16_t MasterSystemCount() const;
  PropertyDPMaster& d_;
  int16_t masterAddrClickBusy_ = 0;
  int16_t busAddrValidateBusy_ = 0;
};
