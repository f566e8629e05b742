// The master's steps of placing a station: its picture, its record in the
// engine and the bus line the slaves hang from.
#pragma once

#include "busview/BusViewForm.h"

class MasterStationPlacing {
 public:
  explicit MasterStationPlacing(BusViewForm& view) : view_(view) {}

  BusLine* LayMasterBusLine(int index, float X, float Y, int32_t address);
  bool AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress);

 private:
  BusViewForm& view_;
};
