// The slave's steps of placing a station: its picture, its record in the
// engine and its drop line from the bus line.
#pragma once

#include "busview/BusViewForm.h"

class SlaveStationPlacing {
 public:
  explicit SlaveStationPlacing(BusViewForm& view) : view_(view) {}

  BusLine* LayDropLine(int index, double x, int32_t address);
  void AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x, float y);

 private:
  BusViewForm& view_;
};
