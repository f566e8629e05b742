// The four project files used last, newest first, in the registry values
// "RecentFile1" to "RecentFile4", and their entries in a window's File menu.
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>

#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/OutsideText.h"
#include "services/Registry.h"

namespace {

QString RecentName(int n) {
  return QStringLiteral("RecentFile%1").arg(n);
}

}  // namespace

void MoveToTopOfRecentFiles(const QString& path) {
  // An untitled project has no entry to move.
  if (path.isEmpty()) return;
  std::array<QString, 4> old;
  for (int n = 1; n <= 4; ++n) old[static_cast<size_t>(n - 1)] = ReadRegistryKey(RecentName(n), RegText).toString();
  // Exact comparison: paths that differ in letter case are different files.
  if (old[0] == path) return;
  // The first equal entry leaves its place; with none the fourth drops out.
  size_t leaving = 3;
  for (size_t i = 1; i < old.size(); ++i) {
    if (old[i] == path) {
      leaving = i;
      break;
    }
  }
  std::array<QString, 4> now;
  now[0] = path;
  size_t to = 1;
  for (size_t i = 0; i < old.size() && to < now.size(); ++i) {
    if (i != leaving) now[to++] = old[i];
  }
  for (int n = 1; n <= 4; ++n) WriteRegistryKey(RecentName(n), now[static_cast<size_t>(n - 1)], RegText);
}

void RefreshRecentFileMenu(QWidget* window) {
  if (window == nullptr) return;
  if (Globals().OemVariant == 1) {
    for (int n = 1; n <= 4; ++n) {
      if (QAction* entry = NamedMenuItem(window, QStringLiteral("MenuFileLastFile%1").arg(n))) entry->setVisible(false);
    }
    if (QAction* line = NamedMenuItem(window, QStringLiteral("MenuFileLine4"))) line->setVisible(false);
    return;
  }
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    const QString value = ReadRegistryKey(RecentName(n), RegText).toString();
    QAction* entry = NamedMenuItem(window, QStringLiteral("MenuFileLastFile%1").arg(n));
    if (!value.isEmpty()) any = true;
    if (entry == nullptr) continue;
    if (value.isEmpty()) {
      entry->setVisible(false);
      continue;
    }
    entry->setVisible(true);
    const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
    QString caption = QStringLiteral("...") + (slash < 0 ? value : value.mid(slash + 1));
    // A "&" of the file name is shown, not taken as the access key.
    entry->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Files of the same name in different folders read the same in the menu:
    // the whole path tells them apart on hover.
    entry->setToolTip(PlainToolTip(value));
    for (QObject* owner : entry->associatedObjects()) {
      if (auto* menu = qobject_cast<QMenu*>(owner)) menu->setToolTipsVisible(true);
    }
  }
  if (QAction* line = NamedMenuItem(window, QStringLiteral("MenuFileLine3"))) line->setVisible(any);
}

QString RecentValueNaming(const QString& path, const QString& valueName) {
  if (path.isEmpty()) return valueName;
  for (int n = 1; n <= 4; ++n) {
    const QString name = RecentName(n);
    if (ReadRegistryKey(name, RegText).toString() == path) return name;
  }
  MoveToTopOfRecentFiles(path);
  return RecentName(1);
}
