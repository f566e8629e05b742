#include "busview/BusCanvas.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "NodeGlyphKeys.h"

#include "busview/BusViewForm.h"
#include "services/Conversions.h"

BusCanvas::BusCanvas(QWidget* parent, LineSource lines) : QWidget(parent), lines_(std::move(lines)) {
  setObjectName(QStringLiteral("InnerProfibusFrame"));
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void BusCanvas::SetDropHandlers(DragOver over, Drop drop) {
  over_ = std::move(over);
  drop_ = std::move(drop);
}

void BusCanvas::SetInputHandlers(Key keyDown, Key keyUp, Mouse mouseUp) {
  keyDown_ = std::move(keyDown);
  keyUp_ = std::move(keyUp);
  mouseUp_ = std::move(mouseUp);
}

void BusCanvas::SetFocusHandler(std::function<void()> focusChanged) {
  focusChanged_ = std::move(focusChanged);
}

void BusCanvas::SetFocusFrame(bool shown) {
  if (focusFrame_ == shown) return;
  focusFrame_ = shown;
  update();
}

void BusCanvas::keyPressEvent(QKeyEvent* event) {
  // The help key is the window's: it goes on to the bus view, which opens
  // the topic of the focused control (the canvas's is the bus graphic's).
  if (event->key() == Qt::Key_F1) {
    event->ignore();
    return;
  }
  const KeyStroke key = keys_.Press(*event);
  // A held arrow key keeps scrolling, as its repeated presses arrive.
  if (keyDown_) keyDown_(key);
  event->accept();
}

void BusCanvas::keyReleaseEvent(QKeyEvent* event) {
  // Qt repeats the release of a held key; the commands on key-up (delete,
  // paste, the next station) run once, when the key really goes up.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  const KeyStroke key = keys_.Release(*event);
  if (keyUp_) keyUp_(key);
  event->accept();
}

void BusCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (focusChanged_) focusChanged_();
}

void BusCanvas::focusOutEvent(QFocusEvent* event) {
  // A key that goes up after the focus came back went down elsewhere.
  keys_.Forget();
  QWidget::focusOutEvent(event);
  if (focusChanged_) focusChanged_();
}

void BusCanvas::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The frame follows the visible part as the canvas scrolls.
  if (focusFrame_) update();
}

void BusCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (mouseUp_) {
    mouseUp_(nodeglyph::buttonMask(event->button()), nodeglyph::shiftMask(event->modifiers()),
             static_cast<float>(event->position().x() * kTwipsPerPixel),
             static_cast<float>(event->position().y() * kTwipsPerPixel));
  }
  event->accept();
}

void BusCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const auto& [index, line] : lines_()) {
    if (!line.Visible) continue;
    QPen pen(DesignColor(line.BorderColor));
    pen.setWidth(line.BorderWidth);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const auto px = [](double twips) { return static_cast<double>(twips) / kTwipsPerPixel; };
    painter.drawLine(QPointF(px(line.X1), px(line.Y1)), QPointF(px(line.X2), px(line.Y2)));
  }
  if (focusFrame_) {
    QPen pen(palette().color(QPalette::WindowText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(visibleRegion().boundingRect().adjusted(1, 1, -2, -2));
  }
}

bool BusCanvas::Accepts(const QMimeData* data) const {
  // Only plain text from the catalog; anything else (files, pictures) is no
  // station.
  return over_ && data != nullptr && data->hasText() && over_(data->text()) == 1;
}

void BusCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BusCanvas::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BusCanvas::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!drop_ || data == nullptr || !data->hasText()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  drop_(data->text(), event->position().toPoint());
}
