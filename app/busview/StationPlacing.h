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
  // The address a new slave gets: the first one free on the bus from the
  // selected station upward, else downward. Nullopt when there is none or
  // the engine's address list cannot be read (the user has been told).
  std::optional<int16_t> FreeSlaveAddress();
  void SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress);
  void UpdateTargetSystemCommands();
  CatalogBusView::State CatalogState() const;
  QString CatalogStationRecord(int16_t pictureIndex) const;
  QWidget* CatalogControl(CatalogBusView::Control control) const;

 private:
  // The address a master dropped without one gets: the first one free on
  // the bus from 1; nullopt as for a slave.
  std::optional<int16_t> FreeMasterAddress();
  // The first address free on the bus from `start` (FreeBusAddress); when
  // every one is held the user is told, in the words of a refused `call`.
  std::optional<int16_t> FreeAddressFrom(const QList<int32_t>& listed, int32_t start, const QString& call);

  BusViewParts& view_;
  BusViewHost& host_;
};
