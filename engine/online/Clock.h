// The one place the online code asks for the time and waits. Tests install a
// clock of their own so that fixed waits and module time-outs pass at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace pb::online {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a steady clock (for elapsed times).
  virtual uint64_t NowMs() = 0;
  // Blocks the calling thread for about `ms` milliseconds.
  virtual void SleepMs(uint32_t ms) = 0;
  // Wall-clock time for the log time stamps.
  virtual std::chrono::system_clock::time_point WallNow() = 0;
};

class SystemClock final : public Clock {
 public:
  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  std::chrono::system_clock::time_point WallNow() override;
};

}  // namespace pb::online
