// The slave's steps of placing a station: its picture, its record in the
// engine and its drop line from the bus line.
#pragma once

#include "busview/BusViewHost.h"

class SlaveStationPlacing {
 public:
  SlaveStationPlacing(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  BusLine* LayDropLine(int index, double x, int32_t address);
  void AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x, float y);
  // The view's part of a slave the engine has just taken at `address`: its
  // station-list row, its picture over a drop line at x (twips of the canvas;
  // y is how far down the canvas must reach) and the selection on it.
  void ShowSlave(int32_t address, const QString& gsdFile, const QString& slaveName, const QString& vendorName,
                 const QString& comment, const QString& pictureFile, float x, float y);

 private:
  // The caller counted the slave before it called; a refusal takes it back.
  void TakeBackSlaveCount();
  // The slave in the engine at `address`; false when it was refused (the
  // user has been told and the count taken back) or the engine failed.
  bool AddSlaveToEngine(int32_t address, const QString& slaveName);
  // The engine refused the slave for the master's baud rate: with the user's
  // consent the master comes down to the slave's rate and the slave is added.
  bool AddSlaveAtSlaveBaudrate(int32_t address, const QString& slaveName);

  BusViewParts& view_;
  BusViewHost& host_;
};
