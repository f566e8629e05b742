#include "dialogs/module/ModuleDialogHost.h"

#include <QTreeWidget>

QString ModuleListRows::ModuleRowSlot(int16_t itemId) const {
  return ModuleRowCell(itemId, 0);
}

void ModuleListRows::SetModuleRowCell(int16_t itemId, int subItem, const QString& text) {
  if (list_ == nullptr) return;
  if (QTreeWidgetItem* row = list_->topLevelItem(itemId - 1)) row->setText(subItem, text);
}

QString ModuleListRows::ModuleRowCell(int16_t itemId, int subItem) const {
  if (list_ == nullptr) return {};
  const QTreeWidgetItem* row = list_->topLevelItem(itemId - 1);
  return row != nullptr ? row->text(subItem) : QString();
}

void ModuleListRows::RefreshModuleList() {
  if (list_ != nullptr) list_->viewport()->update();
}
