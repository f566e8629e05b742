/*
 * Takes elapsed time and wall time from two separate standard clocks.
 */
#include "online/Clock.h"

#include <thread>

namespace pb::online {

uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  // The epoch is unspecified, so only differences between readings mean anything.
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::chrono::system_clock::time_point SystemClock::WallNow() {
  // Can jump when the system time is set.
  return std::chrono::system_clock::now();
}

}  // namespace pb::online
