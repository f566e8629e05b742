/*
 * Simulates acyclic DP-V1 reads and writes of data records on the slaves of a module. Both
 * commands are registered with the fieldbus family and end in one function, which checks the
 * request and then stores or fetches bytes in the records kept with the bus state. A read finds
 * only what is stored there, normally by an earlier write. Each request gets exactly one answer,
 * either a refusal or the result.
 */
#include "Dpv1Commands.h"

#include <algorithm>

#include "FieldbusCommands.h"
#include "ModuleState.h"
#include "SimMail.h"

namespace sim {

namespace {

constexpr uint16_t kRead = 0x20;
constexpr uint16_t kWrite = 0x21;
// Refusal reasons (aiExtended[7]) and what goes with them.
constexpr uint16_t kDpv1Error = 0x10;  // error byte in the high byte of aiExtended[5]
constexpr uint16_t kLengthRange = 0x11;
constexpr uint16_t kNotDpv1 = 0x12;
constexpr uint16_t kReadWriteError = 0x0B;  // status code in aiExtended[6]
constexpr uint16_t kNoResponse = 0x2F;
constexpr uint16_t kNotInDataExchange = 0x07;
// The invalid-index and invalid-slot bytes go with kDpv1Error and are shifted into the high byte:
// 0xB2 is sent as 0xB200.
constexpr uint8_t kInvalidIndex = 0xB0;
constexpr uint8_t kInvalidSlot = 0xB2;
constexpr uint8_t kMaxSlot = 63;
constexpr size_t kMaxRecord = 240;

void Transfer(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const bool write = Get(request, kCommand) == kWrite;
  // Each word packs two bytes: 0x0503 and 0x0A10 mean station 5, slot 3, index 10, length 16.
  const uint8_t address = static_cast<uint8_t>(Extended(request, 0) >> 8);
  const uint8_t slot = static_cast<uint8_t>(Extended(request, 0));
  const uint8_t index = static_cast<uint8_t>(Extended(request, 1) >> 8);
  const uint8_t length = static_cast<uint8_t>(Extended(request, 1));
  // Word 0 stands for no additional detail, so only the reason is sent.
  auto refuse = [&](uint16_t reason, size_t word = 0, uint16_t value = 0) {
    QvsMailbox answer = RefusalOf(request, reason);
    if (word != 0) SetExtended(answer, word, value);
    answers.push_back(answer);
  };
  const std::vector<uint8_t>* record = nullptr;
  if (state.run.database.complete)
    for (const auto& [station, bytes] : state.run.database.slaves)
      if (station == address) record = &bytes;
  const auto slave = std::find_if(state.slaves.begin(), state.slaves.end(),
                                  [&](const SimSlave& s) { return s.address == address && s.present; });
  if (record == nullptr || slave == state.slaves.end()) return refuse(kReadWriteError, 6, kNoResponse);
  // The size is tested first because the flag sits in the record's third byte.
  if (record->size() < 3 || ((*record)[2] & 0x08) == 0) return refuse(kNotDpv1);
  if (state.memory.At(Area::Fieldbus, kFieldbusOperationMode) != kModeOperate)
    return refuse(kReadWriteError, 6, kNotInDataExchange);
  if (length == 0 || length > kMaxRecord || (write && Get(request, kDataSize) != length)) return refuse(kLengthRange);
  if (slot > kMaxSlot) return refuse(kDpv1Error, 5, static_cast<uint16_t>(kInvalidSlot << 8));
  // Station 5, slot 3, index 10 gives 0x05030A, so no two records share a key.
  const uint32_t key = (uint32_t{address} << 16) | (uint32_t{slot} << 8) | index;
  QvsMailbox answer = AnswerTo(request);
  if (write) {
    // Replaces the whole record, so a shorter write also shortens it.
    state.bus.records[key].assign(Data(request), Data(request) + length);
    Set(answer, kDataSize, 0);
  } else {
    const auto found = state.bus.records.find(key);
    if (found == state.bus.records.end()) return refuse(kDpv1Error, 5, static_cast<uint16_t>(kInvalidIndex << 8));
    // Asking for 16 bytes of a 4-byte record returns 4, and the answer's data size says so.
    const size_t n = std::min<size_t>(length, found->second.size());
    std::copy_n(found->second.begin(), n, Data(answer));
    Set(answer, kDataSize, static_cast<uint16_t>(n));
  }
  answers.push_back(answer);
}

}  // namespace

void AddDpv1Commands(FieldbusCommands& fieldbus) {
  fieldbus.Add(kRead, &Transfer);
  fieldbus.Add(kWrite, &Transfer);
}

}  // namespace sim
