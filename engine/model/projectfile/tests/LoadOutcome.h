// Everything a load leaves behind that a caller can see: its answer, the last
// error text, the engine log lines, the load info lines, the model (as a save
// would write it), the program version, the checksum and the GSD use counts.
// Two ways of parsing a file must leave the same.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "state/Engine.h"

namespace pb::projectfile {

inline void PrintTo(LoadRoute route, std::ostream* os) {
  *os << (route == LoadRoute::kByMasterSystems ? "by master systems" : "whole document");
}

}  // namespace pb::projectfile

namespace pb::test {

struct LoadOutcome {
  int32_t result = 0;
  std::optional<std::string> text;
  std::string error;
  std::vector<std::string> log;
  std::vector<std::string> loadInfo;
  std::string model;
  std::string guiVersion;
  uint32_t crc = 0;
  std::vector<uint32_t> useCounts;
  projectfile::LoadRoute route = projectfile::LoadRoute::kWholeDocument;
};

inline std::vector<std::string>& CapturedLogLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void CaptureLogLine(ModelEngine&, std::string_view text) {
  CapturedLogLines().emplace_back(text);
}

// What the engine's project is now, as a save would write it.
inline std::string ModelText(Engine& engine) {
  return BuildProjectFileBytes(engine, "GSD", std::string("test"));
}

// Loads `path` the way `route` allows and collects what the load left.
inline LoadOutcome LoadAndCollect(Engine& engine, const std::string& path, projectfile::LoadRoute route) {
  CapturedLogLines().clear();
  engine.project.engineLogLineWriter = CaptureLogLine;
  LoadOutcome outcome;
  const ProjectFileAnswer answer = projectfile::LoadProjectBy(engine, path, route, &outcome.route);
  engine.project.engineLogLineWriter = nullptr;
  outcome.result = answer.result;
  outcome.text = answer.text;
  outcome.error = engine.error.Snapshot().lastErrorText;
  outcome.log = CapturedLogLines();
  std::string line;
  while (NextLoadInfoLine(engine, line) == 0) outcome.loadInfo.push_back(line);
  outcome.guiVersion = engine.project.file.ProjectGuiVersion;
  outcome.crc = engine.project.file.SavedProjectCrc;
  for (const GsdLibraryEntry& entry : engine.gsd.GsdLibrary) outcome.useCounts.push_back(entry.ProjectUseCount);
  outcome.model = ModelText(engine);
  return outcome;
}

inline void ExpectSameOutcome(const LoadOutcome& a, const LoadOutcome& b) {
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.loadInfo, b.loadInfo);
  EXPECT_TRUE(a.model == b.model) << "the models differ";
  EXPECT_EQ(a.guiVersion, b.guiVersion);
  EXPECT_EQ(a.crc, b.crc);
  EXPECT_EQ(a.useCounts, b.useCounts);
}

}  // namespace pb::test
