// The station popup of a bus view and its commands: the release of a button
// on a station picture (move, current slave, selection, the popup with its
// item states), the properties and monitor windows of the station, the GSD
// viewer, the network scan, the device in the catalog, and deleting a
// station.
#pragma once

#include <cstdint>

class BusViewHost;
struct BusViewParts;

class StationPopup {
 public:
  StationPopup(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void NodeGlyph_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
  void ProfibusPicPopUpObjectProperty_Click();
  void ProfibusPicPopUpOnlineProperty_Click();
  void ProfibusPicOpenGSDWithViewer_Click();
  void ProfibusPicPopUpScanNetwork_Click();
  void ProfibusPicPopUpOpenTVOnDevice_Click();
  void ProfibusPicPopUpDelete_Click();
  // The properties dialog of the station on picture `index` (the menu's
  // Object Property acts on the picture selected last).
  void OpenProperties(int16_t index);

 private:
  // Deletes the master or the slave on picture ActiveIndex; the caller runs
  // the closing steps.
  void DeleteMaster();
  void DeleteSlave(int32_t address);
  void AfterDelete();

  BusViewParts& view_;
  BusViewHost& host_;
};
