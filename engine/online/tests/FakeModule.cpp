/*
 * Stands in for the link library inside the test process. Attach puts plain C functions into the
 * engine's link binding, and these forward to the module registered in g_current. Send records a
 * request and then either applies a scripted failure or lets Answer update the received database
 * and queue a reply; Receive hands out what Send left, one mail for each call. Time moves on the
 * shared FakeClock with each exchange. The mutex covers the work inside these calls, while the
 * public script and result fields are open to the test without it.
 */
#include "FakeModule.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "state/Engine.h"

namespace fake {

namespace {

// The link functions carry no context argument, so the target has to be global. The module
// constructed last takes the place.
FakeModule* g_current = nullptr;

uint32_t CSelect(int32_t id, QVS_PATH* path) {
  return Current().Select(id, path);
}
uint32_t CUserSelect(int32_t* id, QVS_PATH* path) {
  return Current().UserSelect(id, path);
}
uint32_t CDestroy(QVS_PATH path) {
  return Current().Destroy(path);
}
uint32_t CSend(QVS_PATH path, QvsMailbox* mail, uint16_t) {
  return Current().Send(path, mail);
}
uint32_t CReceive(QVS_PATH path, QvsMailbox* mail, uint16_t) {
  return Current().Receive(path, mail);
}
uint32_t CPathName(QVS_PATH, char* text, uint32_t capacity) {
  std::snprintf(text, capacity, "fake path");
  return 0;
}

// Starts from a copy so that the fields not touched here, such as the command and the extended
// words, are echoed. Clearing the request bit turns it into an answer, and the request's data is
// dropped.
MailboxMessage AnswerOf(const MailboxMessage& request) {
  MailboxMessage a = request;
  a.iInfo = static_cast<uint16_t>(request.iInfo & ~pb::kInfoRequest);
  a.iDataSize = 0;
  a.abyData.fill(0);
  return a;
}

}  // namespace

// No real time passes, so the yield gives other threads a chance to run while a caller polls in a
// loop. Time added by Advance does not count as slept.
void FakeClock::SleepMs(uint32_t ms) {
  now_ += ms;
  slept_ += ms;
  std::this_thread::yield();
}

FakeModule& Current() {
  return *g_current;
}

// Works from the top bit down, with no start value or final inversion of its own; the caller
// supplies both. With reg 0 and the byte 0x01, the register becomes 0x01000000, seven shifts make
// it 0x80000000, and the eighth shifts that bit out and leaves 0x04C11DB7.
uint32_t BitwiseCrcRegister(uint32_t reg, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    reg ^= uint32_t{data[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : (reg << 1);
  }
  return reg;
}

FakeModule::FakeModule() {
  g_current = this;
}
FakeModule::~FakeModule() {
  // A module constructed later may already have taken the place and must stay reachable.
  if (g_current == this) g_current = nullptr;
}

void FakeModule::Attach(pb::Engine& engine, std::shared_ptr<FakeClock> clock) {
  clock_ = clock;
  engine.online.clock = clock;
  auto& link = engine.frame.link;
  link.selectPath = &CSelect;
  link.userSelectPath = &CUserSelect;
  link.destroyPath = &CDestroy;
  link.sendMail = &CSend;
  link.receiveMail = &CReceive;
  link.pathName = &CPathName;
}

void FakeModule::Inject(const Injection& injection) {
  std::lock_guard lock(mutex_);
  injections_.push_back(injection);
}

std::vector<MailboxMessage> FakeModule::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<uint16_t> FakeModule::SentCommands() const {
  std::vector<uint16_t> out;
  for (const auto& m : Sent()) out.push_back(m.iCommand);
  return out;
}

void FakeModule::ClearSent() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

// Chains the pieces: each inverted result is the start register of the next piece. A station's
// address byte follows its record, and stations count in the order their first frames arrived, not
// in the address order of the map.
uint32_t FakeModule::RecomputedChecksum() const {
  std::lock_guard lock(mutex_);
  uint32_t c = ~BitwiseCrcRegister(0xFFFFFFFFu, masterRecord.data(), masterRecord.size());
  for (uint8_t address : slaveOrder) {
    const auto& record = slaveRecords.at(address);
    c = ~BitwiseCrcRegister(c, record.data(), record.size());
    c = ~BitwiseCrcRegister(c, &address, 1);
  }
  return c;
}

uint32_t FakeModule::Select(int32_t id, QVS_PATH* path) {
  std::lock_guard lock(mutex_);
  // Noted before the checks, so a refused selection shows up in lastPathId too.
  lastPathId_ = id;
  if (auto it = selectStatusById.find(id); it != selectStatusById.end() && it->second != 0) return it->second;
  if (!serialById.contains(id)) return 5;
  // The address of a heap integer serves as the handle. It is kept until the module is destroyed,
  // so a closed path's handle cannot reappear as a new one.
  handles_.push_back(std::make_unique<int>(id));
  *path = reinterpret_cast<QVS_PATH>(handles_.back().get());
  paths_[*path] = id;
  ++openPaths_;
  return 0;
}

uint32_t FakeModule::UserSelect(int32_t* id, QVS_PATH* path) {
  {
    // The lock must end with this block, because Select takes the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    userEntryId = *id;
    if (userSelectStatus != 0) return userSelectStatus;
    *id = userChoice;
  }
  return Select(*id, path);
}

uint32_t FakeModule::Destroy(QVS_PATH path) {
  std::lock_guard lock(mutex_);
  // Destroying an unknown or already closed handle still returns 0 but leaves the counters alone.
  if (paths_.erase(path) > 0) {
    --openPaths_;
    ++destroyed_;
  }
  queue_.clear();
  return 0;
}

// The oldest matching entry wins. A count of 2 serves two requests and is then erased, a negative
// count stays for good, and 0 matches nothing. The copy is made first because erasing invalidates
// the iterator. The caller must hold the lock.
std::optional<Injection> FakeModule::TakeInjection(const MailboxMessage& request, Injection::Kind kind) {
  for (auto it = injections_.begin(); it != injections_.end(); ++it) {
    if (it->kind == kind && it->info == request.iInfo && it->command == request.iCommand && it->count != 0) {
      Injection taken = *it;
      if (it->count > 0 && --it->count == 0) injections_.erase(it);
      return taken;
    }
  }
  return std::nullopt;
}

uint32_t FakeModule::Send(QVS_PATH path, const QvsMailbox* wire) {
  const MailboxMessage request = MailboxMessage::FromWire(*wire);
  // Runs before the request is recorded, so a callback that looks at Sent does not find it there
  // yet.
  if (beforeRequest) beforeRequest(request);
  std::lock_guard lock(mutex_);
  sent_.push_back(request);
  if (clock_) clock_->Advance(msPerExchange);
  const auto it = paths_.find(path);
  if (it == paths_.end()) return 0x1003;
  // Checked ahead of the acknowledgement exit, so sending an acknowledgement can be made to fail
  // as well.
  if (auto inj = TakeInjection(request, Injection::SendStatus)) return inj->status;
  if ((request.iInfo & pb::kInfoRequest) == 0) return 0;  // an acknowledgement
  // The send itself succeeds; the status waits for the next Receive, and no answer is queued.
  if (auto inj = TakeInjection(request, Injection::ReceiveStatus)) {
    pendingReceiveStatus_ = inj->status;
    return 0;
  }
  // A fault bypasses Answer, so a refused request leaves the recorded database and the operation
  // mode unchanged.
  if (auto inj = TakeInjection(request, Injection::Fault)) {
    MailboxMessage fault = AnswerOf(request);
    fault.iInfo = inj->faultInfo;
    fault.aiExtended[7] = inj->faultReason;
    queue_.push_back(fault);
    return 0;
  }
  // Both alarm mails go into the queue ahead of the real answer, so the receiver has to get past
  // them to find it.
  if (TakeInjection(request, Injection::AlarmFirst)) {
    MailboxMessage alarm;
    alarm.iId = 0x0077;
    alarm.iInfo = 0x0002;
    alarm.iCommand = pb::kCmdAlarmIndication;
    alarm.aiExtended = {0x1234, 0x0506, 0x0708, 0, 0, 0, 0, 0x0009};
    alarm.iDataSize = 2;
    alarm.abyData[0] = 0xAB;
    alarm.abyData[1] = 0xCD;
    queue_.push_back(alarm);
    MailboxMessage confirmation;
    confirmation.iInfo = 0x0002;
    confirmation.iCommand = pb::kCmdAlarmConfirmation;
    queue_.push_back(confirmation);
  }
  Answer(request, it->second);
  return 0;
}

uint32_t FakeModule::Receive(QVS_PATH path, QvsMailbox* wire) {
  std::lock_guard lock(mutex_);
  if (clock_) clock_->Advance(msPerExchange);
  if (!paths_.contains(path)) return 0x1003;
  if (pendingReceiveStatus_) {
    const uint32_t status = *pendingReceiveStatus_;
    pendingReceiveStatus_.reset();
    return status;
  }
  if (queue_.empty()) return 0x1001;
  *wire = queue_.front().ToWire();
  queue_.pop_front();
  return 0;
}

void FakeModule::Answer(const MailboxMessage& request, int32_t pathId) {
  using namespace pb;
  using namespace pb::online;
  MailboxMessage a = AnswerOf(request);
  const auto data = request.Data();
  switch (request.iInfo & 0xFF) {
    case kFamilyMemory:
      if (request.iCommand == kCmdReadControl) {
        a.iDataSize = request.aiExtended[1];
        // Fills a counting pattern 1, 2, 3 and so on, within the array even if more bytes were
        // asked for. The serial number then overwrites it from byte 6.
        for (size_t i = 0; i < a.iDataSize && i < a.abyData.size(); ++i) a.abyData[i] = static_cast<uint8_t>(i + 1);
        PutBe32(&a.abyData[6], serialById[pathId]);
      } else if (request.iCommand == kCmdReadFbOut && request.aiExtended[0] == 0x30) {
        a.iDataSize = 1;
        a.abyData[0] = operationMode;
      }
      break;
    case kFamilyModule:
      startupData.emplace_back(data.begin(), data.end());
      break;
    case kFamilyFieldbus:
      switch (request.iCommand) {
        case kCmdFbInit:
          startupData.emplace_back(data.begin(), data.end());
          break;
        case kCmdSetOperationMode:
          operationMode = request.aiExtended[0] == kModeRequestStop ? kModeByteStop : kModeByteOperate;
          break;
        case kCmdStartDatabaseDownload:
          downloadStarted = true;
          break;
        case kCmdDeleteDatabase:
          databaseDeleted = true;
          masterRecord.clear();
          slaveRecords.clear();
          slaveOrder.clear();
          endChecksumText.clear();
          break;
        case kCmdMasterRecordDownload:
          masterRecord.assign(data.begin(), data.end());
          break;
        case kCmdSlaveRecordDownload: {
          // The high byte is the station and the low byte the frame number: 0x1101 is frame 1 of
          // station 17 and starts its record afresh, while 0x1102 appends to it.
          const uint8_t station = static_cast<uint8_t>(request.aiExtended[0] >> 8);
          auto& record = slaveRecords[station];
          if ((request.aiExtended[0] & 0xFF) == 1) {
            record.clear();
            slaveOrder.push_back(station);
          }
          record.insert(record.end(), data.begin(), data.end());
          break;
        }
        case kCmdEndDatabaseDownload:
          endChecksumText.assign(reinterpret_cast<const char*>(data.data()), data.size());
          break;
        case kCmdGetDatabaseInfo:
          a.aiExtended[7] = databaseInfoExt7;
          break;
        case kCmdGetMasterDiag:
          if (busyDiagAnswers != 0) {
            // A negative count is not decremented, so the refusals go on until the test changes
            // it.
            if (busyDiagAnswers > 0) --busyDiagAnswers;
            a.iInfo = kInfoApplicationRefusal;
            a.aiExtended[7] = kRefusalBusy;
          }
          break;
        case kCmdGetSlaveConfig:
          a.SetData(slaveConfig);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  queue_.push_back(a);
}

}  // namespace fake
