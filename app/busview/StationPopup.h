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
  // Deletes the station on picture `index`: the selected one (the popup's
  // and the canvas's Delete) or a row's station in the station list. Only
  // when it was the selected one does another station become selected.
  void DeleteStation(int16_t index);
  // The properties dialog of the station on picture `index` (the menu's
  // Object Property acts on the picture selected last).
  void OpenProperties(int16_t index);

 private:
  // Deletes the master or the slave on picture `index`; the caller runs the
  // closing steps.
  void DeleteMaster(int16_t index);
  void DeleteSlave(int16_t index, int32_t address);
  void AfterDelete();

  BusViewParts& view_;
  BusViewHost& host_;
};
