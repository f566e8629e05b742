// The fuzz targets' walks over their own seed inputs: each seed must take its
// target as far as the readers it is there to fuzz, or the fuzzer spends its
// time in front of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "CallSequences.h"
#include "FuzzEngine.h"
#include "FuzzGsd.h"
#include "FuzzSerial.h"

namespace {

std::map<std::string, std::string> Seeds(const std::string& target) {
  std::map<std::string, std::string> seeds;
  for (const auto& file : std::filesystem::directory_iterator(std::string(TRELLAN_FUZZ_CORPUS) + "/" + target)) {
    seeds[file.path().filename().string()] = fuzz::ReadFile(file.path().string());
  }
  return seeds;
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
  settings.gsdFolder = fuzz::ProgramFolder() + "/GSD";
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
  }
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
