// Leaving the network scan: adopting the checked stations into the bus view
// that opened the scan, cancelling, the close box, a new scan, and changing
// a scanned slave's address online. Every way out gives the master module
// back as the scan command found it and closes the path to it.
#pragma once

#include <QStringList>

#include <cstdint>

class ScanTable;
class ScanWindow;
struct ScanState;

class ScanAdoption {
 public:
  ScanAdoption(ScanTable& table, ScanState& state, ScanWindow& window)
      : table_(table), state_(state), window_(window) {}

  void cmdAdoptSelectedSlaves_Click();
  void cmdAddress_Click();
  void cmdRescan_Click();
  void cmdCancel_Click();
  // The window is about to close: by its close box (byCommand false), after
  // adopting or cancelling, or by its owner. False keeps it open.
  bool Form_QueryUnload(bool byCommand);
  QStringList AdoptedStationStrings() const;
  // Restarts the master module when the scan command started it, then closes
  // the path; once per scan window.
  void ReleaseMasterModule();

 private:
  void CloseByCommand();
  // The row's station took the address `to` (it was at `from`).
  void ShowTakenAddress(int row, int32_t from, int32_t to);

  ScanTable& table_;
  ScanState& state_;
  ScanWindow& window_;
  bool released_ = false;
  bool closingByCommand_ = false;
};
