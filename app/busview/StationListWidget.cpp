#include "busview/StationListWidget.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

#include "NodeGlyphKeys.h"
#include "services/Conversions.h"

namespace {

// A drag that rests in the scroll band scrolls one line this often.
constexpr int kScrollRepeatMs = 100;

constexpr int kEffectCopy = 1;
constexpr int kEffectMove = 2;

Qt::DropAction ActionOf(int effect) {
  return effect == kEffectMove ? Qt::MoveAction : effect == kEffectCopy ? Qt::CopyAction : Qt::IgnoreAction;
}

int EffectOf(Qt::DropAction action) {
  return action == Qt::MoveAction ? kEffectMove : action == Qt::CopyAction ? kEffectCopy : 0;
}

}  // namespace

StationListWidget::StationListWidget(QWidget* parent) : QTreeWidget(parent) {
  // The list scrolls by its own band while a drag is over it.
  setAutoScroll(false);
  setDragDropMode(QAbstractItemView::DragDrop);
}

void StationListWidget::SetKeyHandlers(Key keyDown, Key keyUp) {
  keyDown_ = std::move(keyDown);
  keyUp_ = std::move(keyUp);
}

void StationListWidget::SetMouseHandlers(Mouse mouseDown, Mouse mouseUp) {
  mouseDown_ = std::move(mouseDown);
  mouseUp_ = std::move(mouseUp);
}

void StationListWidget::SetDragHandlers(StartDrag start, DragOver over, Drop drop) {
  startDrag_ = std::move(start);
  over_ = std::move(over);
  drop_ = std::move(drop);
}

QPointF StationListWidget::InTwips(QPointF viewportPoint) const {
  const QPointF inList = viewportPoint + QPointF(viewport()->mapTo(this, QPoint(0, 0)));
  return inList * kTwipsPerPixel;
}

float StationListWidget::RowsTop() const {
  return static_cast<float>(viewport()->geometry().top() * kTwipsPerPixel);
}

float StationListWidget::RowsBottom() const {
  return static_cast<float>((viewport()->geometry().bottom() + 1) * kTwipsPerPixel);
}

void StationListWidget::ScrollOneLine(int direction) {
  if (direction == 0) return;
  verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
}

void StationListWidget::KeepScrolling(int direction) {
  scrollDirection_ = direction;
  if (direction == 0)
    scrollTimer_.stop();
  else if (!scrollTimer_.isActive())
    scrollTimer_.start(kScrollRepeatMs, this);
}

void StationListWidget::timerEvent(QTimerEvent* event) {
  if (event->timerId() != scrollTimer_.timerId()) {
    QTreeWidget::timerEvent(event);
    return;
  }
  ScrollOneLine(scrollDirection_);
}

void StationListWidget::keyPressEvent(QKeyEvent* event) {
  const KeyStroke key = keys_.Press(*event);
  if (keyDown_) keyDown_(key);
  // The list moves its selection with the arrow and page keys; Enter, Delete
  // and the clipboard and Ctrl keys are the owner's commands alone (the list
  // would put the row's text on the clipboard for Copy).
  if (key.IsCommand() || key.modifiers.testFlag(Qt::ControlModifier)) {
    event->accept();
    return;
  }
  const QModelIndex before = currentIndex();
  QTreeWidget::keyPressEvent(event);
  // The list does not scroll by itself (a drag scrolls it by its own band):
  // the row a key moved to is brought into sight here, so that End, Home and
  // the page keys never select a row the user cannot see.
  if (currentIndex().isValid() && currentIndex() != before) scrollTo(currentIndex());
}

void StationListWidget::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its release; the commands run when it really goes up.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  // A key that went down elsewhere (the Enter that chose a popup's Paste)
  // is no command of the list: it would take the selection back to the
  // master.
  const bool own = keys_.WentDownHere(*event);
  const KeyStroke key = keys_.Release(*event);
  if (keyUp_ && own) keyUp_(key);
  event->accept();
}

void StationListWidget::focusOutEvent(QFocusEvent* event) {
  // A key that comes up after the focus came back went down elsewhere.
  keys_.Forget();
  QTreeWidget::focusOutEvent(event);
}

void StationListWidget::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  if (mouseDown_) {
    const QPointF at = InTwips(event->position());
    mouseDown_(nodeglyph::buttonMask(event->button()), nodeglyph::shiftMask(event->modifiers()),
               static_cast<float>(at.x()), static_cast<float>(at.y()));
  }
}

void StationListWidget::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (mouseUp_) {
    const QPointF at = InTwips(event->position());
    mouseUp_(nodeglyph::buttonMask(event->button()), nodeglyph::shiftMask(event->modifiers()),
             static_cast<float>(at.x()), static_cast<float>(at.y()));
  }
}

void StationListWidget::startDrag(Qt::DropActions supportedActions) {
  (void)supportedActions;
  if (!startDrag_) return;
  auto* data = new QMimeData;
  int allowed = kEffectCopy | kEffectMove;
  startDrag_(data, &allowed);
  if (allowed == 0 || data->formats().isEmpty()) {
    delete data;
    return;
  }
  Qt::DropActions actions;
  if ((allowed & kEffectCopy) != 0) actions |= Qt::CopyAction;
  if ((allowed & kEffectMove) != 0) actions |= Qt::MoveAction;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // Everything a drop changes, the drop does; the drag's result is not used.
  drag->exec(actions, Qt::MoveAction);
}

void StationListWidget::Over(QDragMoveEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!over_ || data == nullptr) {
    event->ignore();
    return;
  }
  const QPointF at = InTwips(event->position());
  const int effect =
      over_(*data, nodeglyph::shiftMask(event->modifiers()), static_cast<float>(at.x()), static_cast<float>(at.y()));
  if (effect >= 0) effect_ = effect;
  const Qt::DropAction action = effect >= 0 ? ActionOf(effect_) : event->proposedAction();
  if (effect < 0) effect_ = EffectOf(action);
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void StationListWidget::dragEnterEvent(QDragEnterEvent* event) {
  effect_ = 0;
  Over(event);
}

void StationListWidget::dragMoveEvent(QDragMoveEvent* event) {
  Over(event);
}

void StationListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  KeepScrolling(0);
  event->accept();
}

void StationListWidget::dropEvent(QDropEvent* event) {
  KeepScrolling(0);
  const QMimeData* data = event->mimeData();
  if (!drop_ || data == nullptr) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(effect_) == Qt::IgnoreAction ? event->proposedAction() : ActionOf(effect_));
  event->accept();
  // The drop's questions and messages come once the drag has ended, not
  // from inside the drag's own event loop.
  auto copy = std::make_shared<QMimeData>();
  for (const QString& format : data->formats()) copy->setData(format, data->data(format));
  const QPointF at = InTwips(event->position());
  const int shift = nodeglyph::shiftMask(event->modifiers());
  QTimer::singleShot(0, this, [this, copy, shift, at] {
    if (drop_) drop_(*copy, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
  });
}
