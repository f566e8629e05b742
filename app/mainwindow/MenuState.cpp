// The enabling of the project commands: whether a master system is open
// decides Save, Print, Download and Monitor; monitor mode locks everything that
// would change or replace the project.
#include <QAction>
#include <QWidget>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"

namespace {

void SetEnabled(const QWidget* window, const char* name, bool enabled) {
  if (QAction* item = NamedMenuItem(window, QString::fromLatin1(name))) item->setEnabled(enabled);
}
void SetVisible(const QWidget* window, const char* name, bool visible) {
  if (QAction* item = NamedMenuItem(window, QString::fromLatin1(name))) item->setVisible(visible);
}
void SetButtonEnabled(TreLLAN* main, int position, bool enabled) {
  if (QAction* button = main->ToolbarButton(position)) button->setEnabled(enabled);
}
void SetButtonVisible(TreLLAN* main, int position, bool visible) {
  if (QAction* button = main->ToolbarButton(position)) button->setVisible(visible);
}

// The settings a bus view's Online and Profibus menus take (E enabled, V visible).
void SetOnlineItems(const QWidget* view, bool online, bool viewOnline, int16_t slaves, bool oem1) {
  if (online) {
    SetEnabled(view, "MenuTargetSystemDownloadConfiguration", false);
    SetEnabled(view, "MenuTargetSystemMonitor", viewOnline);
    SetEnabled(view, "MenuProfibusObjectProperty", !viewOnline);
    SetEnabled(view, "MenuTargetSystemSetSlaveAddr", viewOnline);
    SetEnabled(view, "MenuTargetSystemDriverSelection", false);
    SetEnabled(view, "MenuTargetSystemScanNetwork", false);
    return;
  }
  SetEnabled(view, "MenuTargetSystemSetSlaveAddr", false);
  if (slaves == 0) {
    for (const char* name : {"MenuTargetSystemDownloadConfiguration", "MenuTargetSystemMonitor",
                             "MenuTargetSystemDriverSelection", "MenuTargetSystemScanNetwork"})
      SetEnabled(view, name, false);
    return;
  }
  SetEnabled(view, "MenuTargetSystemDownloadConfiguration", true);
  SetEnabled(view, "MenuTargetSystemMonitor", true);
  if (oem1) {
    SetVisible(view, "MenuTargetSystemDriverSelection", false);
  } else {
    SetEnabled(view, "MenuTargetSystemDriverSelection", true);
    SetVisible(view, "MenuTargetSystemDriverSelection", true);
  }
  SetEnabled(view, "MenuTargetSystemScanNetwork", true);
  SetVisible(view, "MenuTargetSystemScanNetwork", true);
  SetVisible(view, "MenuTargetSystemLine2", !oem1);
}

}  // namespace

bool SearchForAnyMaster() {
  const QList<QWidget*> views = BusViewsNewestFirst();
  bool found = false;
  for (QWidget* window : views) {
    const auto* view = dynamic_cast<const BusViewWindow*>(window);
    if (!IsBlankBusView(window) && view->HoldsMaster()) {
      found = true;
      break;
    }
  }
  TreLLAN* main = TreLLAN::Instance();
  const bool oem1 = Globals().OemVariant == 1;
  const bool readOnly = main != nullptr && main->ProjectIsReadOnly;
  // While monitor mode is on the catalog folder stays as it is.
  const bool monitor = main != nullptr && main->MonitorModify;

  for (QWidget* view : views) {
    SetEnabled(view, "MenuFileSave", readOnly ? false : found);
    if (oem1) {
      SetVisible(view, "MenuFileSaveAs", false);
      for (const char* name : {"MenuFileNewProject", "MenuFileOpenProject", "MenuProfibusNewMaster",
                               "MenuProfibusLine1", "MenuHelpGettingStarted", "MenuFileLastFile1", "MenuFileLastFile2",
                               "MenuFileLastFile3", "MenuFileLastFile4", "MenuFileLine4"})
        SetVisible(view, name, false);
    } else {
      SetEnabled(view, "MenuFileSaveAs", found);
      SetEnabled(view, "MenuTargetSystemDownloadConfiguration", found);
    }
    SetEnabled(view, "MenuFilePrint", found);
    SetEnabled(view, "MenuFilePrintPreview", found);
    SetEnabled(view, "MenuFileOpenNewGSDPath", !monitor);
  }

  if (main != nullptr) {
    if (oem1) {
      SetButtonVisible(main, 1, false);
      SetButtonVisible(main, 2, false);
      for (QAction* item : {main->MenuFileNew, main->MenuFileOpen, main->MenuFileLine2}) {
        if (item) item->setVisible(false);
      }
    }
    main->SetProjectButtonsEnabled(found);
    if (main->MenuFileOpenNewGSDPath) main->MenuFileOpenNewGSDPath->setEnabled(!monitor);
  }
  return found;
}

void ChangeMenuOnline(bool online) {
  const bool enable = !online;
  TreLLAN* main = TreLLAN::Instance();
  const bool oem1 = Globals().OemVariant == 1;
  for (QWidget* window : BusViewsNewestFirst()) {
    if (IsBlankBusView(window)) continue;
    const auto* view = dynamic_cast<const BusViewWindow*>(window);
    const auto* project = dynamic_cast<const ProjectBusView*>(window);
    for (const char* name : {"MenuFileLastFile1", "MenuFileLastFile2", "MenuFileLastFile3", "MenuFileLastFile4",
                             "MenuFileNewProject", "MenuFileOpenNewGSDPath", "MenuFileOpenProject", "MenuFilePrint",
                             "MenuFilePrintPreview", "MenuFileSave", "MenuFileSaveAs"})
      SetEnabled(window, name, enable);
    SetOnlineItems(window, online, view->IsOnline(), project ? project->NumberOfSlaves() : 0, oem1);
    for (const char* name : {"MenuOptionArrangeIconEverOn", "MenuTools", "MenuWindows"})
      SetEnabled(window, name, enable);
    if (main != nullptr) {
      main->ShowMonitorState();
      SetButtonEnabled(main, 8, !main->MonitorModify);
      for (int position : {1, 2, 3, 5, 6}) SetButtonEnabled(main, position, enable);
    }
  }
  // The main window's own commands that would replace the project or its
  // catalog wait for monitor mode to end as well.
  if (main != nullptr) {
    for (QAction* item : {main->MenuFileNew, main->MenuFileOpen, main->MenuFileOpenNewGSDPath}) {
      if (item) item->setEnabled(enable);
    }
    for (QAction* item : main->MenuFileLastFile) {
      if (item) item->setEnabled(enable);
    }
  }
}
