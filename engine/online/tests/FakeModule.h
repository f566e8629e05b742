// An in-process stand-in for the link library and a master module behind it,
// scripted by the online tests. The engine's link binding is pointed at its
// functions; it answers like a module and lets a test inject failures.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Mailbox.h"
#include "online/Clock.h"

namespace pb {
struct Engine;
}

namespace fake {

using pb::MailboxMessage;

// A clock whose time only moves when someone sleeps or the module answers.
class FakeClock final : public pb::online::Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override;
  std::chrono::system_clock::time_point WallNow() override { return wall_; }
  void Advance(uint64_t ms) { now_ += ms; }
  uint64_t slept() const { return slept_; }
  void SetWall(std::chrono::system_clock::time_point t) { wall_ = t; }

 private:
  std::atomic<uint64_t> now_{1000};
  std::atomic<uint64_t> slept_{0};
  std::chrono::system_clock::time_point wall_ = std::chrono::system_clock::from_time_t(1797000000);
};

// What the module does with one request instead of its normal answer.
struct Injection {
  uint16_t info = 0;  // request iInfo and iCommand to match
  uint16_t command = 0;
  int count = 1;
  enum Kind { SendStatus, ReceiveStatus, Fault, AlarmFirst } kind = Fault;
  uint32_t status = 0;            // SendStatus / ReceiveStatus
  uint16_t faultInfo = 0x8F02;    // Fault
  uint16_t faultReason = 0x00FF;  // Fault: aiExtended[7]
};

class FakeModule {
 public:
  FakeModule();
  ~FakeModule();

  // Points the engine's link binding at this module and its clock at `clock`.
  void Attach(pb::Engine& engine, std::shared_ptr<FakeClock> clock);

  void Inject(const Injection& injection);

  // The requests the engine sent (acknowledgements included), in order.
  std::vector<MailboxMessage> Sent() const;
  std::vector<uint16_t> SentCommands() const;
  void ClearSent();

  // Module behaviour.
  std::map<int32_t, uint32_t> serialById = {{7, 0x12345678u}, {9, 0xCAFE0001u}};
  int32_t userChoice = 9;         // identifier the "user" picks
  uint32_t userSelectStatus = 0;  // status of the user's selection
  int32_t userEntryId = -1;       // identifier the last selection was offered
  std::map<int32_t, uint32_t> selectStatusById;
  uint8_t operationMode = 0x40;  // STOP
  std::atomic<int> busyDiagAnswers{0};  // master diagnosis answers busy this often (-1: always)
  uint16_t databaseInfoExt7 = 0;
  std::vector<uint8_t> slaveConfig = {0x13, 0x23, 0x30};
  uint64_t msPerExchange = 10;

  // The database the module received.
  std::vector<uint8_t> masterRecord;
  std::map<uint8_t, std::vector<uint8_t>> slaveRecords;  // station address -> reassembled frames
  std::vector<uint8_t> slaveOrder;
  std::string endChecksumText;
  bool databaseDeleted = false;
  bool downloadStarted = false;
  std::vector<std::vector<uint8_t>> startupData;  // data of every module-command / FB_INIT request

  // The checksum recomputed here, with a plain bitwise CRC, over what was received.
  uint32_t RecomputedChecksum() const;

  // Called with every request before the module takes it, outside its lock
  // (a test may hold a worker thread here).
  std::function<void(const MailboxMessage&)> beforeRequest;

  int openPaths() const { return openPaths_; }
  int destroyCount() const { return destroyed_; }
  int32_t lastPathId() const { return lastPathId_; }

  // Called from the C entry points.
  uint32_t Select(int32_t id, QVS_PATH* path);
  uint32_t UserSelect(int32_t* id, QVS_PATH* path);
  uint32_t Destroy(QVS_PATH path);
  uint32_t Send(QVS_PATH path, const QvsMailbox* mail);
  uint32_t Receive(QVS_PATH path, QvsMailbox* mail);

 private:
  std::optional<Injection> TakeInjection(const MailboxMessage& request, Injection::Kind kind);
  void Answer(const MailboxMessage& request, int32_t pathId);

  mutable std::mutex mutex_;
  std::shared_ptr<FakeClock> clock_;
  std::vector<Injection> injections_;
  std::vector<MailboxMessage> sent_;
  std::deque<MailboxMessage> queue_;
  std::map<QVS_PATH, int32_t> paths_;
  std::vector<std::unique_ptr<int>> handles_;
  std::optional<uint32_t> pendingReceiveStatus_;
  int openPaths_ = 0;
  int destroyed_ = 0;
  int32_t lastPathId_ = 0;
};

// The one module the C entry points reach.
FakeModule& Current();

// Plain bitwise CRC-32/BZIP2 steps, independent of the engine's table.
uint32_t BitwiseCrcRegister(uint32_t reg, const uint8_t* data, size_t size);

}  // namespace fake
