// What the bus view tests of the selected slave's module list share: the
// demo modular device, the engine's modules of a slave, the rows the list
// shows, where a row is, and the Modules… command on a row.
#pragma once

#include <QPointF>
#include <QTreeWidget>

#include "BusViewFixture.h"

// A modular device of the demo catalog: slots 1 to 8 (engine positions 2 to 9).
inline const QString kModularGsd = QStringLiteral("ZEP0B11.GSD");
inline const QString kModularText = QStringLiteral("Device@ZEP0B11.GSD@ZIO-M modular station");

// The module names of the positions of the slave at `address` in master
// system 1 as the engine holds them, empty ones as "-".
inline QString EngineModules(int32_t address) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(1, address) < 0) return QStringLiteral("?");
  const int32_t count = core.PBCORE_GetSlaveModuleCnt();
  QStringList names;
  for (int32_t n = 1; n <= count; ++n) {
    core.PBCORE_GetSlaveModuleName(n, QString(PbCore::kCapacity, QLatin1Char(' ')));
    names << (core.TransferLength() > 0 ? core.TransferText() : QStringLiteral("-"));
  }
  return names.join(QLatin1Char(','));
}

// The rows of the module list as "slot" for a free slot and "slot:module".
inline QString Rows(const BusViewForm& view) {
  const QTreeWidget* list = view.PartsForTests().SlaveModuleListView;
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    rows << (row->text(1).isEmpty() ? row->text(0) : row->text(0) + QLatin1Char(':') + row->text(2));
  }
  return rows.join(QLatin1Char(','));
}

// The centre of a module-list row (from 1) in twips of the list.
inline QPointF RowPoint(BusViewForm& view, int row) {
  QTreeWidget* list = view.PartsForTests().SlaveModuleListView;
  const QRect rect = list->visualItemRect(list->topLevelItem(row - 1));
  const QPoint inList = list->viewport()->mapTo(list, rect.center());
  return {static_cast<qreal>(PixelsToTwips(inList.x())), static_cast<qreal>(PixelsToTwips(inList.y()))};
}

// The module popup's Modules… on a row, as the user picks it (right button
// down, the row, right button up): the module catalog list it opens.
inline QTreeWidget* ModulesCommandOnRow(BusViewForm& view, int row) {
  const QPointF at = RowPoint(view, row);
  view.SlaveModuleListView_MouseDown(2, 0, at.x(), at.y());
  view.SlaveModuleListView_ItemClick(row);
  view.SlaveModuleListView_MouseUp(2, 0, at.x(), at.y());
  view.ModuleLVPopUpMenuModules_Click();
  return view.PartsForTests().ModulesLvAsTv;
}
