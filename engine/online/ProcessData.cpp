#include "online/ProcessData.h"

#include <algorithm>
#include <mutex>

#include "model/Slaves.h"
#include "model/TagValues.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "online/OnlineEngine.h"
#include "online/SlaveDiag.h"
#include "online/ValueText.h"

namespace pb::online {

namespace {

constexpr int64_t kWritePiece = 256;

// Module `moduleNo` of the slave; null when it has no such module.
const ModuleRecord* ModuleOf(const SlaveRecord& slave, int32_t moduleNo) {
  if (moduleNo < 1 || static_cast<size_t>(moduleNo) > slave.Modules.size()) return nullptr;
  return &slave.Modules[static_cast<size_t>(moduleNo - 1)];
}

int32_t NoPath(OnlineEngine& engine) {
  engine.error.SetLastLinkStatus(static_cast<int32_t>(engine.online.monitor.monitorStatus.load()));
  return PBCORE_ERR_NO_PATH;
}

int32_t SlaveState(OnlineEngine& engine, const SlaveRecord& slave, int32_t& slaveState) {
  const SlaveDiagResult diag = FormatSlaveDiag(engine, slave, SLAVE_DIAG_STATE_ONLY);
  if (diag.result < 0) return diag.result;
  slaveState = diag.state;
  // A station that reports diagnosis is shown so by the bus view; its data
  // count only while it exchanges them with the master. Otherwise what the
  // images hold at its addresses is no value of the bus. A station configured
  // inactive is one the master leaves out of the exchange, whatever its
  // addresses hold: it answers as every other station without data exchange
  // (its diagnosis state, 3, tells why).
  if ((slaveState == SLAVE_STATE_OK || slaveState == SLAVE_STATE_DIAG) &&
      (slave.Active == 0 || !ExchangesData(ReadDiagEntry(engine, slave.Address))))
    slaveState = SLAVE_STATE_FAULT;
  return 0;
}

// Only a station that exchanges data has values: one out of the exchange, and
// one whose first monitor cycle has not been read yet, have none.
bool HasValues(int32_t slaveState) {
  return slaveState == SLAVE_STATE_OK || slaveState == SLAVE_STATE_DIAG;
}

// Copies `count` bytes at `address` of an image when they lie inside the
// module's area (and our copy of it).
int32_t CopyFromImage(OnlineEngine& engine, bool output, int64_t address, uint32_t count, std::vector<uint8_t>& out) {
  const MonitorSummary summary = ReadMonitorSummary(engine);
  const int64_t size = std::min<int64_t>(output ? summary.OutputImageSize : summary.InputImageSize, kImageSize);
  if (address < 0 || address + count > size) return PBCORE_ERR_OUTSIDE_IO_DATA;
  out.assign(count, 0);
  ReadImage(engine, output, static_cast<size_t>(address), out);
  return static_cast<int32_t>(count);
}

// Module `moduleNo` of the slave: the number of bytes copied into `out` (0 when
// the slave has no values or the module has none of that direction), or -5, -8,
// -10, -17. `slaveState` gets the slave's diagnosis state whenever it is
// looked at.
int32_t GetModuleBytes(OnlineEngine& engine, const SlaveRecord& slave, int32_t moduleNo, int32_t& slaveState,
                       std::vector<uint8_t>& out, bool output) {
  out.clear();
  const ModuleRecord* module = ModuleOf(slave, moduleNo);
  if (module == nullptr) return PBCORE_ERR_NO_ELEMENT;
  if (engine.online.openPath.load() == nullptr) return NoPath(engine);
  // The images are those of the module the open path leads to: another
  // master system's module holds no values of this one's stations.
  if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) return refused;
  const uint32_t count = output ? module->OutputBytes : module->InputBytes;
  const int32_t address = output ? module->OutputDPRAddress : module->InputDPRAddress;
  if (!output && count == 0) return 0;
  if (const int32_t failed = SlaveState(engine, slave, slaveState); failed < 0) return failed;
  if (!HasValues(slaveState) || count == 0) return 0;
  return CopyFromImage(engine, output, address, count, out);
}

// The failure of a send or receive while writing: the thread is stopped (the
// mail lock is given up first), the path closed.
int32_t WriteLinkFailure(OnlineEngine& engine, MailLock& lock, const char* line, uint32_t status,
                         const MailboxMessage& request) {
  lock.Release();
  StopMonitorThread(engine);
  WriteCommLogLine(engine, line, status);
  ClosePath(engine);
  FormatMailError(engine, status, request);
  engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
  return PBCORE_ERR_COMMUNICATION;
}

// The slave at `stationAddress` of the current master system. Reading or
// writing a station's data does not make it the current slave: the caller's
// cursor (and with it a select-then-act pair of its own) stays where it was.
const SlaveRecord* StationSlave(OnlineEngine& engine, int32_t stationAddress) {
  return SlaveAtAddress(engine, engine.project.CurrentMaster + 1, stationAddress);
}

// The tag `tagNo` of module `moduleNo` of the slave. -1 or -5 in `result` when
// there is none.
const TagRecord* FindTag(const SlaveRecord& slave, int32_t moduleNo, int32_t tagNo, bool output, int32_t& result) {
  result = 0;
  if (tagNo < 1) {
    result = PBCORE_ERR_GENERAL;
    return nullptr;
  }
  const ModuleRecord* module = ModuleOf(slave, moduleNo);
  if (module == nullptr) {
    result = PBCORE_ERR_NO_ELEMENT;
    return nullptr;
  }
  const auto& tags = output ? module->m_OutputTagList : module->m_InputTagList;
  if (static_cast<size_t>(tagNo) > tags.size()) {
    result = PBCORE_ERR_GENERAL;
    return nullptr;
  }
  return &tags[static_cast<size_t>(tagNo - 1)];
}

// Writes the module's output bytes from `source` (missing bytes are 0). 1 (also
// for a module without outputs), -5, -1, -8, -10.
int32_t SetModuleOutputBytes(OnlineEngine& engine, const SlaveRecord& slave, int32_t moduleNo,
                             std::span<const uint8_t> source) {
  const ModuleRecord* module = ModuleOf(slave, moduleNo);
  if (module == nullptr) return PBCORE_ERR_NO_ELEMENT;
  if (module->OutputBytes == 0) return 1;
  std::vector<uint8_t> bytes(source.begin(), source.end());
  bytes.resize(module->OutputBytes, 0);
  return WriteOutputArea(engine, module->OutputDPRAddress, module->OutputBytes, bytes);
}

}  // namespace

int32_t WriteOutputArea(OnlineEngine& engine, int64_t offset, int64_t length, std::span<const uint8_t> source) {
  if (engine.online.openPath.load() == nullptr) return NoPath(engine);
  // Outputs of this master system's stations never go to another's bus: the
  // mail gate lets them go over its own path only.
  if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(kImageSize) ||
      static_cast<int64_t>(source.size()) < length)
    return PBCORE_ERR_OUTSIDE_IO_DATA;
  std::optional<MailLock> lock = AcquireMailMutex(engine);
  if (!lock) return PBCORE_ERR_GENERAL;
  const auto& timeouts = engine.project.mailboxTimeouts;
  for (int64_t done = 0; done < length; done += kWritePiece) {
    const auto piece = static_cast<uint16_t>(std::min(kWritePiece, length - done));
    MailboxMessage request = MakeRequest(kFamilyMemory, kCmdWriteIoOut);
    request.aiExtended[0] = static_cast<uint16_t>(offset + done);
    request.aiExtended[1] = piece;
    request.SetData(source.subspan(static_cast<size_t>(done), piece));
    const QVS_PATH path = engine.online.openPath.load();
    uint32_t status = LinkSendMail(engine, path, request, timeouts.SendTimeout, "38: EXTMEMCMD_WR_IO_OUT\r\n");
    if (status != 0) return WriteLinkFailure(engine, *lock, "QVS Transmit Error occured : 0x%04X\n", status, request);
    MailboxMessage answer;
    status = ReceiveResponseMail(engine, path, answer, timeouts.ReceiveTimeout);
    if (status != 0) return WriteLinkFailure(engine, *lock, "QVS Receive Error occured : 0x%04X\n", status, request);
    if (answer.IsFault()) {
      lock->Release();
      return HandleFaultAnswer(engine, answer);
    }
    // Our copy of the image holds what the module took, at once: the next
    // write of the module's bytes (a tag's neighbours) and a read start from
    // it, not from the copy a cycle read before. Under the mail lock, which
    // the cycle's reading holds too, no older copy comes after it.
    MonitorState& monitor = engine.online.monitor;
    std::lock_guard data(monitor.dataMutex);
    std::copy_n(source.begin() + done, piece, monitor.data.OutputImage.begin() + offset + done);
  }
  lock->Release();
  engine.online.clock->SleepMs(100);
  return 1;
}

ModuleText GetModuleIoText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t format, bool output,
                           int32_t stateIn) {
  ModuleText t;
  t.slaveState = stateIn;
  if (!KnownValueFormat(format)) {
    t.result = PBCORE_ERR_GENERAL;
    return t;
  }
  // A station that is not configured has no bytes; the slave that happened to
  // be current must not answer for it.
  const SlaveRecord* slave = StationSlave(engine, stationAddress);
  if (slave == nullptr) {
    t.result = PBCORE_ERR_NO_ELEMENT;
    return t;
  }
  std::vector<uint8_t> bytes;
  t.result = GetModuleBytes(engine, *slave, moduleNo, t.slaveState, bytes, output);
  if (t.result >= 0) t.text = BytesToText(bytes, format);
  return t;
}

int32_t SetModuleOutputText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t format,
                            std::string_view text) {
  const std::string head = "PBCORE_SetModuleIOOutStr: ";
  const std::string station = "station " + std::to_string(stationAddress);
  // Writing to a station that is not configured must not reach another slave.
  const SlaveRecord* slave = StationSlave(engine, stationAddress);
  if (slave == nullptr) {
    engine.error.SetText(head + station + " is not configured in master system " +
                         std::to_string(engine.project.CurrentMaster + 1));
    return PBCORE_ERR_NO_ELEMENT;
  }
  // A text that does not parse, or holds more values than the module has
  // bytes, is refused whole: writing part of it would put a value the user did
  // not mean on the bus.
  const ParsedValues parsed = ParseValuesWithReason(text, format);
  if (!parsed.bytes || parsed.bytes->empty()) {
    engine.error.SetText(head + (parsed.bytes ? std::string("the text holds no value") : parsed.reason));
    return PBCORE_ERR_GENERAL;
  }
  const std::vector<uint8_t>& bytes = *parsed.bytes;
  const ModuleRecord* module = ModuleOf(*slave, moduleNo);
  if (module == nullptr) {
    engine.error.SetText(head + station + " has no module " + std::to_string(moduleNo) + " (it has " +
                         std::to_string(slave->Modules.size()) + ")");
    return PBCORE_ERR_NO_ELEMENT;
  }
  if (bytes.size() > module->OutputBytes) {
    engine.error.SetText(head + "the text holds " + std::to_string(bytes.size()) + " bytes; module " +
                         std::to_string(moduleNo) + " of " + station + " has " + std::to_string(module->OutputBytes) +
                         " output bytes");
    return PBCORE_ERR_GENERAL;
  }
  return SetModuleOutputBytes(engine, *slave, moduleNo, bytes);
}

ModuleText GetAddressText(OnlineEngine& engine, int32_t dprAddress, int32_t length, bool output, int32_t format) {
  ModuleText t;
  if (!KnownValueFormat(format)) {
    t.result = PBCORE_ERR_GENERAL;
    return t;
  }
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  const int64_t offset =
      int64_t{dprAddress} - (output ? int64_t{master.Adressing_Offset_Outp} : int64_t{master.Adressing_Offset_Inp});
  if (length < 0) {
    t.result = PBCORE_ERR_OUTSIDE_IO_DATA;
    return t;
  }
  if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) {
    t.result = refused;
    return t;
  }
  std::vector<uint8_t> bytes;
  t.result = CopyFromImage(engine, output, offset, static_cast<uint32_t>(length), bytes);
  if (t.result < 0) return t;
  t.result = 1;
  t.text = BytesToText(bytes, format);
  return t;
}

int32_t SetAddressText(OnlineEngine& engine, int32_t dprAddress, int32_t length, int32_t format,
                       std::string_view text) {
  const auto refuse = [&](int32_t code, const std::string& why) {
    engine.error.SetText("PBCORE_SetDPRAddressData: " + why);
    return code;
  };
  if (!KnownValueFormat(format))
    return refuse(PBCORE_ERR_GENERAL, "value format " + std::to_string(format) + " is unknown (0..5)");
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  const int64_t first = master.Adressing_Offset_Outp;
  const int64_t offset = int64_t{dprAddress} - first;
  if (offset < 0 || length < 0 || offset + length > int64_t{master.Adressing_Size_Outp}) {
    const int64_t last = first + int64_t{master.Adressing_Size_Outp} - 1;
    return refuse(PBCORE_ERR_OUTSIDE_IO_DATA,
                  length < 0 ? "length " + std::to_string(length) + " is negative"
                             : std::to_string(length) + " bytes at address " + std::to_string(dprAddress) +
                                   " do not lie inside the output area " + std::to_string(first) + ".." +
                                   std::to_string(last) + " of master system " +
                                   std::to_string(engine.project.CurrentMaster + 1));
  }
  // No text writes no zeros, and a value that does not parse writes nothing;
  // values beyond `length` are not written.
  const ParsedValues parsed = ParseValuesWithReason(text, format);
  if (!parsed.bytes) return refuse(PBCORE_ERR_GENERAL, parsed.reason);
  if (parsed.bytes->empty()) return refuse(PBCORE_ERR_GENERAL, "the text holds no value");
  std::vector<uint8_t> bytes = *parsed.bytes;
  bytes.resize(static_cast<size_t>(length), 0);
  return WriteOutputArea(engine, offset, length, bytes);
}

ModuleText GetTagValueText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t tagNo, bool output) {
  ModuleText t;
  const SlaveRecord* slave = StationSlave(engine, stationAddress);
  if (slave == nullptr) {
    t.result = PBCORE_ERR_NO_ELEMENT;
    return t;
  }
  const TagRecord* found = FindTag(*slave, moduleNo, tagNo, output, t.result);
  if (found == nullptr) return t;
  const TagRecord tag = *found;
  std::vector<uint8_t> bytes;
  const int32_t n = GetModuleBytes(engine, *slave, moduleNo, t.slaveState, bytes, output);
  if (n < 0) {
    t.result = n;
    return t;
  }
  // No bytes (a slave without data exchange, or none in this direction): no value to show.
  if (n == 0) {
    t.result = 0;
    return t;
  }
  t.result = FormatTagValue(tag, bytes, t.text);
  return t;
}

int32_t SetTagValueText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t tagNo,
                        std::string_view text) {
  const std::string head = "PBCORE_SetTagDPRDataOutput: ";
  const std::string station = "station " + std::to_string(stationAddress);
  const auto refuse = [&](int32_t code, const std::string& why) {
    engine.error.SetText(head + why);
    return code;
  };
  if (text.empty()) return refuse(PBCORE_ERR_GENERAL, "the text holds no value (no text is not the value 0)");
  const SlaveRecord* slave = StationSlave(engine, stationAddress);
  if (slave == nullptr)
    return refuse(PBCORE_ERR_NO_ELEMENT,
                  station + " is not configured in master system " + std::to_string(engine.project.CurrentMaster + 1));
  int32_t result = 0;
  const TagRecord* found = FindTag(*slave, moduleNo, tagNo, true, result);
  if (found == nullptr) {
    const ModuleRecord* module = ModuleOf(*slave, moduleNo);
    if (module == nullptr)
      return refuse(result, station + " has no module " + std::to_string(moduleNo) + " (it has " +
                                std::to_string(slave->Modules.size()) + ")");
    return refuse(result, "module " + std::to_string(moduleNo) + " of " + station + " has no output tag " +
                              std::to_string(tagNo) + " (it has " + std::to_string(module->m_OutputTagList.size()) +
                              ")");
  }
  const TagRecord tag = *found;
  const ModuleRecord& module = *ModuleOf(*slave, moduleNo);
  // The value is judged before the module is asked: whether the tag's type
  // holds it does not depend on what the bytes hold now.
  if (module.OutputBytes != 0) {
    std::vector<uint8_t> trial(module.OutputBytes, 0);
    std::string why;
    if (const int32_t refused = WriteTagValue(tag, text, trial, &why); refused < 0)
      return refuse(refused, station + ", module " + std::to_string(moduleNo) + ", output tag " +
                                 std::to_string(tagNo) + " \"" + tag.Name + "\": " + why);
  }
  int32_t slaveState = 0;
  std::vector<uint8_t> bytes;
  const int32_t n = GetModuleBytes(engine, *slave, moduleNo, slaveState, bytes, true);
  if (n < 0) return n;
  if (module.OutputBytes == 0) return 0;
  // A slave without data exchange delivers no bytes; the tag's neighbours
  // then keep what the output image holds rather than receiving zeros.
  if (n == 0) {
    const int32_t copied = CopyFromImage(engine, true, module.OutputDPRAddress, module.OutputBytes, bytes);
    if (copied < 0) return copied;
  }
  result = WriteTagValue(tag, text, bytes);
  if (result < 0) return result;
  result = SetModuleOutputBytes(engine, *slave, moduleNo, bytes);
  return result < 0 ? result : 0;
}

}  // namespace pb::online
