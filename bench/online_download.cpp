// A configuration download of 125 slaves through the link library into the
// simulated master module, over the driver path and over the serial path.
// Reports download steps per second and, for the serial path, the bytes that
// crossed the line against what a 19200 bit/s line carries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "OnlineBenchProject.h"
#include "PeakMemory.h"
#include "online/Download.h"
#include "online/Link.h"
#include "online/ModulePath.h"
#include "state/Engine.h"
#include "state/Setup.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kDriverPath = 1;
constexpr int32_t kSerialPath = 2;
constexpr int kSlaves = 125;
// 19200 bit/s, 8 data bits, no parity, 1 stop bit: 10 bits per byte.
constexpr double kLineBytesPerSecond = 19200.0 / 10.0;

pb::ModuleRecord Module(std::vector<uint8_t> cfg, int32_t in, int32_t out, size_t prm) {
  pb::ModuleRecord m;
  m.Name = "module";
  m.CfgData = std::move(cfg);
  m.AnalyzeCfgData();
  m.InputDPRAddress = in;
  m.OutputDPRAddress = out;
  m.m_FinalUserPrmData.assign(prm, 0x5A);
  return m;
}

void SetUpProject(const std::string& folder, int32_t pathId) {
  pb::MasterRecord& m =
      bench::SetUpMasterSystem(folder, pathId, pathId == kDriverPath ? 0x00A10001 : 0x00A10002, 0x7A01);
  pb::Engine& e = pb::GetEngine();
  e.gsd.GsdLibrary[1].MAX_DIAG_DATA_LEN = 32;
  m.Name = "Master";
  m.PB_Name = "Bus";
  m.Block.StationAddress = 0;
  // Each slave: four modules with 4 bytes in, 4 bytes out, 2 + 2 in/out and
  // 16 bytes in, and 40 user parameter bytes.
  for (int s = 0; s < kSlaves; ++s) {
    pb::SlaveRecord slave;
    slave.Address = static_cast<uint32_t>(s + 1);
    slave.Name = "slave";
    slave.GSDFileName = "slave.gsd";
    slave.GlobalModule.m_FinalUserPrmData.assign(8, 0x80);
    const int32_t in = s * 22;
    const int32_t out = s * 6;
    slave.Modules.push_back(Module({0x13}, in, 0, 8));
    slave.Modules.push_back(Module({0x23}, 0, out, 8));
    slave.Modules.push_back(Module({0x31}, in + 4, out + 4, 8));
    slave.Modules.push_back(Module({0x1F}, in + 6, 0, 8));
    m.Slaves.push_back(std::move(slave));
  }
}

// The bytes of one serial exchange: the request frame and the answer frame,
// each its data and 35 bytes of sequence byte, header and CRC.
int64_t SerialBytes(uint16_t requestData, uint16_t answerData) {
  return 35 + requestData + 35 + answerData;
}

int64_t SerialBytesOfDownload(const pb::DownloadDatabase& db) {
  int64_t bytes = SerialBytes(0, 1);  // operation mode
  bytes += SerialBytes(0, 0) * 2;     // start of download, delete
  bytes += SerialBytes(96, 0);        // master record
  for (const auto& [address, record] : db.slaves)
    for (size_t from = 0; from < record.packed.size(); from += 256)
      bytes += SerialBytes(static_cast<uint16_t>(std::min<size_t>(256, record.packed.size() - from)), 0);
  bytes += SerialBytes(8, 0);  // end with the checksum
  return bytes;
}

void BM_Download125Slaves(benchmark::State& state) {
  const int32_t pathId = static_cast<int32_t>(state.range(0));
  std::string templ = (fs::temp_directory_path() / "onlinebench-XXXXXX").string();
  const std::string folder = ::mkdtemp(templ.data());
  SetUpProject(folder, pathId);
  pb::Engine& engine = pb::GetEngine();
  int64_t steps = 0;
  int64_t lineBytes = 0;
  bench::ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    engine.project.CurrentMaster = 0;
    if (pb::online::OpenModulePath(engine) < 0) {
      state.SkipWithError("no path to the simulated module");
      break;
    }
    engine.online.remainingSteps = kSlaves + 2;
    state.ResumeTiming();
    const int32_t result = pb::online::DownloadThread(engine, pb::online::DownloadMode::Download);
    if (result != 1) {
      state.SkipWithError("download failed");
      break;
    }
    steps += kSlaves + 2;
  }
  bench::ReportPeakMemory(state);
  pb::DownloadDatabase db;
  pb::BuildDownloadDatabase(engine, db);
  lineBytes = SerialBytesOfDownload(db) * static_cast<int64_t>(state.iterations());
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  if (pathId == kSerialPath) {
    state.counters["line_bytes"] = static_cast<double>(SerialBytesOfDownload(db));
    state.counters["line_bytes_per_s"] =
        benchmark::Counter(static_cast<double>(lineBytes), benchmark::Counter::kIsRate);
    // Seconds the same bytes need on a real 19200 bit/s line.
    state.counters["s_at_19200"] = static_cast<double>(SerialBytesOfDownload(db)) / kLineBytesPerSecond;
  }
  pb::online::EndInit(engine);
  pb::GetEngine().frame.link.Unload();
  pb::ResetEngineForTests();
  fs::remove_all(folder);
}

BENCHMARK(BM_Download125Slaves)
    ->Arg(kDriverPath)
    ->Arg(kSerialPath)
    ->ArgName("path")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
