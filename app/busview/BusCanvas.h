// The canvas of the bus graphic: the widget that holds the station pictures
// and paints the bus lines beneath them (2 px, solid). It takes plain-text
// drops from the device catalog; which ones its owner decides. It is the
// graphic's keyboard stop: its owner marks the picture its keys act on, and
// without one the canvas draws its own focus frame.
#pragma once

#include <QWidget>

#include <functional>
#include <map>

#include "busview/BusViewKeys.h"

class QMimeData;
struct BusLine;

class BusCanvas : public QWidget {
  Q_OBJECT

 public:
  using LineSource = std::function<const std::map<int, BusLine>&()>;
  // The effect for a dragged text: 1 accepted as a copy, 0 refused.
  using DragOver = std::function<int(const QString& text)>;
  // A dropped text and the drop point in pixels of the canvas.
  using Drop = std::function<void(const QString& text, QPoint at)>;
  // A key as the press decided it: for every press (a held key's repeats
  // too) and for the release of a key that went down here.
  using Key = std::function<void(const KeyStroke& key)>;
  // A mouse button (1 left, 2 right, 4 middle), the modifier value and the
  // point in twips of the canvas.
  using Mouse = std::function<void(int button, int shift, float x, float y)>;
  BusCanvas(QWidget* parent, LineSource lines);

  void SetDropHandlers(DragOver over, Drop drop);
  void SetInputHandlers(Key keyDown, Key keyUp, Mouse mouseUp);
  // Told when the canvas takes or loses the keyboard focus.
  void SetFocusHandler(std::function<void()> focusChanged);
  // A dotted frame along the canvas's visible part, while it has the focus
  // and no picture shows it.
  void SetFocusFrame(bool shown);
  bool FocusFrameShown() const { return focusFrame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  bool Accepts(const QMimeData* data) const;

  LineSource lines_;
  DragOver over_;
  Drop drop_;
  Key keyDown_;
  Key keyUp_;
  Mouse mouseUp_;
  std::function<void()> focusChanged_;
  bool focusFrame_ = false;
  PressedKeys keys_;
};
