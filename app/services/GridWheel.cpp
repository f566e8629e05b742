/*
 * One event filter on the application object looks up the top window of the widget that receives a
 * wheel turn and, if that window is hooked and is a MouseWheelTarget, calls its MouseWheel with
 * the values from WheelFieldsOf. ScrollFlexGridByWheel does the scrolling: it reads the top row
 * with FlexGridTopRow, steps it with WheelTopRow and moves the scroll bar. The first
 * HookMouseWheel creates the filter, which qApp then owns.
 */
#include "services/GridWheel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace {

class WheelHook : public QObject {
 public:
  // A destroyed window turns its entry null by itself; HookMouseWheel and UnhookMouseWheel clear
  // such entries out.
  QList<QPointer<QWidget>> hooked;

  QWidget* HookedWindowOf(QWidget* widget) const {
    // window() climbs to the top-level widget, so a hooked widget embedded in another window is
    // never matched.
    QWidget* top = widget->window();
    for (const QPointer<QWidget>& w : hooked)
      if (w == top) return top;
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The widget test must come first, as the static_cast below does not check the type.
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = HookedWindowOf(receiver);
    if (window == nullptr) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A turn that no widget takes goes on to the parents as copies that are
    // not spontaneous; the window hears of each turn once.
    const bool copy = !wheel->spontaneous() && wheel->timestamp() == lastTimestamp_ &&
                      wheel->globalPosition() == lastPosition_ && lastTimestamp_ != 0;
    // Only the original turn is remembered, so its copies at the parents compare equal to it. A
    // turn stamped 5000 calls MouseWheel once, and a parent's copy with the same stamp and
    // position is skipped.
    if (wheel->spontaneous()) {
      lastTimestamp_ = wheel->timestamp();
      lastPosition_ = wheel->globalPosition();
    }
    if (!copy) {
      // A hooked window without this interface gets no call, yet its grids still do not scroll
      // themselves.
      if (auto* target = dynamic_cast<MouseWheelTarget*>(window)) {
        const WheelFields f = WheelFieldsOf(*wheel);
        target->MouseWheel(f.MouseKeys, f.Rotation, f.Xpos, f.Ypos);
      }
    }
    // The turn goes on to the widget under the cursor, except that a grid
    // does not scroll itself: the window has scrolled the focused one.
    for (QWidget* w = receiver; w != nullptr && w != window; w = w->parentWidget())
      if (qobject_cast<QAbstractItemView*>(w) != nullptr) return true;
    return false;
  }

 private:
  quint64 lastTimestamp_ = 0;
  QPointF lastPosition_;
};

// Only HookMouseWheel passes true; the other callers get null while no filter exists. The QPointer
// goes null when qApp deletes the filter, so a later application object gets a new one.
WheelHook* Hook(bool create) {
  static QPointer<WheelHook> hook;
  if (hook.isNull() && create && qApp != nullptr) {
    hook = new WheelHook;
    hook->setParent(qApp);
    qApp->installEventFilter(hook);
  }
  return hook.data();
}

}  // namespace

WheelFields WheelFieldsOf(const QWheelEvent& event) {
  WheelFields f;
  const Qt::MouseButtons buttons = event.buttons();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // The flags add up: the left button with Ctrl held gives 0x1 + 0x8 = 0x9.
  if (buttons & Qt::LeftButton) f.MouseKeys |= 0x1;
  if (buttons & Qt::RightButton) f.MouseKeys |= 0x2;
  if (modifiers & Qt::ShiftModifier) f.MouseKeys |= 0x4;
  if (modifiers & Qt::ControlModifier) f.MouseKeys |= 0x8;
  if (buttons & Qt::MiddleButton) f.MouseKeys |= 0x10;
  if (buttons & Qt::BackButton) f.MouseKeys |= 0x20;
  if (buttons & Qt::ForwardButton) f.MouseKeys |= 0x40;
  f.Rotation = event.angleDelta().y();
  const QPoint global = event.globalPosition().toPoint();
  f.Xpos = global.x();
  f.Ypos = global.y();
  return f;
}

void HookMouseWheel(QWidget* window) {
  WheelHook* hook = Hook(true);
  // The last test keeps each window in the list once.
  if (window == nullptr || hook == nullptr || IsMouseWheelHooked(window)) return;
  hook->hooked.removeAll(nullptr);
  hook->hooked.append(window);
}

void UnhookMouseWheel(QWidget* window) {
  if (WheelHook* hook = Hook(false)) {
    hook->hooked.removeAll(window);
    hook->hooked.removeAll(nullptr);
  }
}

bool IsMouseWheelHooked(const QWidget* window) {
  WheelHook* hook = Hook(false);
  if (hook == nullptr || window == nullptr) return false;
  for (const QPointer<QWidget>& w : hook->hooked)
    if (w == window) return true;
  return false;
}

// With rows = 10, a turn away at row 1 stays at 1 and a turn back at row 9 stays at 9. The range
// needs rows of at least 2, which ScrollFlexGridByWheel checks first.
int32_t WheelTopRow(int32_t topRow, int32_t rows, int32_t rotation) {
  if (rotation > 0) return topRow - 1 < 1 ? 1 : topRow - 1;
  return topRow + 1 > rows - 1 ? rows - 1 : topRow + 1;
}

int32_t FlexGridTopRow(const QTableView* grid) {
  if (grid == nullptr) return 0;
  // rowAt counts from 0 and gives -1 when no row lies at the viewport's top edge; the added 1
  // makes room for the header row.
  const int row = grid->rowAt(0);
  return row < 0 ? 0 : row + 1;
}

void ScrollFlexGridByWheel(QTableView* grid, int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) {
  (void)MouseKeys;
  (void)Xpos;
  (void)Ypos;
  if (grid == nullptr || grid->model() == nullptr) return;
  const int32_t top = FlexGridTopRow(grid);
  // The header counts as a row: 20 model rows give 21, and the last valid top row is 20.
  const int32_t rows = grid->model()->rowCount(grid->rootIndex()) + 1;
  if (top == 0 || rows < 2) return;
  const int32_t newTop = WheelTopRow(top, rows, Rotation);
  // The grid may refuse a top row (the last rows already show): it then
  // stays where its scroll bar allows.
  QScrollBar* bar = grid->verticalScrollBar();
  // The bar counts rows in item mode and pixels otherwise: a new top row of 5 becomes value 4, or
  // the pixel position of section 4.
  if (grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
    bar->setValue(newTop - 1);
  else
    bar->setValue(grid->verticalHeader()->sectionPosition(newTop - 1));
}
