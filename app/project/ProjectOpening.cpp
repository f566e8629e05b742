// Opening one of the project files used last, by its recent-file entry.
#include <QWidget>

#include "mainwindow/TreLLAN.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"

bool OpenExistingProject(const QString& valueName, QWidget* caller) {
  ProjectValues& project = ProjectGlobals();
  TreLLAN* main = TreLLAN::Instance();
  const QString value = ReadRegistryKey(valueName, RegText).toString();
  // An empty entry names no project: nothing to open, nothing to report.
  if (value.isEmpty()) return false;
  if (main) main->SetProjectButtonsEnabled(true);
  if (value == project.ProjectPath) {
    WriteStatus(StatusEvent::ProjectOpened);
    return true;
  }
  project.ProjectPath = value;
  if (!TestPicturePath(project.ProjectPath)) {
    MsgBox(project.ProjectPath + QLatin1Char(' ') + LngText("/Error/ErrFileExistNoMore"), MsgExclamation,
           LngText("/Error/ErrorGeneral"));
    project.ProjectPath.clear();
    // The failure stays in the status word for a hosting program.
    WriteStatus(StatusEvent::OpenFailed);
    RefreshRecentFileMenu(caller);
    HideBlankBusViews();
    project.EmptyBusViewOpen = false;
    return false;
  }
  const QString fileTitle = value.mid(value.lastIndexOf(QLatin1Char('/')) + 1);
  QString title = fileTitle.left(fileTitle.size() - 4);
  if (OpenLoadedXMLProject(0) != 0) {
    project.ProjectPath.clear();
    WriteStatus(StatusEvent::OpenFailed);
    return false;
  }
  if (main) {
    if (main->ProjectIsReadOnly) title += QLatin1Char(' ') + LngText("/ReadOnly");
    main->setWindowTitle(Globals().AppTitle + QStringLiteral(" - ") + title);
  }
  RefreshRecentFileMenu(caller);
  HideBlankBusViews();
  project.EmptyBusViewOpen = false;
  WriteStatus(StatusEvent::ProjectOpened);
  return true;
}
