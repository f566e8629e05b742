// Closing a bus view: the save question, the unload and what the main window
// and the project keep of it.
#pragma once

#include "busview/BusViewForm.h"

class BusViewClosing {
 public:
  explicit BusViewClosing(BusViewForm& view) : view_(view) {}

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

  BusViewForm& view_;
};
