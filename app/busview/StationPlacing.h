// Placing stations on a bus view: catalog texts handed over by the catalog's
// keys, popup and drag and drop become the master or a slave at a free
// address, and the view's commands follow what it holds.
#pragma once

#include "busview/BusViewHost.h"
#include "catalog/CatalogBusView.h"

class StationPlacing {
 public:
  StationPlacing(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void GetDataFromTV(const QString& myTransferData, int16_t BusAddress);
  int InnerProfibusFrame_OLEDragOver(const QString& data) const;
  void InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y);
  std::optional<int16_t> FreeSlaveAddress();
  void SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress);
  void UpdateTargetSystemCommands();
  CatalogBusView::State CatalogState() const;
  QString CatalogStationRecord(int16_t pictureIndex) const;
  QWidget* CatalogControl(CatalogBusView::Control control) const;

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
