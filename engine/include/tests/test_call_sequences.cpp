// Every call keeps the rules the load checks: random sequences of the calls a
// program or a client makes (fuzz/CallSequences.h says which and how they
// are checked: a refused call and every read leave the project as it was,
// every read answers the same whatever reads came before it, and after each
// change of the catalog and at the end the open project answers what a fresh
// load of its save answers, over sequences that save the project and load it
// again, now and then under a revised catalog), each from a fresh engine with
// the demo catalog, with a fixed seed. A failing sequence is described with its calls, and again as the
// shortest sequence found that fails the same way.
//
// Replay one sequence, run others, or describe the shortest sequence of each
// distinct fault (rather than of the first failing sequence alone):
//   TRELLAN_CALLS_SEED=<seed> TRELLAN_CALLS_SEQUENCE=<n> engine_call_sequence_tests
//   TRELLAN_CALLS_SEED=<seed> TRELLAN_CALLS_COUNT=<count> engine_call_sequence_tests
//   TRELLAN_CALLS_EVERY_FAULT=1 engine_call_sequence_tests
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "CallSequences.h"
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
    settings.gsdFolder = itest::BinDir() + "/GSD";
    settings.minCalls = 20;
    settings.maxCalls = 60;
    const std::string setup = "libqvmlink.so?" + folder.string();
    settings.startEngine = [setup] {
      pb::ResetEngineForTests();
      Buffer text(setup);
      if (PBCORE_Setup(&text.text) != 0) ADD_FAILURE() << "set-up failed";
      for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
        Buffer path(itest::BinDir() + "/GSD/" + file);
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
  // The sequences reached what they are there to try.
  if (count >= 100) {
    EXPECT_EQ(reached.mastersUsed, 3);
    EXPECT_GT(reached.slavesAdded, static_cast<int32_t>(count));
    EXPECT_GT(reached.modulesAdded, static_cast<int32_t>(count / 2));
    EXPECT_GT(reached.modulesReplaced, static_cast<int32_t>(count / 50));
    EXPECT_GT(reached.acrossSystems, static_cast<int32_t>(count / 10));
    EXPECT_GT(reached.refusals, static_cast<int32_t>(count));
    // Projects saved and opened again, some under a revised catalog.
    EXPECT_GT(reached.loads, static_cast<int32_t>(count / 10));
    EXPECT_GT(reached.loadsUnderRevision, static_cast<int32_t>(count / 50));
    // Catalogs changed under open projects, each project then compared with
    // a fresh load of its save.
    EXPECT_GT(reached.reopenedAfterCatalogChanges, static_cast<int32_t>(count / 10));
  }
}

}  // namespace
