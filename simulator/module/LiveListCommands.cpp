/*
 * Adds three commands to the fieldbus family: the list of stations on the bus, the diagnosis of
 * other masters and the change of a slave's address. The diagnosis handler takes the place of the
 * family's own and passes on the requests it does not answer itself. The address change uses the
 * same station list to find out whether an address is free, and changes the slave in the module
 * state, so the next list shows it at its new place.
 */
#include "LiveListCommands.h"

#include <algorithm>
#include <array>

#include "FieldbusCommands.h"
#include "ModuleState.h"
#include "SimMail.h"

namespace sim {

namespace {

constexpr uint16_t kGetLiveList = 0x18;
constexpr uint16_t kSetSlaveAddress = 0x06;
constexpr uint16_t kOtherMasterMarker = 0x7F;
constexpr size_t kStations = 127;
constexpr uint8_t kNoStation = 0xFF;
constexpr uint8_t kSlave = 0;
constexpr uint8_t kMaster = 1;
constexpr uint8_t kOtherMaster = 2;
// The bus service's refusal of a new address, and its reasons.
constexpr uint16_t kBusServiceRefusal = 0x8030;
constexpr uint16_t kLocked = 2;
constexpr uint16_t kAddressTaken = 3;
constexpr uint16_t kNoResponse = 9;
constexpr uint16_t kWrongIdent = 15;

// The handler that was registered before this file's GetMasterDiag. There is one pointer for the
// whole program, shared by all command families.
FieldbusCommands::Handler ownMasterDiag = nullptr;

// One byte per station address, 0 to 126. Later steps overwrite earlier ones: another master hides
// a slave at the same address, and the module's own master hides both. A slave that is not present
// is left out, so its address counts as free.
std::array<uint8_t, kStations> LiveList(const ModuleState& state) {
  std::array<uint8_t, kStations> list;
  list.fill(kNoStation);
  for (const SimSlave& slave : state.slaves)
    if (slave.present && slave.address < kStations) list[slave.address] = kSlave;
  for (const auto& [address, ident] : state.bus.otherMasters)
    if (address < kStations) list[address] = kOtherMaster;
  const auto& record = state.run.database.masterRecord;
  // The module's own address is byte 2 of the master record, used only once the download is
  // complete.
  if (state.run.database.complete && record.size() > 2 && record[2] < kStations) list[record[2]] = kMaster;
  return list;
}

void GetLiveList(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const auto list = LiveList(state);
  QvsMailbox answer = AnswerTo(request);
  std::copy(list.begin(), list.end(), Data(answer));
  Set(answer, kDataSize, static_cast<uint16_t>(list.size()));
  answers.push_back(answer);
}

// Another master's diagnosis carries its ident number at bytes 4 and 5; the
// module's own goes to the start-up's handler.
void GetMasterDiag(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const uint8_t address = static_cast<uint8_t>(Extended(request, 0) >> 8);
  const auto other = state.bus.otherMasters.find(address);
  // Both conditions must hold for an answer from here: the marker in the low byte and a known
  // master at the address in the high byte.
  if ((Extended(request, 0) & 0xFF) != kOtherMasterMarker || other == state.bus.otherMasters.end()) {
    if (ownMasterDiag != nullptr) return ownMasterDiag(state, request, answers);
    answers.push_back(RefusalOf(request, kRefuseUnknownCommand));
    return;
  }
  QvsMailbox answer = AnswerTo(request);
  uint8_t* data = Data(answer);
  data[0] = address;
  data[1] = kModeOperate;
  data[2] = 0;
  // High byte first: ident 0x1234 gives 0x12 in data[3] and 0x34 in data[4], the fourth and fifth
  // bytes counted from one.
  data[3] = static_cast<uint8_t>(other->second >> 8);
  data[4] = static_cast<uint8_t>(other->second);
  Set(answer, kDataSize, 5);
  answers.push_back(answer);
}

void SetSlaveAddress(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const uint8_t current = static_cast<uint8_t>(Extended(request, 0) >> 8);
  const uint8_t wanted = static_cast<uint8_t>(Extended(request, 0) & 0xFF);
  const uint16_t ident = Extended(request, 1);
  const bool lock = (Extended(request, 2) & 0x0100) != 0;
  QvsMailbox answer = AnswerTo(request);
  // A refusal here is the normal answer mail with the reason in extended word 4 and the service
  // code in word 6, not one built by RefusalOf.
  auto refuse = [&](uint16_t reason) {
    SetExtended(answer, 4, reason);
    SetExtended(answer, 6, kBusServiceRefusal);
    answers.push_back(answer);
  };
  const auto slave = std::find_if(state.slaves.begin(), state.slaves.end(),
                                  [&](const SimSlave& s) { return s.address == current && s.present; });
  // The first check that fails decides the reason: no such slave, then wrong ident, then locked,
  // then address taken.
  if (slave == state.slaves.end()) return refuse(kNoResponse);
  if (slave->identNumber != ident) return refuse(kWrongIdent);
  if (state.bus.addressLocked.count(current) != 0) return refuse(kLocked);
  // Keeping the current address is allowed, which lets a request set just the lock. The limit of
  // 125 is tested first, so the index stays inside the 127 entries. A first word of 0x0509 moves
  // station 5 to 9 if nothing is listed at 9.
  if (wanted != current && (wanted > 125 || LiveList(state)[wanted] != kNoStation)) return refuse(kAddressTaken);
  slave->address = wanted;
  // The lock is stored under the new address, since a later request will name the slave by that
  // one.
  if (lock) state.bus.addressLocked.insert(wanted);
  answers.push_back(answer);
}

}  // namespace

void AddLiveListCommands(FieldbusCommands& fieldbus) {
  // Must come before the Add of the same code below. Call this once per family: a second call
  // would find this file's own GetMasterDiag, which would then call itself.
  ownMasterDiag = fieldbus.Find(FieldbusCommands::kGetMasterDiag);
  fieldbus.Add(kGetLiveList, &GetLiveList);
  fieldbus.Add(FieldbusCommands::kGetMasterDiag, &GetMasterDiag);
  fieldbus.Add(kSetSlaveAddress, &SetSlaveAddress);
}

}  // namespace sim
