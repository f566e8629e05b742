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
  // Save, Print, Preview, Download and Monitor wait for a project that is
  // open: a missing or unreadable file leaves them as they were, so that
  // Save As cannot write an empty project after the failure.
  if (value == project.ProjectPath) {
    if (main) main->SetProjectButtonsEnabled(true);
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
    main->SetProjectButtonsEnabled(true);
    if (main->ProjectIsReadOnly) title += QLatin1Char(' ') + LngText("/ReadOnly");
    main->setWindowTitle(Globals().AppTitle + QStringLiteral(" - ") + title);
  }
  RefreshRecentFileMenu(caller);
  HideBlankBusViews();
  project.EmptyBusViewOpen = false;
  WriteStatus(StatusEvent::ProjectOpened);
  return true;
}
