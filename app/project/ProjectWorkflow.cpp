/*
 * Shared helpers for the project commands: one process-wide set of values, text conversion for
 * file dialogs and version numbers, and operations on bus views and their menus. Bus views are
 * found through the window registry and recognised by dynamic_cast, and menu entries are looked up
 * by object name. UnloadWindow takes a window out of that registry, so later searches no longer
 * find it.
 */
#include "project/ProjectWorkflow.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWidget>

#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "services/WindowRegistry.h"
#include "trellan_version.h"

ProjectValues& ProjectGlobals() {
  static ProjectValues values;
  return values;
}

void ResetProjectGlobalsForTests() {
  ProjectGlobals() = ProjectValues{};
  TheOpenProject().Started(QString());
}

QString DialogFilter(const QString& languageFilter) {
  const QStringList parts = languageFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << (parts[i].contains(QLatin1Char('(')) ? parts[i]
                                                    : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

QString ProgramVersionText() {
  // The file version has four numbers; the project file keeps the first three,
  // each without leading zeros.
  const QStringList parts = QString::fromLatin1(TRELLAN_FILE_VERSION).split(QLatin1Char('.'));
  QStringList numbers;
  // A missing or non-numeric part counts as 0, so "7.02" gives "7.2.0".
  for (qsizetype i = 0; i < 3; ++i) numbers << QString::number(parts.value(i).toInt());
  return numbers.join(QLatin1Char('.'));
}

bool IsBlankBusView(const QWidget* window) {
  return window != nullptr && dynamic_cast<const BusViewWindow*>(window) != nullptr &&
         window->windowTitle() == kBlankBusViewCaption;
}

// The result is a separate list, so callers may unload views while walking it.
QList<QWidget*> BusViewsNewestFirst() {
  QList<QWidget*> views;
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    if (dynamic_cast<BusViewWindow*>(windows[i]) != nullptr) views.append(windows[i]);
  }
  return views;
}

void HideBlankBusViews() {
  for (QWidget* view : BusViewsNewestFirst()) {
    if (!IsBlankBusView(view)) continue;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
      frame->hide();
    else
      view->hide();
  }
}

// A submenu is answered by its menuAction(), the entry that shows, hides or enables it in the
// parent menu.
QAction* NamedMenuItem(const QWidget* window, const QString& name) {
  if (window == nullptr) return nullptr;
  if (auto* action = window->findChild<QAction*>(name)) return action;
  if (auto* menu = window->findChild<QMenu*>(name)) return menu->menuAction();
  return nullptr;
}

void ShowMenuItem(const QWidget* window, const char* name, bool visible) {
  if (QAction* item = NamedMenuItem(window, QString::fromLatin1(name))) item->setVisible(visible);
}

void EnableMenuItem(const QWidget* window, const char* name, bool enabled) {
  if (QAction* item = NamedMenuItem(window, QString::fromLatin1(name))) item->setEnabled(enabled);
}

bool UnloadWindow(QWidget* window) {
  if (window == nullptr) return true;
  // A window inside the MDI area closes through its frame, which asks the
  // window first and goes with it.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  if (frame == nullptr) frame = window;
  // A refused close leaves the window registered and undeleted.
  if (!frame->close()) return false;
  WindowRegistry::Instance().Remove(window);
  // Deleted later: the call may come from one of the window's own commands.
  frame->deleteLater();
  return true;
}
