// Start-up cost of the device catalog: the program installs every GSD file of
// its catalog folder at each start, and the details of a file are read when it
// is first used. This installs a catalog of 1,000 files (copies of the vendors'
// files) and reads every one, reporting bytes per second and what freeing the
// library costs (as at the end of the process); and it holds a catalog of
// 5,000 files as the program's catalog does (installed, masters' properties
// read), reporting the memory it takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdSetup.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace {

namespace fs = std::filesystem;

struct Catalog {
  std::string folder;
  std::vector<std::string> paths;
  int64_t bytes = 0;

  explicit Catalog(size_t count) {
    std::string templ = (fs::temp_directory_path() / "gsdbench-XXXXXX").string();
    folder = ::mkdtemp(templ.data());
    std::vector<fs::path> sources;
    if (fs::is_directory(TRELLAN_GSD_REAL_DIR)) {
      for (const auto& e : fs::directory_iterator(TRELLAN_GSD_REAL_DIR)) sources.push_back(e.path());
    }
    std::sort(sources.begin(), sources.end());
    for (size_t i = 0; i < count && !sources.empty(); ++i) {
      const fs::path& source = sources[i % sources.size()];
      const std::string path = folder + "/" + std::to_string(i) + "_" + source.filename().string();
      fs::copy_file(source, path);
      paths.push_back(path);
      bytes += static_cast<int64_t>(fs::file_size(path));
    }
  }
  ~Catalog() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// The catalog of 5,000 files as the program holds it: each file installed and
// made current (its catalog path), the masters' model names read.
void BM_HoldCatalog5000(benchmark::State& state) {
  static Catalog catalog(5000);
  if (catalog.paths.empty()) {
    state.SkipWithError("no vendors' GSD files");
    return;
  }
  pb::Engine& engine = pb::GetEngine();
  pb::DeInstallAllGsd(engine);
  ::malloc_trim(0);
  bench::ResetPeakMemory();
  const double baseline = bench::PeakMemoryMB();
  for (auto _ : state) {
    pb::DeInstallAllGsd(engine);
    pb::ResetGsdForSetup(engine);
    for (const std::string& path : catalog.paths) {
      if (pb::InstallGsd(engine, path).result != 1) state.SkipWithError("a catalog file was refused");
      const std::string name = path.substr(path.rfind('/') + 1);
      const pb::GsdAnswer type = pb::SetCurrentGsdGetTreeViewPath(engine, name);
      if (type.result == 1) benchmark::DoNotOptimize(pb::GetGsdProperty(engine, 3));
    }
  }
  bench::ReportPeakMemory(state);
  // What the catalog itself holds: the peak above the process before it.
  state.counters["catalog_MB"] = bench::PeakMemoryMB() - baseline;
  state.SetBytesProcessed(state.iterations() * catalog.bytes);
  state.counters["files"] = static_cast<double>(catalog.paths.size());
}
BENCHMARK(BM_HoldCatalog5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstallAndReadCatalog(benchmark::State& state) {
  static Catalog catalog(1000);
  if (catalog.paths.empty()) {
    state.SkipWithError("no vendors' GSD files");
    return;
  }
  pb::Engine& engine = pb::GetEngine();
  bench::ResetPeakMemory();
  double freeSeconds = 0;
  for (auto _ : state) {
    const auto freeStart = std::chrono::steady_clock::now();
    pb::DeInstallAllGsd(engine);
    freeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - freeStart).count();
    pb::ResetGsdForSetup(engine);
    for (const std::string& path : catalog.paths) {
      const pb::GsdAnswer answer = pb::InstallGsd(engine, path);
      if (answer.result != 1) state.SkipWithError("a catalog file was refused");
      benchmark::DoNotOptimize(pb::ReadGsdEntry(engine, engine.gsd.CurrentGsdIndex));
    }
  }
  bench::ReportPeakMemory(state);
  // Freeing the full library of the previous round, per round.
  state.counters["free_ms"] = benchmark::Counter(freeSeconds * 1000.0 / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(state.iterations() * catalog.bytes);
  state.counters["files"] = static_cast<double>(catalog.paths.size());
}
BENCHMARK(BM_InstallAndReadCatalog)->Unit(benchmark::kMillisecond);

}  // namespace
