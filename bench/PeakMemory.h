// Peak resident memory beside each benchmark's time. The kernel's high-water
// mark of this process is reset when a benchmark starts its timed loop, so the
// figure is the peak of that benchmark (the process's own baseline included).
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace bench {

inline void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// A figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB; 0 when it cannot be read.
inline double StatusMB(const std::string& wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// The high-water mark of resident memory since the last reset.
inline double PeakMemoryMB() {
  return StatusMB("VmHWM:");
}

inline double ResidentMemoryMB() {
  return StatusMB("VmRSS:");
}

inline void ReportPeakMemory(benchmark::State& state) {
  state.counters["peak_MB"] = PeakMemoryMB();
}

}  // namespace bench
