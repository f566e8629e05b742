// The Online menu's download, interface selection and set-slave-address
// commands, and the item states when the menu opens.
#include "busview/OnlineCommands.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
#include "busview/ProfibusMenu.h"
#include "mainwindow/TreLLAN.h"
#include "online/DownloadHW.h"
#include "online/NetworkScan.h"
#include "online/NetworkscanProgressbar.h"
#include "online/SetSlaveAdress.h"
#include "pbcore.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Registry.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int32_t kGsdSetSlaveAddressSupported = 37;
// Time given to the window system to draw the scan progress window.
constexpr qint64 kProgressDrawMs = 100;

QString BlankBuffer() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

// Lets the module start up; the windows keep painting meanwhile, but the user
// cannot start anything else.
void WaitForModule(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void OnlineCommands::Connect() {
  QObject::connect(view_.MenuTargetSystem, &QMenu::aboutToShow, &host_.Window(), [this] { MenuTargetSystem_Click(); });
  QObject::connect(view_.MenuTargetSystemDownloadConfiguration, &QAction::triggered, &host_.Window(),
                   [this] { host_.MenuTargetSystemDownloadConfiguration_Click(); });
  QObject::connect(view_.MenuTargetSystemMonitor, &QAction::triggered, &host_.Window(),
                   [this] { host_.MenuTargetSystemMonitor_Click(); });
  QObject::connect(view_.MenuTargetSystemDriverSelection, &QAction::triggered, &host_.Window(),
                   [this] { MenuTargetSystemDriverSelection_Click(); });
  QObject::connect(view_.MenuTargetSystemSetSlaveAddr, &QAction::triggered, &host_.Window(),
                   [this] { MenuTargetSystemSetSlaveAddr_Click(); });
  QObject::connect(view_.MenuTargetSystemScanNetwork, &QAction::triggered, &host_.Window(),
                   [this] { host_.MenuTargetSystemScanNetwork_Click(); });
}

bool OnlineCommands::SelectedStation(QString& gsdFile, int32_t& address) const {
  const StationPicture* picture = host_.Picture(view_.OldIndex);
  if (picture == nullptr || !picture->tag) return false;
  gsdFile = picture->tag->gsdFile;
  address = picture->tag->address;
  return true;
}

void OnlineCommands::MenuTargetSystem_Click() {
  host_.HideModuleCatalog();
  view_.MenuTargetSystemObjectPropertyOnline->setEnabled(host_.Profibus().OnlinePropertyAvailable(view_.ActiveIndex));
  if (!view_.IsOnlineFlag) {
    view_.MenuTargetSystemSetSlaveAddr->setEnabled(false);
    return;
  }
  QString gsdFile;
  int32_t address = 0;
  if (SelectedStation(gsdFile, address)) view_.MenuTargetSystemSetSlaveAddr->setEnabled(address != view_.MasterBusAddr);
}

void OnlineCommands::MenuTargetSystemDownloadConfiguration_Click() {
  AppGlobals& g = Globals();
  g.DownloadOK = false;
  PbCore& core = PbCore::Instance();
  const int32_t pbNo = view_.PBNo();
  // A master system that breaks a rule is not downloaded, whoever asks (the
  // menu, monitor mode, a hosting program): said before any path dialog or
  // save question, with what to mend. The engine's marks are every reason
  // the download refuses a project for, a station without input or output
  // data among them: the stations show them before anyone asks.
  if (ShowMarkedRefusal(core, pbNo, QStringLiteral("/Error/ErrDownloadMarked"), QStringLiteral("/Error/ErrDownLoad")))
    return;
  WaitCursor busy;

  if (core.PBCORE_GetPBAddresses(pbNo, BlankBuffer()) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  const QStringList addresses =
      core.RetVal() >= 0 ? core.TransferText().split(QLatin1Char('@'), Qt::SkipEmptyParts) : QStringList();
  // The master alone has nothing to download.
  if (addresses.size() <= 1) return;

  TreLLAN* main = TreLLAN::Instance();
  const bool hosted = g.OemVariant == 1;
  if (hosted && main != nullptr) main->setEnabled(false);
  const int32_t selected = core.PBCORE_GetPathSelection(pbNo, ProgramVersionText());
  if (hosted && main != nullptr) {
    main->setEnabled(true);
    main->activateWindow();
  }
  if (selected < 0) {
    if (selected != PBCORE_ERR_ENGINE_EXCEPTION)
      ErrorDef_ErrorMessage(selected, QStringLiteral("PBCORE_GetPathSelection"));
    return;
  }
  if (!hosted && AskSaveProject(5, &host_.Window()) == 1) {
    // Nothing will use the path that the selection opened.
    core.PBCORE_EndInit();
    return;
  }

  g.DownloadRunning = 1;
  if (hosted) {
    const OpenProjectState& project = TheOpenProject();
    if (!project.Path().isEmpty() && !project.ReadOnly())
      SaveProject(&host_.Window());
    else
      SaveProjectAs(&host_.Window());
    WriteStatus(StatusEvent::SavedOrDownloaded);
  }
  {
    DownloadHW window(main);
    window.GetDataFromMainForm(pbNo, &host_.Window());
    if (!hosted) {
      window.exec();
    } else {
      // The hosted edition keeps the window out of sight; its timer runs in
      // this loop until the download has ended.
      while (g.DownloadFinished == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }
  g.DownloadRunning = 0;
}

void OnlineCommands::MenuTargetSystemDriverSelection_Click() {
  const int32_t rc = PbCore::Instance().PBCORE_HWSel(view_.PBNo());
  if (rc >= 0 || rc != PBCORE_ERR_COMMUNICATION) return;
  // A cancelled choice keeps the path the master had; nothing failed.
  if (ErrorDef_PathChoiceCancelled()) return;
  MsgBox(ErrorDef_ErrMessage_GetExtErrInfo(), MsgOkOnly | MsgCritical, LngText("/Error/ErrHWSelection"));
}

void OnlineCommands::MenuTargetSystemSetSlaveAddr_Click() {
  MonitorMode& monitor = host_.Monitor();
  view_.TimerMonitor->stop();
  monitor.SlaveAddressChangeActive = true;
  // Every way out lets the cycle go on, if the view is still online.
  struct Resume {
    BusViewParts& view;
    MonitorMode& monitor;
    ~Resume() {
      monitor.SlaveAddressChangeActive = false;
      if (view.IsOnlineFlag) view.TimerMonitor->start();
    }
  } resume{view_, monitor};

  if (view_.ActiveIndex == view_.MasterIndex) return;
  QString gsdFile;
  int32_t address = 0;
  if (!SelectedStation(gsdFile, address) || address == view_.MasterBusAddr) return;

  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(view_.PBNo(), address) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (SetCurrentStationGsd(StationKind::Slave, gsdFile) < 0) return;
  if (core.PBCORE_GetGSDProperty(kGsdSetSlaveAddressSupported, BlankBuffer()) < 0) return;
  const QString supported = core.TransferText().trimmed();
  if (supported == QLatin1String("0")) {
    MsgBox(LngText("/SetSlaveAddr/SlaveDoNotSupport"), MsgOkOnly | MsgInformation,
           LngText("/SetSlaveAddr/SetSlaveAddrTitel"));
    return;
  }
  if (supported != QLatin1String("1")) return;
  const std::vector<int32_t>& polled = monitor.MonitorSlaveAddresses();
  SetSlaveAdress dialog(TreLLAN::Instance());
  dialog.GetDataFromMainForm(&host_.Window(), static_cast<int16_t>(address), view_.PBNo(), gsdFile, view_.MasterBusAddr,
                             QList<int32_t>(polled.begin(), polled.end()), false);
}

void OnlineCommands::MenuTargetSystemScanNetwork_Click() {
  if (view_.IsOnlineFlag) return;
  PbCore& core = PbCore::Instance();
  const int32_t selected = core.PBCORE_GetPathSelection(view_.PBNo(), ProgramVersionText());
  if (selected < 0) {
    if (selected != PBCORE_ERR_ENGINE_EXCEPTION)
      ErrorDef_ErrorMessage(selected, QStringLiteral("PBCORE_GetPathSelection"));
    core.PBCORE_EndInit();
    return;
  }
  WaitCursor busy;
  view_.TrellanInitiatedMaster = 0;
  const int32_t state = core.PBCORE_IsMasterInitialized(view_.MasterBusAddr);
  if (state == PBCORE_ERR_ENGINE_EXCEPTION) return;

  // A progress window that an earlier start left on screen would stand over
  // the question below and hide its text; this command shows its own.
  for (NetworkscanProgressbar* earlier : WindowRegistry::Instance().OfType<NetworkscanProgressbar>()) earlier->close();

  // The progress window closes itself at 100; it may go before it is told to.
  // The main window owns it, as it owns the scan window that follows: a click
  // on the busy main window must not put it out of sight.
  TreLLAN* main = TreLLAN::Instance();
  QPointer<NetworkscanProgressbar> progress = new NetworkscanProgressbar(main);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  auto update = [&progress](int16_t value) {
    if (progress != nullptr) progress->UpdateProgressBar(value);
  };
  // The engine's start and the waits after it keep this thread busy. Before
  // they begin, the progress window must have drawn itself and the bus view
  // repainted where the answered question stood; else the window's empty
  // body sits over a stale picture of the question.
  auto showProgress = [this, &progress] {
    progress->GetDataFromMainForm(&host_.Window());
    progress->show();
    host_.Window().repaint();
    QElapsedTimer drawn;
    drawn.start();
    while (drawn.elapsed() < kProgressDrawMs) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  };
  // Starting the module would send the project's master record: not while
  // the master system breaks a rule. The scan opens all the same, on the
  // module as it is: what it finds on the bus helps to mend the project.
  const QString marked =
      state >= 1 ? QString() : MarkedRefusalText(core, view_.PBNo(), QStringLiteral("/Error/ErrScanMarked"));
  if (!marked.isEmpty()) {
    QString title = LngText("/ScanNetwork");
    title.remove(QLatin1Char('@'));
    title.remove(QStringLiteral("..."));
    MsgBox(marked, MsgOkOnly | MsgInformation, title);
  }
  if (state >= 1 || !marked.isEmpty()) {
    showProgress();
    update(30);
  } else {
    if (state == -1 && MsgBox(LngText("/Question/DownloadMasterConfig"), MsgYesNo | MsgQuestion,
                              LngText("/Question/QuestionTitle")) != MsgAnsYes) {
      delete progress;
      // Nothing will use the path that the selection opened.
      core.PBCORE_EndInit();
      return;
    }
    showProgress();
    update(5);
    const int32_t started = core.PBCORE_InitMaster(1, view_.MasterBusAddr, state);
    if (started == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (started == PBCORE_ERR_COMMUNICATION) {
      update(100);
      MsgBox(ErrorDef_ErrMessage_GetExtErrInfo(), MsgOkOnly | MsgCritical, LngText("/Error/ErrHWSelection"));
      core.PBCORE_EndInit();
      return;
    }
    view_.TrellanInitiatedMaster = 1;
    if (state == 0) {
      update(30);
      WaitForModule(1500);
      update(60);
      WaitForModule(1500);
    } else {
      WaitForModule(3000);
    }
  }

  // The scan window runs on its own over the disabled main window; closing
  // it releases the module and enables the main window again. The main
  // window owns it, so that a click on the main window cannot put it out of
  // sight behind a window that takes no input.
  auto* scan = new NetworkScan(main);
  scan->setAttribute(Qt::WA_DeleteOnClose);
  scan->GetDataFromMainForm(view_.PBNo(), view_.MasterBusAddr, view_.MasterIndex, &host_.ScanCaller());
  update(100);
  scan->show();
  if (main != nullptr) {
    main->setEnabled(false);
    // Disabling a window disables the windows it owns: the scan window and
    // the dialogs it opens are the ones that work meanwhile.
    scan->setEnabled(true);
  }
}
