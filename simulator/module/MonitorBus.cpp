/*
 * Simulates the bus behind the master module: which slaves exchange data, what their inputs become
 * and what diagnosis they give. IoMapOf turns a slave's database record into image offsets and
 * lengths. CycleBus and GetSlaveDiag both rest on that map and on Exchanging, so the diagnosis
 * list and the diagnosis bytes judge a slave by the same test. The handlers share ModuleState.
 * BusStartCommands sets the mode that lets cycles move data, and ProcessImageCommands runs one
 * cycle ahead of the handler it wraps.
 */
#include "MonitorBus.h"

#include <algorithm>

#include "FieldbusCommands.h"
#include "ModuleState.h"
#include "SimMail.h"

namespace sim {

namespace {

constexpr uint16_t kGetSlaveDiag = 0x04;
constexpr uint16_t kStatusAddressRange = 1;
constexpr uint16_t kStatusNoSlaveDiag = 10;
constexpr size_t kMasterStationOffset = 2;

// High byte first. There is no bounds check, so the caller must know that at + 1 lies inside the
// vector.
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// The identifiers of a configuration byte list, each with its own bytes.
std::vector<std::vector<uint8_t>> Identifiers(const std::vector<uint8_t>& cfg) {
  std::vector<std::vector<uint8_t>> out;
  size_t i = 0;
  while (i < cfg.size()) {
    const uint8_t b = cfg[i];
    size_t length = 1;
    // Bits 4 and 5 both clear mark the special format, where the top two bits give the number of
    // length bytes and the low four bits the vendor bytes. 0xC2 thus spans 1 + 2 + 2 = 5 bytes.
    // DecodeCfg splits by the same rule, and the two must stay in step.
    if ((b & 0x30) == 0) {
      const unsigned kind = b >> 6;
      length += (kind == 3 ? 2 : (kind == 0 ? 0 : 1)) + (b & 0x0F);
    }
    // A last identifier cut short by the end of the list keeps just the bytes that are there.
    length = std::min(length, cfg.size() - i);
    out.emplace_back(cfg.begin() + static_cast<long>(i), cfg.begin() + static_cast<long>(i + length));
    i += length;
  }
  return out;
}

const SimSlave* BusSlave(const ModuleState& state, uint8_t address) {
  for (const SimSlave& s : state.slaves)
    if (s.address == address) return &s;
  return nullptr;
}

const std::vector<uint8_t>* RecordOf(const ModuleState& state, uint8_t address) {
  if (!state.run.database.complete) return nullptr;
  for (const auto& [station, record] : state.run.database.slaves)
    if (station == address) return &record;
  return nullptr;
}

// The null test must stay first. CycleBus also counts on it, as it dereferences the slave once
// this has returned true.
bool Exchanging(const SimSlave* slave, const SlaveIoMap& io) {
  return slave != nullptr && slave->present && io.valid && io.active && io.identNumber == slave->identNumber &&
         io.cfg == slave->cfg;
}

uint8_t ModeByte(ModuleState& state) {
  return state.memory.At(Area::Fieldbus, kFieldbusOperationMode);
}

std::vector<uint8_t> Gather(ModuleState& state, Area area, const std::vector<std::pair<uint16_t, uint16_t>>& parts) {
  std::vector<uint8_t> bytes;
  for (const auto& [offset, length] : parts) {
    std::vector<uint8_t> part(length, 0);
    state.memory.Read(area, offset, part.data(), length);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

// Cuts one run of bytes into the parts in order. Missing bytes become zero and surplus ones are
// dropped: two bytes into parts of length 1 and 3 give {b0} and {b1, 0, 0}.
void Scatter(ModuleState& state, Area area, const std::vector<std::pair<uint16_t, uint16_t>>& parts,
             const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  for (const auto& [offset, length] : parts) {
    std::vector<uint8_t> part(length, 0);
    for (size_t i = 0; i < length && at + i < bytes.size(); ++i) part[i] = bytes[at + i];
    state.memory.Write(area, offset, part.data(), length);
    at += length;
  }
}

void Refuse(const QvsMailbox& request, uint16_t reason, std::vector<QvsMailbox>& answers) {
  answers.push_back(RefusalOf(request, reason));
}

void GetSlaveDiag(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  // The station address is the high byte of the first extended word: 0x0500 asks for station 5.
  const uint8_t address = static_cast<uint8_t>(Extended(request, 0) >> 8);
  if (address > 126) return Refuse(request, kStatusAddressRange, answers);
  if (!state.run.initialised) return Refuse(request, FieldbusCommands::kRefuseBusy, answers);
  const SimSlave* slave = BusSlave(state, address);
  const std::vector<uint8_t>* record = RecordOf(state, address);
  std::vector<uint8_t> diag(6, 0);
  constexpr uint8_t kDeactivated = 0x80;
  // A record under 25 bytes leaves active at its default of true, so it passes this branch and
  // ends as a parameter fault or an earlier case below.
  if (record != nullptr && !IoMapOf(*record).active) {
    // Configured inactive: the master never parameterises the station; its
    // diagnosis says so, with what the station itself answers when present.
    if (slave == nullptr || !slave->present) {
      diag = {0x01, kDeactivated, 0x00, 0xFF, 0x00, 0x00};
    } else {
      diag = {0x02, static_cast<uint8_t>(kDeactivated | 0x05),     0x00,
              0xFF, static_cast<uint8_t>(slave->identNumber >> 8), static_cast<uint8_t>(slave->identNumber)};
    }
  } else if (record == nullptr) {
    // Not ours: only a station on the bus can be asked.
    if (slave == nullptr || !slave->present) return Refuse(request, kStatusNoSlaveDiag, answers);
    diag = {0x02,
            0x05,
            0x00,
            0xFF,
            static_cast<uint8_t>(slave->identNumber >> 8),
            static_cast<uint8_t>(slave->identNumber)};
  } else if (slave == nullptr || !slave->present) {
    diag = {0x01, 0x00, 0x00, 0xFF, 0x00, 0x00};
  } else {
    const SlaveIoMap io = IoMapOf(*record);
    diag[4] = static_cast<uint8_t>(slave->identNumber >> 8);
    diag[5] = static_cast<uint8_t>(slave->identNumber);
    // Stop is tested before any comparison, so a wrong ident number or configuration shows up only
    // once the master has left that mode.
    if (ModeByte(state) == kModeStop) {
      diag[0] = 0x02;  // not ready: the master has not parameterised it
      diag[1] = 0x05;  // Prm_Req
      diag[3] = 0xFF;
    } else if (!io.valid || io.identNumber != slave->identNumber) {
      // The station refuses parameters meant for another device: it stays
      // unlocked (no master holds it) and asks to be parameterised.
      diag[0] = 0x40;  // Prm_Fault
      diag[1] = 0x05;  // Prm_Req
      diag[3] = 0xFF;
    } else if (!Exchanging(slave, io)) {
      // Parameterised by this master, but its modules are not those
      // configured.
      diag[0] = 0x04;  // Cfg_Fault
      diag[1] = 0x05;
      diag[3] = state.run.database.masterRecord.size() > kMasterStationOffset
                    ? state.run.database.masterRecord[kMasterStationOffset]
                    : 0xFF;
    } else {
      diag[0] = slave->extDiagnosis.empty() ? 0x00 : 0x08;  // Ext_Diag
      // Bit 2 is set in each answer from a present slave; the watchdog adds 0x08, which makes
      // 0x0C.
      diag[1] = static_cast<uint8_t>(0x04 | (io.watchdogOn ? 0x08 : 0x00));
      diag[3] = state.run.database.masterRecord[kMasterStationOffset];
      diag.insert(diag.end(), slave->extDiagnosis.begin(), slave->extDiagnosis.end());
    }
  }
  QvsMailbox answer = AnswerTo(request);
  // Long extended diagnosis is cut to what the mailbox holds, and the size field gives the count
  // really copied.
  const size_t n = std::min<size_t>(diag.size(), QVS_MAILBOX_DATA_SIZE);
  std::copy_n(diag.begin(), n, Data(answer));
  Set(answer, kDataSize, static_cast<uint16_t>(n));
  answers.push_back(answer);
}

}  // namespace

// Walks the record block by block and returns early, with valid still false, as soon as one does
// not fit. The flags and ident number are filled in before that, so active can be used even when
// valid is false.
SlaveIoMap IoMapOf(const std::vector<uint8_t>& record) {
  SlaveIoMap io;
  if (record.size() < 25) return io;
  io.active = (record[2] & 0x80) != 0;
  io.watchdogOn = (record[18] & 0x08) != 0;
  io.identNumber = Be16(record, 22);
  // The length word at 16 counts itself, and the next block starts on an even offset: a length of
  // 9 leads to 25, rounded up to 26.
  size_t at = 16 + Be16(record, 16);
  if (at % 2 != 0) ++at;
  if (at + 2 > record.size()) return io;
  const size_t cfgLength = Be16(record, at);
  // The configuration length includes its own two bytes; anything below 2 would put the end of the
  // copy before its start.
  if (cfgLength < 2 || at + cfgLength > record.size()) return io;
  io.cfg.assign(record.begin() + static_cast<long>(at + 2), record.begin() + static_cast<long>(at + cfgLength));
  at += cfgLength;
  if (at % 2 != 0) ++at;
  if (at + 4 > record.size()) return io;
  const size_t inputs = record[at + 2];
  const size_t outputs = record[at + 3];
  at += 4;
  if (at + 2 * (inputs + outputs) > record.size()) return io;
  std::vector<uint16_t> inLengths, outLengths;
  // Offsets in the record have no lengths, so these come from the identifiers that carry data.
  // Configuration 0x10 0x31 gives input lengths {1, 2} and output lengths {2}; the j-th offset
  // takes the j-th length, or 0 when there is none.
  for (const auto& identifier : Identifiers(io.cfg)) {
    const CfgLengths lengths = DecodeCfg(identifier);
    if (lengths.inputBytes > 0) inLengths.push_back(lengths.inputBytes);
    if (lengths.outputBytes > 0) outLengths.push_back(lengths.outputBytes);
  }
  for (size_t j = 0; j < inputs; ++j)
    io.inputs.emplace_back(Be16(record, at + 2 * j), j < inLengths.size() ? inLengths[j] : 0);
  at += 2 * inputs;
  for (size_t j = 0; j < outputs; ++j)
    io.outputs.emplace_back(Be16(record, at + 2 * j), j < outLengths.size() ? outLengths[j] : 0);
  io.valid = true;
  return io;
}

void CycleBus(ModuleState& state) {
  std::array<uint8_t, 16> list{};
  const uint8_t mode = ModeByte(state);
  const bool running = state.run.initialised && (mode == kModeOperate || mode == kModeClear);
  // Counts passes even while the master is not running, so a counting slave may jump ahead when
  // the exchange starts.
  ++state.bus.cycles;
  if (state.run.database.complete) {
    for (const auto& [address, record] : state.run.database.slaves) {
      const SimSlave* slave = BusSlave(state, address);
      const SlaveIoMap io = IoMapOf(record);
      const bool exchanging = running && Exchanging(slave, io);
      // One bit per address: station 10 sets bit 2 of byte 1. The bit means not exchanging or
      // having extended diagnosis to report.
      if (!exchanging || !slave->extDiagnosis.empty()) list[address / 8] |= static_cast<uint8_t>(1u << (address % 8));
      if (!exchanging) continue;
      if (slave->behaviour == SlaveBehaviour::Echo) {
        // In CLEAR the slaves see zero outputs.
        std::vector<uint8_t> outputs = Gather(state, Area::Output, io.outputs);
        if (mode == kModeClear) std::fill(outputs.begin(), outputs.end(), 0);
        Scatter(state, Area::Input, io.inputs, outputs);
      } else if (slave->behaviour == SlaveBehaviour::Count) {
        std::vector<uint8_t> inputs = Gather(state, Area::Input, io.inputs);
        uint32_t value = state.bus.cycles;
        // Fills from the last byte backwards, so the count lies high byte first: 0x0102 in three
        // bytes is 00 01 02. Gather matters here only for the total length.
        for (size_t i = inputs.size(); i > 0; --i, value >>= 8) inputs[i - 1] = static_cast<uint8_t>(value);
        Scatter(state, Area::Input, io.inputs, inputs);
      }
    }
  }
  state.memory.Write(Area::Fieldbus, kFieldbusDiagnosisList, list.data(), list.size());
}

void AddDiagnosisCommands(FieldbusCommands& fieldbus) {
  fieldbus.Add(kGetSlaveDiag, &GetSlaveDiag);
}

void BusStartCommands::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  // Taking the state before the call limits the mode change to the moment of start-up; later
  // requests leave a mode set by the host alone.
  const bool wasInitialised = state.run.initialised;
  module_->Handle(state, request, answers);
  if (!wasInitialised && state.run.initialised && state.run.database.complete)
    state.memory.At(Area::Fieldbus, kFieldbusOperationMode) = kModeOperate;
}

void ProcessImageCommands::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  // The cycle runs before the request, so outputs written by this request reach an echoing slave's
  // inputs with the next cycle.
  CycleBus(state);
  memory_->Handle(state, request, answers);
}

}  // namespace sim
