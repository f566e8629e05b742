/*
 * Turns a module's address range into cell text and reads or writes cells of a module list by a
 * row number counted from 1, doing nothing when the list or row is gone.
 */
#include "dialogs/module/ModuleDialogHost.h"

#include <QTreeWidget>

QString ModuleAddressText(int32_t start, int32_t length) {
  if (length <= 0) return {};
  if (length == 1) return QString::number(start);
  // Start 10 with length 4 gives "10...13"; the 64-bit sum keeps a start near the int32 limit from
  // overflowing.
  return QString::number(start) + QStringLiteral("...") + QString::number(static_cast<int64_t>(start) + length - 1);
}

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
  if (list_ == nullptr) return;
  if (fillAgain_)
    fillAgain_();
  else
    list_->viewport()->update();
}
