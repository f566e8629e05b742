#pragma once

#include <cstdint>

namespace qvm {

// Every wait of the serial protocol goes through this seam, so that tests can
// run the protocol's windows and retries on a clock of their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// The monotonic clock of the process.
Clock& SystemClock();

}  // namespace qvm
