// Shared fixture of the model tests: a fresh engine and GSD entries made in place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pbcore.h"
#include "state/Engine.h"

namespace pb::test {

// A caller's text buffer of the size the program uses.
struct Buffer {
  std::vector<char> bytes = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, '\0');
  PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};

  explicit Buffer(const std::string& in = {}) { Set(in); }
  void Set(const std::string& in) {
    std::copy(in.begin(), in.end(), bytes.begin());
    bytes[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
  }
  std::string Str() const { return std::string(bytes.data(), static_cast<size_t>(text.length)); }
  PbcoreText* t() { return &text; }
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineForTests(); }
  void TearDown() override { ResetEngineForTests(); }

  Engine& engine() { return GetEngine(); }

  // An installed entry; it becomes the current GSD.
  GsdLibraryEntry& AddEntry(const std::string& fileName, uint32_t maxRateRank = 10, uint8_t modeFlags = 0x30) {
    GsdLibraryEntry entry;
    entry.FileName = fileName;
    entry.MODEL_NAME = "Model of " + fileName;
    entry.MaxBaudRateIndex = maxRateRank;
    entry.ModeFlags = modeFlags;
    engine().gsd.GsdLibrary.push_back(entry);
    engine().gsd.CurrentGsdIndex = static_cast<int32_t>(engine().gsd.GsdLibrary.size() - 1);
    return engine().gsd.GsdLibrary.back();
  }
  void MakeCurrent(const std::string& fileName) {
    engine().gsd.CurrentGsdIndex = engine().gsd.FindGsdLibraryEntry(fileName);
  }
  GsdLibraryEntry& Entry(const std::string& fileName) {
    return engine().gsd.GsdLibrary[static_cast<size_t>(engine().gsd.FindGsdLibraryEntry(fileName))];
  }

  // Master system pbNo of the file "master.gsd" (installed on first use).
  void AddMaster(int32_t pbNo, int32_t station, const std::string& name = "Master") {
    // A master is made only from a master module's file.
    if (engine().gsd.FindGsdLibraryEntry("master.gsd") < 0) AddEntry("master.gsd").STATION_TYPE = 1;
    MakeCurrent("master.gsd");
    Buffer n(name);
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, n.t()), 1);
  }
  // A slave of `file` (installed with default limits on first use); its position.
  int32_t AddSlave(int32_t pbNo, int32_t address, const std::string& file = "slave.gsd",
                   const std::string& name = "Slave") {
    if (engine().gsd.FindGsdLibraryEntry(file) < 0) AddEntry(file);
    MakeCurrent(file);
    Buffer n(name);
    return PBCORE_AddSlave(pbNo, address, n.t());
  }
  MasterRecord& Master(int32_t pbNo) { return engine().project.Masters[static_cast<size_t>(pbNo - 1)]; }

  std::string GetMasterProp(int32_t pbNo, int32_t id, int32_t expected = 1) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, b.t()), expected);
    return b.Str();
  }
  int32_t SetMasterProp(int32_t pbNo, int32_t id, const std::string& value) {
    Buffer b(value);
    return PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, b.t());
  }
  std::string GetSlaveProp(int32_t id) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, b.t()), 1);
    return b.Str();
  }
  int32_t SetSlaveProp(int32_t id, const std::string& value) {
    Buffer b(value);
    return PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, b.t());
  }
};

}  // namespace pb::test
