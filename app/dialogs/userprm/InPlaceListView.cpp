/*
 * Sets up a tree widget as a flat list of single-selected rows and reports scrolling, keys,
 * presses, focus and finished column drags as signals, by which an owner opens, commits or hides
 * its editors. Both scroll bars feed Scrolled, so a move that must go unnoticed has to block the
 * bar's signals. A key press gives KeyPressed before the tree acts and, for navigation keys,
 * NavigationKey afterwards; an owner that opens an editor on the first must expect the second.
 */
#include "dialogs/userprm/InPlaceListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

InPlaceListView::InPlaceListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceListView::Scrolled);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceListView::Scrolled);
  // Widths set by code raise this signal too; only a change while the header's button is down
  // counts as a drag.
  connect(header(), &QHeaderView::sectionResized, this, [this] {
    if (headerPressed_) resizing_ = true;
  });
  header()->viewport()->installEventFilter(this);
}

QRect InPlaceListView::CellRect(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || column < 0 || column >= columnCount()) return {};
  // The item's rectangle spans all columns, so it is cut to one; the shift by the viewport's
  // position allows for the header above it.
  return visualItemRect(item)
      .intersected(QRect(columnViewportPosition(column), visualItemRect(item).top(), columnWidth(column),
                         visualItemRect(item).height()))
      .translated(viewport()->pos());
}

int InPlaceListView::FirstVisibleRow() const {
  const QTreeWidgetItem* item = itemAt(QPoint(1, 1));
  // With rows present but none at the probed point, row 0 is the answer.
  return item != nullptr ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : (topLevelItemCount() ? 0 : -1);
}

void InPlaceListView::ScrollToRow(int row) {
  if (topLevelItemCount() == 0 || FirstVisibleRow() < 0) return;
  if (row >= topLevelItemCount()) row = topLevelItemCount() - 1;
  if (row < 0 || row == FirstVisibleRow()) return;
  scrollToItem(topLevelItem(row), QAbstractItemView::PositionAtTop);
}

void InPlaceListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!rowsOnly_) {
    QTreeWidget::scrollTo(index, hint);
    return;
  }
  QScrollBar* sideways = horizontalScrollBar();
  // The base class may move the list sideways. Blocked, neither that move nor the way back emits
  // Scrolled, which would hide an open editor.
  const QSignalBlocker quiet(sideways);
  const int kept = sideways->value();
  QTreeWidget::scrollTo(index, hint);
  sideways->setValue(kept);
}

void InPlaceListView::ScrollColumnIntoView(int column) {
  if (column < 0 || column >= columnCount()) return;
  QScrollBar* sideways = horizontalScrollBar();
  const int left = header()->sectionPosition(column);
  const int shown = viewport()->width();
  int value = sideways->value();
  // A column at 300, 80 wide, in a view of 200 gives 180, its right edge just in view; at 250 wide
  // this gives 350, which the next step cuts to 300, its left edge.
  if (left + columnWidth(column) > value + shown) value = left + columnWidth(column) - shown;
  value = std::min(value, left);
  sideways->setValue(value);
}

void InPlaceListView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  emit KeyPressed(key, event->modifiers());
  const bool navigation = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
                          key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
                          key == Qt::Key_Down;
  // Left and right would move the current column of the report; the list
  // moves by rows only.
  if (key != Qt::Key_Left && key != Qt::Key_Right) QTreeWidget::keyPressEvent(event);
  // Enter is the list's (it opens the byte editor, or does nothing where the
  // dialog says so): it never reaches the dialog's default button.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) event->accept();
  if (navigation) emit NavigationKey(key);
}

void InPlaceListView::wheelEvent(QWheelEvent* event) {
  // The list stays under an open editor.
  if (editorShown_ && editorShown_()) {
    event->accept();
    return;
  }
  QTreeWidget::wheelEvent(event);
}

void InPlaceListView::mousePressEvent(QMouseEvent* event) {
  // The tree goes first, so the owner finds the selection already updated when Pressed arrives.
  QTreeWidget::mousePressEvent(event);
  emit Pressed(event->position().toPoint(), event->button());
}

void InPlaceListView::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit FocusIn();
}

bool InPlaceListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      headerPressed_ = true;
      resizing_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // Cleared before the signal, so widths the owner sets in answer do not count as another
      // drag.
      headerPressed_ = false;
      if (resizing_) {
        resizing_ = false;
        emit ColumnResizeEnded();
      }
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}
