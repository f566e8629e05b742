// The module list of a bus view: the modules of the selected slave below the
// graphic, as the catalog and the station selection fill, read and scroll it.
#pragma once

#include "busview/BusViewForm.h"

// The text of a module's address cell: `length` bytes from `start` give
// "start...end", one byte its address alone, no bytes the empty text.
QString ModuleAddressText(int32_t start, int32_t length);

class ModuleList {
 public:
  explicit ModuleList(BusViewForm& view) : view_(view) {}

  QList<CatalogBusView::ModuleRow> CatalogModuleRows() const;
  void CatalogClearModuleList();
  void CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName);
  void CatalogShowModuleList();
  void CatalogScrollModuleRow(int row);
  void GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName);

 private:
  BusViewForm& view_;
};
