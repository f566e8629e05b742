#include "mainwindow/ProjectWorkflow.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

ProjectValues& ProjectGlobals() {
  static ProjectValues values;
  return values;
}

void ResetProjectGlobalsForTests() {
  ProjectGlobals() = ProjectValues{};
}

int16_t AskSaveProject(int16_t mode, QWidget* caller) {
  (void)caller;
  (void)mode;
  // No project window can be open yet: nothing to ask; the project is closed.
  CloseProjectWindows(-1);
  ProjectGlobals().ProjectPath.clear();
  return AskSaveGoOn;
}

int32_t CloseProjectWindows(int16_t flag) {
  (void)flag;
  ProjectGlobals().ProjectPath.clear();
  if (TreLLAN* main = TreLLAN::Instance()) main->setWindowTitle(Globals().AppTitle);
  return 0;
}

int16_t OpenLoadedXMLProject(int16_t mode) {
  (void)mode;
  ProjectValues& project = ProjectGlobals();
  if (project.ProjectLoading) {
    project.ProjectLoading = false;
    return 0;
  }
  // Opening a project builds its bus views; until they can be built the
  // project is not opened, and the user is told so by the loader's message.
  const auto text = Lng(QStringLiteral("/Error/ErrFailedToOpen"));
  const auto title = Lng(QStringLiteral("/Error/ErrLoadProjectFile"));
  if (text && title) MsgBox(*text + QLatin1Char(' ') + project.ProjectPath, MsgCritical, *title);
  project.ProjectLoading = false;
  return 1;
}

bool SaveProjectPath(int16_t flag) {
  const QString path = ProjectGlobals().ProjectPath;
  if (flag == -1 && !path.isEmpty()) {
    const TreLLAN* main = TreLLAN::Instance();
    const QString text = path + QLatin1Char('@') + (main ? main->GSDPath : QString()) + QLatin1Char('@') +
                         QCoreApplication::applicationVersion();
    if (PbCore::Instance().PBCORE_SaveXML(text) < 0) {
      if (const auto message = Lng(QStringLiteral("/Error/ErrFailtToSave"))) MsgBox(*message, MsgCritical);
      return false;
    }
  }
  if (path.isEmpty()) return false;
  QStringList recent;
  for (int n = 1; n <= 4; ++n) recent << ReadRegistryKey(QStringLiteral("RecentFile%1").arg(n), RegText).toString();
  if (recent[0] == path) return true;
  qsizetype at = recent.indexOf(path);
  if (at < 0) at = 3;
  recent.removeAt(at);
  recent.prepend(path);
  bool written = true;
  for (int n = 1; n <= 4; ++n)
    written = WriteRegistryKey(QStringLiteral("RecentFile%1").arg(n), recent[n - 1], RegText) && written;
  return written;
}

bool SearchForAnyMaster() {
  bool any = false;
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    if (const auto* view = dynamic_cast<const BusViewWindow*>(window); view && view->HoldsMaster()) any = true;
  }
  if (TreLLAN* main = TreLLAN::Instance()) {
    for (int position : {3, 5, 6, 8}) {
      if (QAction* button = main->ToolbarButton(position)) button->setEnabled(any);
    }
    main->MenuFileOpenNewGSDPath->setEnabled(true);
  }
  return any;
}

void RefreshRecentFileMenu(QWidget* window) {
  if (window == nullptr) return;
  auto entry = [window](const QString& name) { return window->findChild<QAction*>(name); };
  const bool hideAll = Globals().OemVariant == 1;
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    QAction* item = entry(QStringLiteral("MenuFileLastFile%1").arg(n));
    if (item == nullptr) continue;
    const QString value = ReadRegistryKey(QStringLiteral("RecentFile%1").arg(n), RegText).toString();
    if (!value.isEmpty()) item->setText(value);
    const bool shown = !hideAll && !value.isEmpty();
    item->setVisible(shown);
    any = any || shown;
  }
  for (const char* line : {"MenuFileLine3", "MenuFileLine4"}) {
    if (QAction* separator = entry(QString::fromLatin1(line))) separator->setVisible(any);
  }
}
