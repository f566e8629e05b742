// One monitor cycle with 125 configured slaves that all report diagnosis
// (none of them is on the simulated bus, so each one's diagnosis is read in
// every cycle), through the link library and the simulated module on the
// driver path. The time measured is the CPU time of the monitor thread per
// cycle, which takes the module's answers on the same thread; the counter
// idle_percent is what is left of the 100 ms cycle on one core.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "OnlineBenchProject.h"
#include "PeakMemory.h"
#include "online/Download.h"
#include "online/Monitor.h"
#include "pbcore.h"
#include "state/Engine.h"
#include "state/Setup.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kDriverPath = 1;
constexpr int kSlaves = 125;
constexpr double kCycleMs = 100.0;

double ThreadCpuMs(std::thread& thread) {
  clockid_t id;
  if (pthread_getcpuclockid(thread.native_handle(), &id) != 0) return 0;
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

uint32_t Cycles() {
  return pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles;
}

void SetUpProject(const std::string& folder) {
  pb::MasterRecord& m = bench::SetUpMasterSystem(folder, kDriverPath, 0x00A10001, 0x1234);
  m.Name = "Master1";
  m.PB_Name = "Bus 1";
  m.Block.StationAddress = 1;
  m.Adressing_Size_Inp = 1024;
  m.Adressing_Size_Outp = 1024;
  for (int i = 0; i < kSlaves; ++i) {
    pb::SlaveRecord s;
    s.Address = static_cast<uint32_t>(2 + i);
    s.Name = "slave";
    s.GSDFileName = "slave.gsd";
    s.GlobalModule.m_FinalUserPrmData = {0x80, 0x00, 0x00};
    pb::ModuleRecord module;
    module.Name = "module";
    module.CfgData = {0x13, 0x23};  // 4 bytes in, 4 bytes out
    module.AnalyzeCfgData();
    module.InputDPRAddress = 4 * i;
    module.OutputDPRAddress = 4 * i;
    for (int b = 0; b < 4; ++b) {
      m.InputMap.cells[static_cast<size_t>(4 * i + b)] = 0;
      m.OutputMap.cells[static_cast<size_t>(4 * i + b)] = 0;
    }
    s.Modules.push_back(module);
    m.Slaves.push_back(s);
  }
}

void BM_MonitorCycle125Slaves(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("trellan-bench-monitor-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  SetUpProject(folder.string());
  pb::Engine& e = pb::GetEngine();
  if (PBCORE_CfgDownload(1) < 0) {
    state.SkipWithError("download did not start");
    return;
  }
  pb::online::JoinDownloadThread(e);
  int32_t remaining = 0;
  if (PBCORE_GetDownloadProgress(&remaining) < 0 || PBCORE_MonitorModify(1, 1) < 0) {
    state.SkipWithError("monitor mode not entered");
    return;
  }
  std::thread& thread = e.online.monitor.thread;
  while (Cycles() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double total = 0;
  bench::ResetPeakMemory();
  for (auto _ : state) {
    const uint32_t start = Cycles();
    const double cpu = ThreadCpuMs(thread);
    while (Cycles() == start) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const uint32_t done = Cycles() - start;
    const double perCycle = (ThreadCpuMs(thread) - cpu) / done;
    total += perCycle;
    state.SetIterationTime(perCycle / 1e3);
  }
  bench::ReportPeakMemory(state);
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_cycle"] = mean;
  state.counters["idle_percent"] = 100.0 * (1.0 - mean / kCycleMs);
  PBCORE_MonitorModify(0, 1);
  PBCORE_Exit();
  pb::ResetEngineForTests();
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_MonitorCycle125Slaves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
