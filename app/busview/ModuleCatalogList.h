// The module catalog beside the module list: the module definitions of the
// selected slave's GSD file, shown while the user picks a module for a free
// slot. A double click adds the picked module at the slot the user pressed
// the mouse on last; the catalog hides itself as soon as it loses the focus.
#pragma once

#include <cstdint>

class BusViewHost;
struct BusViewParts;

class ModuleCatalogList {
 public:
  ModuleCatalogList(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void ModulesLvAsTv_DblClick();
  void ModulesLvAsTv_GotFocus();
  // `row` counts from 1; 0 for no row.
  void ModulesLvAsTv_ItemClick(int row);
  void ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void ModulesLvAsTv_LostFocus();
  // Hides the catalog. A focus it holds goes back to the module list first
  // (to the canvas when the list is not shown): a hidden widget would hand
  // it on to whichever control comes next, and a station picture that took
  // it would be taken for the user's choice.
  void PutAway();

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
