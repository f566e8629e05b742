// Monitor mode: entering and leaving it (PBCORE_MonitorModify), the monitor
// thread that refreshes the process images and the station diagnosis, the
// program's side of the mail lock and the stop of the thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "online/MonitorState.h"

namespace pb {
struct OnlineEngine;
class MasterRecord;
}  // namespace pb

namespace pb::online {

// MonitorModifyMode bits.
inline constexpr int32_t kMonitorEnter = 0x1;
inline constexpr int32_t kMonitorKeepOperationMode = 0x2;

// PBCORE_MonitorModify. 1 (or the non-negative result of opening the path or
// of the module start-up), -17, -12, -8, -20, or a negative result passed on.
int32_t MonitorModify(OnlineEngine& engine, int32_t mode, int32_t masterNo);

// Ends a running monitor thread and waits until it has ended. Never call it
// while holding the mail lock: the thread may be waiting for that lock.
void StopMonitorThread(OnlineEngine& engine);

// Ends the monitor thread when it runs for another master system than
// `masterNo` (1 to 16): that master system's path is about to close.
void StopMonitorOfOtherMaster(OnlineEngine& engine, int32_t masterNo);

// The program's ownership of the mail lock for one request (or a short
// series). Released when it goes out of scope.
class MailLock {
 public:
  MailLock(MailLock&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
  MailLock& operator=(MailLock&&) = delete;
  MailLock(const MailLock&) = delete;
  ~MailLock() { Release(); }
  // Gives the lock up early (before stopping the thread, for example).
  void Release();

 private:
  friend std::optional<MailLock> AcquireMailMutex(OnlineEngine& engine);
  explicit MailLock(MonitorState* state) : state_(state) {}
  MonitorState* state_;  // null when nothing is held
};

// Waits for the mail lock. Empty (request refused, -1) when
// the monitor thread has ended on a link failure. Before the first monitor
// call the locks do not exist and the request goes on without one.
std::optional<MailLock> AcquireMailMutex(OnlineEngine& engine);

// Bytes in use in one direction of a master: one more than the highest taken
// cell of its memory map below its address size; 0 when none is taken.
uint32_t BytesInUse(const MasterRecord& master, bool output);

// Copies out of the monitor's data, under its lock.
MonitorSummary ReadMonitorSummary(const OnlineEngine& engine);
SlaveDiagEntry ReadDiagEntry(const OnlineEngine& engine, uint32_t stationAddress);
// Bytes of an image; false (nothing copied) when the range leaves the image.
bool ReadImage(const OnlineEngine& engine, bool output, size_t offset, std::span<uint8_t> out);

}  // namespace pb::online
