// Arranging the station pictures of a bus view in rows below the bus line.
#pragma once

#include "busview/BusViewHost.h"

class StationArrangement {
 public:
  StationArrangement(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void ArrangeIcons(int16_t StartIndex);
  void ProfibusPicPopUpArrangeIcons_Click();

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
