// The Online menu of a bus view besides monitor mode: the configuration
// download, the interface selection, the online properties of the selected
// station and the change of a slave's station address on the bus, and the
// item states set when the menu opens.
#pragma once

#include <QString>

class BusViewHost;
struct BusViewParts;

class OnlineCommands {
 public:
  OnlineCommands(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Connects the menu's items and its opening.
  void Connect();

  void MenuTargetSystem_Click();
  void MenuTargetSystemDownloadConfiguration_Click();
  void MenuTargetSystemDriverSelection_Click();
  void MenuTargetSystemSetSlaveAddr_Click();
  // Starts the master module when needed and opens the network scan window.
  void MenuTargetSystemScanNetwork_Click();

 private:
  // The station record of the picture selected last, if it has one.
  bool SelectedStation(QString& gsdFile, int32_t& address) const;

  BusViewParts& view_;
  BusViewHost& host_;
};
