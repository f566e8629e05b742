// The Profibus menu of a bus view: its item states when it opens, the
// properties of the selected station (a dialog offline, the station's
// monitor in the view that is in monitor mode) and a further master system
// in a new bus view.
#pragma once

#include <cstdint>

class BusViewHost;
struct BusViewParts;

class ProfibusMenu {
 public:
  ProfibusMenu(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // The window Object Property opens for the station on a picture.
  enum class PropertyWindow { None, MasterDialog, SlaveDialog, MasterMonitor, SlaveMonitor };
  PropertyWindow ObjectPropertyWindow(int16_t pictureIndex) const;
  // Whether the online properties of the station on a picture open a window:
  // its monitor, while this view is in monitor mode.
  bool OnlinePropertyAvailable(int16_t pictureIndex) const;

  void MenuProfibus_Click();
  void MenuProfibusObjectProperty_Click();
  void MenuProfibusNewMaster_Click();

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
