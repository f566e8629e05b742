// Closing a bus view: one of several asks whether to remove its master
// system; the last one closes the project with the usual save question.
#include "busview/BusViewClosing.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "busview/BusViewForm.h"
#include "busview/BusViewMenus.h"
#include "busview/StationEngine.h"
#include "project/CutStationSeam.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

QString ReopenFile() {
  return TheOpenProject().FileToReopen();
}

}  // namespace

void BusViewClosing::closeEvent(QCloseEvent* event) {
  // Closing the project from inside a close request closes this view again;
  // it has unloaded by then.
  if (view_.unloaded) {
    event->accept();
    return;
  }
  if (!Form_QueryUnload()) {
    event->ignore();
    return;
  }
  Form_Unload();
  event->accept();
}

bool BusViewClosing::MenuFileClose_Click() {
  if (AskSaveProject(2, &host_.Window()) == AskSaveCancelled) return false;
  TheOpenProject().Closed();
  if (TreLLAN* main = TreLLAN::Instance()) main->ZaehlerPBNo = 0;
  return true;
}

bool BusViewClosing::Form_QueryUnload() {
  ProjectValues& project = ProjectGlobals();
  TreLLAN* main = TreLLAN::Instance();

  // 1. Open windows besides the main window, views not yet named left out.
  view_.OpenChildCount = BusViewMenus::CountOpenWindows();

  // 2. A view in monitor mode leaves it first. With other windows open the
  // project is closed; a cancelled save question keeps everything open.
  if (main && main->MonitorModify && view_.IsOnlineFlag) {
    host_.MenuTargetSystemMonitor_Click();
    if (view_.OpenChildCount != 1) return MenuFileClose_Click();
  }

  // 3. Closing the project, or a view never named: no questions.
  if (!host_.IsSetUp() || project.ClosingProject) return true;

  // 4.
  const bool anyMaster = SearchForAnyMaster();

  // 5. An empty new project goes without a word.
  if (TheOpenProject().Path().isEmpty() && !anyMaster) {
    view_.NumberOfMaster = 0;
    CloseProjectWindows(-1);
    SearchForAnyMaster();
    return true;
  }

  // 6. Other views remain: this master system is removed from the project.
  if (view_.OpenChildCount > 1) return RemoveMasterSystem();

  // 7. The last view: the project is closed.
  return CloseLastView(anyMaster);
}

bool BusViewClosing::RemoveMasterSystem() {
  ProjectValues& project = ProjectGlobals();
  int answer = MsgAnsYes;
  if (ReopenFile().isEmpty())
    answer = MsgBox(LngText("/Question/DeleteBusView"), MsgYesNo | MsgQuestion, Globals().AppTitle);
  if (answer != MsgAnsYes) return false;
  if (view_.NumberOfMaster == 1) {
    const int32_t removed = PbCore::Instance().PBCORE_RemMaster(view_.pbNo);
    if (removed == 1) {
      view_.NumberOfMaster = 0;
      view_.MenuToolsGSDViewer->setEnabled(false);
    } else {
      // The master system stays in the project: so does the view that shows
      // it, or its stations would be in no window.
      if (removed != PBCORE_ERR_ENGINE_EXCEPTION)
        MsgBox(LngText("/Error/ErrMasterNotRemoved"), MsgExclamation, LngText("/Error/ErrRemoveBusView"));
      return false;
    }
  } else {
    project.EmptyBusViewOpen = false;
  }
  BusViewMenus::ProjectChanged();
  return true;
}

bool BusViewClosing::CloseLastView(bool anyMaster) {
  // A station cut and not pasted would be lost unseen: named first, once.
  const CutStationQuestionOnce cutQuestion;
  if (!SettleWaitingCutStation()) return false;
  const OpenProjectState& project = TheOpenProject();
  const bool changed = BusViewMenus::ProjectChanged() > 0;
  const QString fileName = ProjectNameInQuestions();
  if (!changed) {
    CloseProjectWindows(-1);
    SearchForAnyMaster();
    BusViewMenus::ProjectChanged();
    return true;
  }
  // A project with a file of its own asks as for any other change, also when
  // no master is left (the file still holds the deleted stations).
  if (!anyMaster && project.Path().isEmpty()) {
    if (host_.Window().isVisible() && ReopenFile().isEmpty()) {
      BusViewMenus::AskCloseProject(fileName, "/Question/ProjectNotSaved", MsgInformation);
      return false;
    }
    return true;
  }
  int answer = 0;
  if (ReopenFile().isEmpty()) {
    answer = BusViewMenus::AskCloseProject(fileName, "/Question/ProjectSaved", MsgYesNoCancel | MsgQuestion);
  }
  if (answer == MsgAnsYes) {
    // A save that did not take place (the file could not be written and no
    // other name was chosen) keeps the project open with its changes.
    const bool saved = !project.Path().isEmpty() && !project.ReadOnly() ? SaveProject(&host_.Window())
                                                                        : SaveProjectAs(&host_.Window());
    if (!saved) return false;
  } else if (answer == MsgAnsCancel) {
    return false;
  }
  CloseProjectWindows(-1);
  SearchForAnyMaster();
  if (answer != MsgAnsNo) BusViewMenus::ProjectChanged();
  return true;
}

void BusViewClosing::Form_Unload() {
  if (view_.unloaded) return;
  view_.unloaded = true;
  TreLLAN* main = TreLLAN::Instance();
  QMdiSubWindow* active = main && main->MdiArea ? main->MdiArea->currentSubWindow() : nullptr;
  if (active && active->widget() && active->widget()->windowTitle() != kBlankBusViewCaption) {
    if (view_.NumberOfMaster == 0 && view_.OpenChildCount == 0) ProjectGlobals().EmptyBusViewOpen = false;
    if (main->MonitorModify && view_.IsOnlineFlag) host_.LeaveMonitorMode();
    if (host_.IsSetUp()) {
      main->ZaehlerPBNo = static_cast<int16_t>(main->ZaehlerPBNo - 1);
      const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
      if (windows.size() == 2 && windows.contains(&host_.Window()) && windows.contains(main)) TheOpenProject().Closed();
    }
  }
  // Gone from the walks over the open windows from here on.
  WindowRegistry::Instance().Remove(&host_.Window());
  SearchForAnyMaster();
}
