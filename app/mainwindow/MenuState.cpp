// The enabling of the project commands: whether a master system is open
// decides Save and Print, and a view's slaves its Download and Monitor;
// monitor mode locks everything that would change or replace the project.
#include <QAction>
#include <QWidget>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"

namespace {

// A null button means the position is out of range or its slot has not been filled, and the call
// then does nothing. Callers can therefore run before the toolbar has its buttons.
void SetButtonEnabled(TreLLAN* main, int position, bool enabled) {
  if (QAction* button = main->ToolbarButton(position)) button->setEnabled(enabled);
}
void SetButtonVisible(TreLLAN* main, int position, bool visible) {
  if (QAction* button = main->ToolbarButton(position)) button->setVisible(visible);
}

// The settings a bus view's Online and Profibus menus take (E enabled, V visible).
void SetOnlineItems(const QWidget* view, bool online, bool viewOnline, int16_t slaves, bool oem1) {
  // While monitor mode is on, viewOnline picks the one difference between views. With it true,
  // Monitor and SetSlaveAddr are on and ObjectProperty is off; with it false, the three are the
  // other way round. Download, driver selection and scan are off for both.
  if (online) {
    EnableMenuItem(view, "MenuTargetSystemDownloadConfiguration", false);
    EnableMenuItem(view, "MenuTargetSystemMonitor", viewOnline);
    EnableMenuItem(view, "MenuProfibusObjectProperty", !viewOnline);
    EnableMenuItem(view, "MenuTargetSystemSetSlaveAddr", viewOnline);
    EnableMenuItem(view, "MenuTargetSystemDriverSelection", false);
    EnableMenuItem(view, "MenuTargetSystemScanNetwork", false);
    return;
  }
  EnableMenuItem(view, "MenuTargetSystemSetSlaveAddr", false);
  // Without slaves the four commands are turned off and the function ends here, so what is shown
  // or hidden stays as an earlier call left it.
  if (slaves == 0) {
    for (const char* name : {"MenuTargetSystemDownloadConfiguration", "MenuTargetSystemMonitor",
                             "MenuTargetSystemDriverSelection", "MenuTargetSystemScanNetwork"})
      EnableMenuItem(view, name, false);
    return;
  }
  EnableMenuItem(view, "MenuTargetSystemDownloadConfiguration", true);
  EnableMenuItem(view, "MenuTargetSystemMonitor", true);
  // With oem1 the entry is hidden and its enabled state is left alone. Otherwise it is both
  // enabled and shown, because an earlier call may have changed either.
  if (oem1) {
    ShowMenuItem(view, "MenuTargetSystemDriverSelection", false);
  } else {
    EnableMenuItem(view, "MenuTargetSystemDriverSelection", true);
    ShowMenuItem(view, "MenuTargetSystemDriverSelection", true);
  }
  EnableMenuItem(view, "MenuTargetSystemScanNetwork", true);
  ShowMenuItem(view, "MenuTargetSystemScanNetwork", true);
  ShowMenuItem(view, "MenuTargetSystemLine2", !oem1);
}

}  // namespace

// Answers whether any open view holds a master and sets the menus of all views and of the frame by
// that one answer. Call it again after a view, a master or a slave comes or goes, since nothing
// here watches for the change.
bool SearchForAnyMaster() {
  const QList<QWidget*> views = BusViewsNewestFirst();
  bool found = false;
  for (QWidget* window : views) {
    const auto* view = dynamic_cast<const BusViewWindow*>(window);
    // The blank test stands first, so HoldsMaster is not asked of a blank view. One master is
    // enough, and the search ends at the first.
    if (!IsBlankBusView(window) && view->HoldsMaster()) {
      found = true;
      break;
    }
  }
  TreLLAN* main = TreLLAN::Instance();
  const bool oem1 = Globals().OemVariant == 1;
  const bool readOnly = TheOpenProject().ReadOnly();
  // While monitor mode is on the catalog folder stays as it is.
  const bool monitor = main != nullptr && main->MonitorModify;

  for (QWidget* view : views) {
    // A read-only project keeps Save off even with a master present, while Save as below depends
    // on the master alone.
    EnableMenuItem(view, "MenuFileSave", readOnly ? false : found);
    if (oem1) {
      ShowMenuItem(view, "MenuFileSaveAs", false);
      for (const char* name : {"MenuFileNewProject", "MenuFileOpenProject", "MenuProfibusNewMaster",
                               "MenuProfibusLine1", "MenuHelpGettingStarted", "MenuFileLastFile1", "MenuFileLastFile2",
                               "MenuFileLastFile3", "MenuFileLastFile4", "MenuFileLine4"})
        ShowMenuItem(view, name, false);
    } else {
      EnableMenuItem(view, "MenuFileSaveAs", found);
      // A view without slaves has nothing to download.
      const auto* project = dynamic_cast<const ProjectBusView*>(view);
      // The master may sit in any view, but the slaves must be this view's own. With two views,
      // one holding a master and 3 slaves and the other none, Save as is on in both and Download
      // in the first. A window that is no ProjectBusView gets Download off.
      EnableMenuItem(view, "MenuTargetSystemDownloadConfiguration",
                     found && project != nullptr && project->NumberOfSlaves() > 0);
    }
    EnableMenuItem(view, "MenuFilePrint", found);
    EnableMenuItem(view, "MenuFilePrintPreview", found);
    EnableMenuItem(view, "MenuFileOpenNewGSDPath", !monitor);
  }

  if (main != nullptr) {
    if (oem1) {
      SetButtonVisible(main, 1, false);
      SetButtonVisible(main, 2, false);
      for (QAction* item : {main->MenuFileNew, main->MenuFileOpen, main->MenuFileLine2}) {
        if (item) item->setVisible(false);
      }
    }
    // Passing true is not enough for buttons 8 and 9: SetProjectButtonsEnabled also wants slaves
    // in the active view.
    main->SetProjectButtonsEnabled(found);
    if (main->MenuFileOpenNewGSDPath) main->MenuFileOpenNewGSDPath->setEnabled(!monitor);
  }
  return found;
}

// Call this when monitor mode starts or ends. It locks or frees the entries of each view that is
// not blank, then those of the frame.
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
      EnableMenuItem(window, name, enable);
    // A window that is no ProjectBusView counts as having 0 slaves, which takes the branch that
    // turns download, monitor, driver selection and scan off.
    SetOnlineItems(window, online, view->IsOnline(), project ? project->NumberOfSlaves() : 0, oem1);
    for (const char* name : {"MenuOptionArrangeIconEverOn", "MenuTools", "MenuWindows"})
      EnableMenuItem(window, name, enable);
    if (main != nullptr) {
      main->ShowMonitorState();
      // Button 8 follows the window's MonitorModify and the active view, not the argument or the
      // view of this pass, so repeating it for several views gives the same result.
      SetButtonEnabled(main, 8, !main->MonitorModify && main->ActiveViewHoldsSlaves());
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
