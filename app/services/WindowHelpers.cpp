#include "services/WindowHelpers.h"

#include <QApplication>
#include <QLocale>
#include <QVariant>
#include <QWidget>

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
