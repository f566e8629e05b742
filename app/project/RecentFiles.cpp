// The four project files used last, newest first, in the registry values
// "RecentFile1" to "RecentFile4", and their entries in a window's File menu.
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <array>

#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/OutsideText.h"
#include "services/Registry.h"

namespace {

QString RecentName(int n) {
  return QStringLiteral("RecentFile%1").arg(n);
}

// The end of a path after its `parts`-th last folder separator ("/" or "\\");
// the whole path when it has no more separators.
QString PathTail(const QString& path, int parts) {
  qsizetype at = path.size();
  for (int k = 0; k < parts; ++k) {
    if (at <= 0) return path;
    at = std::max(path.lastIndexOf(QLatin1Char('/'), at - 1), path.lastIndexOf(QLatin1Char('\\'), at - 1));
    if (at < 0) return path;
  }
  return path.mid(at + 1);
}

// The menu captions of the entries: "..." and the file name, with as many
// of its folders as tell it apart from the other entries of the same name.
std::array<QString, 4> RecentCaptions(const std::array<QString, 4>& paths) {
  std::array<QString, 4> captions;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].isEmpty()) continue;
    int parts = 1;
    const auto sharedTail = [&] {
      const QString tail = PathTail(paths[i], parts);
      for (size_t j = 0; j < paths.size(); ++j)
        if (j != i && !paths[j].isEmpty() && PathTail(paths[j], parts) == tail) return tail != paths[i];
      return false;
    };
    while (sharedTail()) ++parts;
    captions[i] = QStringLiteral("...") + PathTail(paths[i], parts);
  }
  return captions;
}

}  // namespace

void MoveToTopOfRecentFiles(const QString& named) {
  // An untitled project has no entry to move.
  if (named.isEmpty()) return;
  // The list is read in later runs, started from any folder: it names each
  // file by its absolute path, and the same file by one path.
  const QString path = AbsoluteProjectPath(named);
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
  std::array<QString, 4> paths;
  for (int n = 1; n <= 4; ++n) paths[static_cast<size_t>(n - 1)] = ReadRegistryKey(RecentName(n), RegText).toString();
  const std::array<QString, 4> captions = RecentCaptions(paths);
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    const QString& value = paths[static_cast<size_t>(n - 1)];
    QAction* entry = NamedMenuItem(window, QStringLiteral("MenuFileLastFile%1").arg(n));
    if (!value.isEmpty()) any = true;
    if (entry == nullptr) continue;
    if (value.isEmpty()) {
      entry->setVisible(false);
      continue;
    }
    entry->setVisible(true);
    // A "&" of the file name is shown, not taken as the access key.
    entry->setText(QString(captions[static_cast<size_t>(n - 1)]).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The whole path on hover.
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
