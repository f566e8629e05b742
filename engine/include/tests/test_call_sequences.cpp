// Every call keeps the rules the load checks: random sequences of the calls a
// program or a client makes (fuzz/CallSequences.h says which and how they
// are checked: a refused call and every read leave the project as it was,
// every read answers the same whatever reads came before it, and after each
// change of the catalog (a file installed over the one of its name while the
// project uses it among them), each load over an open project or before its
// catalog, each undo after a catalog change, each master's file named in
// place, each hot-standby SET and at the end the open project answers what a
// fresh load of its save answers, over sequences that save the project and
// load it again, now and then under a revised catalog), each from a fresh
// engine with the demo catalog, with a fixed seed. A failing sequence is
// described with its calls, and again as the shortest sequence found that
// fails the same way.
//
// Replay one sequence, run others, or describe the shortest sequence of each
// distinct fault (rather than of the first failing sequence alone):
//   TRELLAN_CALLS_SEED=<seed> TRELLAN_CALLS_SEQUENCE=<n> engine_call_sequence_tests
//   TRELLAN_CALLS_SEED=<seed> TRELLAN_CALLS_COUNT=<count> engine_call_sequence_tests
//   TRELLAN_CALLS_EVERY_FAULT=1 engine_call_sequence_tests
// Leave roads out (names as in calls::Settings::Roads, comma-separated), to
// see what lies behind a fault one of them shows first:
//   TRELLAN_CALLS_ROADS_OFF=hotStandbyFactors,initMasterBetweenCalls engine_call_sequence_tests
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CallSequences.h"
#include "CallSteps.h"
#include "SimulatedClient.h"

namespace {

using itest::Buffer;

uint64_t FromEnvironment(const char* name, uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : otherwise;
}

class CallSequences : public itest::SimulatedClient {
 protected:
  void SetUp() override { StartEngine("trellan-call-sequences-", {}); }
  void TearDown() override { StopEngine(); }

  calls::Settings Settings() {
    calls::Settings settings;
    settings.folder = folder.string();
    settings.gsdFolder = itest::DemoGsdDir();
    settings.minCalls = 20;
    settings.maxCalls = 60;
    if (const char* off = std::getenv("TRELLAN_CALLS_ROADS_OFF")) {
      const std::string roads = std::string(",") + off + ",";
      const auto on = [&roads](const char* name) {
        return roads.find(std::string(",") + name + ",") == std::string::npos;
      };
      settings.roads.loadIntoOpenProject = on("loadIntoOpenProject");
      settings.roads.loadBeforeCatalog = on("loadBeforeCatalog");
      settings.roads.undoAfterCatalogChange = on("undoAfterCatalogChange");
      settings.roads.initMasterBetweenCalls = on("initMasterBetweenCalls");
      settings.roads.hotStandbyFactors = on("hotStandbyFactors");
      settings.roads.masterFileNamed = on("masterFileNamed");
      settings.roads.installOver = on("installOver");
      settings.roads.masterFileWithoutAreas = on("masterFileWithoutAreas");
    }
    const std::string setup = "libqvmlink.so?" + folder.string();
    settings.startEngine = [setup] {
      pb::ResetEngineForTests();
      Buffer text(setup);
      if (PBCORE_Setup(&text.text) != 0) ADD_FAILURE() << "set-up failed";
      for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
        Buffer path(itest::DemoGsdDir() + "/" + file);
        if (PBCORE_Install(&path.text) != 1) ADD_FAILURE() << file << " not installed";
      }
    };
    return settings;
  }
};

TEST_F(CallSequences, EveryCallKeepsTheRulesTheLoadChecks) {
  const uint64_t seed = FromEnvironment("TRELLAN_CALLS_SEED", 84061);
  const uint64_t only = FromEnvironment("TRELLAN_CALLS_SEQUENCE", UINT64_MAX);
  const uint64_t count = only != UINT64_MAX ? 1 : FromEnvironment("TRELLAN_CALLS_COUNT", 300);
  const bool everyFault = FromEnvironment("TRELLAN_CALLS_EVERY_FAULT", 0) != 0;
  const calls::Settings settings = Settings();

  calls::Reach reached;
  uint64_t failing = 0;
  std::set<std::string> described;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t sequence = only != UINT64_MAX ? only : i;
    calls::SeededChoices choices(seed, sequence);
    const calls::Run run = calls::Generate(choices, settings);
    reached.slavesAdded += run.reach.slavesAdded;
    reached.modulesAdded += run.reach.modulesAdded;
    reached.modulesReplaced += run.reach.modulesReplaced;
    reached.refusals += run.reach.refusals;
    reached.acrossSystems += run.reach.acrossSystems;
    reached.mastersUsed = std::max(reached.mastersUsed, run.reach.mastersUsed);
    reached.loads += run.reach.loads;
    reached.loadsUnderRevision += run.reach.loadsUnderRevision;
    reached.reopenedAfterCatalogChanges += run.reach.reopenedAfterCatalogChanges;
    reached.loadsIntoOpenProject += run.reach.loadsIntoOpenProject;
    reached.loadsBeforeTheirCatalog += run.reach.loadsBeforeTheirCatalog;
    reached.undosAfterCatalogChanges += run.reach.undosAfterCatalogChanges;
    reached.initMasters += run.reach.initMasters;
    reached.masterFilesNamed += run.reach.masterFilesNamed;
    reached.hotStandbyFactorsSet += run.reach.hotStandbyFactorsSet;
    reached.installsOverSameFileInUse += run.reach.installsOverSameFileInUse;
    reached.installsOverRevisionInUse += run.reach.installsOverRevisionInUse;
    reached.addsRightAfterInstallOver += run.reach.addsRightAfterInstallOver;
    reached.mastersFromFileWithoutAreas += run.reach.mastersFromFileWithoutAreas;
    if (!run.fault) continue;
    // The first failing sequence is described, once as made and once as
    // short as it could be made; the others are counted.
    if (failing++ > 0 && !everyFault) continue;
    if (!described.insert(calls::FaultSignature(*run.fault)).second) continue;
    const std::string name = "seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence);
    const calls::Run shortest = calls::Replay(calls::Minimize(run, settings), settings);
    ADD_FAILURE() << calls::Describe(
                         "Call sequence of " + name + " (replay: TRELLAN_CALLS_SEED=" + std::to_string(seed) +
                             " TRELLAN_CALLS_SEQUENCE=" + std::to_string(sequence) + "), from an empty project:",
                         run)
                  << calls::Describe("The shortest sequence found that fails the same way:", shortest);
  }
  EXPECT_EQ(failing, 0u) << "of " << count << " sequences";
  // How far they reached, one line, for a run over another seed or count.
  std::printf(
      "reached over %llu sequences: %d master systems at once, %d stations, %d modules added, %d replaced, %d "
      "refusals, %d across master systems, %d loads (%d under a revision), %d reopened after a catalog change, %d "
      "loads into an open project, %d before their catalog, %d undos after a catalog change, %d InitMaster(0), %d "
      "master files named, %d hot-standby SETs, %d installs over a file in use with its own bytes and %d with "
      "others, %d adds right after, %d masters asked of a file without area sizes\n",
      static_cast<unsigned long long>(count), reached.mastersUsed, reached.slavesAdded, reached.modulesAdded,
      reached.modulesReplaced, reached.refusals, reached.acrossSystems, reached.loads, reached.loadsUnderRevision,
      reached.reopenedAfterCatalogChanges, reached.loadsIntoOpenProject, reached.loadsBeforeTheirCatalog,
      reached.undosAfterCatalogChanges, reached.initMasters, reached.masterFilesNamed, reached.hotStandbyFactorsSet,
      reached.installsOverSameFileInUse, reached.installsOverRevisionInUse, reached.addsRightAfterInstallOver,
      reached.mastersFromFileWithoutAreas);
  std::fflush(stdout);
  // The sequences reached what they are there to try. Each bound lies at a
  // quarter or less of what the sequences reach on average (over seeds
  // 84061, 1, 2, 3, 7, 42, 99, 5150, 12345 and 65537), so that it holds for
  // any seed: the roads reached a few times in 300 sequences are asked to be
  // reached at all.
  if (count >= 100) {
    const auto share = [count](uint64_t per) { return static_cast<int32_t>(count / per); };
    EXPECT_EQ(reached.mastersUsed, 3);
    EXPECT_GT(reached.slavesAdded, share(1));
    EXPECT_GT(reached.modulesAdded, share(2));
    EXPECT_GT(reached.modulesReplaced, share(60));
    EXPECT_GT(reached.acrossSystems, share(10));
    EXPECT_GT(reached.refusals, share(1));
    // Projects saved and opened again, some under a revised catalog.
    EXPECT_GT(reached.loads, share(10));
    EXPECT_GT(reached.loadsUnderRevision, share(50));
    // Catalogs changed under open projects, each project then compared with
    // a fresh load of its save.
    EXPECT_GT(reached.reopenedAfterCatalogChanges, share(10));
    // The roads where the open project and the reload of its save once
    // parted, each then compared with a fresh load of the save.
    EXPECT_GT(reached.loadsIntoOpenProject, share(30));
    EXPECT_GT(reached.loadsBeforeTheirCatalog, share(60));
    EXPECT_GT(reached.undosAfterCatalogChanges, 0);
    EXPECT_GT(reached.initMasters, share(50));
    EXPECT_GT(reached.masterFilesNamed, share(60));
    EXPECT_GT(reached.hotStandbyFactorsSet, 0);
    // A file installed over the one of its name while the project uses it
    // (the same file again, and a revision), an add from the current GSD
    // file right after, and a master added from a master file without area
    // sizes, where the roads are on.
    const calls::Settings::Roads& roads = settings.roads;
    if (roads.installOver) {
      EXPECT_GT(reached.installsOverSameFileInUse, share(60));
      EXPECT_GT(reached.installsOverRevisionInUse, share(50));
      EXPECT_GT(reached.addsRightAfterInstallOver, share(50));
    }
    if (roads.masterFileWithoutAreas) {
      EXPECT_GT(reached.mastersFromFileWithoutAreas, share(50));
    }
  }
}

calls::Call MakeCall(calls::Fn fn, int32_t a = 0, int32_t b = 0, std::string text = {}, int32_t c = 0) {
  calls::Call call;
  call.fn = fn;
  call.a = a;
  call.b = b;
  call.c = c;
  call.text = std::move(text);
  return call;
}

// The lines of an answer, whatever their order (the reference and the code
// order them differently, which is not what is asked here).
std::multiset<std::string> Lines(const std::string& answer) {
  std::multiset<std::string> lines;
  for (size_t start = 0; !answer.empty() && start <= answer.size();) {
    const size_t end = std::min(answer.find("\r\n", start), answer.size());
    lines.insert(answer.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string MasterGet(int32_t pbNo, int32_t id) {
  Buffer text;
  const int32_t result = PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, &text.text);
  return result == 1 ? text.Str() : "answer " + std::to_string(result);
}

// A master system given a master file in place takes every value the file
// owns, its memory offsets among them (the installation's, which an offset
// SET of another master system with that file sets as well), and its answer
// names each change; a test of the call answers the same. The sequence's
// checks hold throughout, and a fresh load of the save agrees.
TEST_F(CallSequences, AMasterFileNamedInPlaceGivesItsOffsetsAndNamesEachChange) {
  using calls::Fn;
  const calls::Settings settings = Settings();
  const std::string revised = folder.string() + "/revised";
  const std::string other = folder.string() + "/other";
  const std::string demo = itest::ReadFile(itest::DemoGsdDir() + "/ZEPF0A1C.GSD");
  const auto write = [](const std::string& path, std::string text,
                        const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    itest::WriteFile(path, text);
  };
  write(revised + "/ZEPF0A1C.GSD", demo,
        {{"Adressing_Offset_Inp  = 0", "Adressing_Offset_Inp  = 16"},
         {"Adressing_Offset_Outp = 0", "Adressing_Offset_Outp = 32"}});
  write(other + "/ZEPF0A1E.GSD", demo,
        {{"Adressing_Offset_Inp  = 0", "Adressing_Offset_Inp  = 64"},
         {"Adressing_Size_Outp = 1024", "Adressing_Size_Outp = 768"},
         {"Ident_Number        = 0x0A1C", "Ident_Number        = 0x0A1E"}});
  const std::string save = folder.string() + "/Named.xml@" + settings.gsdFolder + "@1.0.0";

  struct Case {
    const char* name;
    std::vector<calls::Call> before;  // from an empty project; master systems 1 and 2 at the end
    const char* file;                 // named for master system 2
    const char* answer;
    const char* offsets;  // master system 2's input and output offset after it
  };
  const std::vector<Case> cases = {
      {"the offsets another master system's SET gave the installation",
       {MakeCall(Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"), MakeCall(Fn::AddMaster, 1, 1, "M1"),
        MakeCall(Fn::AddMaster, 2, 2, "M2"), MakeCall(Fn::MasterSet, 1, PBMASTER_DPR_OFFSET_INPUT, "100"),
        MakeCall(Fn::MasterSet, 1, PBMASTER_DPR_OFFSET_OUTPUT, "200")},
       "ZEPF0A1C.GSD",
       "input offset: 0 -> 100\r\noutput offset: 0 -> 200",
       "100/200"},
      {"a project made under a revised master file, opened under the demo one",
       {MakeCall(Fn::InstallRevision, 0, 0, revised + "/ZEPF0A1C.GSD"), MakeCall(Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"),
        MakeCall(Fn::AddMaster, 1, 1, "M1"), MakeCall(Fn::AddMaster, 2, 2, "M2"), MakeCall(Fn::SaveXml, 0, 0, save),
        MakeCall(Fn::RemMaster, 1), MakeCall(Fn::RemMaster, 2),
        MakeCall(Fn::InstallRevision, 0, 0, settings.gsdFolder + "/ZEPF0A1C.GSD"),
        MakeCall(Fn::LoadXml, 0, 0, folder.string() + "/Named/Named.xml")},
       "ZEPF0A1C.GSD",
       "input offset: 16 -> 0\r\noutput offset: 32 -> 0",
       "0/0"},
      {"another master file, with other offsets, areas and ident number",
       {MakeCall(Fn::InstallRevision, 0, 0, other + "/ZEPF0A1E.GSD"), MakeCall(Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"),
        MakeCall(Fn::AddMaster, 1, 1, "M1"), MakeCall(Fn::AddMaster, 2, 2, "M2")},
       "ZEPF0A1E.GSD",
       "master's GSD file: ZEPF0A1C.GSD -> ZEPF0A1E.GSD\r\nident number: 0x0A1C -> 0x0A1E\r\n"
       "output area: 1024 -> 768 bytes\r\ninput offset: 0 -> 64",
       "64/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls::Session session(settings);
    for (const calls::Call& call : c.before)
      ASSERT_GE(session.Make(call).result, 0) << calls::Describe(session.Result().steps.back());
    ASSERT_EQ(session.Make(MakeCall(Fn::SelectGsd, 0, 0, c.file)).result, 1);
    const calls::Step trial = session.Make(MakeCall(Fn::SetMasterGsd, 2, 0, {}, 1));
    const calls::Step named = session.Make(MakeCall(Fn::SetMasterGsd, 2, 0, {}, 0));
    EXPECT_EQ(trial.result, 1) << trial.reason;
    EXPECT_EQ(named.result, 1) << named.reason;
    EXPECT_EQ(named.answer, trial.answer);
    EXPECT_EQ(Lines(named.answer), Lines(c.answer));
    EXPECT_EQ(MasterGet(2, PBMASTER_DPR_OFFSET_INPUT) + "/" + MasterGet(2, PBMASTER_DPR_OFFSET_OUTPUT), c.offsets);
    session.CheckEnd();
    EXPECT_FALSE(session.Result().fault) << calls::Describe("", session.Result());
    EXPECT_TRUE(session.Result().reach.roundTrip);
  }
}

// The answer names each bus parameter the change renews, the last of them
// (the watchdog) too. No call leaves a master's bus times behind what its
// stations give (each brings them in line, as the sequences check), so the
// master is given times it would hold had an earlier build left them so.
TEST_F(CallSequences, AMasterFileNamedInPlaceNamesEachBusParameterItRenews) {
  Settings().startEngine();
  Select("ZEPF0A1C.GSD", 1);
  Buffer name("M1");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &name.text), 1) << itest::LastErrorText();
  Select("ZEP0B13.GSD", 0);
  Buffer station("Encoder");
  ASSERT_GE(PBCORE_AddSlave(1, 6, &station.text), 0) << itest::LastErrorText();
  const std::string inLine = MasterGet(1, PBMASTER_BUSPAR);
  const std::string ttr =
      inLine.substr(0, inLine.rfind('@')).substr(inLine.substr(0, inLine.rfind('@')).rfind('@') + 1);
  const std::string watchdog = inLine.substr(inLine.rfind('@') + 1);
  pb::MasterRecord& master = pb::GetEngine().project.Masters[0];
  master.Block.TTR = 500;
  master.StoredWatchdog = 1000;
  const std::string expected = "target rotation time Ttr: 500 -> " + ttr + "\r\nwatchdog: 1000 -> " + watchdog;
  for (const int32_t test : {1, 0}) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer answer;
    ASSERT_EQ(PBCORE_SetMasterGSDFile(1, test, &answer.text), 1) << itest::LastErrorText();
    EXPECT_EQ(answer.Str(), expected) << "test " << test;
  }
  EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), inLine);
}

}  // namespace
