// A change of the GSD catalog with the largest project open (16 master
// systems of 125 stations of 8 modules), beside the load of that project: the
// catalog emptied and its two files installed again, and the installation of
// a file no master system names. A catalog change costs what it changes: the
// first a small part of the load (the stations' rules and bus times of every
// master system), the second next to nothing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "MaximalProject.h"
#include "pbcore.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int32_t Call(int32_t (*call)(PbcoreText*), const std::string& argument) {
  std::string buffer = argument;
  buffer.resize(PBCORE_TEXT_BOUND + 1, '\0');
  PbcoreText text{buffer.data(), static_cast<int32_t>(argument.size()), PBCORE_TEXT_BOUND};
  return call(&text);
}

struct Plant {
  std::string folder;
  std::string gsd;      // the project's catalog: the slave's file and the master's
  std::string other;    // a file no master system names
  std::string project;  // saved with its catalog installed: it opens unchanged
  ~Plant() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

void InstallCatalog(const Plant& plant) {
  for (const char* file : {bench::kSlaveGsd, "ferrixm.gsd"})
    if (Call(PBCORE_Install, plant.gsd + "/" + file) < 1)
      throw std::runtime_error(std::string("not installed: ") + file);
}

// The largest project, saved once more with a master module's file of its
// own (the demo master's with the areas the project uses), so that it opens
// as saved.
Plant& ThePlant() {
  static Plant plant;
  if (!plant.folder.empty()) return plant;
  std::string templ = (fs::temp_directory_path() / "catalog-change-bench-XXXXXX").string();
  plant.folder = ::mkdtemp(templ.data());
  const std::string first = bench::SaveMaximalProject(TRELLAN_GSD_REAL_DIR, plant.folder, bench::kMasters);
  plant.gsd = plant.folder + "/GSD";
  std::string master = ReadWhole(std::string(TRELLAN_DATA_DIR) + "/GSD/ZEPF0A1C.GSD");
  for (const std::string keyword : {"Adressing_Size_Inp", "Adressing_Size_Outp"}) {
    const size_t at = master.find(keyword);
    const size_t end = master.find('\n', at);
    master.replace(at, end - at, keyword + " = " + std::to_string(bench::kAreaSize));
  }
  std::ofstream(plant.gsd + "/ferrixm.gsd", std::ios::binary) << master;
  fs::create_directories(plant.folder + "/Other");
  plant.other = plant.folder + "/Other/ZEP0B10.GSD";
  fs::copy_file(std::string(TRELLAN_DATA_DIR) + "/GSD/ZEP0B10.GSD", plant.other);
  if (PBCORE_DeInstallAll() != 1) throw std::runtime_error("catalog not emptied");
  InstallCatalog(plant);
  if (Call(PBCORE_LoadXML, first) != 1) throw std::runtime_error("not loaded");
  const int32_t saved = Call(PBCORE_SaveXML, plant.folder + "/Plant2.xml@" + plant.gsd + "@2.1.0");
  if (!bench::Saved(saved)) throw std::runtime_error("not saved");
  plant.project = plant.folder + "/Plant2/Plant2.xml";
  return plant;
}

void Open(benchmark::State& state, const Plant& plant) {
  if (Call(PBCORE_LoadXML, plant.project) != 1) state.SkipWithError("load failed");
  if (PBCORE_Project_Changed() != 0) state.SkipWithError("the project opens changed");
}

// Loaded over itself: every master system the file holds replaces the one
// of its number in the open project.
void BM_OpenLargestProject(benchmark::State& state) {
  const Plant& plant = ThePlant();
  for (auto _ : state) Open(state, plant);
}

// Loaded into a project without master systems, as after the program's
// close of a project: the load alone is timed.
void BM_LoadLargestProject(benchmark::State& state) {
  const Plant& plant = ThePlant();
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t pbNo = 1; pbNo <= bench::kMasters; ++pbNo)
      if (PBCORE_RemMaster(pbNo) != 1) state.SkipWithError("master system not removed");
    state.ResumeTiming();
    Open(state, plant);
  }
}

// Emptied and filled again with the project open, as a switch of the
// catalog folder does.
void BM_CatalogRefilledLargestProjectOpen(benchmark::State& state) {
  const Plant& plant = ThePlant();
  Open(state, plant);
  for (auto _ : state) {
    if (PBCORE_DeInstallAll() != 1) state.SkipWithError("not emptied");
    InstallCatalog(plant);
  }
  if (PBCORE_Project_Changed() != 0) state.SkipWithError("the catalog change changed the project");
}

// The catalog emptied with the project open and the master's file installed
// again, untimed; timed alone, the Install of the stations' file, which every
// master system waited for: each takes its bus times from the count again.
void BM_InstallBringingTimesBackLargestProjectOpen(benchmark::State& state) {
  const Plant& plant = ThePlant();
  Open(state, plant);
  for (auto _ : state) {
    state.PauseTiming();
    if (PBCORE_DeInstallAll() != 1) state.SkipWithError("not emptied");
    if (Call(PBCORE_Install, plant.gsd + "/ferrixm.gsd") < 1) state.SkipWithError("master's file not installed");
    state.ResumeTiming();
    if (Call(PBCORE_Install, plant.gsd + "/" + bench::kSlaveGsd) < 1) state.SkipWithError("not installed");
  }
  if (PBCORE_Project_Changed() != 0) state.SkipWithError("the catalog change changed the project");
}

// A file of another device added to the catalog with the project open.
void BM_InstallUnnamedFileLargestProjectOpen(benchmark::State& state) {
  const Plant& plant = ThePlant();
  Open(state, plant);
  for (auto _ : state)
    if (Call(PBCORE_Install, plant.other) < 1) state.SkipWithError("not installed");
  if (PBCORE_Project_Changed() != 0) state.SkipWithError("the catalog change changed the project");
}

// The first change held to the rules after the project opened as saved
// (road 0) or after, in addition, the installation anew of the master's file
// every master system names (road 1): the master's file named in place
// (change 0) or a rate SET (change 1), each timed alone.
void BM_FirstRuleCheckedChange(benchmark::State& state) {
  const Plant& plant = ThePlant();
  const bool afterInstall = state.range(0) == 1;
  const bool rate = state.range(1) == 1;
  state.SetLabel(std::string(rate ? "rate SET" : "SetMasterGSDFile") + " after " +
                 (afterInstall ? "an Install every master system names" : "a load"));
  Open(state, plant);
  const auto get = [](int32_t id) {
    std::string buffer(PBCORE_TEXT_BOUND + 1, '\0');
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_BOUND};
    return PBCORE_GetSetMasterProperty(1, id, PBCORE_PROPERTY_GET, &text) == 1 ? std::string(buffer.c_str())
                                                                               : std::string();
  };
  const auto setRate = [](const std::string& code) {
    std::string value = code;
    PbcoreText text{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size()) + 1};
    return PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, &text);
  };
  // A rate other than the project's that every station supports.
  const std::string held = get(PBMASTER_BAUD);
  std::string other;
  for (int code = 0; code <= 11 && other.empty(); ++code)
    if (std::to_string(code) != held && setRate(std::to_string(code)) == 1) other = std::to_string(code);
  if (other.empty()) state.SkipWithError("no other rate");
  if (Call(PBCORE_SetCurrentGSD_GetTreeViewPath, "ferrixm.gsd") != 1) state.SkipWithError("master file not current");
  for (auto _ : state) {
    state.PauseTiming();
    Open(state, plant);
    if (afterInstall && Call(PBCORE_Install, plant.gsd + "/ferrixm.gsd") < 1) state.SkipWithError("not installed");
    state.ResumeTiming();
    if (rate) {
      if (setRate(other) != 1) state.SkipWithError("rate refused");
    } else {
      std::string buffer(PBCORE_TEXT_BOUND + 1, '\0');
      PbcoreText text{buffer.data(), 0, PBCORE_TEXT_BOUND};
      if (PBCORE_SetMasterGSDFile(1, 0, &text) != 1) state.SkipWithError("master file refused");
    }
  }
}

BENCHMARK(BM_OpenLargestProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadLargestProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogRefilledLargestProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallBringingTimesBackLargestProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallUnnamedFileLargestProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstRuleCheckedChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1});

}  // namespace
