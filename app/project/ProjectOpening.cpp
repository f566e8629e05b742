// Opening one of the project files used last, by its recent-file entry.
#include <QWidget>

#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectHost.h"
#include "project/ProjectWorkflow.h"
#include "services/MessageBoxes.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"

bool OpenExistingProject(const QString& valueName, QWidget* caller) {
  ProjectValues& project = ProjectGlobals();
  OpenProjectState& open = TheOpenProject();
  ProjectHost* host = TheProjectHost();
  const QString value = ReadRegistryKey(valueName, RegText).toString();
  // An empty entry names no project: nothing to open, nothing to report.
  if (value.isEmpty()) return false;
  // Save, Print, Preview, Download and Monitor wait for a project that is
  // open: a missing or unreadable file leaves them as they were, so that
  // Save As cannot write an empty project after the failure.
  if (value == open.Path()) {
    if (host) host->SetProjectButtonsEnabled(true);
    WriteStatus(StatusEvent::ProjectOpened);
    return true;
  }
  if (!TestPicturePath(value)) {
    MsgBox(value + QLatin1Char(' ') + LngText("/Error/ErrFileExistNoMore"), MsgExclamation,
           LngText("/Error/ErrorGeneral"));
    open.OpenFailed();
    // The failure stays in the status word for a hosting program.
    WriteStatus(StatusEvent::OpenFailed);
    RefreshRecentFileMenu(caller);
    HideBlankBusViews();
    project.EmptyBusViewOpen = false;
    return false;
  }
  open.Opening(value);
  if (OpenLoadedXMLProject(0) != 0) {
    open.OpenFailed();
    WriteStatus(StatusEvent::OpenFailed);
    return false;
  }
  if (host) host->SetProjectButtonsEnabled(true);
  // The caption names the project, marked when its file is read-only.
  open.Opened(ProjectCaption::kTitled);
  RefreshRecentFileMenu(caller);
  HideBlankBusViews();
  project.EmptyBusViewOpen = false;
  WriteStatus(StatusEvent::ProjectOpened);
  return true;
}
