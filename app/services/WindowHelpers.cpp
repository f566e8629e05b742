#include "services/WindowHelpers.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QRect>
#include <QScreen>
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
}
