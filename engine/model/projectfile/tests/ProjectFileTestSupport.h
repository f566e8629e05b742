// Shared fixture of the project file tests: an engine with its GSD keyword tables,
// a scratch folder with a catalog of our fixture GSD files, and a small project.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "gsd/GsdLibrary.h"
#include "gsd/GsdSetup.h"
#include "model/Records.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace pb::test {

struct Text {
  std::vector<char> bytes = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, ' ');
  PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};

  explicit Text(const std::string& in = {}) {
    std::copy(in.begin(), in.end(), bytes.begin());
    bytes[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
  }
  std::string Str() const { return std::string(bytes.data(), static_cast<size_t>(text.length)); }
  PbcoreText* t() { return &text; }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Where two file contents part (empty when equal), to keep failure messages short.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const size_t from = i < 60 ? 0 : i - 60;
  return "at byte " + std::to_string(i) + ":\n" + a.substr(from, 120) + "\n--- versus ---\n" + b.substr(from, 120);
}

// The reason the last refused call left.
inline std::string LastReason() {
  int32_t written = 0;
  int32_t ext = 0;
  Text text;
  PBCORE_GetExtErrorInfo(&written, &ext, text.t());
  return text.Str();
}

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    std::string templ = (std::filesystem::temp_directory_path() / "projectfile-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    catalog_ = dir_ + "/GSD";
    std::filesystem::create_directory(catalog_);
  }
  void TearDown() override {
    ResetEngineForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // An engine as after a restart: no project, no catalog.
  void ResetEngine() {
    ResetEngineForTests();
    ResetGsdForSetup(engine());
    // The engine's version text carries the build date; a fixed one keeps golden files stable.
    engine().frame.engineVersionText = "1.0.0 test";
  }
  // An engine as after a restart whose catalog holds the fixture GSD files
  // given and the master's entry.
  void RestartWithCatalog(std::initializer_list<std::string> gsdFiles) {
    ResetEngine();
    for (const std::string& file : gsdFiles) InstallFixture(file);
    InstallMasterEntry();
  }

  Engine& engine() { return GetEngine(); }
  const std::string& dir() const { return dir_; }
  const std::string& catalog() const { return catalog_; }

  // Copies a fixture GSD file into the catalog and installs it.
  void InstallFixture(const std::string& fileName) {
    const std::string target = catalog_ + "/" + fileName;
    std::filesystem::copy_file(std::string(TRELLAN_GSD_FIXTURE_DIR) + "/" + fileName, target,
                               std::filesystem::copy_options::overwrite_existing);
    Text path(target);
    ASSERT_GE(PBCORE_Install(path.t()), 0) << fileName;
  }
  // The master's GSD entry, made in place (no real master GSD file is at hand),
  // with the memory areas of the demo catalog's master.
  void InstallMasterEntry() {
    if (engine().gsd.FindGsdLibraryEntry("ferrixm.gsd") >= 0) return;
    GsdLibraryEntry entry;
    entry.FileName = "ferrixm.gsd";
    entry.MODEL_NAME = "Ferrix-M DP";
    entry.STATION_TYPE = 1;
    entry.IDENT_NUMBER = 0x18F0;
    entry.ADRESSING_SIZE_INP = 1024;
    entry.ADRESSING_SIZE_OUTP = 1024;
    engine().gsd.GsdLibrary.push_back(entry);
  }
  void MakeCurrent(const std::string& fileName) {
    engine().gsd.CurrentGsdIndex = engine().gsd.FindGsdLibraryEntry(fileName);
  }
  GsdLibraryEntry& Entry(const std::string& fileName) {
    return engine().gsd.GsdLibrary[static_cast<size_t>(engine().gsd.FindGsdLibraryEntry(fileName))];
  }
  // The number AddSlaveModule takes for the module `name` of `file`.
  int32_t GsdModuleNo(const std::string& file, const std::string& name) {
    GsdLibraryEntry& entry = Entry(file);
    entry.ReadGsdFile(engine().gsd.keywords);
    for (size_t i = 0; i < entry.Modules.size(); ++i)
      if (entry.Modules[i].Name == name) return static_cast<int32_t>(i + 1);
    ADD_FAILURE() << name;
    return 0;
  }
  MasterRecord& Master(int32_t pbNo) { return engine().project.Masters[static_cast<size_t>(pbNo - 1)]; }

  void AddMaster(int32_t pbNo, int32_t station, const std::string& name) {
    InstallMasterEntry();
    MakeCurrent("ferrixm.gsd");
    Text n(name);
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, n.t()), 1);
  }
  SlaveRecord& AddSlave(int32_t pbNo, int32_t address, const std::string& file, const std::string& name) {
    MakeCurrent(file);
    Text n(name);
    const int32_t position = PBCORE_AddSlave(pbNo, address, n.t());
    EXPECT_GE(position, 0) << file;
    return Master(pbNo).Slaves[static_cast<size_t>(position < 0 ? 0 : position)];
  }
  // The first module definition of an installed GSD file with input (or output)
  // bytes and parameter values, as a slave's module.
  ModuleRecord GsdModule(const std::string& file, bool withInputs, bool withParameters) {
    GsdLibraryEntry& entry = Entry(file);
    entry.ReadGsdFile(engine().gsd.keywords);
    for (ModuleRecord module : entry.Modules) {
      module.AnalyzeCfgData();
      if ((withInputs ? module.InputBytes : module.OutputBytes) == 0) continue;
      if (withParameters && module.ExtUserPrmDataObjectRef.empty()) continue;
      return module;
    }
    ADD_FAILURE() << "no fitting module in " << file;
    return ModuleRecord{};
  }

  // The module definition of that name of an installed GSD file, as a slave's module.
  ModuleRecord GsdModuleNamed(const std::string& file, const std::string& name) {
    GsdLibraryEntry& entry = Entry(file);
    entry.ReadGsdFile(engine().gsd.keywords);
    for (ModuleRecord module : entry.Modules) {
      if (module.Name != name) continue;
      module.AnalyzeCfgData();
      return module;
    }
    ADD_FAILURE() << "no module " << name << " in " << file;
    return ModuleRecord{};
  }

  // Two master systems (slots 1 and 6), the first with a modular slave carrying
  // modules, parameter values and tags, and a compact slave.
  void BuildSmallProject() {
    InstallFixture("rack8.gsd");
    InstallFixture("meter96.gsd");
    AddMaster(1, 1, "Line 1");
    Master(1).PB_Name = "Hall A";
    Master(1).Comment =
        "Pr\xfc"
        "fstand";  // a Latin-1 character
    Master(1).Block.GroupSync = 0x81;
    Master(1).Block.GroupFreeze = 0x04;
    AddMaster(6, 2, "Line 2");
    Master(6).PB_Name = "Hall B";

    SlaveRecord& io = AddSlave(1, 5, "rack8.gsd", "Rack 5");
    io.Comment = "Station, left; cabinet";
    io.Group_Ident = 0x05;
    ModuleRecord in = GsdModule("rack8.gsd", true, true);
    in.InputDPRAddress = 10;
    TagRecord speed;
    speed.Name = "Speed";
    speed.Type = 2;  // BYTE
    speed.SetStartPos(0);
    speed.SetEndPos(7);
    speed.Format = 1;
    in.m_InputTagList.push_back(speed);
    io.Modules.push_back(in);
    io.Modules.push_back(ModuleRecord{});  // a free slot
    ModuleRecord out = GsdModule("rack8.gsd", false, false);
    out.OutputDPRAddress = 4;
    TagRecord ready;
    ready.Name = "Ready";
    ready.Type = 1;  // BOOL
    ready.SetStartPos(3);
    ready.SetEndPos(3);
    out.m_OutputTagList.push_back(ready);
    io.Modules.push_back(out);

    SlaveRecord& meter = AddSlave(1, 3, "meter96.gsd", "Meter");
    ModuleRecord m = GsdModule("meter96.gsd", true, false);
    m.InputDPRAddress = 40;
    m.OutputDPRAddress = 12;
    meter.Modules.push_back(m);
  }

  // Saves through the export; the answer in `saved`.
  int32_t Save(const std::string& saveText, std::string* saved = nullptr) {
    Text t(saveText);
    const int32_t r = PBCORE_SaveXML(t.t());
    if (saved) *saved = t.Str();
    return r;
  }
  int32_t Load(const std::string& path, std::string* answer = nullptr) {
    Text t(path);
    const int32_t r = PBCORE_LoadXML(t.t());
    if (answer) *answer = t.Str();
    return r;
  }
  std::string SaveText(const std::string& project, const std::string& version = "2.1.0") {
    return project + "@" + catalog_ + (version.empty() ? "" : "@" + version);
  }

 private:
  std::string dir_;
  std::string catalog_;
};

}  // namespace pb::test
