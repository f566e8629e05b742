/*
 * Backs the clock interface with the standard steady clock, whose readings never run backwards, so
 * differences between them measure elapsed time; callers share one instance.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace qvm {

namespace {

class SteadyClock final : public Clock {
 public:
  uint64_t NowMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace qvm
