// Closing the open project: the project's dialogs and monitor windows, the
// master systems in the engine and the bus views, without a question.
#include <QWidget>

#include <algorithm>
#include <array>

#include "pbcore.h"
#include "project/ChangeNotes.h"
#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectHost.h"
#include "project/ProjectWorkflow.h"
#include "services/PbCore.h"
#include "services/WindowRegistry.h"

namespace {

// The windows that belong to the open project and go with it. The load-notes
// window, the scan progress window and help windows stay.
constexpr std::array<const char*, 16> kProjectWindowClasses = {
    "DownloadHW",
    "GroupForm",
    "PropertyDPMaster",
    "PropertyDPSlave",
    "PropertySlaveModule",
    "BusDPRAddressOverviewForm",
    "SlaveGroupForm",
    "PrintPreview",
    "AboutForm",
    "MonitorModifyAddressesForMaster",
    "MonitorModifyForSlave",
    "MonitorModifyForModules",
    "ChangeDirForm",
    "SetSlaveAdress",
    "SplashScreen",
    "NetworkScan",
};
constexpr int kMasterSlots = 16;

bool IsProjectWindow(const QWidget* window) {
  const QLatin1String className(window->metaObject()->className());
  for (const char* name : kProjectWindowClasses) {
    if (className == QLatin1String(name)) return true;
  }
  return false;
}

QList<QWidget*> NewestFirst() {
  QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  std::reverse(windows.begin(), windows.end());
  return windows;
}

// Redrawing of the main window is held back while its windows go.
class MainWindowLocked {
 public:
  explicit MainWindowLocked(QWidget* main) : main_(main) {
    if (main_) main_->setUpdatesEnabled(false);
  }
  ~MainWindowLocked() {
    if (main_) main_->setUpdatesEnabled(true);
  }
  MainWindowLocked(const MainWindowLocked&) = delete;
  MainWindowLocked& operator=(const MainWindowLocked&) = delete;

 private:
  QWidget* main_;
};

}  // namespace

bool AnyMasterInEngine() {
  PbCore& core = PbCore::Instance();
  for (int32_t n = 1; n <= kMasterSlots; ++n) {
    int32_t station = 0;
    if (core.PBCORE_GetMaster(n, &station, QString()) >= 0) return true;
  }
  return false;
}

void RemoveAllMasters() {
  PbCore& core = PbCore::Instance();
  for (int32_t n = 1; n <= kMasterSlots; ++n) {
    int32_t station = 0;
    if (core.PBCORE_GetMaster(n, &station, QString()) >= 0) core.PBCORE_RemMaster(n);
  }
}

int32_t CloseProjectWindows(int16_t flag) {
  ProjectValues& project = ProjectGlobals();
  ProjectHost* host = TheProjectHost();
  QWidget* main = host ? &host->Window() : nullptr;
  PbCore& core = PbCore::Instance();
  MainWindowLocked locked(main);
  project.ClosingProject = true;
  // The master systems leave the engine one by one: each removal recounts
  // the bus times of the master systems left on its bus and notes what the
  // count left out. Nobody changed that project, and it is gone when the
  // notes would show: they go with it.
  const ChangeNotesDropped notesDropped;

  for (QWidget* window : NewestFirst()) {
    if (window == main || dynamic_cast<BusViewWindow*>(window) != nullptr) continue;
    if (IsProjectWindow(window)) UnloadWindow(window);
  }

  // The masters of the views leave the engine; the views other than the
  // active one go right away.
  for (QWidget* window : BusViewsNewestFirst()) {
    if (IsBlankBusView(window)) continue;
    auto* view = dynamic_cast<BusViewWindow*>(window);
    if (view->PBNo() != 0 && view->HoldsMaster()) {
      core.PBCORE_RemMaster(static_cast<int32_t>(view->PBNo()));
      if (auto* projectView = dynamic_cast<ProjectBusView*>(window)) projectView->SetNumberOfMaster(0);
    }
    const QWidget* active = host ? host->ActiveChildWindow() : nullptr;
    if (active != nullptr && active->windowTitle() != window->windowTitle()) {
      UnloadWindow(window);
      host->SetProjectButtonsEnabled(false);
    }
  }
  for (QWidget* window : BusViewsNewestFirst()) {
    if (!IsBlankBusView(window)) UnloadWindow(window);
  }

  // No master may outlive its project, also one that no view showed (a load
  // that ended early, a view that failed to count its master).
  RemoveAllMasters();

  SearchForAnyMaster();
  if (flag == -1) {
    for (QWidget* window : BusViewsNewestFirst()) UnloadWindow(window);
  }
  project.ClosingProject = false;
  // The caption goes back to the program's title.
  TheOpenProject().Closed();
  return 0;
}
