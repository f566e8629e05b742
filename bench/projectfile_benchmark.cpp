// Save, load and change test of a maximal project: 16 master systems with 125
// slaves each, every slave with 8 modules carrying user parameter values and
// tags. The program runs the change test after every dialog, so all three
// must stay well below a third of a second.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "MaximalProject.h"
#include "PeakMemory.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdSetup.h"
#include "model/BusTimes.h"
#include "model/KeptRules.h"
#include "model/ProjectRules.h"
#include "model/RuleKeeping.h"
#include "model/TagNameIndex.h"
#include "model/projectfile/ProjectFile.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace {

namespace fs = std::filesystem;

using bench::BuildMaximalProject;
using bench::kSlaveGsd;

struct Fixture {
  std::string folder;
  std::string projectPath;
  std::string saveText;
  ~Fixture() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// A plant's layout: parameter values per module, master systems, the
// characters of a comment on every master and slave, and of the first
// master's comment in place of that (no comment when 0).
struct PlantShape {
  size_t values = 100;
  int masters = bench::kMasters;
  size_t commentChars = 0;
  size_t firstMasterCommentChars = 0;
  size_t nameChars = 0;  // every master's and slave's name this long (their own when 0)
  // The last master system on a MultiMasterDP bus that the others share but
  // have not taken (its profile is not theirs, marked), as a file may hold it.
  bool lastOnMultiMasterBus = false;
  bool operator==(const PlantShape&) const = default;
};

// A comment of `chars` Latin-1 characters as people write them: words, now
// and then a character beyond ASCII and a line break.
std::string LongComment(size_t chars) {
  static const std::string kLine =
      "Conveyor 3 south, gear box 4: check the oil level every week and after each stop longer than two hours; "
      "spare parts are in store B, shelf 12, drawer 3. Report leaks to the shift leader at once. Limit 75 \xb0"
      "C.\r\n";
  std::string comment;
  comment.reserve(chars);
  while (comment.size() < chars) comment.append(kLine, 0, std::min(kLine.size(), chars - comment.size()));
  return comment;
}

// The last of `masters` master systems given the profile MultiMasterDP
// alone, as a load of a file that holds it so brings the bus in line.
void PutLastOnMultiMasterBus(pb::Engine& engine, int masters) {
  engine.project.Masters[static_cast<size_t>(masters - 1)].Profile = pb::kProfileMultiMasterDp;
  pb::FollowStationChange(engine);
  std::vector<size_t> all(static_cast<size_t>(masters));
  for (size_t slot = 0; slot < all.size(); ++slot) all[slot] = slot;
  pb::BringBusTimesInLine(engine, all);
}

// The engine holds the project of the last shape asked for, saved once.
Fixture& SharedFixture(const PlantShape& shape) {
  static Fixture fixture;
  if (fixture.folder.empty()) {
    Fixture& f = fixture;
    std::string templ = (fs::temp_directory_path() / "projectfile-bench-XXXXXX").string();
    f.folder = ::mkdtemp(templ.data());
    fs::create_directory(f.folder + "/GSD");
    fs::copy_file(std::string(TRELLAN_GSD_REAL_DIR) + "/" + kSlaveGsd, f.folder + "/GSD/" + kSlaveGsd);
    f.projectPath = f.folder + "/Plant/Plant.xml";
    f.saveText = f.folder + "/Plant.xml@" + f.folder + "/GSD@2.1.0";
  }
  static std::optional<PlantShape> built;
  if (shape != built) {
    pb::ResetEngineForTests();
    pb::Engine& engine = pb::GetEngine();
    pb::ResetGsdForSetup(engine);
    if (pb::InstallGsd(engine, fixture.folder + "/GSD/" + kSlaveGsd).result < 0)
      throw std::runtime_error("GSD file not installed");
    pb::GsdLibraryEntry master;
    master.FileName = "ferrixm.gsd";
    master.MODEL_NAME = "Ferrix-M DP";
    master.STATION_TYPE = 1;
    master.ADRESSING_SIZE_INP = bench::kAreaSize;
    master.ADRESSING_SIZE_OUTP = bench::kAreaSize;
    engine.gsd.GsdLibrary.push_back(master);
    BuildMaximalProject(engine, shape.values, shape.masters);
    if (shape.commentChars > 0) {
      const std::string comment = LongComment(shape.commentChars);
      for (pb::MasterRecord& record : engine.project.Masters) {
        if (!record.IsUsed()) continue;
        record.Comment = comment;
        for (pb::SlaveRecord& slave : record.Slaves) slave.Comment = comment;
      }
    }
    if (shape.nameChars > 0) {
      for (pb::MasterRecord& record : engine.project.Masters) {
        if (!record.IsUsed()) continue;
        record.Name = LongComment(shape.nameChars);
        for (pb::SlaveRecord& slave : record.Slaves) slave.Name = record.Name;
      }
    }
    if (shape.firstMasterCommentChars > 0)
      engine.project.Masters[0].Comment = LongComment(shape.firstMasterCommentChars);
    if (shape.lastOnMultiMasterBus) PutLastOnMultiMasterBus(engine, shape.masters);
    if (!bench::Saved(pb::SaveProject(engine, fixture.saveText).result)) throw std::runtime_error("save failed");
    built = shape;
  }
  return fixture;
}

Fixture& SharedFixture(size_t values) {
  return SharedFixture(PlantShape{values});
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Processor time of all the process's threads so far.
double ProcessCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Fresh memory the process touches; on some virtual machines each such page
// costs far more than the work done in it.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_SaveMaximalProject(benchmark::State& state) {
  Fixture& f = SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  bench::ResetPeakMemory();
  for (auto _ : state) {
    const pb::ProjectFileAnswer answer = pb::SaveProject(engine, f.saveText);
    if (!bench::Saved(answer.result)) state.SkipWithError("save failed");
  }
  bench::ReportPeakMemory(state);
  state.counters["bytes"] = static_cast<double>(fs::file_size(f.projectPath));
}

void BM_ProjectChangedMaximalProject(benchmark::State& state) {
  SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  bench::ResetPeakMemory();
  for (auto _ : state) {
    if (pb::ProjectChanged(engine) != 0) state.SkipWithError("project reads as changed");
  }
  bench::ReportPeakMemory(state);
}

// The memory one load takes on its own. Before each load the project is
// emptied and the allocator hands back what it keeps of earlier iterations, and
// the high-water mark is reset: peak_MB is the highest mark a load reached,
// base_MB the resident memory just before that load, load_MB their difference
// (the file's bytes, the parser's documents and the model together), model_MB
// the heap the loaded model holds and file_MB the file's size.
class LoadMemory {
 public:
  explicit LoadMemory(const std::string& path) : fileMB_(static_cast<double>(fs::file_size(path)) / (1 << 20)) {}

  // Untimed: call with the timing paused, after the project was emptied.
  void Before() {
    ::malloc_trim(0);
    bench::ResetPeakMemory();
    baseline_ = bench::ResidentMemoryMB();
    heap_ = HeapInUse();
  }
  void After() {
    const double peak = bench::PeakMemoryMB();
    if (peak - baseline_ > peak_ - peakBaseline_) {
      peak_ = peak;
      peakBaseline_ = baseline_;
    }
    model_ = (HeapInUse() - heap_) / (1 << 20);
  }
  void Report(benchmark::State& state) const {
    state.counters["peak_MB"] = peak_;
    state.counters["base_MB"] = peakBaseline_;
    state.counters["load_MB"] = peak_ - peakBaseline_;
    state.counters["model_MB"] = model_;
    state.counters["file_MB"] = fileMB_;
  }

 private:
  static double HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
  }

  double fileMB_;
  double baseline_ = 0, heap_ = 0;
  double peak_ = 0, peakBaseline_ = 0, model_ = 0;
};

void EmptyProject(pb::Engine& engine) {
  for (pb::MasterRecord& master : engine.project.Masters) master.Initialise();
  // Emptied behind the calls' back: the tag names are found again.
  pb::ForgetTagNames(engine);
  for (pb::GsdLibraryEntry& entry : engine.gsd.GsdLibrary) entry.ProjectUseCount = 0;
}

// A load that fails says why: the maximal project is one the calls could make.
bool Loaded(benchmark::State& state, const pb::ProjectFileAnswer& answer) {
  if (answer.result == 1) return true;
  std::fprintf(stderr, "load failed (%d): %s\n", answer.result, answer.text ? answer.text->c_str() : "");
  state.SkipWithError("load failed");
  return false;
}

void BM_LoadMaximalProject(benchmark::State& state) {
  Fixture& f = SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  long faults = 0;
  bench::ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyProject(engine);
    const long before = MinorFaults();
    state.ResumeTiming();
    Loaded(state, pb::LoadProject(engine, f.projectPath));
    faults += MinorFaults() - before;
  }
  bench::ReportPeakMemory(state);
  // Pages of fresh memory a load touched, on average.
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// Opening a project as the program does it: the GSD folder the file names
// first (the catalog may have to change), then the load.
void BM_GsdPathMaximalProject(benchmark::State& state) {
  Fixture& f = SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  bench::ResetPeakMemory();
  for (auto _ : state) {
    const pb::ProjectFileAnswer answer = pb::LoadProjectGsdPath(engine, f.projectPath);
    if (answer.result != 1 || !answer.text || answer.text->empty()) state.SkipWithError("no GSD folder");
  }
  bench::ReportPeakMemory(state);
  state.counters["bytes"] = static_cast<double>(fs::file_size(f.projectPath));
}

void BM_OpenMaximalProject(benchmark::State& state) {
  Fixture& f = SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  bench::ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyProject(engine);
    state.ResumeTiming();
    if (pb::LoadProjectGsdPath(engine, f.projectPath).result != 1) state.SkipWithError("no GSD folder");
    Loaded(state, pb::LoadProject(engine, f.projectPath));
  }
  bench::ReportPeakMemory(state);
  state.counters["bytes"] = static_cast<double>(fs::file_size(f.projectPath));
}

// The load of a program that has just started, with its own memory figures: no
// memory of earlier loads to reuse, every page fresh (on some virtual machines
// that alone costs more than the parse).
void BM_LoadFromColdMaximalProject(benchmark::State& state) {
  Fixture& f = SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  LoadMemory memory(f.projectPath);
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyProject(engine);
    memory.Before();
    const long before = MinorFaults();
    state.ResumeTiming();
    Loaded(state, pb::LoadProject(engine, f.projectPath));
    state.PauseTiming();
    faults += MinorFaults() - before;
    memory.After();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// Opening a project as the program does it (the GSD folder of the file, then
// the load) beside a plain parse of the same file with pugixml (read and parsed
// into a DOM, as a reader of the file at least must), in turns within one run.
// open_ms and parse_ms are the medians of the turns, ratio their quotient
// (cpu_ratio that of their processor times);
// peak_MB the highest mark an open reached above the process's resident memory
// before it, file_MB the file's size.
void OpenBesideParse(benchmark::State& state, const Fixture& f, double goalRatio) {
  pb::Engine& engine = pb::GetEngine();
  std::vector<double> opens, parses, openCpu, parseCpu;
  double peak = 0;
  for (auto _ : state) {
    {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = ProcessCpuMs();
      pugi::xml_document document;
      if (!document.load_file(f.projectPath.c_str())) state.SkipWithError("not parsed");
      parses.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      parseCpu.push_back(ProcessCpuMs() - cpu);
    }
    EmptyProject(engine);
    ::malloc_trim(0);
    bench::ResetPeakMemory();
    const double base = bench::ResidentMemoryMB();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMs();
    if (pb::LoadProjectGsdPath(engine, f.projectPath).result != 1) state.SkipWithError("no GSD folder");
    Loaded(state, pb::LoadProject(engine, f.projectPath));
    opens.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    openCpu.push_back(ProcessCpuMs() - cpu);
    peak = std::max(peak, bench::PeakMemoryMB() - base);
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
  };
  state.counters["open_ms"] = median(opens);
  state.counters["parse_ms"] = median(parses);
  state.counters["ratio"] = median(parses) > 0 ? median(opens) / median(parses) : 0;
  state.counters["goal_ratio"] = goalRatio;
  // The same in processor time of all threads: steadier on a busy machine.
  state.counters["cpu_ratio"] = median(parseCpu) > 0 ? median(openCpu) / median(parseCpu) : 0;
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(f.projectPath)) / (1 << 20);
}

// The largest project.
void BM_OpenBesideParseMaximalProject(benchmark::State& state) {
  OpenBesideParse(state, SharedFixture(static_cast<size_t>(state.range(0))), 1.0);
}

// A plant whose texts make most of the file: `masters` master systems of
// four parameter values a module, a comment of `chars` characters on every
// master and slave (range 0 and 1). With 12 and 130,000 the file is about
// 214 MiB (its line breaks are written as references). Goal: at most twice
// the parse.
void BM_OpenBesideParseLongComments(benchmark::State& state) {
  const PlantShape shape{4, static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1))};
  OpenBesideParse(state, SharedFixture(shape), 2.0);
}

// One master system whose comment alone is about 200 MB (range 0: its
// characters). Goal: at most twice the parse.
void BM_OpenBesideParseOneHugeComment(benchmark::State& state) {
  OpenBesideParse(state, SharedFixture(PlantShape{4, 1, 0, static_cast<size_t>(state.range(0))}), 2.0);
}

// A plant whose masters' and slaves' names and comments are all as long as a
// text of a project may be: the longest texts a load takes as they stand, so
// a load with no note (range 0: master systems).
void BM_LoadTextsAtBound(benchmark::State& state) {
  PlantShape shape{4, static_cast<int>(state.range(0)), PBCORE_TEXT_BOUND};
  shape.nameChars = PBCORE_TEXT_BOUND;
  Fixture& f = SharedFixture(shape);
  pb::Engine& engine = pb::GetEngine();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyProject(engine);
    state.ResumeTiming();
    if (Loaded(state, pb::LoadProject(engine, f.projectPath)) && !engine.project.file.loadInfo.lines.empty())
      state.SkipWithError("a text at the bound was noted");
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(f.projectPath)) / (1 << 20);
}

// The rules one master system of 125 slaves keeps: found afresh (what the
// load notes and the marks show), and as a change asks them, from what each
// station answered before (nothing changed in between).
void BM_RulesOfAFullMasterSystem(benchmark::State& state) {
  SharedFixture(static_cast<size_t>(state.range(0)));
  pb::Engine& engine = pb::GetEngine();
  std::vector<double> fresh, kept;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!pb::MasterSystemRuleBreaks(engine, 0).empty()) state.SkipWithError("the plant breaks a rule");
    auto now = std::chrono::steady_clock::now();
    fresh.push_back(std::chrono::duration<double, std::milli>(now - start).count());
    start = now;
    if (!pb::KeptMasterSystemRuleBreaks(engine, 0).empty()) state.SkipWithError("the plant breaks a rule");
    kept.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["fresh_ms"] = Median(fresh);
  state.counters["kept_ms"] = Median(kept);
}

// A change the program makes, held to the rules: a slave property set as a
// dialog's OK sets it, in a master system of 125 slaves (range 0); beside it
// in the same run the same call with the rules set aside (the model's own
// step). Range 1: the property: the slave's name (which no rule reads), its
// watchdog switch (read by the rule that holds it to 0 or 1 alone, which the
// call's own check keeps), its groups (read by the group rule alone, to which
// the call holds the new membership itself), or (kParameterValue) the value
// of the first parameter of its first module that has one, as the parameter
// dialog sets it, which
// the station's rules read with its file: the keeper judges it; or
// (kMasterComment, kMasterRepeater) the master's comment or repeater count,
// which no rule reads; or (kMasterProfile) master system 1's profile between
// single master and DP/FMS, which reaches no other of the plant's master
// systems: its own stations are judged again with its block, the others not.
// Goals: kept_ms under 0.1, ratio (kept / model) at most goal_ratio; the
// profile, whose new block every station's rules read again: kept_ms about
// BM_RulesOfAFullMasterSystem's fresh_ms (one master system), not sixteen
// times it. (kEnterMultiMaster, kLeaveMultiMaster) master system 1 entering
// MultiMasterDP from single master, which brings every master system onto
// its bus, or leaving it, which takes them all off; range 2 the plant's
// master systems. Where they are many, the bus holds one master system's
// station addresses in each: master system 16 is on it already (its
// addresses are marked where they clash), so that entering breaks no rule
// anew. Goal: model_ms grows with the master systems as their stations do
// (each master system's bus times renewed once, not once per master system
// that joins); kept_ms adds what the rules of every master system of the bus
// cost, which the new profile reaches.
constexpr int32_t kParameterValue = -1;
constexpr int32_t kMasterComment = -2;
constexpr int32_t kMasterRepeater = -3;
constexpr int32_t kMasterProfile = -4;
constexpr int32_t kEnterMultiMaster = -5;
constexpr int32_t kLeaveMultiMaster = -6;
void BM_ChangeKeptToTheRules(benchmark::State& state) {
  const int32_t property = static_cast<int32_t>(state.range(1));
  const bool multiMaster = property == kEnterMultiMaster || property == kLeaveMultiMaster;
  const int masters = multiMaster ? static_cast<int>(state.range(2)) : bench::kMasters;
  PlantShape shape{static_cast<size_t>(state.range(0)), masters};
  shape.lastOnMultiMasterBus = multiMaster && masters > 1;
  SharedFixture(shape);
  if (PBCORE_SetActiveSlave(1, 2) < 0) state.SkipWithError("no slave");
  const std::array<std::string, 2> values =
      property == SLAVE_NAME      ? std::array<std::string, 2>{"Station 2", "Station 2 (feed)"}
      : property == SLAVE_WDOGBIT ? std::array<std::string, 2>{"0", "1"}
                                  : std::array<std::string, 2>{"0@1@0@0@0@0@0@0", "0@0@0@0@0@0@0@0"};
  state.SetLabel(property == SLAVE_NAME        ? "name"
                 : property == SLAVE_WDOGBIT   ? "watchdog switch"
                 : property == kParameterValue ? "parameter value"
                 : property == kMasterComment  ? "master comment"
                 : property == kMasterRepeater ? "master repeater count"
                 : property == kMasterProfile  ? "master profile"
                 : multiMaster                 ? std::string(property == kEnterMultiMaster ? "entering" : "leaving") +
                                     " MultiMasterDP, " + std::to_string(masters) + " master systems"
                               : "groups");
  // The parameter dialog's steps up to a value: the undo copy, the walk over
  // the module's parameters, the first one selected; then a value it allows
  // other than the one it holds.
  std::array<double, 2> parameterValues{};
  if (property == kParameterValue) {
    std::vector<char> bytes(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText answer{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t moduleNo = 1;
    const int32_t modules = PBCORE_GetSlaveModuleCnt();
    while (moduleNo <= modules && PBCORE_GetFirstUserPrmDataRefText(moduleNo, &answer) < 1) ++moduleNo;
    if (moduleNo > modules || PBCORE_SaveUserPrmDataProperties(moduleNo) != 1 ||
        PBCORE_GetFirstUserPrmDataRefText(moduleNo, &answer) < 1 || PBCORE_GetUserPrmDataStructureDef(1, &answer) < 0)
      state.SkipWithError("no module has a parameter");
    const pb::UserPrmEditState& edit = pb::GetEngine().project.userPrm;
    const double held = edit.SelectedPrmValue.Value;
    std::vector<double> candidates = {static_cast<double>(edit.SelectedPrmDef.Minimum),
                                      static_cast<double>(edit.SelectedPrmDef.Maximum)};
    for (const uint32_t v : edit.SelectedPrmDef.AllowedValues) candidates.push_back(v);
    parameterValues = {held, held};
    for (const double v : candidates)
      if (v != held && PBCORE_SetUserPrmDataStructureValue(v) == 1) {
        parameterValues[0] = v;
        break;
      }
    if (parameterValues[0] == held || PBCORE_SetUserPrmDataStructureValue(held) != 1)
      state.SkipWithError("the parameter allows one value");
  }
  size_t turn = 0;
  const auto set = [&] {
    if (property == kParameterValue) return PBCORE_SetUserPrmDataStructureValue(parameterValues[turn++ % 2]);
    std::string value = property == kMasterComment ? (turn++ % 2 == 0 ? "Line 1" : "Line 1 (feed)")
                        : property == kMasterRepeater || property == kMasterProfile ? std::to_string(turn++ % 2)
                                                                                    : values[turn++ % values.size()];
    PbcoreText text{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size()) + 1};
    if (property == kMasterComment || property == kMasterRepeater || property == kMasterProfile)
      return PBCORE_GetSetMasterProperty(1,
                                         property == kMasterComment    ? PBMASTER_COMMENT
                                         : property == kMasterRepeater ? REPEATER
                                                                       : PBMASTER_PROFILE,
                                         PBCORE_PROPERTY_SET, &text);
    return PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_SET, &text);
  };
  // Entering or leaving MultiMasterDP: each time from the plant as its shape
  // has it (leaving: with every master system on the bus first), put there
  // with the rules set aside and not timed.
  const auto setProfile = [](const std::string& profile) {
    std::string value = profile;
    PbcoreText text{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size()) + 1};
    return PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, &text);
  };
  const auto startMultiMaster = [&](bool leaving) {
    pb::Engine& engine = pb::GetEngine();
    const bool aside = engine.rules.aside;
    pb::SetRulesAsideForMeasurement(engine, true);
    if (setProfile("0") != 1) state.SkipWithError("single master refused");
    if (shape.lastOnMultiMasterBus) PutLastOnMultiMasterBus(engine, masters);
    if (leaving && setProfile("2") != 1) state.SkipWithError("MultiMasterDP refused");
    pb::SetRulesAsideForMeasurement(engine, aside);
  };
  std::vector<double> kept, model;
  for (auto _ : state) {
    if (multiMaster) startMultiMaster(property == kLeaveMultiMaster);
    auto start = std::chrono::steady_clock::now();
    if ((multiMaster ? setProfile(property == kEnterMultiMaster ? "2" : "0") : set()) != 1)
      state.SkipWithError("refused");
    auto now = std::chrono::steady_clock::now();
    kept.push_back(std::chrono::duration<double, std::milli>(now - start).count());
    pb::SetRulesAsideForMeasurement(pb::GetEngine(), true);
    if (multiMaster) startMultiMaster(property == kLeaveMultiMaster);
    start = std::chrono::steady_clock::now();
    const int32_t answer = multiMaster ? setProfile(property == kEnterMultiMaster ? "2" : "0") : set();
    now = std::chrono::steady_clock::now();
    pb::SetRulesAsideForMeasurement(pb::GetEngine(), false);
    if (answer != 1) state.SkipWithError("refused");
    model.push_back(std::chrono::duration<double, std::milli>(now - start).count());
  }
  // The plant as its shape has it, for the benchmarks after.
  if (multiMaster) startMultiMaster(false);
  state.counters["kept_ms"] = Median(kept);
  state.counters["model_ms"] = Median(model);
  state.counters["ratio"] = Median(model) > 0 ? Median(kept) / Median(model) : 0;
  state.counters["goal_ratio"] = 2;
}

// How a build through the calls names its stations and tags its modules.
struct CallBuild {
  int masters = 2;
  int tagsPerModule = 2;
  // Each station named as the slave dialog names it, by a SET of its name
  // after it is added, and each master's comment and repeater count set: the
  // calls between two added tags are not all tag calls.
  bool dialogSets = false;
};

// The plant's shape built as a program builds it, through the calls, each
// held to the rules: `masters` master systems of 125 slaves of 8 modules with
// `tagsPerModule` tags each; then saved, and the saved file loaded. Goal:
// ratio (build / load) at most goal_ratio.
void BuildBesideLoad(benchmark::State& state, const CallBuild& shape) {
  const int masters = shape.masters;
  SharedFixture(4);  // the folder and its GSD file
  pb::Engine& engine = pb::GetEngine();
  const auto select = [](const char* file) {
    std::string name = file;
    PbcoreText text{name.data(), static_cast<int32_t>(name.size()), static_cast<int32_t>(name.size()) + 1};
    return PBCORE_SetCurrentGSD_GetTreeViewPath(&text);
  };
  const auto call = [&state](int32_t answer, int32_t least, const char* what) {
    if (answer < least) {
      std::fprintf(stderr, "%s answered %d: %s\n", what, answer,
                   pb::GetEngine().error.Snapshot().lastErrorText.c_str());
      state.SkipWithError(what);
    }
  };
  const auto text = [](std::string& value) {
    return PbcoreText{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size()) + 1};
  };
  // The GSD module numbers of the plant's two modules (from 1).
  pb::GsdLibraryEntry& entry = engine.gsd.GsdLibrary[static_cast<size_t>(engine.gsd.FindGsdLibraryEntry(kSlaveGsd))];
  pb::ReadGsdDetails(engine, entry);
  const pb::ModuleRecord in = bench::GsdModule(entry, true);
  const pb::ModuleRecord out = bench::GsdModule(entry, false);
  int32_t inNumber = 0, outNumber = 0;
  for (size_t i = 0; i < entry.Modules.size(); ++i) {
    if (inNumber == 0 && entry.Modules[i].Name == in.Name) inNumber = static_cast<int32_t>(i + 1);
    if (outNumber == 0 && entry.Modules[i].Name == out.Name) outNumber = static_cast<int32_t>(i + 1);
  }
  const std::string& folder = SharedFixture(4).folder;
  const std::string saveText = folder + "/Built.xml@" + folder + "/GSD@2.1.0";
  const std::string builtPath = folder + "/Built/Built.xml";
  std::vector<double> builds, modelBuilds, loads;
  const auto set = [&](int32_t pbNo, int32_t property, std::string value, const char* what) {
    PbcoreText t = text(value);
    call(pbNo == 0 ? PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_SET, &t)
                   : PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_SET, &t),
         1, what);
  };
  const auto build = [&] {
    for (int m = 1; m <= masters; ++m) {
      call(select("ferrixm.gsd"), 0, "select the master's file");
      std::string name = "Master " + std::to_string(m);
      PbcoreText t = text(name);
      call(PBCORE_AddMaster(m, 1, &t), 1, "AddMaster");
      set(m, PBTITEL, "Bus " + std::to_string(m), "title");
      for (int s = 0; s < bench::kSlavesPerMaster; ++s) {
        const int32_t address = s + 2;
        call(select(kSlaveGsd), 0, "select the slave's file");
        std::string slaveName = shape.dialogSets ? std::string("Slave") : "Station " + std::to_string(address);
        t = text(slaveName);
        call(PBCORE_AddSlave(m, address, &t), 0, "AddSlave");
        call(PBCORE_SetActiveSlave(m, address), 0, "SetActiveSlave");
        if (shape.dialogSets) set(0, SLAVE_NAME, "Station " + std::to_string(address), "the slave's name");
        const std::string where = std::to_string(m) + "_" + std::to_string(address) + "_";
        for (int k = 0; k < bench::kModulesPerSlave; ++k) {
          const bool input = k % 2 == 0;
          // Positions 2 to 9, as the plant holds them (slot 1 is position 2).
          call(PBCORE_AddSlaveModule(k + 2, input ? inNumber : outNumber), 1, "AddSlaveModule");
          const std::pair<std::string, std::string> tags[] = {
              {input ? "In" : "Out", input ? "@1@0@0@0@0@0@0" : "@1@0@1@0@1@0@0"},
              {input ? "InByte" : "OutByte", "@2@0@0@0@7@0@0"}};
          for (int n = 0; n < shape.tagsPerModule; ++n) {
            std::string tagText = tags[n].first + where + std::to_string(k) + tags[n].second;
            t = text(tagText);
            call(PBCORE_AddModuleTag(k + 2, input ? 0 : 1, &t), 1, "AddModuleTag");
          }
        }
      }
      if (shape.dialogSets) {
        set(m, PBMASTER_COMMENT, "Line " + std::to_string(m), "the master's comment");
        set(m, REPEATER, "1", "the repeater count");
      }
    }
  };
  for (auto _ : state) {
    // The same build with the rules set aside: the model's own steps.
    EmptyProject(engine);
    pb::SetRulesAsideForMeasurement(engine, true);
    auto start = std::chrono::steady_clock::now();
    build();
    modelBuilds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    pb::SetRulesAsideForMeasurement(engine, false);
    EmptyProject(engine);
    start = std::chrono::steady_clock::now();
    build();
    builds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (pb::SaveProject(engine, saveText).result != 0) state.SkipWithError("save failed");
    // The load is short beside the build: three of it per build steady its median.
    for (int load = 0; load < 3; ++load) {
      EmptyProject(engine);
      const auto loadStart = std::chrono::steady_clock::now();
      Loaded(state, pb::LoadProject(engine, builtPath));
      loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count());
    }
  }
  state.counters["build_ms"] = Median(builds);
  state.counters["model_build_ms"] = Median(modelBuilds);
  state.counters["load_ms"] = Median(loads);
  state.counters["ratio"] = Median(loads) > 0 ? Median(builds) / Median(loads) : 0;
  state.counters["goal_ratio"] = 2;
}

// Range 0: master systems, of 125 slaves of 8 modules with two tags each.
void BM_BuildThroughTheCalls(benchmark::State& state) {
  BuildBesideLoad(state, CallBuild{static_cast<int>(state.range(0)), 2, false});
}

// The largest project, 16 master systems of 125 slaves of 8 modules with a
// tag on each, built as the dialogs build it: each station named by a SET
// after it is added, so that every tag is added after another kind of call,
// and each master's comment and repeater count set once it is full.
void BM_BuildLargestThroughTheDialogsCalls(benchmark::State& state) {
  BuildBesideLoad(state, CallBuild{pb::kMasterSlotCount, 1, true});
}

// Argument: parameter values per module (all of the GSD's, or four).
BENCHMARK(BM_SaveMaximalProject)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Arg(100)->Arg(4);
BENCHMARK(BM_ProjectChangedMaximalProject)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Arg(100)->Arg(4);
BENCHMARK(BM_LoadMaximalProject)->Unit(benchmark::kMillisecond)->Iterations(4)->Arg(100)->Arg(4);
BENCHMARK(BM_GsdPathMaximalProject)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Arg(100)->Arg(4);
BENCHMARK(BM_OpenMaximalProject)->Unit(benchmark::kMillisecond)->Iterations(4)->Arg(100)->Arg(4);
BENCHMARK(BM_OpenBesideParseMaximalProject)->Unit(benchmark::kMillisecond)->Iterations(8)->Arg(100);
BENCHMARK(BM_OpenBesideParseLongComments)->Unit(benchmark::kMillisecond)->Iterations(5)->Args({12, 130000});
BENCHMARK(BM_OpenBesideParseOneHugeComment)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(200000000);
BENCHMARK(BM_LoadTextsAtBound)->Unit(benchmark::kMillisecond)->Iterations(4)->Arg(16);
BENCHMARK(BM_LoadFromColdMaximalProject)->Unit(benchmark::kMillisecond)->Iterations(4)->Arg(100)->Arg(4);
BENCHMARK(BM_RulesOfAFullMasterSystem)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Arg(100);
BENCHMARK(BM_ChangeKeptToTheRules)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Args({100, SLAVE_NAME})
    ->Args({100, SLAVE_WDOGBIT})
    ->Args({100, SLAVE_GROUP_IDENT})
    ->Args({100, kParameterValue})
    ->Args({100, kMasterComment})
    ->Args({100, kMasterRepeater})
    ->Args({100, kMasterProfile});
// Entering and leaving MultiMasterDP, with the plant's master systems as a third range.
BENCHMARK(BM_ChangeKeptToTheRules)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Args({100, kEnterMultiMaster, 1})
    ->Args({100, kLeaveMultiMaster, 1})
    ->Args({100, kEnterMultiMaster, bench::kMasters})
    ->Args({100, kLeaveMultiMaster, bench::kMasters});
BENCHMARK(BM_BuildThroughTheCalls)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(2);
BENCHMARK(BM_BuildLargestThroughTheDialogsCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
