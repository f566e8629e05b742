// The byte and bit grid of the tag page as the mouse and the keyboard use
// it. The page shapes every selection to the chosen data type; the grid tells
// it when the user has made one: a row chosen by a click or by Space, and a
// run of rows stretched by dragging the mouse or by Shift with the arrow keys.
//
// The arrow keys, Page Up, Page Down, Home and End move the current row
// without selecting (the row a tag covers is chosen, not passed over); Space
// chooses the current row as a click does, Ctrl+Space adds it to the
// selection or takes it out, Shift with a moving key stretches the selection
// from the row chosen last to the new current row.
#pragma once

#include <QListWidget>

class TagBitGrid : public QListWidget {
  Q_OBJECT

 public:
  explicit TagBitGrid(QWidget* parent = nullptr);

 signals:
  // Space on the current row: the page handles it as a click on that row.
  void rowChosen(QListWidgetItem* item);
  // The mouse button was released after a press in the grid (a click or a
  // drag), or the keys stretched or toggled the selection: the page shapes
  // the rows now selected.
  void selectionStretched();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The row a Shift move stretches from: the last row pressed or chosen.
  QPersistentModelIndex anchor_;
  bool pressed_ = false;
};
