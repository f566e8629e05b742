// Monitor mode of a bus view: the command that enters it, leaving it, and
// the command's enabled state.
#include "busview/MonitorMode.h"

#include <QAction>
#include <QProgressBar>
#include <QTimer>

#include "busview/BusViewForm.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/PbCore.h"
#include "services/WindowRegistry.h"

void MonitorMode::SetMonitorCommandEnabled(bool enabled) {
  view_.MenuTargetSystemMonitor->setEnabled(enabled);
}

void MonitorMode::MenuTargetSystemMonitor_Click() {
  // Entering monitor mode is the online commands' part; a view in monitor
  // mode leaves it here.
  if (view_.IsOnlineFlag) LeaveMonitorMode();
}

void MonitorMode::LeaveMonitorMode() {
  PbCore::Instance().PBCORE_MonitorModify(Globals().CmdMonitorMode != 0 ? 2 : 0, view_.pbNo_);
  view_.TimerMonitor->stop();
  view_.ProgressBarMM->hide();
  view_.IsOnlineFlag = false;
  view_.MenuTargetSystemMonitor->setChecked(false);
  if (TreLLAN* main = TreLLAN::Instance()) {
    bool anyOnline = false;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      anyOnline = anyOnline || view->IsOnline();
    main->MonitorModify = anyOnline;
    main->ShowMonitorState();
  }
  ChangeMenuOnline(false);
}
