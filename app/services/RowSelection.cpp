#include "services/RowSelection.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The selection shows the current row and nothing else.
bool SelectionFollowsCurrent(const QAbstractItemView* view) {
  const QItemSelectionModel* selection = view->selectionModel();
  const QModelIndex current = selection->currentIndex();
  if (!current.isValid()) return !selection->hasSelection();
  const QModelIndexList rows = selection->selectedRows(current.column());
  return rows.size() == 1 && rows.front().row() == current.row() && rows.front().parent() == current.parent();
}

}  // namespace

void SelectRow(QAbstractItemView* view, const QModelIndex& index) {
  QItemSelectionModel* selection = view == nullptr ? nullptr : view->selectionModel();
  if (selection == nullptr) return;
  if (!index.isValid()) {
    // Through the view: it then knows no row is current by choice, and does
    // not make its first row current (running the handlers of a choice)
    // when it gets the keyboard focus.
    view->setCurrentIndex(QModelIndex());
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    return;
  }
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SelectRow(QListWidget* list, int row) {
  if (list == nullptr) return;
  SelectRow(list, row >= 0 && row < list->count() ? list->model()->index(row, 0) : QModelIndex());
}

void SelectRow(QTreeWidget* tree, QTreeWidgetItem* item) {
  if (tree == nullptr) return;
  SelectRow(static_cast<QAbstractItemView*>(tree), item != nullptr ? tree->indexFromItem(item) : QModelIndex());
}

void SelectRowOverClick(QAbstractItemView* view, const QModelIndex& index) {
  if (view == nullptr) return;
  SelectRow(view, index);
  QTimer::singleShot(0, view, [view] {
    if (!SelectionFollowsCurrent(view)) SelectRow(view, view->currentIndex());
  });
}

void PutBackChoice(QListWidget* list, int row) {
  if (list == nullptr) return;
  SelectRowOverClick(list, row >= 0 && row < list->count() ? list->model()->index(row, 0) : QModelIndex());
}
