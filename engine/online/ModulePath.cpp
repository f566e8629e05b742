#include "online/ModulePath.h"

#include <algorithm>
#include <cstdio>

#include "model/MasterSystems.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/Monitor.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

constexpr uint16_t kControlAreaReadLength = 0x3E;
constexpr uint16_t kControlAreaSendTimeout = 20000;

MailboxMessage ControlAreaRequest() {
  return MemoryReadRequest(kCmdReadControl, 0, kControlAreaReadLength);
}

bool EchoesControlRequest(const MailboxMessage& a) {
  return a.iId == 1 && a.iInfo == kFamilyMemory && a.iCommand == kCmdReadControl &&
         a.iDataSize == kControlAreaReadLength && a.iFrameTotal == 1 && a.iFrameIndex == 1 && a.aiExtended[0] == 0 &&
         a.aiExtended[1] == kControlAreaReadLength;
}

// Reads the module's control area. 0 with the answer, or -8 (handled).
int32_t ReadControlArea(OnlineEngine& engine, MailboxMessage& answer) {
  QVS_PATH path = engine.online.openPath.load();
  const int tries = engine.frame.hostMode != 0 ? 1 : 3;
  const MailboxMessage request = ControlAreaRequest();
  uint32_t sendStatus = 0;
  uint32_t receiveStatus = 0;
  bool received = false;
  for (int attempt = 1; attempt <= tries; ++attempt) {
    const bool last = attempt == tries;
    sendStatus = LinkSendMail(engine, path, request, kControlAreaSendTimeout, "05: EXTMEMCMD_RD_CTRL \n");
    receiveStatus = 0;
    received = false;
    if (sendStatus == 0) {
      answer = MailboxMessage{};
      receiveStatus = LinkReceiveMail(engine, path, answer, engine.project.mailboxTimeouts.ReceiveTimeout);
      received = receiveStatus == 0;
      if (received && EchoesControlRequest(answer)) break;
    }
    if (!(sendStatus != 0 && last)) engine.online.clock->SleepMs(1000);
  }
  if (sendStatus != 0) {
    LogMail(engine, request, "45: SendMailbox Error (eStatus: 0x%04X)\n", sendStatus);
    FormatMailError(engine, sendStatus, request);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(sendStatus));
    return PBCORE_ERR_COMMUNICATION;
  }
  if (!received) {
    ClosePath(engine);
    const MailboxMessage zeroed;
    LogMail(engine, zeroed, "44: ReceiveMailbox Error (eStatus: 0x%04X)\n", receiveStatus);
    FormatMailError(engine, receiveStatus, zeroed);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(receiveStatus));
    return PBCORE_ERR_COMMUNICATION;
  }
  if (answer.IsFault()) {
    if (answer.iDataSize > 256) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "rMail.iDataSize = 0x%04X;", answer.iDataSize);
      engine.error.SetText(buf);
      engine.error.SetLastLinkStatus(0);
      return PBCORE_ERR_COMMUNICATION;
    }
    return HandleFaultAnswer(engine, answer);
  }
  return 0;
}

// Keeps the first 36 bytes of the control area with the serial number and
// three words turned into host order. Answers the module's serial number.
uint32_t StoreControlArea(OnlineEngine& engine, const MailboxMessage& answer) {
  std::array<uint8_t, kControlAreaSize> area{};
  std::copy_n(answer.abyData.begin(), area.size(), area.begin());
  const uint32_t serial = GetBe32(&answer.abyData[6]);
  std::reverse(area.begin() + 6, area.begin() + 10);
  for (size_t at : {size_t{10}, size_t{12}, size_t{32}}) std::swap(area[at], area[at + 1]);
  std::lock_guard lock(engine.online.mutex);
  engine.online.controlArea = area;
  return serial;
}

// The path now open serves master system `masterNo` from here on.
void TakePathFor(OnlineEngine& engine, int32_t masterNo, QVS_PATH path) {
  const PathOwner owner = OwnerFor(engine, masterNo);
  std::lock_guard lock(engine.online.mutex);
  engine.online.openPath = path;
  engine.online.pathOwner = owner;
}

// The model hands over the engine it knows; the writers are installed on the
// whole engine only, which the online functions see.
void WriteBusTimeEntry(ModelEngine& engine, std::string_view text) {
  WriteCommLogLine(static_cast<OnlineEngine&>(engine), "%.*s", static_cast<int>(text.size()), text.data());
}

void WriteEngineLogEntry(ModelEngine& engine, std::string_view text) {
  WriteDllLogLine(static_cast<OnlineEngine&>(engine), "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

void InstallCommLogWriter(OnlineEngine& engine) {
  engine.project.commLogLineWriter = &WriteBusTimeEntry;
}

void InstallEngineLogWriter(OnlineEngine& engine) {
  engine.project.engineLogLineWriter = &WriteEngineLogEntry;
}

uint32_t ControlAreaSerialNumber(OnlineEngine& engine) {
  std::lock_guard lock(engine.online.mutex);
  const auto& a = engine.online.controlArea;
  // Stored in host (little-endian) order.
  return uint32_t{a[6]} | (uint32_t{a[7]} << 8) | (uint32_t{a[8]} << 16) | (uint32_t{a[9]} << 24);
}

PathOwner OpenPathOwner(OnlineEngine& engine) {
  std::lock_guard lock(engine.online.mutex);
  return engine.online.pathOwner;
}

bool PathServesCurrentMaster(OnlineEngine& engine) {
  return PathServes(engine, OwnerFor(engine, engine.project.CurrentMaster + 1));
}

int32_t RefuseOtherMastersPath(OnlineEngine& engine) {
  if (engine.online.openPath.load() == nullptr || PathServesCurrentMaster(engine)) return 0;
  return RefuseForeignPath(engine, engine.project.CurrentMaster + 1);
}

int32_t OpenModulePath(OnlineEngine& engine, UserSelectionNote* note) {
  if (note != nullptr) note->nothingChosen = false;
  if (engine.online.openPath.load() != nullptr) {
    if (PathServesCurrentMaster(engine)) return 0;
    // The path leads to another master system's module (or was opened for a
    // record of this slot that has since been replaced): it is closed, and
    // this master system's own path opened and checked. Not under a running
    // download or module start-up, which go on over it.
    if (const int32_t busy = RefuseWhileBusy(engine); busy < 0) return busy;
  }
  // The path is opened for the master system current now, and its mails are
  // that master system's, whatever the caller's events select while the path
  // dialog runs.
  const int32_t masterNo = engine.project.CurrentMaster + 1;
  const SendingFor sending(masterNo);
  // Monitor mode of another master system ends here: its thread would go on
  // over this master system's path and read another module as its own.
  StopMonitorOfOtherMaster(engine, masterNo);
  if (engine.online.openPath.load() != nullptr) ClosePath(engine);
  MasterRecord& master = engine.project.CurrentMasterRecord();
  const FrameState& frame = engine.frame;
  const bool host = frame.hostWindow != 0;
  if (frame.hostMode == 1) master.lPathId = frame.setupPathId;
  if (frame.link.kestraIdentify != nullptr) frame.link.kestraIdentify(0, 0, &master);

  bool userSelection = master.lPathId == 0 && frame.hostMode != 1;
  if (!userSelection) {
    int retries = 3;
    OpenCommLog(engine);
    WriteCommLogLine(engine, "QVS_SelectPath(lxmyPath %d)\n", master.lPathId);
    QVS_PATH path = nullptr;
    const uint32_t status = LinkSelectPath(engine, master.lPathId, &path);
    if (status != 0) {
      engine.online.openPath = nullptr;
      if (host) {
        FormatMailError(engine, status, MailboxMessage{});
        engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
        return PBCORE_ERR_COMMUNICATION;
      }
      userSelection = true;
    } else {
      TakePathFor(engine, masterNo, path);
      for (;;) {
        MailboxMessage answer;
        const int32_t read = ReadControlArea(engine, answer);
        if (read < 0) return read;
        const uint32_t serial = StoreControlArea(engine, answer);
        if (frame.hostMode != 0) return 0;
        if (static_cast<int32_t>(serial) == master.SerialNumber) {
          if (master.SNRValid != 0) return 0;
        } else if (retries > 0) {
          --retries;
          engine.online.clock->SleepMs(100);
          continue;
        }
        ClosePath(engine);
        if (host) {
          engine.error.SetText("the master module's serial number does not match");
          engine.error.SetLastLinkStatus(0);
          return PBCORE_ERR_COMMUNICATION;
        }
        userSelection = true;
        break;
      }
    }
  }

  // The user picks the path; the link library writes the chosen identifier
  // back. A selection that fails or is cancelled has chosen nothing, whatever
  // the router left in the variable.
  // Kept for a selection that fails or is cancelled: choosing nothing
  // changes nothing of the project.
  const int32_t keptSerialValid = master.SNRValid;
  master.SNRValid = 0;
  QVS_PATH path = nullptr;
  int32_t chosenPathId = master.lPathId;
  // The router's dialog opens on the path the master had.
  if (chosenPathId == 0 && note != nullptr) chosenPathId = note->currentPathId;
  const uint32_t status = LinkUserSelectPath(engine, &chosenPathId, &path);
  if (status != 0) {
    master.SNRValid = keptSerialValid;
    if (note != nullptr) note->nothingChosen = true;
    engine.online.openPath = nullptr;
    engine.error.SetExtErrorCode(1);
    engine.error.SetCommLogWritten(0);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    char buf[48];
    std::snprintf(buf, sizeof buf, "Error code = 0x%04X\n", status);
    engine.error.SetText(buf);
    return PBCORE_ERR_COMMUNICATION;
  }
  master.lPathId = chosenPathId;
  TakePathFor(engine, masterNo, path);
  MailboxMessage answer;
  const int32_t read = ReadControlArea(engine, answer);
  if (read < 0) return read;
  master.SerialNumber = static_cast<int32_t>(StoreControlArea(engine, answer));
  master.SNRValid = 1;
  // The path serves the master system with the module it now names.
  TakePathFor(engine, masterNo, path);
  return 1;
}

int32_t RefuseWhileBusy(OnlineEngine& engine) {
  if (engine.online.initMasterWaiting) {
    engine.error.SetText("the master module is being initialised");
    return PBCORE_ERR_GENERAL;
  }
  if (engine.online.downloadRunning) {
    engine.error.SetText("a download is running");
    return PBCORE_ERR_GENERAL;
  }
  return 0;
}

int32_t GetPathSelection(OnlineEngine& engine, int32_t masterNo, const std::string& guiVersion) {
  {
    std::lock_guard lock(engine.online.mutex);
    engine.online.guiVersionText = guiVersion.substr(0, 255);
  }
  engine.error.SetExtErrorCode(0);
  engine.error.SetCommLogWritten(0);
  if (masterNo < 1 || masterNo > kMasterSlotCount) return PBCORE_ERR_MASTER_NUMBER;
  SelectMaster(engine, masterNo);
  engine.project.mailboxTimeouts.SetForBaud(engine.project.CurrentMasterRecord().Block.BaudRate);
  return OpenModulePath(engine);
}

int32_t SelectHardware(OnlineEngine& engine, int32_t masterNo) {
  if (masterNo < 1 || masterNo > kMasterSlotCount) return PBCORE_ERR_MASTER_NUMBER;
  SelectMaster(engine, masterNo);
  ClosePath(engine);
  MasterRecord& master = engine.project.CurrentMasterRecord();
  // Kept for a selection the user cancels: that must not cost the master the
  // path it had (nor the project its stored identifier).
  const int32_t keptPathId = master.lPathId;
  const int32_t keptSerialNumber = master.SerialNumber;
  const int32_t keptSerialValid = master.SNRValid;
  master.lPathId = 0;
  engine.project.mailboxTimeouts.SetForBaud(master.Block.BaudRate);
  UserSelectionNote note{keptPathId, false};
  const int32_t result = OpenModulePath(engine, &note);
  if (note.nothingChosen) {
    master.lPathId = keptPathId;
    master.SerialNumber = keptSerialNumber;
    master.SNRValid = keptSerialValid;
  }
  if (result >= 0 && engine.online.openPath.load() != nullptr) ClosePath(engine);
  return result;
}

int32_t EndInit(OnlineEngine& engine) {
  ClosePath(engine);
  return 1;
}

}  // namespace pb::online
