#include "online/LiveList.h"

#include <cstdio>

#include "gsd/GsdLibraryEntry.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/Slaves.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

constexpr size_t kLiveListStations = 127;
constexpr uint16_t kLiveListSendTimeout = 20000;
constexpr uint16_t kBusServiceRefusal = 0x8030;

// One request of the scan: logged, sent, its answer taken with the module's
// own mails handled on the way. Failures are handled there (-8 follows).
bool Ask(OnlineEngine& engine, const MailboxMessage& request, const char* title, uint16_t sendTimeout,
         MailboxMessage& answer) {
  return Exchange(engine, request, title, AnswerBy::Response, answer, sendTimeout) != ExchangeOutcome::Failed;
}

MailboxMessage StationRequest(uint16_t command, uint8_t station, uint16_t low) {
  MailboxMessage m = MakeRequest(kFamilyFieldbus, command);
  m.aiExtended[0] = static_cast<uint16_t>(((station % 128) << 8) + low);
  return m;
}

// A data byte of an answer (1-based), 0 beyond what the answer delivered.
uint8_t DataByte(const MailboxMessage& answer, size_t n) {
  return !answer.IsFault() && n >= 1 && n <= answer.Data().size() ? answer.Data()[n - 1] : 0;
}

bool SlaveEntry(OnlineEngine& engine, LiveListEntry& entry) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  entry.InProject = master.FindSlaveByAddress(entry.StationAddress) >= 0 ? 1 : 0;
  MailboxMessage answer;
  const auto& timeouts = engine.project.mailboxTimeouts;
  if (!Ask(engine, StationRequest(kCmdGetSlaveDiag, entry.StationAddress, 1), "35: FB_APPL_GET_SLAVE_DIAG\r\n",
           timeouts.SendTimeout, answer))
    return false;
  // A station whose diagnosis cannot be read keeps ident -1 and holder 254.
  if (!answer.IsFault() && answer.Data().size() >= 6) {
    entry.HolderAddress = (DataByte(answer, 1) & 0x80) ? DataByte(answer, 4) : 254;
    entry.IdentNumber = DataByte(answer, 5) * 256 + DataByte(answer, 6);
  }
  if (!Ask(engine, StationRequest(kCmdGetSlaveConfig, entry.StationAddress, 0), "36: FB_APPL_GET_SLAVE_CONFIG\r\n",
           timeouts.SendTimeout, answer))
    return false;
  if (!answer.IsFault()) {
    const auto data = answer.Data();
    entry.Module.CfgData.assign(data.begin(), data.end());
    entry.Module.AnalyzeCfgData();
  }
  return true;
}

bool MasterEntry(OnlineEngine& engine, LiveListEntry& entry) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  if (entry.StationAddress == master.Block.StationAddress) {
    const GsdLibraryEntry* gsd = FindMasterEntry(engine, master.GSDFileName);
    entry.IdentNumber = gsd != nullptr ? gsd->IDENT_NUMBER : -1;
    return true;
  }
  MailboxMessage answer;
  if (!Ask(engine, StationRequest(kCmdGetMasterDiag, entry.StationAddress, 0x7F), "48: FB_APPL_GET_MASTER_DIAG\r\n",
           engine.project.mailboxTimeouts.SendTimeout, answer))
    return false;
  if (!answer.IsFault() && answer.Data().size() >= 5)
    entry.IdentNumber = DataByte(answer, 4) * 256 + DataByte(answer, 5);
  return true;
}

}  // namespace

std::string LiveListRecordString(const LiveListEntry& e) {
  char buf[96];
  std::string record = std::to_string(e.StationAddress) + (e.StationType != 0 ? "@Master@" : "@Slave@");
  if (e.IdentNumber < 0) {
    record += "------";
  } else {
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(e.IdentNumber));
    record += buf;
  }
  if (e.StationType == 0) {
    record += e.InProject == 1 ? "@" + std::to_string(e.Module.InputBytes) + "@" + std::to_string(e.Module.OutputBytes)
                               : "@@";
  }
  return record + "@" + std::to_string(e.HolderAddress);
}

int32_t GetFirstLiveListEntry(OnlineEngine& engine, std::string& record) {
  LiveListState& list = engine.online.liveList;
  list.entries.clear();
  record.clear();
  std::optional<MailLock> lock = AcquireMailMutex(engine);
  if (!lock) return PBCORE_ERR_GENERAL;
  if (engine.online.openPath.load() == nullptr) {
    engine.error.SetLastLinkStatus(static_cast<int32_t>(engine.online.monitor.monitorStatus.load()));
    return PBCORE_ERR_NO_PATH;
  }
  // The list is told against the current master system's stations: read from
  // another's bus it would name that bus's stations as this one's. The gate
  // would refuse its first mail; refused here already, the bus times are not
  // written to the communication log for a scan that does not happen.
  if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) return refused;
  BusTimes times;
  CalcBusTimes(engine, engine.project.CurrentMasterRecord().Profile == kProfileUserDefined, times);

  MailboxMessage answer;
  if (!Ask(engine, MakeRequest(kFamilyFieldbus, kCmdGetLiveList), "34: FB_APPL_GET_LIVE_LIST\n", kLiveListSendTimeout,
           answer))
    return PBCORE_ERR_COMMUNICATION;
  if (answer.IsFault()) {
    FormatMailError(engine, 0, answer);
    engine.error.SetLastLinkStatus(0);
    return PBCORE_ERR_COMMUNICATION;
  }
  // Only the bytes the module delivered describe stations.
  const MailboxMessage live = answer;
  const auto bytes = live.Data();
  for (size_t s = 0; s < kLiveListStations && s < bytes.size(); ++s) {
    if (bytes[s] >= 4) continue;
    LiveListEntry entry;
    entry.StationAddress = static_cast<uint8_t>(s);
    entry.StationType = bytes[s];
    const bool asked = entry.StationType == 0 ? SlaveEntry(engine, entry) : MasterEntry(engine, entry);
    if (!asked) return PBCORE_ERR_COMMUNICATION;
    list.entries.push_back(std::move(entry));
  }
  lock->Release();
  list.cursor = 0;
  if (!list.entries.empty()) record = LiveListRecordString(list.entries.front());
  return static_cast<int32_t>(list.entries.size());
}

int32_t GetNextLiveListEntry(OnlineEngine& engine, std::string& record) {
  LiveListState& list = engine.online.liveList;
  record.clear();
  if (list.cursor + 1 >= list.entries.size()) {
    list.cursor = list.entries.size();
    return 0;
  }
  ++list.cursor;
  record = LiveListRecordString(list.entries[list.cursor]);
  return static_cast<int32_t>(list.cursor + 1);
}

int32_t SetSlaveAddress(OnlineEngine& engine, int32_t currentAddress, int32_t newAddress, int32_t noAddressChange,
                        const std::string* gsdFileName) {
  // Station addresses are 0 to 126; anything else is refused before a mail
  // could carry its low byte to some other station.
  if (currentAddress < 0 || currentAddress > 126 || newAddress < 0 || newAddress > 126) {
    engine.error.SetText("station address outside 0..126");
    return PBCORE_ERR_GENERAL;
  }
  if (engine.online.openPath.load() == nullptr) {
    engine.error.SetLastLinkStatus(static_cast<int32_t>(engine.online.monitor.monitorStatus.load()));
    return PBCORE_ERR_NO_PATH;
  }
  // A station of another master system's bus is not this one's to readdress:
  // the mail gate lets the request go over this master system's path only.
  std::string fileName;
  if (gsdFileName != nullptr) {
    fileName = *gsdFileName;
  } else if (const SlaveRecord* slave = CurrentSlaveRecord(engine)) {
    fileName = slave->GSDFileName;
  }
  // Without an installed file there is no ident number to send.
  const GsdLibraryEntry* gsd = FindEntryByName(engine, fileName);
  if (gsd == nullptr) {
    engine.error.SetText("GSD file not installed: " + fileName);
    return PBCORE_ERR_NO_ELEMENT;
  }
  std::optional<MailLock> lock = AcquireMailMutex(engine);
  if (!lock) return PBCORE_ERR_GENERAL;
  MailboxMessage request = MakeRequest(kFamilyFieldbus, kCmdSetSlaveAddress);
  request.aiExtended[0] = static_cast<uint16_t>((currentAddress & 0xFF) * 256 + (newAddress & 0xFF));
  request.aiExtended[1] = gsd->IDENT_NUMBER;
  request.aiExtended[2] = noAddressChange != 0 ? 0x0100 : 0;
  const QVS_PATH path = engine.online.openPath.load();
  const auto& timeouts = engine.project.mailboxTimeouts;
  uint32_t status = LinkSendMail(engine, path, request, timeouts.SendTimeout, "37: FB_APPL_SET_SLAVE_ADDRESS\r\n");
  if (status != 0) {
    WriteCommLogLine(engine, "QVS Transmit Error occured : 0x%04X\n", status);
    FormatMailError(engine, status, request);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    return PBCORE_ERR_COMMUNICATION;
  }
  MailboxMessage answer;
  status = ReceiveResponseMail(engine, path, answer, timeouts.ReceiveTimeout);
  if (status != 0) {
    WriteCommLogLine(engine, "QVS Receive Error occured : 0x%04X\n", status);
    FormatMailError(engine, status, request);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    return PBCORE_ERR_COMMUNICATION;
  }
  if (answer.aiExtended[6] == kBusServiceRefusal) return answer.aiExtended[4] & 0xFF;
  if (answer.IsFault()) {
    FormatMailError(engine, 0, answer);
    engine.error.SetLastLinkStatus(0);
    return PBCORE_ERR_COMMUNICATION;
  }
  return 1;
}

}  // namespace pb::online
