// The module list below a bus view's graphic: the catalog reads its rows,
// empties, fills and scrolls it while it adds modules to the selected slave.
#include "busview/ModuleList.h"

#include <QTreeWidget>

#include "busview/BusViewForm.h"
#include "services/PbCore.h"

QString ModuleAddressText(int32_t start, int32_t length) {
  if (length <= 0) return {};
  if (length == 1) return QString::number(start);
  return QString::number(start) + QStringLiteral("...") + QString::number(static_cast<int64_t>(start) + length - 1);
}

QList<CatalogBusView::ModuleRow> ModuleList::CatalogModuleRows() const {
  QList<CatalogBusView::ModuleRow> rows;
  for (int i = 0; i < view_.SlaveModuleListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view_.SlaveModuleListView->topLevelItem(i);
    bool subItems = false;
    for (int column = 1; column < item->columnCount() && !subItems; ++column) subItems = !item->text(column).isEmpty();
    rows.append({item->text(0), subItems});
  }
  return rows;
}

void ModuleList::CatalogClearModuleList() {
  view_.SlaveModuleListView->clear();
}

void ModuleList::CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) {
  GetData_SlaveModuleListView(slaveAddress, gsdFileName);
}

void ModuleList::CatalogShowModuleList() {
  view_.SlaveModuleListView->show();
  view_.SlaveModuleListView->viewport()->update();
}

void ModuleList::CatalogScrollModuleRow(int row) {
  if (QTreeWidgetItem* item = view_.SlaveModuleListView->topLevelItem(row - 1))
    view_.SlaveModuleListView->scrollToItem(item);
}

void ModuleList::GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) {
  // The module rows of the slave are the module list's to fill; the slave is
  // made current here so that the engine's cursor is right either way.
  (void)gsdFileName;
  PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo_, address);
}
