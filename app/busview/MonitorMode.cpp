// Monitor mode of a bus view: entering and leaving it with the master module,
// the online and offline looks, the diagnosis cycle and its failure path.
#include "busview/MonitorMode.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// Engine modes of the monitor request.
constexpr int32_t kLeave = 0;
constexpr int32_t kEnter = 1;
constexpr int32_t kKeepOperationMode = 2;
constexpr int32_t kSlaveDiagStateOnly = 1;
constexpr int32_t kStateNoData = 3;
constexpr int kBorderGrey = 4;

constexpr uint32_t kOnlineCanvasColor = 0xE0E0E0;
constexpr uint32_t kWindowColor = 0x80000005;
constexpr uint32_t kNormalPictureColor = 0x80000018;
constexpr uint32_t kOnlineLineColor = 0x800080;
constexpr uint32_t kOfflineLineColor = 0;

// The windows that show or change a station's live data; the cycle's failure
// path closes them, and their own timers stop first.
constexpr const char* kOnlineWindowClasses[] = {
    "MonitorModifyForModules", "MonitorModifyForSlave", "MonitorModifyAddressesForMaster",
    "PropertyDPMaster",        "PropertyDPSlave",       "PropertySlaveModule"};
constexpr const char* kOnlineWindowTimers[] = {"TimerModule", "TimerSlave", "TimerAddr"};

int32_t EngineMode(int32_t base) {
  return Globals().CmdMonitorMode != 0 ? base | kKeepOperationMode : base;
}

bool IsOnlineWindow(const QWidget* window) {
  const QLatin1String name(window->metaObject()->className());
  return std::any_of(std::begin(kOnlineWindowClasses), std::end(kOnlineWindowClasses),
                     [&](const char* c) { return name == QLatin1String(c); });
}

}  // namespace

int MonitorMode::BorderIndexOfState(int32_t state) {
  switch (state) {
    case 0:
    case 1:
    case 2:
      return state;
    case kStateNoData:
      return kBorderGrey;
    default:
      return -1;
  }
}

MonitorMode::MonitorMode(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

int32_t MonitorMode::LastDiagState(int32_t address) const {
  const auto& states = view_.StationDiagState;
  return address >= 0 && address < static_cast<int32_t>(states.size()) ? states[static_cast<size_t>(address)] : -1;
}

void MonitorMode::SetMonitorCommandEnabled(bool enabled) {
  view_.MenuTargetSystemMonitor->setEnabled(enabled);
}

void MonitorMode::MenuTargetSystemMonitor_Click() {
  WaitCursor busy;
  // The view's real state decides, not the item's check mark, which the
  // menu has already flipped by the time the command runs.
  if (view_.IsOnlineFlag)
    LeaveMonitorMode();
  else
    EnterMonitorMode();
}

void MonitorMode::SetMainMonitorFlag(bool on) {
  if (TreLLAN* main = TreLLAN::Instance()) main->MonitorModify = on;
}

void MonitorMode::EnterMonitorMode() {
  // The download that a checksum mismatch leads to belongs to this command:
  // its save question is the one asked here.
  const SaveQuestionOnce askOnce;
  TreLLAN* main = TreLLAN::Instance();
  PbCore& core = PbCore::Instance();
  host_.SetCanvasColor(kOnlineCanvasColor);
  SetMainMonitorFlag(false);

  const bool hosted = Globals().OemVariant == 1;
  if (hosted && main != nullptr) main->setEnabled(false);
  int32_t rc = core.PBCORE_GetPathSelection(view_.pbNo, ProgramVersionText());
  if (hosted && main != nullptr) {
    main->setEnabled(true);
    main->activateWindow();
  }
  if (rc < 0) {
    if (rc != PBCORE_ERR_ENGINE_EXCEPTION) ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_GetPathSelection"));
    OfflineLook();
    return;
  }
  if (!hosted && AskSaveProject(5, &host_.Window()) == 1) {
    OfflineLook();
    return;
  }

  const int32_t mode = EngineMode(kEnter);
  rc = core.PBCORE_MonitorModify(mode, view_.pbNo);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) {
    OfflineLook();
    return;
  }
  auto outsideImages = [] {
    MsgBox(LngText("/Error/ErrMMOutSideIOData"), MsgOkOnly | MsgCritical, LngText("/Error/ErrMonitorModifyMode"));
  };
  if (rc == PBCORE_ERR_OUTSIDE_IO_DATA) {
    // The engine monitors all the same; the user is told once.
    view_.TimerMonitor->stop();
    outsideImages();
    rc = 0;
  } else if (rc < 0) {
    view_.TimerMonitor->stop();
    // A configuration that differs is offered for download: not while the
    // master system breaks a rule. The refusal says so in place of the offer.
    if (rc == PBCORE_ERR_CHECKSUM && ShowMarkedRefusal(core, view_.pbNo, QStringLiteral("/Error/ErrMonitorMarked"),
                                                       QStringLiteral("/Error/ErrMonitorModifyMode"))) {
      // As a No to the offer: the module stays as it is, the view offline.
      OfflineLook();
      return;
    }
    // The engine cannot compare while a GSD file the records take from is
    // missing here: its reason names the file and the way on.
    if (rc == PBCORE_ERR_GENERAL) {
      const QString reason = EngineFailureReason(core);
      if (!reason.isEmpty()) {
        MsgBox(LngText("/Error/ErrMonitorCannotCompare") + QStringLiteral("\n\n") +
                   ReadableBeginning(reason, kShownReasonLength),
               MsgOkOnly | MsgExclamation, LngText("/Error/ErrMonitorModifyMode"));
        CommonEnd(rc);
        return;
      }
    }
    const int32_t answer = ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_MonitorModify(ENTER_MONITOR_MODIFY)"));
    if (rc == PBCORE_ERR_CHECKSUM && answer == MsgAnsNo) {
      OfflineLook();
      return;
    }
    if (rc == PBCORE_ERR_CHECKSUM && answer == MsgAnsYes) {
      // The module gets the project's configuration, then the request is
      // made once more.
      host_.MenuTargetSystemDownloadConfiguration_Click();
      if (Globals().DownloadOK) {
        rc = core.PBCORE_MonitorModify(mode, view_.pbNo);
        if (rc == PBCORE_ERR_ENGINE_EXCEPTION) {
          OfflineLook();
          return;
        }
        if (rc == PBCORE_ERR_OUTSIDE_IO_DATA) {
          outsideImages();
          rc = 0;
        }
      }
    }
  }
  CommonEnd(rc);
}

void MonitorMode::LeaveMonitorMode() {
  view_.MenuTargetSystemMonitor->setChecked(false);
  host_.SetCanvasColor(kWindowColor);
  SetMainMonitorFlag(false);
  const int32_t rc = PbCore::Instance().PBCORE_MonitorModify(EngineMode(kLeave), view_.pbNo);
  if (rc < 0) SendLeaveRequest();
  OfflineLook();
}

void MonitorMode::SendLeaveRequest() {
  PbCore::Instance().PBCORE_MonitorModify(EngineMode(kLeave), view_.pbNo);
}

void MonitorMode::CommonEnd(int32_t result) {
  if (result < 0) {
    // Whatever the engine had started for the failed request ends.
    SendLeaveRequest();
    OfflineLook();
    return;
  }
  SetMainMonitorFlag(true);
  OnlineLook();
}

bool MonitorMode::AnyOtherViewOnline() const {
  for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
    if (view != &host_.Window() && view->IsOnline()) return true;
  return false;
}

void MonitorMode::ClosePathUnlessOnline() {
  // The path that a selection opened for this view is closed on every way
  // out that does not go online; another view's monitor mode keeps it.
  if (!AnyOtherViewOnline()) PbCore::Instance().PBCORE_EndInit();
}

void MonitorMode::OnlineLook() {
  const QStringList addresses = GetPBAdressesSorted(view_.pbNo);
  if (addresses.size() < 2) {
    // Nothing to watch: the engine's monitoring ends again at once.
    SendLeaveRequest();
    SetMainMonitorFlag(false);
    OfflineLook();
    return;
  }
  view_.IsOnlineFlag = true;
  view_.ProgressBarMM->setRange(0, 100);
  view_.ProgressBarMM->show();
  ChangeMenuOnline(true);
  host_.SetCanvasColor(kOnlineCanvasColor);

  slaveAddresses_.clear();
  for (const QString& entry : addresses) {
    const int32_t address = entry.toInt();
    if (address != view_.MasterBusAddr) slaveAddresses_.push_back(address);
  }
  for (int j = 1; j <= view_.PicIndex; ++j) {
    if (!host_.PictureInUse(j)) continue;
    if (NodeGlyph* glyph = host_.NodeGlyphAt(j)) glyph->BackColorControl(1);
    if (BusLine* line = host_.ProfibusLine(j)) line->BorderColor = kOnlineLineColor;
    const StationPicture* picture = host_.Picture(j);
    if (picture != nullptr && picture->tag && !picture->tag->IsMaster() && picture->tag->address >= 0 &&
        picture->tag->address < static_cast<int32_t>(picIndexOfAddr_.size()))
      picIndexOfAddr_[picture->tag->address] = static_cast<int16_t>(j);
  }
  host_.UpdateLines();

  // The other offline views go out of sight while this one is online.
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    auto* other = qobject_cast<BusViewForm*>(windows[i]);
    if (other != nullptr && other != &host_.Window() && !other->IsOnline() && other->IsSetUp())
      other->SetFrameVisible(false);
  }

  cycleWatch_.Reset();
  view_.TimerMonitor->start();
  if (TreLLAN* main = TreLLAN::Instance()) main->ShowMonitorState();
  if (QAction* item = NamedMenuItem(&host_.Window(), QStringLiteral("MenuProfibusNewMaster"))) item->setEnabled(false);
  view_.MenuTargetSystemDownloadConfiguration->setEnabled(false);
  view_.MenuTargetSystemDriverSelection->setEnabled(false);
  view_.MenuTargetSystemScanNetwork->setEnabled(false);
  view_.MenuTargetSystemMonitor->setChecked(true);
}

void MonitorMode::OfflineLook() {
  view_.IsOnlineFlag = false;
  view_.TimerMonitor->stop();
  host_.SetCanvasColor(kWindowColor);
  view_.MenuTargetSystemMonitor->setChecked(false);
  ChangeMenuOnline(false);
  view_.ProgressBarMM->hide();

  int masterIndex = 0;
  for (int j = 1; j <= view_.PicIndex; ++j) {
    if (!host_.PictureInUse(j)) continue;
    if (NodeGlyph* glyph = host_.NodeGlyphAt(j)) {
      glyph->BackColorControl(0);
      glyph->setBackColor(kNormalPictureColor);
      glyph->BorderColor(kBorderGrey);
    }
    if (BusLine* line = host_.ProfibusLine(j)) line->BorderColor = kOfflineLineColor;
    const StationPicture* picture = host_.Picture(j);
    if (picture == nullptr || !picture->tag) continue;
    if (picture->tag->address >= 0 && picture->tag->address < static_cast<int32_t>(view_.StationDiagState.size()))
      view_.StationDiagState[static_cast<size_t>(picture->tag->address)] = kStateNoData;
    if (picture->tag->IsMaster()) masterIndex = j;
  }
  host_.UpdateLines();
  if (masterIndex > 0) {
    host_.ActiveNodeGlyph(static_cast<int16_t>(masterIndex));
    host_.NodeGlyph_GotFocus(static_cast<int16_t>(masterIndex));
    view_.OldIndex = static_cast<int16_t>(masterIndex);
  }

  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    auto* other = qobject_cast<BusViewForm*>(windows[i]);
    if (other != nullptr && other != &host_.Window() && !other->IsOnline() && other->IsSetUp())
      other->SetFrameVisible(true);
  }
  if (TreLLAN* main = TreLLAN::Instance()) {
    bool anyOnline = AnyOtherViewOnline();
    main->MonitorModify = anyOnline;
    main->ShowMonitorState();
  }
  if (QAction* item = NamedMenuItem(&host_.Window(), QStringLiteral("MenuProfibusNewMaster"))) item->setEnabled(true);
  host_.UpdateTargetSystemCommands();
  ClosePathUnlessOnline();
  host_.Window().setFocus();
}

// ---------------------------------------------------------------- the cycle

void MonitorMode::TimerMonitor_Timer() {
  if (!view_.TimerMonitor->isActive()) return;
  if (!view_.IsOnlineFlag) {
    view_.TimerMonitor->stop();
    return;
  }
  MonitorModifiyCyclic();
}

void MonitorMode::MonitorModifiyCyclic() {
  // The heartbeat steps only with a fresh answer of the module; once an answer
  // is overdue the stations are not current and keep the grey of "no data".
  // The diagnosis reads run at every tick: they are how a lost link is found.
  const MonitorCycleWatch::Look look = cycleWatch_.Next();
  const bool overdue = look == MonitorCycleWatch::Look::Overdue;
  if (look == MonitorCycleWatch::Look::Fresh) {
    if (!progressDown_) {
      progressValue_ += 8;
      if (progressValue_ >= 96) progressDown_ = true;
    } else {
      progressValue_ -= 8;
      if (progressValue_ <= 0) progressDown_ = false;
    }
    view_.ProgressBarMM->setValue(progressValue_);
  } else if (overdue) {
    ShowStationsNotCurrent();
  }

  PbCore& core = PbCore::Instance();
  // The diagnosis reads act for the engine's current master system. A window
  // open meanwhile (the group overview shows every master system) may have
  // left another one current, whose path the open one is not: the engine
  // would refuse the reads and the cycle would end as if the link were lost.
  int32_t masterStation = 0;
  if (core.PBCORE_GetMaster(view_.pbNo, &masterStation, QString()) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  for (const int32_t address : slaveAddresses_) {
    if (SlaveAddressChangeActive) break;
    if (address == view_.MasterBusAddr) continue;
    if (address < 0 || address >= static_cast<int32_t>(picIndexOfAddr_.size())) {
      // A table of this window cannot hold the address: only the cycle stops.
      view_.TimerMonitor->stop();
      return;
    }
    int32_t state = kSlaveDiagStateOnly;
    // The text is not used: an empty request keeps the call cheap.
    const int32_t rc = core.PBCORE_GetSlaveDiag(address, &state, QString());
    if (rc < 0) {
      CycleFailure(rc, address);
      return;
    }
    if (overdue) continue;
    if (state == view_.StationDiagState[static_cast<size_t>(address)]) continue;
    const int border = BorderIndexOfState(state);
    if (border >= 0) {
      if (NodeGlyph* glyph = host_.NodeGlyphAt(picIndexOfAddr_[address])) glyph->BorderColor(border);
    }
    view_.StationDiagState[static_cast<size_t>(address)] = state;
  }
}

void MonitorMode::ShowStationsNotCurrent() {
  // An overdue answer: every station takes the grey of "no data" until the
  // module answers again and the cycle colours it afresh.
  for (const int32_t address : slaveAddresses_) {
    if (address < 0 || address >= static_cast<int32_t>(picIndexOfAddr_.size())) continue;
    int32_t& last = view_.StationDiagState[static_cast<size_t>(address)];
    if (last == kStateNoData) continue;
    if (NodeGlyph* glyph = host_.NodeGlyphAt(picIndexOfAddr_[address])) glyph->BorderColor(kBorderGrey);
    last = kStateNoData;
  }
}

void MonitorMode::CycleFailure(int32_t code, int32_t address) {
  if (failing_) return;
  failing_ = true;
  if (code == PBCORE_ERR_ENGINE_EXCEPTION) return;  // the fatal path has run
  if (NodeGlyph* glyph = host_.NodeGlyphAt(picIndexOfAddr_[address])) glyph->BorderColor(kBorderGrey);
  view_.StationDiagState[static_cast<size_t>(address)] = kStateNoData;

  view_.TimerMonitor->stop();
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    for (const char* name : kOnlineWindowTimers) {
      if (auto* timer = window->findChild<QTimer*>(QLatin1String(name))) timer->stop();
    }
  }
  // The report follows after a pause, without holding the window thread; the
  // pause ends with the view if the view goes first.
  QTimer::singleShot(kFailurePauseMs, &host_.Window(), [this, code] { ReportCycleFailure(code); });
}

void MonitorMode::ReportCycleFailure(int32_t code) {
  // The live-data windows close first. One may be running its own modal
  // loop right now: it is only asked to close (guarded, never deleted here),
  // so its loop ends on its own and its caller finds it intact.
  QList<QPointer<QWidget>> windows;
  const QList<QWidget*> loaded = WindowRegistry::Instance().Windows();
  for (qsizetype i = loaded.size() - 1; i >= 0; --i)
    if (IsOnlineWindow(loaded[i])) windows.append(loaded[i]);
  for (const QPointer<QWidget>& window : windows)
    if (window != nullptr) window->close();

  QString text;
  if (code == PBCORE_ERR_COMMUNICATION || code == PBCORE_ERR_NO_PATH) {
    text = ErrorDef_ErrMessage_GetExtErrInfo();
  } else {
    text = LngText("/Error/ErrDownLoadText") + QChar(13) + QChar(13) + LngText("/Error/ErrOffline");
  }
  MsgBox(text, MsgOkOnly | MsgCritical, LngText("/Error/ErrMonitorModifyMode"));
  SetMainMonitorFlag(false);
  // Leaving, never the toggle: a failure cannot take the view online again.
  if (view_.IsOnlineFlag) {
    WaitCursor busy;
    LeaveMonitorMode();
  }
  failing_ = false;
}

bool MonitorModeOn() {
  const TreLLAN* main = TreLLAN::Instance();
  return main != nullptr && main->MonitorModify;
}
