#include "dialogs/module/TagBitGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

TagBitGrid::TagBitGrid(QWidget* parent) : QListWidget(parent) {
  // The list's own plain, Shift and Ctrl selection with the mouse; the page
  // shapes it to the data type after each click and drag.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TagBitGrid::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  const QModelIndex at = indexAt(event->position().toPoint());
  if (pressed_ && at.isValid() && !(event->modifiers() & Qt::ShiftModifier)) anchor_ = at;
  QListWidget::mousePressEvent(event);
}

void TagBitGrid::mouseReleaseEvent(QMouseEvent* event) {
  // The list reports a click (press and release on one row) from here; the
  // page shapes what a drag left selected once the list has done so.
  QListWidget::mouseReleaseEvent(event);
  if (pressed_ && event->button() == Qt::LeftButton) {
    pressed_ = false;
    emit selectionStretched();
  }
}

void TagBitGrid::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  CursorAction action;
  switch (event->key()) {
    case Qt::Key_Up:
      action = MoveUp;
      break;
    case Qt::Key_Down:
      action = MoveDown;
      break;
    case Qt::Key_PageUp:
      action = MovePageUp;
      break;
    case Qt::Key_PageDown:
      action = MovePageDown;
      break;
    case Qt::Key_Home:
      action = MoveHome;
      break;
    case Qt::Key_End:
      action = MoveEnd;
      break;
    case Qt::Key_Space:
    case Qt::Key_Select: {
      QListWidgetItem* current = currentItem();
      if (current != nullptr && !(modifiers & ~Qt::ControlModifier)) {
        if (modifiers & Qt::ControlModifier) {
          current->setSelected(!current->isSelected());
          anchor_ = currentIndex();
          emit selectionStretched();
        } else {
          anchor_ = currentIndex();
          emit rowChosen(current);
        }
      }
      // Not handed on: the list would search for a row that starts with a
      // blank, which every bit row does.
      event->accept();
      return;
    }
    default:
      QListWidget::keyPressEvent(event);
      return;
  }
  if (count() == 0) {
    event->accept();
    return;
  }
  const QModelIndex to = moveCursor(action, event->modifiers());
  if (!to.isValid()) {
    event->accept();
    return;
  }
  selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
  scrollTo(to);
  if (modifiers & Qt::ShiftModifier) {
    const QModelIndex from = anchor_.isValid() ? QModelIndex(anchor_) : to;
    const int first = std::min(from.row(), to.row());
    const int last = std::max(from.row(), to.row());
    clearSelection();
    for (int row = first; row <= last; ++row) item(row)->setSelected(true);
    emit selectionStretched();
  }
  event->accept();
}
