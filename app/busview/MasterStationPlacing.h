// The master's steps of placing a station: its picture, its record in the
// engine and the bus line the slaves hang from.
#pragma once

#include "busview/BusViewHost.h"

class MasterStationPlacing {
 public:
  MasterStationPlacing(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  BusLine* LayMasterBusLine(int index, float X, float Y, int32_t address);
  bool AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress);

 private:
  struct MasterNames {
    QString model;
    QString vendor;
  };
  // The master of the catalog's GSD file added to the engine at BusAddress
  // with its name and the view's title; nullopt when it was refused (the
  // user has been told).
  std::optional<MasterNames> AddMasterToEngine(const QString& gsdFile, int16_t BusAddress);

  BusViewParts& view_;
  BusViewHost& host_;
};
