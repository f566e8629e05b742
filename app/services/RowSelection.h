// The row a list highlights is the row its commands act on. Qt keeps the
// current index (the focus frame, what the keys move) apart from the
// selection (the highlight): a row chosen by the program sets both at once
// here, and a choice a handler refuses is put back so that both show the
// entry that is stored.
#pragma once

class QAbstractItemView;
class QListWidget;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

// Makes the row of `index` the current row and the only selected one. An
// invalid index leaves no row current and none selected, also once the view
// gets the keyboard focus.
void SelectRow(QAbstractItemView* view, const QModelIndex& index);
// The same for a row of a list (from 0; -1 for none) and an item of a tree.
void SelectRow(QListWidget* list, int row);
void SelectRow(QTreeWidget* tree, QTreeWidgetItem* item);

// Selects the row of `index` now and once more after the mouse press or
// release being handled is done. A handler that runs inside a click (one that
// refuses the clicked entry, or a command of the popup the click opened)
// would otherwise see the view select the clicked row after it has run,
// leaving the highlight on a row the commands do not act on.
void SelectRowOverClick(QAbstractItemView* view, const QModelIndex& index);

// Puts the list back on `row` when a handler refused the entry the user chose
// (the handler of the current-row signal runs inside the press, before the
// view selects the pressed row): the list ends with the stored entry current
// and highlighted.
void PutBackChoice(QListWidget* list, int row);
