// The control of a bus view's station list: a list in report form that hands
// its keys (as their presses decided them), its mouse buttons (with the
// modifier value Shift 1, Ctrl 2, Alt 4) and its drag and drop to its owner,
// with positions in twips of the list. It starts a drag of a row itself; what the drag carries,
// the effect offered over the list and what a drop does, its owner decides.
#pragma once

#include <QBasicTimer>
#include <QTreeWidget>

#include <functional>

#include "busview/BusViewKeys.h"

class QMimeData;

class StationListWidget : public QTreeWidget {
  Q_OBJECT

 public:
  // Every press (a held key's repeats too), and every release with the
  // stroke its press decided.
  using Key = std::function<void(const KeyStroke& key)>;
  using Mouse = std::function<void(int button, int shift, float x, float y)>;
  // Fills the data of a drag that leaves the list; AllowedEffects 0 refuses it.
  using StartDrag = std::function<void(QMimeData* data, int* allowedEffects)>;
  // The effect (0 none, 1 copy, 2 move) for a drag at this point; an effect
  // below 0 leaves the one offered before.
  using DragOver = std::function<int(const QMimeData& data, int shift, float x, float y)>;
  using Drop = std::function<void(const QMimeData& data, int shift, float x, float y)>;

  explicit StationListWidget(QWidget* parent);

  void SetKeyHandlers(Key keyDown, Key keyUp);
  void SetMouseHandlers(Mouse mouseDown, Mouse mouseUp);
  void SetDragHandlers(StartDrag start, DragOver over, Drop drop);

  // One line up (-1) or down (1), as the scroll arrows do.
  void ScrollOneLine(int direction);
  // The top and bottom edge of the rows (below the header), in twips of the
  // list.
  float RowsTop() const;
  float RowsBottom() const;
  // While a drag rests in the scroll band the list keeps scrolling in this
  // direction (0 stops).
  void KeepScrolling(int direction);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QPointF InTwips(QPointF viewportPoint) const;
  void Over(QDragMoveEvent* event);

  Key keyDown_;
  Key keyUp_;
  PressedKeys keys_;
  Mouse mouseDown_;
  Mouse mouseUp_;
  StartDrag startDrag_;
  DragOver over_;
  Drop drop_;
  int effect_ = 0;
  QBasicTimer scrollTimer_;
  int scrollDirection_ = 0;
};
