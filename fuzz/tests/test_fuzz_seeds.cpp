// The fuzz targets' walks over their own seed inputs: each seed must take its
// target as far as the readers it is there to fuzz, or the fuzzer spends its
// time in front of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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
