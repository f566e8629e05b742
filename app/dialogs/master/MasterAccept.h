// The end of a master properties dialog: OK writes the master's remaining
// properties and brings the bus view up to date; Cancel (and any other
// close) restores the undo point taken at opening.
#pragma once

#include <cstdint>

class PropertyDPMaster;

class MasterAccept {
 public:
  explicit MasterAccept(PropertyDPMaster& dialog) : d_(dialog) {}

  // False when OK stopped with the dialog open (total Ttr above its limit).
  bool cmdOK_Click();
  void cmdCancel_Click();

 private:
  // Stops OK when the total target rotation time is above its limit; the
  // check comes before any write.
  bool TotalTtrWithinLimit();
  void WriteHotStandby();
  void WriteBaudrate();
  void WriteTitle();
  PropertyDPMaster& d_;
};
