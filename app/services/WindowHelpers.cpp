#include "services/WindowHelpers.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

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

void WriteLogFile(const QString& text) {
  (void)text;
}

BusyWindow::BusyWindow(QWidget* window) : window_(window) {
  window_->setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWindow::~BusyWindow() {
  window_->setUpdatesEnabled(true);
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
