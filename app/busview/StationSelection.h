// Selecting stations on a bus view: the selected picture's colour, the
// engine's current slave, clicks and the double click that opens a station's
// properties.
#pragma once

#include "busview/BusViewForm.h"

class StationSelection {
 public:
  explicit StationSelection(BusViewForm& view) : view_(view) {}

  void ActiveNodeGlyph(int16_t Index);
  void ShowOthersUnselected(int index);
  void NodeGlyph_GotFocus(int16_t Index);
  void NodeGlyph_Click(int index);
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();

 private:
  BusViewForm& view_;
};
