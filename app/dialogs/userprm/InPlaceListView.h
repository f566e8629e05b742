// A list in report form whose cells are edited by editor widgets laid over
// them. The view keeps its editors consistent with what it shows: scrolling
// hides them without writing, the mouse wheel does not move the list while
// one is shown, and a navigation key or the end of a column resize tells the
// owner to commit.
#pragma once

#include <QTreeWidget>

#include <functional>

class InPlaceListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit InPlaceListView(QWidget* parent = nullptr);

  // Whether one of the view's editors is shown (the owner answers).
  void SetEditorShownQuery(std::function<bool()> query) { editorShown_ = std::move(query); }

  // The cell's label rectangle in the view's own coordinates (not the
  // viewport's): the place of an editor.
  QRect CellRect(int row, int column) const;
  // The first row shown at the top, or -1 for an empty list.
  int FirstVisibleRow() const;
  // Scrolls vertically so that `row` (0-based) is the first row shown; a row
  // past the end scrolls as far as the list goes. Only the vertical position
  // changes.
  void ScrollToRow(int row);
  // A list whose rows are wider than its window: bringing a row into view
  // (the delayed scroll after a click, keys, a refill) moves the list by rows
  // only, never sideways, so the cell under the pointer stays the clicked one.
  void SetScrollsByRowsOnly(bool rowsOnly) { rowsOnly_ = rowsOnly; }
  // Scrolls sideways, as little as it takes, so that the column lies in view
  // (its left part, where it is wider than the view).
  void ScrollColumnIntoView(int column);
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // The list's contents moved: editors lie in the wrong place now.
  void Scrolled();
  // A navigation key (page up/down, home, end, arrows) has been handled by the
  // list; `key` is the Qt key.
  void NavigationKey(int key);
  // The user has finished dragging a column divider.
  void ColumnResizeEnded();
  // A key the owner handles on the list itself (Enter, Right, ...).
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers);
  // A mouse press at a point of the viewport.
  void Pressed(const QPoint& viewportPoint, Qt::MouseButton button);
  void FocusIn();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool()> editorShown_;
  // A divider drag: the header's button is down and a column changed width.
  bool headerPressed_ = false;
  bool resizing_ = false;
  bool rowsOnly_ = false;
};
