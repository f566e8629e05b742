// The fuzz targets' walks over their own seed inputs: each seed must take its
// target as far as the readers it is there to fuzz, or the fuzzer spends its
// time in front of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CallSequences.h"
#include "CallSteps.h"
#include "FuzzEngine.h"
#include "FuzzGsd.h"
#include "FuzzSerial.h"
#include "state/Engine.h"

namespace {

std::map<std::string, std::string> Seeds(const std::string& target) {
  std::map<std::string, std::string> seeds;
  for (const auto& file : std::filesystem::directory_iterator(std::string(TRELLAN_FUZZ_CORPUS) + "/" + target)) {
    seeds[file.path().filename().string()] = fuzz::ReadFile(file.path().string());
  }
  return seeds;
}

// The settings of a session made call by call, from a fresh engine.
calls::Settings SessionSettings() {
  calls::Settings settings;
  settings.folder = fuzz::ScratchFolder();
  settings.gsdFolder = fuzz::DemoGsdFolder();
  settings.startEngine = fuzz::StartFreshEngineWithCatalog;
  return settings;
}

calls::Call call(calls::Fn fn, int32_t a = 0, int32_t b = 0, std::string text = {}) {
  calls::Call c;
  c.fn = fn;
  c.a = a;
  c.b = b;
  c.text = std::move(text);
  return c;
}

fuzz::GsdReach RunGsd(const std::string& bytes) {
  return fuzz::RunGsdInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

fuzz::SerialReach RunSerial(const std::string& bytes) {
  return fuzz::RunSerialInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzSeeds, GsdSeedsReachModulesParametersAndTheirTexts) {
  const auto seeds = Seeds("gsd");
  ASSERT_FALSE(seeds.empty());
  int masters = 0;
  int slavesWithModules = 0;
  int parameters = 0;
  int texts = 0;
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    const fuzz::GsdReach reach = RunGsd(bytes);
    ASSERT_TRUE(reach.installed);
    ASSERT_GE(reach.stationType, 0);
    if (reach.stationType == 1) {
      ++masters;
      continue;
    }
    // A slave file that offers modules gets them, as many as the file allows.
    if (reach.modulesOffered > 0) {
      EXPECT_GE(reach.modulesAdded, 1);
      EXPECT_LE(reach.modulesAdded, reach.modulesOffered);
      if (reach.modulesAdded > 0) ++slavesWithModules;
    }
    parameters += reach.userParameters;
    texts += reach.parameterTexts;
  }
  EXPECT_GE(masters, 1);
  EXPECT_GE(slavesWithModules, 1);
  EXPECT_GT(parameters, 0);
  EXPECT_GT(texts, 0);
}

TEST(FuzzSeeds, GsdWalkSurvivesBrokenInput) {
  const auto seeds = Seeds("gsd");
  ASSERT_FALSE(seeds.empty());
  const std::string& first = seeds.begin()->second;
  // Cut in the middle, and nothing at all: whatever the engine makes of it.
  RunGsd(first.substr(0, first.size() / 2));
  const fuzz::GsdReach empty = RunGsd(std::string());
  EXPECT_EQ(empty.modulesAdded, 0);
}

// The call sequences the seeds choose build projects of several master
// systems with stations and modules and move stations between them, and
// reach the checks at their end or a fault; whether a fault is found is
// for engine_call_sequence_tests to judge.
TEST(FuzzSeeds, CallSequenceSeedsBuildProjectsAndReachTheirChecks) {
  const auto seeds = Seeds("call_sequences");
  ASSERT_FALSE(seeds.empty());
  calls::Settings settings;
  settings.folder = fuzz::ScratchFolder();
  settings.gsdFolder = fuzz::DemoGsdFolder();
  settings.minCalls = settings.maxCalls = 80;
  settings.startEngine = fuzz::StartFreshEngineWithCatalog;
  calls::Reach total;
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    calls::ByteChoices choices(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const calls::Run run = calls::Generate(choices, settings);
    EXPECT_GE(run.steps.size(), 20u);
    EXPECT_TRUE(run.reach.roundTrip || run.fault);
    total.mastersUsed = std::max(total.mastersUsed, run.reach.mastersUsed);
    total.slavesAdded += run.reach.slavesAdded;
    total.modulesAdded += run.reach.modulesAdded;
    total.acrossSystems += run.reach.acrossSystems;
    total.refusals += run.reach.refusals;
    total.loads += run.reach.loads;
  }
  EXPECT_GE(total.loads, 1);
  EXPECT_GE(total.mastersUsed, 2);
  EXPECT_GE(total.slavesAdded, static_cast<int32_t>(seeds.size()));
  EXPECT_GE(total.modulesAdded, 1);
  EXPECT_GE(total.acrossSystems, 1);
  EXPECT_GE(total.refusals, static_cast<int32_t>(seeds.size()));
  // No bytes: a sequence of no calls, from an empty project, checked all the same.
  calls::ByteChoices none(nullptr, 0);
  const calls::Run empty = calls::Generate(none, settings);
  EXPECT_TRUE(empty.steps.empty());
  EXPECT_FALSE(empty.fault) << empty.fault->detail;
}

// The project is taken once between changes, not before every call: a change
// made while only reading calls ran (here one made behind the session's back,
// as a reading call that changed the project would make it) still shows, at
// the next call that fails or at the sequence's end.
TEST(FuzzSeeds, CallSequenceSeesAChangeAmongReadingCalls) {
  const calls::Settings settings = SessionSettings();
  struct Case {
    const char* name;
    bool changeBehind;
    calls::Call last;   // after the change behind the session's back
    const char* fault;  // the fault's kind; none for nullptr
  };
  const Case cases[] = {
      {"a failing call after reading calls", true, call(calls::Fn::RemMaster, 17),
       "a call that failed changed the project"},
      {"reading calls to the end", true, call(calls::Fn::GetMaster, 1), "a call that reads the project changed it"},
      {"nothing changed, a failing call", false, call(calls::Fn::RemMaster, 17), nullptr},
      {"nothing changed, reading calls to the end", false, call(calls::Fn::GetMaster, 1), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls::Session session(settings);
    ASSERT_GE(session.Make(call(calls::Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD")).result, 0);
    ASSERT_GE(session.Make(call(calls::Fn::AddMaster, 1, 1, "Master")).result, 0);
    ASSERT_GE(session.Make(call(calls::Fn::GetMaster, 1)).result, 0);
    if (c.changeBehind) {
      fuzz::Text name("Renamed");
      ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, PBCORE_PROPERTY_SET, &name), 1);
    }
    session.Make(c.last);
    session.CheckEnd();
    const calls::Run& run = session.Result();
    if (c.fault == nullptr) {
      EXPECT_FALSE(run.fault) << run.fault->kind << ": " << run.fault->detail;
      EXPECT_TRUE(run.reach.roundTrip);
      continue;
    }
    if (!run.fault) {
      ADD_FAILURE() << "no fault";
      continue;
    }
    EXPECT_EQ(run.fault->kind, c.fault);
    // The line that changed, and the calls since the project was taken.
    EXPECT_NE(run.fault->detail.find("Renamed"), std::string::npos) << run.fault->detail;
    EXPECT_NE(run.fault->detail.find("between calls 3 and 4"), std::string::npos) << run.fault->detail;
  }
}

// Reading a DP-V1 station's own parameter bytes brings its DP-V1 settings
// into line with their status bytes: after bytes that switch DP-V1 off were
// set, the reading switches it off in the record. That is no fault of the
// calls; a call that fails after it compares with the project as it is then.
TEST(FuzzSeeds, CallSequenceTakesTheStationsOwnBytesReadAsAChange) {
  const calls::Settings settings = SessionSettings();
  calls::Session session(settings);
  ASSERT_GE(session.Make(call(calls::Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD")).result, 0);
  ASSERT_GE(session.Make(call(calls::Fn::AddMaster, 1, 1, "Master")).result, 0);
  ASSERT_GE(session.Make(call(calls::Fn::SelectGsd, 0, 0, "ZEP0B12.GSD")).result, 0);
  ASSERT_GE(session.Make(call(calls::Fn::AddSlave, 1, 3, "Station 3")).result, 0);
  ASSERT_GE(session.Make(call(calls::Fn::SetActiveSlave, 1, 3)).result, 0);
  ASSERT_EQ(session.Make(call(calls::Fn::SetUserPrm, 0, 0, "128@000@008@000@020@000")).result, 0);
  ASSERT_EQ(session.Make(call(calls::Fn::GetUserPrm, 0)).result, 6);
  ASSERT_EQ(session.Make(call(calls::Fn::SetUserPrm, 0, 0, "000@000@008@000@020@000")).result, 0);
  ASSERT_EQ(session.Make(call(calls::Fn::GetUserPrm, 0)).result, 6);
  session.Make(call(calls::Fn::RemMaster, 17));
  session.CheckEnd();
  const calls::Run& run = session.Result();
  EXPECT_FALSE(run.fault) << run.fault->kind << ": " << run.fault->detail;
  EXPECT_TRUE(run.reach.roundTrip);
}

// A project saved, closed, and opened again under a catalog whose ZEP0B11 no
// longer allows the station's parameter bytes, while the master dialog's undo
// point of the closed project stood: the undo is refused, and the checks see
// that the refused undo left the project as it was (it once brought back the
// closed project's master system 2 while answering -28).
TEST(FuzzSeeds, CallSequenceChecksARefusedUndoAfterALoadUnderARevisedCatalog) {
  const calls::Settings settings = SessionSettings();
  calls::Session session(settings);
  const std::string folder = settings.folder + "/revised";
  std::filesystem::create_directories(folder);
  std::string gsd = fuzz::ReadFile(settings.gsdFolder + "/ZEP0B11.GSD");
  const size_t at = gsd.find("Max_User_Prm_Data_Len = 12");
  ASSERT_NE(at, std::string::npos);
  gsd.replace(at, 26, "Max_User_Prm_Data_Len = 2");
  fuzz::WriteFile(folder + "/ZEP0B11.GSD", reinterpret_cast<const uint8_t*>(gsd.data()), gsd.size());
  const std::vector<calls::Call> made = {
      call(calls::Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"),
      call(calls::Fn::AddMaster, 1, 1, "Master 1"),
      call(calls::Fn::SelectGsd, 0, 0, "ZEP0B11.GSD"),
      call(calls::Fn::AddSlave, 1, 4, "Station 4"),
      call(calls::Fn::SetActiveSlave, 1, 4),
      call(calls::Fn::AddModule, 2, 3),  // DO 8 in slot 1, with a parameter byte of its own
      call(calls::Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"),
      call(calls::Fn::AddMaster, 2, 2, "Master 2"),
      call(calls::Fn::SaveMasterProp, 1),
      call(calls::Fn::SetActiveSlave, 1, 4),
      call(calls::Fn::RemSlave),
      call(calls::Fn::RemMaster, 2),
      call(calls::Fn::SaveXml, 0, 0, settings.folder + "/Step.xml@" + settings.gsdFolder + "@1.0.0"),
      call(calls::Fn::RemMaster, 1),
      call(calls::Fn::InstallRevision, 0, 0, folder + "/ZEP0B11.GSD"),
  };
  for (const calls::Call& c : made)
    ASSERT_GE(session.Make(c).result, 0) << calls::Describe(session.Result().steps.back());
  // The file the save answered.
  const auto saved = std::find_if(session.Result().steps.begin(), session.Result().steps.end(),
                                  [](const calls::Step& step) { return step.call.fn == calls::Fn::SaveXml; });
  ASSERT_EQ(session.Make(call(calls::Fn::LoadXml, 0, 0, saved->answer)).result, 1);
  EXPECT_LT(session.Make(call(calls::Fn::UndoMasterProp)).result, 0);
  EXPECT_EQ(session.Make(call(calls::Fn::GetMaster, 2)).result, -1);
  session.CheckEnd();
  const calls::Run& run = session.Result();
  EXPECT_FALSE(run.fault) << calls::Describe("", run);
  EXPECT_TRUE(run.reach.roundTrip);
  EXPECT_EQ(run.reach.loads, 1);
  EXPECT_EQ(run.reach.loadsUnderRevision, 1);
}

// A copy of a demo GSD file with edits, written into the scratch folder.
std::string EditedGsd(const calls::Settings& settings, const std::string& demo, const std::string& folder,
                      const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text = fuzz::ReadFile(settings.gsdFolder + "/" + demo);
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  std::filesystem::create_directories(settings.folder + "/" + folder);
  const std::string path = settings.folder + "/" + folder + "/" + name;
  fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return path;
}

const char* const kAreaSizes = "Adressing_Size_Inp  = 1024\r\nAdressing_Size_Outp = 1024\r\n";

// The calls that start each of the sessions below: master system 1 with a
// ZEP0B11 station at address 3.
const std::vector<calls::Call> kMasterWithStation = {
    call(calls::Fn::SelectGsd, 0, 0, "ZEPF0A1C.GSD"),
    call(calls::Fn::AddMaster, 1, 1, "Master"),
    call(calls::Fn::SelectGsd, 0, 0, "ZEP0B11.GSD"),
    call(calls::Fn::AddSlave, 1, 3, "Station 3"),
};

// A file installed over the installed one of its name counts where the
// project uses that file, as its own bytes again or as others; an add from
// the current GSD file counts right after such an install, where it is
// taken; an AddMaster from a master file without area sizes counts whatever
// it answers. A master's file without area sizes names the
// project's sizes at each load, and that note is no fault: the project
// still agrees with a fresh load of its save.
TEST(FuzzSeeds, CallSequenceCountsTheInstallsOverAFileInUseAndTheAddsAfterThem) {
  using calls::Fn;
  const calls::Settings settings = SessionSettings();
  const std::string demo = settings.gsdFolder + "/";
  const std::string withoutAreas =
      EditedGsd(settings, "ZEPF0A1C.GSD", "test-without-areas", "ZEPF0A1C.GSD", {{kAreaSizes, ""}});
  const std::string otherWithoutAreas =
      EditedGsd(settings, "ZEPF0A1C.GSD", "test-other-without-areas", "ZEPF0A1F.GSD", {{kAreaSizes, ""}});
  const std::string revised = EditedGsd(settings, "ZEP0B11.GSD", "test-revised", "ZEP0B11.GSD",
                                        {{"\"DO 8 x DC 24 V / 0.5 A\"", "\"DO 8 x DC 24 V / 2 A\""}});
  // What a session counts: installs over a file in use with its own bytes
  // and with others, adds right after, masters asked of a file without area sizes.
  using Counts = std::array<int32_t, 4>;
  struct Case {
    const char* name;
    std::vector<calls::Call> calls;
    Counts counts;
  };
  const std::vector<Case> cases = {
      {"the station's own file again, a station added from it at once",
       {call(Fn::InstallOver, 0, 0, demo + "ZEP0B11.GSD"), call(Fn::AddSlave, 1, 4, "Station 4")},
       {1, 0, 1, 0}},
      {"a revision of the station's file, a station added after another call",
       {call(Fn::InstallOver, 0, 0, revised), call(Fn::GetMaster, 1), call(Fn::AddSlave, 1, 4, "Station 4")},
       {0, 1, 0, 0}},
      {"a file the project does not use, a station added from it at once",
       {call(Fn::InstallOver, 0, 0, demo + "ZEP0B10.GSD"), call(Fn::AddSlave, 1, 4, "Station 4")},
       {0, 0, 1, 0}},
      {"the master file without area sizes over the demo one the master uses, a master added from it",
       {call(Fn::InstallOver, 0, 0, withoutAreas), call(Fn::GetMaster, 1), call(Fn::AddMaster, 2, 2, "Master 2")},
       {0, 1, 0, 1}},
      {"the master file without area sizes under a name of its own, selected, a master added from it",
       {call(Fn::InstallOver, 0, 0, otherWithoutAreas), call(Fn::SelectGsd, 0, 0, "ZEPF0A1F.GSD"),
        call(Fn::AddMaster, 2, 2, "Master 2")},
       {0, 0, 0, 1}},
      {"the same, into the slot of the master in use, which it replaces",
       {call(Fn::InstallOver, 0, 0, otherWithoutAreas), call(Fn::SelectGsd, 0, 0, "ZEPF0A1F.GSD"),
        call(Fn::AddMaster, 1, 2, "Master 2")},
       {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls::Session session(settings);
    for (const calls::Call& made : kMasterWithStation)
      ASSERT_GE(session.Make(made).result, 0) << calls::Describe(session.Result().steps.back());
    for (const calls::Call& made : c.calls) {
      const calls::Step& step = session.Make(made);
      if (made.fn == Fn::InstallOver) {
        ASSERT_GE(step.result, 0) << calls::Describe(step);
      }
    }
    session.CheckEnd();
    const calls::Run& run = session.Result();
    EXPECT_FALSE(run.fault) << calls::Describe("", run);
    EXPECT_TRUE(run.reach.roundTrip);
    const calls::Reach& r = run.reach;
    EXPECT_EQ((Counts{r.installsOverSameFileInUse, r.installsOverRevisionInUse, r.addsRightAfterInstallOver,
                      r.mastersFromFileWithoutAreas}),
              c.counts);
  }
}

// The note of a master's file without area sizes is expected at each load of
// a project that uses it, and no other: a master's ident number other than
// its file's (set behind the session's back, as a call that left it so
// would) still shows as a note of the reload, beside that note or without it.
TEST(FuzzSeeds, CallSequenceTakesNoLoadNoteButThatOfAMasterFileWithoutAreas) {
  const calls::Settings settings = SessionSettings();
  const std::string withoutAreas =
      EditedGsd(settings, "ZEPF0A1C.GSD", "test-without-areas", "ZEPF0A1C.GSD", {{kAreaSizes, ""}});
  for (const bool fileWithoutAreas : {false, true}) {
    SCOPED_TRACE(fileWithoutAreas ? "the master's file without area sizes" : "the demo master file");
    calls::Session session(settings);
    for (const calls::Call& made : kMasterWithStation)
      ASSERT_GE(session.Make(made).result, 0) << calls::Describe(session.Result().steps.back());
    if (fileWithoutAreas) {
      ASSERT_GE(session.Make(call(calls::Fn::InstallOver, 0, 0, withoutAreas)).result, 0);
    }
    pb::GetEngine().project.Masters[0].Block.IdentNumber = 0x1234;
    session.CheckEnd();
    const calls::Run& run = session.Result();
    ASSERT_TRUE(run.fault);
    EXPECT_EQ(run.fault->kind, "the saved project loads with a note");
    EXPECT_NE(run.fault->detail.find("IdentNumber"), std::string::npos) << run.fault->detail;
  }
}

TEST(FuzzSeeds, SerialSeedsReachTheAnswerAndItsFailures) {
  struct Expected {
    int answers;
    int timeouts;
    int failures;
    int minFramesSent;
  };
  // Each seed's outcome, as the link's receiver must give it.
  const std::map<std::string, Expected> expected = {
      {"answer", {1, 0, 0, 1}},        {"split_answer", {1, 0, 0, 1}},     {"bad_crc_then_answer", {1, 0, 0, 2}},
      {"late_answer", {1, 0, 0, 2}},   {"silence", {0, 1, 0, 1}},          {"line_failure", {0, 0, 1, 1}},
      {"two_exchanges", {2, 0, 0, 2}}, {"oversized_claims", {0, 1, 0, 1}},
  };
  const auto seeds = Seeds("serial_frame");
  ASSERT_EQ(seeds.size(), expected.size());
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(expected.count(name));
    const Expected& want = expected.at(name);
    const fuzz::SerialReach reach = RunSerial(bytes);
    EXPECT_EQ(reach.answers, want.answers);
    EXPECT_EQ(reach.timeouts, want.timeouts);
    EXPECT_EQ(reach.failures, want.failures);
    EXPECT_GE(reach.framesSent, want.minFramesSent);
  }
}

}  // namespace
