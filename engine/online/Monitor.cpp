#include "online/Monitor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "model/ConfigDatabase.h"
#include "model/MasterSystems.h"
#include "online/Download.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/ModulePath.h"
#include "online/MonitorThread.h"
#include "online/OnlineEngine.h"
#include "online/Startup.h"

namespace pb::online {

MonitorState::~MonitorState() {
  stopRequest = 1;
  if (thread.joinable()) thread.join();
}

namespace {

constexpr int kDatabaseInfoExchanges = 4;
constexpr uint16_t kOperationModeOffset = 0x30;
constexpr uint16_t kImageSizesOffset = 0x30;
constexpr uint16_t kImageSizesLength = 8;

void CreateLocks(OnlineEngine& engine) {
  MonitorState& monitor = engine.online.monitor;
  if (monitor.locksCreated.exchange(true)) return;
  engine.online.stopMonitorThread = [](OnlineEngine& e) { StopMonitorThread(e); };
}

// The configuration checksum text of the selected master, "%08X", as the
// project holds it: the records' own, or while a GSD file they take from is
// missing the one the project file holds where it stands. None where the
// engine cannot tell it (the last error names the file).
std::optional<std::string> ChecksumText(OnlineEngine& engine) {
  const ConfigChecksumResult checksum = ComputeConfigChecksum(engine, engine.project.CurrentMaster);
  if (checksum.result != 1) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%08X", checksum.checksum);
  return std::string(text);
}

MonitorPlan PlanFor(const OnlineEngine& engine, int32_t masterNo) {
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(masterNo - 1)];
  MonitorPlan plan;
  plan.sendingFor = OwnerFor(engine, masterNo);
  for (const SlaveRecord& slave : master.Slaves) plan.stations.push_back(static_cast<uint8_t>(slave.Address));
  plan.inputBytesInUse = BytesInUse(master, false);
  plan.outputBytesInUse = BytesInUse(master, true);
  return plan;
}

void StartThread(OnlineEngine& engine, MonitorPlan plan, int32_t masterNo) {
  MonitorState& monitor = engine.online.monitor;
  monitor.masterNo = masterNo;
  monitor.monitorStatus = 0;
  monitor.stopRequest = 0;
  {
    std::lock_guard lock(monitor.dataMutex);
    monitor.data.SlaveDiagStore = {};
    monitor.data.FirstCycleDone = 0;
    monitor.data.CompletedCycles = 0;
  }
  if (engine.online.threadStarting != nullptr) engine.online.threadStarting();
  std::lock_guard lock(monitor.onlineMutex);
  monitor.threadActive = true;
  monitor.thread = std::thread([&engine, plan = std::move(plan)]() mutable { MonitorThread(engine, std::move(plan)); });
}

int32_t Enter(OnlineEngine& engine, int32_t mode, int32_t masterNo) {
  CreateLocks(engine);
  // Never two threads: a running one is ended before anything is sent.
  StopMonitorThread(engine);
  SelectMaster(engine, masterNo);
  int32_t result = 1;
  // A path another master system opened leads to its module: this master
  // system's own is opened in its place.
  if (!PathServesCurrentMaster(engine)) {
    const int32_t opened = OpenModulePath(engine);
    if (opened < 0) return opened;
    result = opened;
    // The path selection dialog lets the caller's own events call the engine
    // meanwhile; what they selected does not change which master is monitored.
    SelectMaster(engine, masterNo);
  }

  const std::optional<std::string> checksum = ChecksumText(engine);
  if (!checksum) {
    ClosePath(engine);
    return PBCORE_ERR_GENERAL;
  }
  MailboxMessage answer;
  const MailboxMessage infoRequest = MakeRequest(kFamilyFieldbus, kCmdGetDatabaseInfo);
  for (int exchange = 1; exchange <= kDatabaseInfoExchanges; ++exchange) {
    if (exchange > 1) engine.online.clock->SleepMs(100);
    if (Exchange(engine, infoRequest, "25: FB_APPL_GET_DATABASE_INFO\n", AnswerBy::Receive, answer) ==
        ExchangeOutcome::Failed)
      return PBCORE_ERR_COMMUNICATION;
    if (answer.iCommand == kCmdGetDatabaseInfo) break;
  }
  if (answer.IsFault()) {
    if (answer.aiExtended[7] == 1) return PBCORE_ERR_CHECKSUM;
    return HandleFaultAnswer(engine, answer);
  }
  if (std::memcmp(answer.abyData.data(), checksum->data(), 8) != 0) {
    engine.error.SetText("Checksum error -> download strongly recommended");
    ClosePath(engine);
    return PBCORE_ERR_CHECKSUM;
  }

  const MasterRecord& master = engine.project.CurrentMasterRecord();
  bool startedUp = false;
  if (!master.Slaves.empty()) {
    const MailboxMessage probe = SlaveDiagRequest(master.Slaves.front().Address);
    if (Exchange(engine, probe, "26: FB_APPL_GET_SLAVE_DIAG\r\n", AnswerBy::Receive, answer) == ExchangeOutcome::Failed)
      return PBCORE_ERR_COMMUNICATION;
    if (answer.iInfo == kInfoApplicationRefusal && answer.aiExtended[7] == kRefusalBusy) {
      engine.online.monitor.entryOperationMode = 0x00FF;
      const int32_t started = RunModuleStartup(engine, master.Dual_Port_Ram_Type, false);
      if (started < 0) return started;
      result = started;
      startedUp = true;
    }
  }
  if (!startedUp) {
    const MailboxMessage modeRead = MemoryReadRequest(kCmdReadFbOut, kOperationModeOffset, 1);
    const int32_t read = ExchangeOrFail(engine, modeRead, "27: GET SLAVE DIAG AREA\r\n", AnswerBy::Response, answer);
    if (read < 0) return read;
    engine.online.monitor.entryOperationMode = static_cast<uint16_t>(answer.abyData[0] << 8);
    if ((mode & kMonitorKeepOperationMode) == 0) {
      const MailboxMessage operate = OperationModeRequest(kModeRequestOperate);
      switch (Exchange(engine, operate, "28: FB_APPL_SET_OPERATION_MODE = OPERATE\n", AnswerBy::Receive, answer)) {
        case ExchangeOutcome::Failed:
          return PBCORE_ERR_COMMUNICATION;
        case ExchangeOutcome::FaultAnswer:
          if (answer.IsRefusal(kRefusalOperation)) {
            engine.error.SetExtErrorCode(2);
            engine.error.SetCommLogWritten(1);
            return PBCORE_ERR_COMMUNICATION;
          }
          return HandleFaultAnswer(engine, answer);
        case ExchangeOutcome::Answered:
          break;
      }
    }
  }

  const MailboxMessage sizes = MemoryReadRequest(kCmdReadControl, kImageSizesOffset, kImageSizesLength);
  const int32_t read = ExchangeOrFail(engine, sizes, "30: EXTMEMCMD_RD_CTRL\n", AnswerBy::Receive, answer);
  if (read < 0) return read;
  const uint16_t outputSize = GetBe16(&answer.abyData[0]);
  const uint16_t inputSize = GetBe16(&answer.abyData[6]);
  {
    MonitorState& monitor = engine.online.monitor;
    std::lock_guard lock(monitor.dataMutex);
    monitor.data.OutputImageSize = outputSize;
    monitor.data.InputImageSize = inputSize;
  }
  MonitorPlan plan = PlanFor(engine, masterNo);
  if (outputSize < plan.outputBytesInUse || inputSize < plan.inputBytesInUse) result = PBCORE_ERR_OUTSIDE_IO_DATA;
  StartThread(engine, std::move(plan), masterNo);
  return result;
}

int32_t Leave(OnlineEngine& engine, int32_t mode, int32_t masterNo) {
  CreateLocks(engine);
  // The path another master system opened is not this one's monitor mode:
  // its module is neither stopped nor its path closed, its monitor goes on.
  if (engine.online.openPath.load() != nullptr) {
    const int32_t owner = OpenPathOwner(engine).masterNo;
    if (owner != 0 && owner != masterNo) return 1;
    // Opened for an earlier record of this slot (a load, say): refused
    // before anything stops, as the gate would refuse the mode's mail.
    if (!PathServes(engine, OwnerFor(engine, masterNo))) return RefuseForeignPath(engine, masterNo);
  }
  // The mode's mail is this master system's, whichever the caller selected.
  const SendingFor sending(masterNo);
  StopMonitorThread(engine);
  if (engine.online.openPath.load() == nullptr) return 1;
  MonitorState& monitor = engine.online.monitor;
  const uint16_t entryMode = monitor.entryOperationMode;
  if ((mode & kMonitorKeepOperationMode) == 0 && (entryMode == 0x00FF || entryMode == kModeRequestStop)) {
    monitor.entryOperationMode = kModeRequestStop;
    MailboxMessage answer;
    const MailboxMessage stop = OperationModeRequest(kModeRequestStop);
    switch (Exchange(engine, stop, "31: FB_APPL_SET_OPERATION_MODE = STOP\n", AnswerBy::Response, answer)) {
      case ExchangeOutcome::Failed:
        return PBCORE_ERR_COMMUNICATION;
      case ExchangeOutcome::FaultAnswer:
        if (!answer.IsRefusal(kRefusalBusy)) return HandleFaultAnswer(engine, answer);
        LogMail(engine, answer, "33: QVS Response Fault :\n");
        break;
      case ExchangeOutcome::Answered:
        break;
    }
  }
  ClosePath(engine);
  return 1;
}

}  // namespace

uint32_t BytesInUse(const MasterRecord& master, bool output) {
  const DprOccupancyMap& map = output ? master.OutputMap : master.InputMap;
  const uint32_t size = std::min<uint32_t>(output ? master.Adressing_Size_Outp : master.Adressing_Size_Inp,
                                           static_cast<uint32_t>(kDprAreaSize));
  for (uint32_t cell = size; cell > 0; --cell)
    if (map.cells[cell - 1] != DprOccupancyMap::kFree) return cell;
  return 0;
}

int32_t MonitorModify(OnlineEngine& engine, int32_t mode, int32_t masterNo) {
  if (masterNo < 1 || masterNo > kMasterSlotCount) return PBCORE_ERR_MASTER_NUMBER;
  // Only the two bits have a meaning; any other value is a caller's mistake,
  // not a request to leave.
  if (mode < 0 || mode > 3) return PBCORE_ERR_GENERAL;
  return (mode & kMonitorEnter) != 0 ? Enter(engine, mode, masterNo) : Leave(engine, mode, masterNo);
}

void StopMonitorOfOtherMaster(OnlineEngine& engine, int32_t masterNo) {
  MonitorState& monitor = engine.online.monitor;
  if (monitor.masterNo == masterNo) return;
  StopMonitorThread(engine);
}

void StopMonitorThread(OnlineEngine& engine) {
  MonitorState& monitor = engine.online.monitor;
  bool active = false;
  {
    std::lock_guard lock(monitor.onlineMutex);
    active = monitor.threadActive;
  }
  // The ending thread takes the online lock itself, so the request is raised
  // outside it; joining is the end of the handshake.
  if (active) monitor.stopRequest = 1;
  if (monitor.thread.joinable()) monitor.thread.join();
  monitor.stopRequest = 0;
}

void MailLock::Release() {
  if (state_ != nullptr) state_->mailMutex.unlock();
  state_ = nullptr;
}

std::optional<MailLock> AcquireMailMutex(OnlineEngine& engine) {
  MonitorState& monitor = engine.online.monitor;
  if (!monitor.locksCreated) return MailLock(nullptr);
  // A plain blocking wait: it ends as soon as the thread gives the lock up,
  // where waiting in slices would only add delay.
  monitor.mailMutex.lock();
  MailLock lock(&monitor);
  if (monitor.monitorStatus != 0) return std::nullopt;
  return lock;
}

MonitorSummary ReadMonitorSummary(const OnlineEngine& engine) {
  const MonitorState& monitor = engine.online.monitor;
  std::lock_guard lock(monitor.dataMutex);
  const MonitorData& d = monitor.data;
  return {d.MasterState, d.FirstCycleDone, d.CompletedCycles, d.InputImageSize, d.OutputImageSize};
}

SlaveDiagEntry ReadDiagEntry(const OnlineEngine& engine, uint32_t stationAddress) {
  if (stationAddress >= kDiagStationCount) return {};
  const MonitorState& monitor = engine.online.monitor;
  std::lock_guard lock(monitor.dataMutex);
  return monitor.data.SlaveDiagStore[stationAddress];
}

bool ReadImage(const OnlineEngine& engine, bool output, size_t offset, std::span<uint8_t> out) {
  if (offset > kImageSize || out.size() > kImageSize - offset) return false;
  const MonitorState& monitor = engine.online.monitor;
  std::lock_guard lock(monitor.dataMutex);
  const auto& image = output ? monitor.data.OutputImage : monitor.data.InputImage;
  std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

}  // namespace pb::online
