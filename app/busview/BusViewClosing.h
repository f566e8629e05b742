// Closing a bus view: the save question, the unload and what the main window
// and the project keep of it.
#pragma once

#include "busview/BusViewHost.h"

class BusViewClosing {
 public:
  BusViewClosing(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void closeEvent(QCloseEvent* event);
  bool MenuFileClose_Click();
  bool Form_QueryUnload();
  void Form_Unload();

 private:
  // With other views open: this view's master system leaves the project
  // after the user agreed; false when not.
  bool RemoveMasterSystem();
  // The last view closes the project with the save question; false when the
  // user kept it open.
  bool CloseLastView(bool anyMaster);

  BusViewParts& view_;
  BusViewHost& host_;
};
