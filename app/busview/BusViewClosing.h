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
  BusViewForm& view_;
};
