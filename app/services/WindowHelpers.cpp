#include "services/WindowHelpers.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "services/Conversions.h"
#include "services/WindowRegistry.h"

QString GetMenuWithAlt(const QString& caption) {
  QString text = caption;
  return text.replace(QLatin1Char('@'), QLatin1Char('&'));
}

QString GetSystemLocalInfo(int32_t type) {
  if (type != kLocaleEnglishLanguage) return {};
  const QLocale::Language language = QLocale::system().language();
  // The "C" locale of a bare system names no language.
  if (language == QLocale::C || language == QLocale::AnyLanguage) return {};
  return QLocale::languageToString(language);
}

void SetControlIndex(QWidget* control, int index) {
  if (control != nullptr) control->setProperty(kControlIndexProperty, index);
}

bool ControlExists(const QWidget* window, const QString& name, int index) {
  if (window == nullptr) return false;
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    if (control->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
    const QVariant value = control->property(kControlIndexProperty);
    if (value.isValid() && value.toInt() == index) return true;
  }
  return false;
}

void ChangeTab(QWidget* window, int keyCode, QWidget* control) {
  (void)window;
  (void)keyCode;
  if (control == nullptr || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
    return;
  control->setFocus();
}

namespace {

// Gives the focus back to a tab strip once a click on a tab or a key that
// turns its pages has been handled: the window's page change may have put it
// on a control of the page or on a button. A message box that the change
// raised keeps the focus while it is up; the strip has it when the window is
// active again.
class TabStripKeepsFocus : public QObject {
 public:
  static constexpr const char* kName = "TabStripKeepsFocus";
  explicit TabStripKeepsFocus(QTabBar* tabs) : QObject(tabs), tabs_(tabs) { setObjectName(QLatin1String(kName)); }
  void KeepFocusOn(int page, QWidget* control) { entryFocus_[page] = control; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != tabs_) return false;
    bool turning = false;
    if (event->type() == QEvent::MouseButtonRelease) {
      // The release ends the click: a window may act on it too.
      const auto* click = static_cast<QMouseEvent*>(event);
      turning = click->button() == Qt::LeftButton && tabs_->tabAt(click->position().toPoint()) >= 0;
    } else if (event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
          turning = true;
          break;
        default:
          break;
      }
    }
    if (turning) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            // The control the page's entry gave the focus to keeps it.
            const QWidget* entry = entryFocus_.value(tabs_->currentIndex());
            if (entry != nullptr && entry->hasFocus()) return;
            if (tabs_->isVisible() && tabs_->isEnabled() && !tabs_->hasFocus()) tabs_->setFocus(Qt::OtherFocusReason);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QTabBar* tabs_;
  QHash<int, QPointer<QWidget>> entryFocus_;
};

}  // namespace

QRect LabelGeometry(const QLabel* label, const QRect& twips) {
  QRect place = TwipsToPixels(twips);
  const int extra = label->fontMetrics().height() - place.height();
  if (extra > 0) place.adjust(0, -extra / 2, 0, extra - extra / 2);
  return place;
}

void TabsTakeFocusOnClick(QTabBar* tabs) {
  if (tabs == nullptr) return;
  // Qt's strip takes the focus by Tab only.
  tabs->setFocusPolicy(Qt::StrongFocus);
  tabs->installEventFilter(new TabStripKeepsFocus(tabs));
}

void PageEntryKeepsFocus(QTabBar* tabs, int page, QWidget* control) {
  if (tabs == nullptr) return;
  // The strip's own watcher, which TabsTakeFocusOnClick made its child.
  auto* watcher = tabs->findChild<QObject*>(QLatin1String(TabStripKeepsFocus::kName), Qt::FindDirectChildrenOnly);
  if (watcher != nullptr) static_cast<TabStripKeepsFocus*>(watcher)->KeepFocusOn(page, control);
}

void WriteLogFile(const QString& text) {
  (void)text;
}

// Holds a window's painting and lets it go while a modal window is up.
class PaintingHeld::ModalWatch : public QObject {
 public:
  explicit ModalWatch(QWidget* window) : window_(window) {
    window_->setUpdatesEnabled(false);
    qApp->installEventFilter(this);
  }
  ~ModalWatch() override {
    if (window_ != nullptr) window_->setUpdatesEnabled(true);
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isWindow() || !widget->isModal() || window_ == nullptr) return false;
    if (type == QEvent::Show)
      modals_.insert(widget);
    else
      modals_.remove(widget);
    window_->setUpdatesEnabled(!modals_.isEmpty());
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QSet<QObject*> modals_;
};

PaintingHeld::PaintingHeld(QWidget* window) {
  // An outer hold of the same window already holds it, and lets it go.
  if (window != nullptr && window->updatesEnabled()) watch_ = new ModalWatch(window);
}

PaintingHeld::~PaintingHeld() {
  delete watch_;
}

BusyWindow::BusyWindow(QWidget* window) : held_(window) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWindow::~BusyWindow() {
  QApplication::restoreOverrideCursor();
}

QRect FittedGeometry(const QSize& wanted, const QPoint& at, const QRect& available, const QSize& decoration) {
  const QSize room = (available.size() - decoration.expandedTo(QSize(0, 0))).expandedTo(QSize(1, 1));
  const QSize size = wanted.boundedTo(room);
  const int x = std::clamp(at.x(), available.left(), available.left() + room.width() - size.width());
  const int y = std::clamp(at.y(), available.top(), available.top() + room.height() - size.height());
  return {QPoint(x, y), size};
}

namespace {

// The room of the frame's area for frames: its viewport without scroll bars.
// None while the area is not shown, as when a project named on the command
// line opens before the main window has its size: the area's size then is no
// measure of the room the views will have.
QRect MdiRoom(const QMdiSubWindow& frame) {
  const QMdiArea* area = frame.mdiArea();
  return area != nullptr && area->isVisible() ? QRect(QPoint(0, 0), area->maximumViewportSize()) : QRect();
}

QSize FrameDecoration(const QMdiSubWindow& frame) {
  return frame.size() - frame.contentsRect().size();
}

// Where a frame starts along one side of the room: at its place, unless that
// lies in the far half of the room or leaves less than the frame's smallest
// extent before the edge; such a frame starts again at the edge.
int FramePlace(int at, int room, int smallest) {
  if (at > room / 2 || at + smallest > room) return 0;
  return std::max(at, 0);
}

// Fits a frame placed while its area was not shown once the area shows.
class FitWhenShown : public QObject {
 public:
  FitWhenShown(QMdiSubWindow* frame, const QSize& wanted, const QPoint& at)
      : QObject(frame), frame_(frame), wanted_(wanted), at_(at) {
    frame->mdiArea()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Resize) return false;
    auto* area = qobject_cast<QMdiArea*>(watched);
    if (area == nullptr || !area->isVisible() || frame_.isNull() || frame_->mdiArea() != area) return false;
    area->removeEventFilter(this);
    // The area lays itself out as it shows: the room is measured once the
    // events of the moment are done.
    QTimer::singleShot(0, frame_, [frame = frame_, wanted = wanted_, at = at_] {
      if (frame && !MdiRoom(*frame).isEmpty()) FitMdiFrame(frame, wanted, at);
    });
    deleteLater();
    return false;
  }

 private:
  QPointer<QMdiSubWindow> frame_;
  QSize wanted_;
  QPoint at_;
};

}  // namespace

void FitMdiFrame(QMdiSubWindow* frame, const QSize& wanted, const QPoint& at) {
  if (frame == nullptr) return;
  const QSize decoration = FrameDecoration(*frame);
  const QRect room = MdiRoom(*frame);
  if (room.isEmpty()) {
    frame->move(at);
    frame->resize(wanted + decoration);
    if (frame->mdiArea() != nullptr) new FitWhenShown(frame, wanted, at);
    return;
  }
  // The frame keeps its place, where the title bars of the frames before it
  // stay in sight, and shrinks to the room from there on (its view's own
  // scroll bars take over), but never below its smallest size: from a place
  // that leaves less than that, or one in the far half of the room, it starts
  // again at the room's edge.
  const QSize smallest = frame->minimumSize();
  const QPoint place(FramePlace(at.x(), room.width(), smallest.width()),
                     FramePlace(at.y(), room.height(), smallest.height()));
  frame->resize((wanted + decoration).boundedTo(room.size() - QSize(place.x(), place.y())));
  // A frame whose smallest size is more than the room from its place (a
  // room smaller than the frame's smallest size) keeps its top left corner,
  // title bar and buttons in sight.
  const QSize size = frame->size();
  frame->move(std::clamp(place.x(), 0, std::max(0, room.width() - size.width())),
              std::clamp(place.y(), 0, std::max(0, room.height() - size.height())));
}

QWidget* NextTabStopWithin(const QWidget* container, const QWidget* from, bool next) {
  if (container == nullptr) return nullptr;
  // The container's controls in the chain's order, which runs through the
  // whole window.
  QList<QWidget*> order;
  for (QWidget* w = container->nextInFocusChain(); w != nullptr && w != container; w = w->nextInFocusChain()) {
    if (container->isAncestorOf(w)) order << w;
    if (order.size() > 100000) break;
  }
  const auto stops = [container](const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(container) &&
           w->focusProxy() == nullptr;
  };
  qsizetype at = from != nullptr ? order.indexOf(const_cast<QWidget*>(from)) : -1;
  if (at < 0) at = next ? -1 : order.size();
  for (qsizetype i = next ? at + 1 : at - 1; i >= 0 && i < order.size(); i += next ? 1 : -1) {
    if (stops(order[i])) return order[i];
  }
  return nullptr;
}

namespace {

class FocusHighlight : public QObject {
 public:
  explicit FocusHighlight(QWidget* list) : QObject(list) {
    list->installEventFilter(this);
    Show(list, list->hasFocus());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* list = qobject_cast<QWidget*>(watched);
    if (list == nullptr) return false;
    if (event->type() == QEvent::FocusIn) Show(list, true);
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      Show(list, false);
    return false;
  }

 private:
  static void Show(QWidget* list, bool focused) {
    const QPalette standard = QApplication::palette(list);
    QPalette palette = list->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      QColor highlight = standard.color(group, QPalette::Highlight);
      QColor text = standard.color(group, QPalette::HighlightedText);
      if (!focused) {
        // A third of the highlight over the list's background.
        const QColor base = standard.color(group, QPalette::Base);
        highlight = QColor((highlight.red() + 2 * base.red()) / 3, (highlight.green() + 2 * base.green()) / 3,
                           (highlight.blue() + 2 * base.blue()) / 3);
        text = standard.color(group, QPalette::Text);
      }
      palette.setColor(group, QPalette::Highlight, highlight);
      palette.setColor(group, QPalette::HighlightedText, text);
    }
    list->setPalette(palette);
  }
};

}  // namespace

void MarkFocusByHighlight(QWidget* list) {
  if (list != nullptr) new FocusHighlight(list);
}

namespace {

// Sizes the last column of its list whenever the list's viewport or another
// column changes size; the width the list had when it was set up is the most
// the column takes.
class LastColumnFit : public QObject {
 public:
  explicit LastColumnFit(QTreeView* list) : QObject(list), list_(list) {
    const int last = list->header()->count() - 1;
    widest_ = last >= 0 ? list->columnWidth(last) : 0;
    viewport_ = list->viewport();
    viewport_->installEventFilter(this);
    connect(list->header(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
      if (section != list_->header()->count() - 1) Fit();
    });
    Fit();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Compared by the pointer kept: the list may be half destroyed when its
    // viewport's last events come.
    if (watched == viewport_ && event->type() == QEvent::Resize) Fit();
    return false;
  }

 private:
  void Fit() {
    QHeaderView* header = list_->header();
    const int last = header->count() - 1;
    if (last < 0 || fitting_) return;
    int others = 0;
    for (int column = 0; column < last; ++column)
      others += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
    const int room = list_->viewport()->width() - others;
    // What the caption and the cells of the column need to be read whole.
    const int need = Need(last);
    const int width = std::min(widest_, std::max(room, need));
    if (width == header->sectionSize(last)) return;
    fitting_ = true;
    list_->setColumnWidth(last, width);
    fitting_ = false;
  }

  int Need(int column) const {
    const QHeaderView* header = list_->header();
    const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = header->fontMetrics().horizontalAdvance(list_->model()->headerData(column, Qt::Horizontal).toString()) +
               headerMargin;
    const int cellMargin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    const QFontMetrics metrics(list_->font());
    const QAbstractItemModel* model = list_->model();
    for (int row = 0, rows = model->rowCount(); row < rows; ++row) {
      const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
      if (!text.isEmpty()) need = std::max(need, metrics.horizontalAdvance(text) + cellMargin);
    }
    return need;
  }

  QTreeView* list_;
  QWidget* viewport_ = nullptr;
  int widest_ = 0;
  bool fitting_ = false;
};

}  // namespace

void FitLastColumnToList(QTreeView* list) {
  if (list != nullptr) new LastColumnFit(list);
}

void CascadeMdiFrames(QMdiArea& area) {
  QPoint at(0, 0);
  for (QMdiSubWindow* frame : area.subWindowList(QMdiArea::StackingOrder)) {
    if (frame->isHidden() || frame->isMinimized()) continue;
    if (frame->isMaximized() || frame->isShaded()) frame->showNormal();
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    FitMdiFrame(frame, frame->contentsRect().size(), at);
    at = frame->pos() + QPoint(step, step);
  }
}

namespace {

// Watches a window from its first showing until the window manager has put
// its frame round it, then moves it once more so that the frame (title bar
// included) lies inside the available area: the placement before showing
// could only guess the frame.
class FrameKeeper : public QObject {
 public:
  explicit FrameKeeper(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    clock_.start();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
      // The frame arrives a little after the showing; look again when the
      // events of the moment are done.
      QTimer::singleShot(0, this, [this] { Check(); });
      if (event->type() == QEvent::Show) QTimer::singleShot(500, this, [this] { Check(); });
    }
    return false;
  }

 private:
  void Check() {
    if (window_ == nullptr || !window_->isVisible()) return;
    if (window_->isMaximized() || window_->isFullScreen() || clock_.elapsed() > 5000) {
      deleteLater();
      return;
    }
    const QRect frame = window_->frameGeometry();
    if (frame.size() == window_->geometry().size()) return;  // no frame yet
    deleteLater();
    QScreen* screen = window_->screen();
    if (screen == nullptr) return;
    // Only a title bar or border pushed off the top or left is mended; the
    // size stays as placed.
    const QRect available = screen->availableGeometry();
    const QPoint at(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
    if (at != frame.topLeft()) window_->move(at);
  }

  QPointer<QWidget> window_;
  QElapsedTimer clock_;
};

}  // namespace

QWidget* DialogOwner() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr) {
    // No window of the program is active this moment (a file dialog has
    // just closed, and the window system gives the focus back later): the
    // box belongs to the modal window that works, else to the main window.
    // A box of no window would be transient for the program as a whole and
    // stay on screen when the main window is minimised.
    active = QApplication::activeModalWidget();
    if (active == nullptr) active = MainWindow();
  }
  if (active == nullptr || active->isEnabled()) return active;
  // A click on the disabled window made it the active one; the window that
  // works over it (the last one opened, if more) takes the box.
  QWidget* working = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != active && window->parentWidget() == active && window->isVisible() && window->isEnabled())
      working = window;
  }
  return working;
}

QWidget* MainWindow() {
  // The program has one main window, loaded first of its windows.
  for (QWidget* window : WindowRegistry::Instance().Windows())
    if (window != nullptr && window->isWindow() && qobject_cast<QMainWindow*>(window) != nullptr) return window;
  return nullptr;
}

void FitToAvailableScreen(QWidget* window, const QSize& wanted) {
  if (window == nullptr) return;
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  // The platform knows the frame once the window exists; a window manager
  // tells its title bar only when it shows the window, so until then the
  // usual title bar and borders are allowed for.
  QSize decoration = window->frameGeometry().size() - window->geometry().size();
  if (!window->isVisible()) {
    window->winId();
    if (const QWindow* handle = window->windowHandle()) {
      const QMargins m = handle->frameMargins();
      decoration = QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    if (decoration.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen"))
      decoration = QSize(16, 40);
  }
  QPoint at = window->frameGeometry().topLeft();
  if (!window->isVisible()) {
    const QSize whole = wanted + decoration;
    at = available.topLeft() + QPoint(std::max(0, (available.width() - whole.width()) / 2),
                                      std::max(0, (available.height() - whole.height()) / 2));
  }
  const QRect fitted = FittedGeometry(wanted, at, available, decoration);
  window->resize(fitted.size());
  window->move(fitted.topLeft());
  if (!window->isVisible() && !window->property("trellanFrameKeeper").toBool()) {
    window->setProperty("trellanFrameKeeper", true);
    new FrameKeeper(window);
  }
}

WaitCursor::WaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  QApplication::restoreOverrideCursor();
}
