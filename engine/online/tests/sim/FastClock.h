// The clock of the end-to-end tests: real time for the module's answers, but
// the engine's fixed waits (the module's settle time, the pauses between
// polls) shortened to a millisecond.
#pragma once

#include <chrono>
#include <cstdint>

#include "online/Clock.h"

namespace simtest {

class FastClock final : public pb::online::Clock {
 public:
  uint64_t NowMs() override { return system_.NowMs(); }
  void SleepMs(uint32_t ms) override { system_.SleepMs(ms > 0 ? 1 : 0); }
  std::chrono::system_clock::time_point WallNow() override { return system_.WallNow(); }

 private:
  pb::online::SystemClock system_;
};

}  // namespace simtest
