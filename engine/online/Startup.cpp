#include "online/Startup.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

#include "core/Crc32.h"
#include "online/Download.h"
#include "online/HostLink.h"
#include "online/Link.h"
#include "online/LiveList.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/ModulePath.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

constexpr uint32_t kModuleSettleMs = 4000;
constexpr uint32_t kPumpIntervalMs = 100;

MailboxMessage MasterDiagRequest(int32_t masterAddress) {
  MailboxMessage m = MakeRequest(kFamilyFieldbus, kCmdGetMasterDiag);
  m.aiExtended[0] = static_cast<uint16_t>((static_cast<uint32_t>(masterAddress) % 128) * 256);
  return m;
}

int32_t FailComm(OnlineEngine& engine) {
  engine.online.downloadResult = PBCORE_ERR_COMMUNICATION;
  return PBCORE_ERR_COMMUNICATION;
}

// Repeats the request until the module stops answering with the busy refusal,
// the time limit has passed, the path is gone or the caller gives up.
void WaitReady(OnlineEngine& engine, uint64_t limitMs, MailboxMessage request, const std::atomic<bool>& stop) {
  Clock& clock = *engine.online.clock;
  const auto& timeouts = engine.project.mailboxTimeouts;
  const uint64_t start = clock.NowMs();
  uint64_t elapsed = 0;
  while (elapsed <= limitMs && engine.online.openPath.load() != nullptr && !stop) {
    QVS_PATH path = engine.online.openPath.load();
    LinkSendMail(engine, path, request, timeouts.SendTimeout);
    // A receive that delivers nothing leaves the preset busy refusal.
    MailboxMessage answer;
    answer.iInfo = kInfoApplicationRefusal;
    answer.aiExtended[7] = kRefusalBusy;
    LinkReceiveMail(engine, path, answer, timeouts.ReceiveTimeout);
    if (!answer.IsRefusal(kRefusalBusy)) break;
    elapsed = clock.NowMs() - start;
  }
  engine.online.waitResult = elapsed > limitMs ? 2 : 1;
}

// The wait's result when the path was taken from it for another master system.
constexpr int32_t kWaitPathTaken = 3;

// Sends the master record alone and ends the database with its checksum.
int32_t DownloadMasterRecordOnly(OnlineEngine& engine, const std::array<uint8_t, kMasterParameterBlockSize>& record,
                                 uint32_t checksum) {
  MailboxMessage answer;
  if (ExchangeOrFail(engine, MasterRecordMail(record), "19: FB_APPL_MASTER_RECORD_DOWNLOAD \n", AnswerBy::Receive,
                     answer) != 0)
    return FailComm(engine);
  MailboxMessage end = MakeRequest(kFamilyFieldbus, kCmdEndDatabaseDownload);
  std::snprintf(reinterpret_cast<char*>(end.abyData.data()), 9, "%08X", checksum);
  end.iDataSize = 8;
  if (ExchangeOrFail(engine, end, "22: FB_APPL_END_DATABASE_DOWNLOAD\n", AnswerBy::Receive, answer) != 0)
    return FailComm(engine);
  return 0;
}

// Restores the flag that refuses online calls from inside the program's events.
struct WaitingFlag {
  explicit WaitingFlag(std::atomic<bool>& f) : flag(f) { flag = true; }
  ~WaitingFlag() { flag = false; }
  std::atomic<bool>& flag;
};

// The wait thread never outlives PBCORE_InitMaster: on every way out it is
// told to stop and waited for.
struct StopAndJoin {
  std::atomic<bool>& stop;
  std::thread& thread;
  ~StopAndJoin() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

std::vector<uint8_t> FbInitData(uint32_t dualPortRamType, bool fullInit) {
  const uint8_t d = dualPortRamType != 0 ? 1 : 0;
  return {0, d, 0, static_cast<uint8_t>(fullInit ? 0x23 : 0x03), 0, 0xC0};
}

std::vector<uint8_t> FerrixInitData(uint32_t dualPortRamType) {
  const uint8_t size = dualPortRamType != 0 ? 6 : 2;
  return {8, 0, size, 0, 8, 0, 8, 0, size, 0, 8, 0, 0, 0, 0, 0, 0, 0};
}

int32_t RunModuleStartup(OnlineEngine& engine, uint32_t dualPortRamType, bool fullInit) {
  MailboxMessage answer;
  if (ExchangeOrFail(engine, MakeRequest(kFamilyModule, kCmdStartInit), "40: QVS_MB_COMMAND_START_INIT \n",
                     AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  MailboxMessage fbInit = MakeRequest(kFamilyFieldbus, kCmdFbInit);
  fbInit.SetData(FbInitData(dualPortRamType, fullInit));
  if (ExchangeOrFail(engine, fbInit, "41: FB_INIT \n", AnswerBy::Receive, answer) != 0) return PBCORE_ERR_COMMUNICATION;
  engine.online.clock->SleepMs(100);
  MailboxMessage ferrix = MakeRequest(kFamilyModule, kCmdFerrixInit);
  ferrix.SetData(FerrixInitData(dualPortRamType));
  if (ExchangeOrFail(engine, ferrix, "42: QVS_MB_COMMAND_FERRIX_INIT \n", AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  if (ExchangeOrFail(engine, MakeRequest(kFamilyModule, kCmdEndInit), "43: QVS_MB_COMMAND_END_INIT \n",
                     AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  return 0;
}

int32_t InitMaster(OnlineEngine& engine, int32_t mode, int32_t masterAddress, int32_t option) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (master.Name.empty()) {
    engine.error.SetText("no Master");
    engine.online.downloadResult = PBCORE_ERR_GENERAL;
    return PBCORE_ERR_GENERAL;
  }
  // The start-up is the current master system's to the end, whatever the
  // program's events select while it waits.
  const int32_t masterNo = engine.project.CurrentMaster + 1;
  const SendingFor sending(masterNo);
  // Over another master system's path the gate would refuse the first mail;
  // refused here already, the communication log is not begun anew for it.
  // The checksum alone needs no path.
  if (mode != 0 || option != -1) {
    if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) return refused;
  }
  if (option == -1) {
    // The master record takes the slave interval of every station's file and
    // the poll time-out of the master's: while one is missing the engine
    // cannot tell it, and says which file it needs.
    if (CheckGsdEntries(engine, master) < 0) {
      engine.online.downloadResult = PBCORE_ERR_GENERAL;
      return PBCORE_ERR_GENERAL;
    }
    MasterParameterBlock working = PrepareWorkingBlock(engine, true);
    if (mode == 1) {
      OpenCommLog(engine);
      // With a hosting program the host initialises the module.
      if (engine.frame.hostWindow != 0) return HostHandOver(engine);
      if (RunStartSequence(engine) < 0) return FailComm(engine);
    }
    std::array<uint8_t, kMasterParameterBlockSize> record{};
    const int32_t built = BuildMasterRecord(engine, working, record);
    if (built < 0) return built;
    const uint32_t checksum = Crc32(record);
    if (mode == 0) return static_cast<int32_t>(checksum);
    if (mode == 1) {
      if (DownloadMasterRecordOnly(engine, record, checksum) < 0) return PBCORE_ERR_COMMUNICATION;
      engine.online.clock->SleepMs(kModuleSettleMs);
    }
  }

  const MailboxMessage request = MasterDiagRequest(masterAddress);
  LogMail(engine, request, "46: FB_APPL_GET_MASTER_DIAG\r\n");
  engine.online.waitResult = 0;
  const auto& timeouts = engine.project.mailboxTimeouts;
  const uint64_t limit = 2 * (uint64_t{timeouts.ReceiveTimeout} + uint64_t{timeouts.SendTimeout});
  std::atomic<bool> stop{false};
  std::thread waiter;
  const PathOwner sendingFor = OwnerFor(engine, masterNo);
  try {
    waiter = std::thread([&engine, limit, request, &stop, sendingFor] {
      const SendingFor waiting(sendingFor);
      try {
        WaitReady(engine, limit, request, stop);
      } catch (const MailRefused&) {
        engine.online.waitResult = kWaitPathTaken;
      }
    });
  } catch (const std::exception& e) {
    engine.error.SetText(std::string("the wait for the master module could not be started: ") + e.what());
    return PBCORE_ERR_GENERAL;
  }
  bool quit = false;
  {
    StopAndJoin joiner{stop, waiter};
    WaitingFlag waiting(engine.online.initMasterWaiting);
    while (engine.online.waitResult == 0) {
      if (engine.online.messagePump != nullptr && engine.online.messagePump(engine.online.messagePumpContext) != 0) {
        quit = true;
        break;
      }
      engine.online.clock->SleepMs(kPumpIntervalMs);
    }
  }
  if (quit) {
    engine.error.SetText("the wait for the master module was ended: the program asked to quit");
    return PBCORE_ERR_GENERAL;
  }

  // A path taken meanwhile: the gate's text names whose it is now.
  if (engine.online.waitResult == kWaitPathTaken) return PBCORE_ERR_NO_PATH;
  if (engine.online.openPath.load() == nullptr) {
    const std::string n = std::to_string(masterNo);
    engine.error.SetText("no open path to the master module: PBCORE_GetPathSelection(" + n + ") opens master system " +
                         n + "'s");
    engine.error.SetExtErrorCode(1);
    return PBCORE_ERR_NO_PATH;
  }
  if (engine.online.waitResult == 2) {
    engine.error.SetText("the master module was not ready within " + std::to_string(limit) +
                         " ms: it answered busy to the master diagnosis of station " + std::to_string(masterAddress));
    return PBCORE_ERR_MODULE_TIMEOUT;
  }
  const int32_t started = RunModuleStartup(engine, master.Dual_Port_Ram_Type, true);
  if (started < 0) return started;
  engine.online.remainingSteps = 0;
  return 1;
}

int32_t IsMasterInitialized(OnlineEngine& engine, int32_t masterAddress) {
  MailboxMessage answer;
  if (Exchange(engine, MakeRequest(kFamilyFieldbus, kCmdGetDatabaseInfo), "25: FB_APPL_GET_DATABASE_INFO\n",
               AnswerBy::Receive, answer) == ExchangeOutcome::Failed)
    return FailComm(engine);
  if (answer.aiExtended[7] == 1) return PBCORE_ERR_GENERAL;
  if (Exchange(engine, MasterDiagRequest(masterAddress), "47: FB_APPL_GET_MASTER_DIAG\r\n", AnswerBy::Receive,
               answer) == ExchangeOutcome::Failed)
    return FailComm(engine);
  return answer.IsRefusal(kRefusalBusy) ? 0 : 1;
}

int32_t RestartMaster(OnlineEngine& engine) {
  MailboxMessage answer;
  if (Exchange(engine, MakeRequest(kFamilyRestart, kCmdModuleRestart), nullptr, AnswerBy::Receive, answer) ==
      ExchangeOutcome::Failed)
    return FailComm(engine);
  return 1;
}

namespace {

bool KnownStation(const OnlineEngine& engine, int32_t stationAddress) {
  if (stationAddress < 0 || stationAddress > 126) return false;
  if (engine.project.CurrentMasterRecord().FindSlaveByAddress(static_cast<uint32_t>(stationAddress)) >= 0) return true;
  for (const LiveListEntry& entry : engine.online.liveList.entries)
    if (entry.StationType == 0 && entry.StationAddress == stationAddress) return true;
  return false;
}

}  // namespace

int32_t GetConfigData(OnlineEngine& engine, int32_t stationAddress, std::vector<uint8_t>& bytes) {
  // Only a station the engine knows is asked for: a slave of the current master
  // system, or one the last network scan found on its bus.
  if (!KnownStation(engine, stationAddress)) {
    engine.error.SetText("station " + std::to_string(stationAddress) + " is not configured");
    return PBCORE_ERR_NO_ELEMENT;
  }
  if (engine.online.openPath.load() == nullptr) {
    engine.error.SetCommLogWritten(0);
    engine.error.SetExtErrorCode(1);
    return FailComm(engine);
  }
  // The station is asked on the bus the open path leads to: the mail gate lets
  // it go over this master system's own path only.
  MailboxMessage request = MakeRequest(kFamilyFieldbus, kCmdGetSlaveConfig);
  request.aiExtended[0] = static_cast<uint16_t>(static_cast<uint32_t>(stationAddress) * 256);
  MailboxMessage answer;
  if (ExchangeOrFail(engine, request, "36: FB_APPL_GET_SLAVE_CONFIG\r\n", AnswerBy::Response, answer) != 0)
    return FailComm(engine);
  const auto data = answer.Data();
  bytes.assign(data.begin(), data.end());
  return 1;
}

}  // namespace pb::online
