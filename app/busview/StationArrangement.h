// Arranging the station pictures of a bus view in rows below the bus line.
#pragma once

#include "busview/BusViewForm.h"

class StationArrangement {
 public:
  explicit StationArrangement(BusViewForm& view) : view_(view) {}

  void ArrangeIcons(int16_t StartIndex);
  void ProfibusPicPopUpArrangeIcons_Click();

 private:
  BusViewForm& view_;
};
