// A project whose GSD file is missing from the catalog opens: the station (or
// master) of that file keeps everything the project file holds for it, is
// marked, saves as it was read, and its master system is not downloaded until
// the file is installed, when the station is held to the file's rules, or
// until the station is removed. What needs the file is refused naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SimulatedClient.h"

namespace {

using itest::ReadFile;
using itest::WriteFile;

namespace fs = std::filesystem;
using itest::Buffer;

constexpr const char* kNotInstalled = "GSD file ZEP0B13.GSD is not installed";

// The Slave element of the station at `address`, as the file spells it.
std::string SlaveElement(const std::string& file, int32_t address) {
  const std::string tag = "<Address Value=\"" + std::to_string(address) + "\"/>";
  const size_t at = file.find(tag);
  if (at == std::string::npos) return {};
  const size_t begin = file.rfind("<Slave>", at);
  const size_t end = file.find("</Slave>", at);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return file.substr(begin, end - begin);
}

struct Mark {
  int32_t station;
  int32_t module;
  std::string reason;
};

std::vector<Mark> Marks(int32_t pbNo) {
  std::vector<Mark> marks;
  int32_t station = 0;
  int32_t module = 0;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &reason.text); n > 0 && marks.size() < 100;
       n = PBCORE_GetNextMark(&station, &module, &reason.text))
    marks.push_back({station, module, reason.Str()});
  return marks;
}

int32_t SetSlave(int32_t property, const std::string& value) {
  Buffer text(value);
  return PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_SET, &text.text);
}

std::string GetSlave(int32_t property) {
  Buffer text;
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_GET, &text.text), 1) << property;
  return text.Str();
}

class MissingGsdFile : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    // The project, made through the calls with the whole demo catalog: the
    // IO station (ZEP0B10) at 3; the encoder (ZEP0B13) at 6 with a name, a
    // comment, freeze group 1, a parameter value of its own, one module and a tag.
    StartEngine("trellan-missing-gsd-", {});
    InstallCatalog({});
    Select("ZEPF0A1C.GSD", 1);
    Buffer master("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
    Buffer freeze("1@0@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_SET, &freeze.text), 1);
    AddSlave(3, "ZEP0B10.GSD");
    AddSlave(6, "ZEP0B13.GSD");
    ASSERT_EQ(SetSlave(SLAVE_NAME, "Encoder"), 1);
    ASSERT_EQ(SetSlave(SLAVE_COMMENT, "axis 1"), 1);
    ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "1@0@0@0@0@0@0@0"), 1);
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
    Buffer tag("Moving@1@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &tag.text), 1);
    ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
    Buffer name;
    ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, &name.text), 3);
    ASSERT_EQ(name.Str(), "Code sequence");
    Buffer def;
    ASSERT_GT(PBCORE_GetUserPrmDataStructureDef(1, &def.text), 0);
    ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(1), 1);
    ASSERT_TRUE(Marks(1).empty());
    saved_ = Save("made.xml");
    ASSERT_NE(SlaveElement(saved_, 6), "");
    Buffer prm;
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
    ASSERT_EQ(PBCORE_GetModuleUserPrmData(0, &prm.text), 5);
    prmBytes_ = prm.Str();
    StopEngine();
  }
  void TearDown() override { StopEngine(); }

  // The demo catalog, copied without the files named, installed whole.
  void InstallCatalog(const std::vector<std::string>& without) {
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
      fs::copy_file(fs::path(itest::DemoGsdDir()) / file, catalog_ / file);
      if (std::find(without.begin(), without.end(), file) == without.end()) Install((catalog_ / file).string());
    }
  }

  // A catalog of the demo files as `files` names them: each its name in the
  // catalog and the demo file whose bytes it holds (a file of the other
  // kind under a name, a name in another letter case), installed whole.
  void InstallCatalogAs(const std::vector<std::pair<std::string, std::string>>& files) {
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    for (const auto& [name, demo] : files) {
      fs::copy_file(fs::path(itest::DemoGsdDir()) / demo, catalog_ / name, fs::copy_options::overwrite_existing);
      Install((catalog_ / name).string());
    }
  }

  // The whole demo catalog, but for the files `changed` names as InstallCatalogAs does.
  static std::vector<std::pair<std::string, std::string>> DemoCatalogBut(
      const std::vector<std::pair<std::string, std::string>>& changed) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
      const auto sameName = [&](const auto& c) {
        return std::equal(c.first.begin(), c.first.end(), file, file + std::strlen(file),
                          [](char a, char b) { return std::toupper(a) == std::toupper(b); });
      };
      const auto other = std::find_if(changed.begin(), changed.end(), sameName);
      files.emplace_back(other == changed.end() ? std::pair<std::string, std::string>{file, file} : *other);
    }
    return files;
  }

  void AddSlave(int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer name(file);
    ASSERT_GE(PBCORE_AddSlave(1, address, &name.text), 0) << file << ": " << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
  }

  std::string Save(const std::string& file) {
    Buffer save((folder / file).string() + "@" + catalog_.string() + "@3.1.0");
    // The download database of a master system whose station lacks its GSD
    // file cannot be built; the project file is written all the same.
    const int32_t result = PBCORE_SaveXML(&save.text);
    EXPECT_TRUE(result == 0 || (result == PBCORE_SAVED_WITH_WARNING && !Marks(1).empty())) << itest::LastErrorText();
    if (result == PBCORE_SAVED_WITH_WARNING) {
      EXPECT_TRUE(itest::LastErrorText().find("is not installed") != std::string::npos ||
                  itest::LastErrorText().find(" describes a ") != std::string::npos)
          << itest::LastErrorText();
    }
    return ReadFile(save.Str());  // the path written
  }

  // The saved project opened in an engine whose catalog lacks `without`: its
  // load notes.
  std::vector<std::string> Reopen(const std::vector<std::string>& without) {
    return ReopenUnder([&] { InstallCatalog(without); });
  }
  std::vector<std::string> ReopenAs(const std::vector<std::pair<std::string, std::string>>& files) {
    return ReopenUnder([&] { InstallCatalogAs(files); });
  }
  std::vector<std::string> ReopenUnder(const std::function<void()>& catalog) {
    StartEngine("trellan-missing-gsd-", {});
    catalog();
    WriteFile(folder / "project.xml", saved_);
    Buffer path((folder / "project.xml").string());
    EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << path.Str() << " / " << itest::LastErrorText();
    std::vector<std::string> notes;
    Buffer line;
    while (notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
    return notes;
  }

  static void ExpectDownloaded() {
    Buffer version("3.1.0");
    ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0);
    ASSERT_GT(PBCORE_CfgDownload(1), 0) << itest::LastErrorText();
    int32_t remaining = 1;
    for (int i = 0; i < 2000 && remaining > 0; ++i) ASSERT_GE(PBCORE_GetDownloadProgress(&remaining), 0);
    EXPECT_EQ(remaining, 0);
  }

  static void ExpectMarkedAlone(int32_t station) {
    const std::vector<Mark> marks = Marks(1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].station, station);
    EXPECT_EQ(marks[0].module, 0);
    EXPECT_EQ(marks[0].reason.rfind("station " + std::to_string(station) + ": " + kNotInstalled, 0), 0u)
        << marks[0].reason;
  }

  std::string saved_;
  std::string prmBytes_;
  fs::path catalog_;
};

TEST_F(MissingGsdFile, TheProjectOpensWithTheStationKeptAndMarked) {
  const std::vector<std::string> notes = Reopen({"ZEP0B13.GSD"});
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
    return n.find("master system 1 (BusNo 0), station 6: ") == 0 && n.find(kNotInstalled) != std::string::npos;
  })) << (notes.empty() ? std::string("no notes") : notes.front());
  ExpectMarkedAlone(6);

  // Everything the file holds for the station is there to read.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  EXPECT_EQ(GetSlave(SLAVE_NAME), "Encoder");
  EXPECT_EQ(GetSlave(SLAVE_COMMENT), "axis 1");
  EXPECT_EQ(GetSlave(SLAVE_GSDFILENAME), "ZEP0B13.GSD");
  EXPECT_EQ(GetSlave(SLAVE_GROUP_IDENT), "1@0@0@0@0@0@0@0");
  // The diagnosis update delay the project file holds, which the file's own
  // keyword cannot tell while the file is missing.
  const std::string delayTag = "<Diag_Update_Delay Value=\"";
  const std::string element = SlaveElement(saved_, 6);
  const size_t delayAt = element.find(delayTag);
  ASSERT_NE(delayAt, std::string::npos);
  const size_t delayFrom = delayAt + delayTag.size();
  EXPECT_EQ(GetSlave(SLAVE_DIAG_UPDATE_DELAY), element.substr(delayFrom, element.find('"', delayFrom) - delayFrom));
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  Buffer text;
  EXPECT_EQ(PBCORE_GetSlaveModuleName(1, &text.text), 1);
  EXPECT_EQ(text.Str(), "Position 32 bit");
  EXPECT_EQ(PBCORE_GetModuleUserPrmData(0, &text.text), 5);
  EXPECT_EQ(text.Str(), prmBytes_);
  EXPECT_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, &text.text), 1);
  EXPECT_EQ(text.Str().rfind("Moving@", 0), 0u) << text.Str();
  int32_t input = -1;
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &input), 1);
  EXPECT_GE(input, 0);

  // A save writes both stations as they were read.
  const std::string again = Save("again.xml");
  EXPECT_EQ(SlaveElement(again, 6), SlaveElement(saved_, 6));
  EXPECT_EQ(SlaveElement(again, 3), SlaveElement(saved_, 3));

  // The master system is not downloaded; the reason names the file.
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  EXPECT_NE(itest::LastErrorText().find(std::string("station 6: ") + kNotInstalled), std::string::npos);
  EXPECT_EQ(PBCORE_InitMaster(1, 1, -1), PBCORE_ERR_MARKED);
}

// A save made while the station's file is missing writes its diagnosis
// delay and configuration check as the project file held them: values of
// its own (which its file would not give), and elements left out (which its
// file is still to give) left out.
TEST_F(MissingGsdFile, ASaveWhileTheFileIsMissingWritesTheValuesItsFileGivesAsRead) {
  struct Case {
    const char* name;
    std::optional<std::string> delay;  // none: the element left out
    std::optional<std::string> check;
  };
  const Case cases[] = {
      {"values of its own", "7", "1"},
      {"both left out", std::nullopt, std::nullopt},
      {"the delay left out", std::nullopt, "1"},
      {"the check left out", "7", std::nullopt},
  };
  const std::string made = saved_;
  // The value of `element` in the station's Slave element, none when it holds none.
  const auto value = [](const std::string& file, const std::string& element) -> std::optional<std::string> {
    const std::string station = SlaveElement(file, 6);
    const std::string tag = "<" + element + " Value=\"";
    const size_t at = station.find(tag);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + tag.size();
    return station.substr(from, station.find('"', from) - from);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saved_ = made;
    const size_t station = saved_.find(SlaveElement(made, 6));
    for (const auto& [element, wanted] :
         {std::pair{"Diag_Update_Delay", c.delay}, std::pair{"Check_Cfg_Mode_DPV1", c.check}}) {
      const std::string tag = std::string("<") + element + " Value=\"";
      const size_t at = saved_.find(tag, station);
      ASSERT_NE(at, std::string::npos) << element;
      const size_t end = saved_.find("/>", at) + 2;
      if (wanted)
        saved_.replace(at, end - at, tag + *wanted + "\"/>");
      else
        saved_.erase(at, saved_.find('<', end) - at);
    }
    Reopen({"ZEP0B13.GSD"});
    ExpectMarkedAlone(6);
    const std::string again = Save("again.xml");
    EXPECT_EQ(value(again, "Diag_Update_Delay"), c.delay);
    EXPECT_EQ(value(again, "Check_Cfg_Mode_DPV1"), c.check);
    EXPECT_EQ(SlaveElement(again, 6), SlaveElement(saved_, 6));
    StopEngine();
  }
}

TEST_F(MissingGsdFile, InstallingTheFileBringsTheStationBackUnderItsRules) {
  Reopen({"ZEP0B13.GSD"});
  ExpectMarkedAlone(6);
  Install((catalog_ / "ZEP0B13.GSD").string());
  EXPECT_TRUE(Marks(1).empty());
  // The file is in use now: it cannot be taken away under the station.
  Buffer file("ZEP0B13.GSD");
  EXPECT_EQ(PBCORE_DeInstall(&file.text), PBCORE_ERR_GSD_IN_USE);
  // The station is held to the file again: a module past its one slot is refused.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  Select("ZEP0B13.GSD", 0);
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), PBCORE_ERR_MODULE_LIMITS);
  ExpectDownloaded();
  // And its parameters have their names again.
  Buffer name;
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  EXPECT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, &name.text), 3);
  EXPECT_EQ(name.Str(), "Code sequence");
}

TEST_F(MissingGsdFile, AFileInstalledThatTheStationBreaksMarksItsRule) {
  // The station is in freeze group 1; the master's group 1 becomes a sync
  // group while the file is missing (nothing can tell that the encoder has
  // no sync mode), and once the file is installed that is its mark.
  Reopen({"ZEP0B13.GSD"});
  Buffer sync("1@0@0@0@0@0@0@0");
  ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, &sync.text), 1)
      << itest::LastErrorText();
  ExpectMarkedAlone(6);
  Install((catalog_ / "ZEP0B13.GSD").string());
  const std::vector<Mark> marks = Marks(1);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].station, 6);
  EXPECT_NE(marks[0].reason.find("sync"), std::string::npos) << marks[0].reason;
  EXPECT_EQ(marks[0].reason.find(kNotInstalled), std::string::npos) << marks[0].reason;
}

TEST_F(MissingGsdFile, RemovingTheStationLetsTheMasterSystemDownload) {
  Reopen({"ZEP0B13.GSD"});
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  EXPECT_TRUE(Marks(1).empty());
  ExpectDownloaded();
}

TEST_F(MissingGsdFile, TheStationMovesAndPastesWithItsMark) {
  Reopen({"ZEP0B13.GSD"});
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_GE(PBCORE_MoveSlave(1, 8), 0) << itest::LastErrorText();
  ExpectMarkedAlone(8);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  Buffer answer;
  ASSERT_EQ(PBCORE_TestPasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
  ASSERT_GE(PBCORE_PasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
  ExpectMarkedAlone(9);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 9), 1);
  EXPECT_EQ(GetSlave(SLAVE_NAME), "Encoder");
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
}

// What a station without its GSD file takes: what needs no file works; what
// the file judges (modules, parameters, DP-V1, the modes of its groups) is
// refused with -15, naming the file. In order: each case sees the last.
TEST_F(MissingGsdFile, EachCallOnTheStationAnswersAsTheReferenceSays) {
  Reopen({"ZEP0B13.GSD"});
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  Buffer text;
  int32_t address = 0;
  struct Case {
    const char* call;
    std::function<int32_t()> make;
    int32_t answer;
  };
  const std::vector<Case> cases = {
      {"SET SLAVE_NAME", [] { return SetSlave(SLAVE_NAME, "Encoder 2"); }, 1},
      {"SET SLAVE_COMMENT", [] { return SetSlave(SLAVE_COMMENT, "axis 2"); }, 1},
      {"SET SLAVE_WDOGBIT", [] { return SetSlave(SLAVE_WDOGBIT, "0"); }, 1},
      {"SET SLAVE_ACTIVATE", [] { return SetSlave(SLAVE_ACTIVATE, "0"); }, 1},
      {"SET SLAVE_GROUP_IDENT, no group", [] { return SetSlave(SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"); }, 1},
      {"SET SLAVE_GROUP_IDENT, a freeze group", [] { return SetSlave(SLAVE_GROUP_IDENT, "1@0@0@0@0@0@0@0"); },
       PBCORE_ERR_GSD_NOT_INSTALLED},
      {"SET SLAVE_DPV1_DATA", [] { return SetSlave(SLAVE_DPV1_DATA, "1@0@0@0@0@0@0@0@0"); },
       PBCORE_ERR_GSD_NOT_INSTALLED},
      {"SET SLAVE_DPV1_ACTIVATE", [] { return SetSlave(SLAVE_DPV1_ACTIVATE, "1"); }, PBCORE_ERR_GSD_NOT_INSTALLED},
      // The delay is the file's to give, installed or not.
      {"SET SLAVE_DIAG_UPDATE_DELAY", [] { return SetSlave(SLAVE_DIAG_UPDATE_DELAY, "5"); }, -1},
      {"AddSlaveModule", [] { return PBCORE_AddSlaveModule(2, 1); }, PBCORE_ERR_GSD_NOT_INSTALLED},
      {"CopySlaveModule", [] { return PBCORE_CopySlaveModule(2, 1); }, PBCORE_ERR_GSD_NOT_INSTALLED},
      {"MoveSlaveModule", [] { return PBCORE_MoveSlaveModule(2, 1); }, PBCORE_ERR_GSD_NOT_INSTALLED},
      {"SetModuleUserPrmData",
       [] {
         Buffer bytes("001@000@000@016@000@");
         return PBCORE_SetModuleUserPrmData(0, &bytes.text);
       },
       PBCORE_ERR_GSD_NOT_INSTALLED},
      {"GetFirstUserPrmDataRefText", [&] { return PBCORE_GetFirstUserPrmDataRefText(0, &text.text); },
       PBCORE_ERR_GSD_NOT_INSTALLED},
      {"GetModuleUserPrmData", [&] { return PBCORE_GetModuleUserPrmData(0, &text.text); }, 5},
      {"GetModuleCfgData", [&] { return PBCORE_GetModuleCfgData(1, &text.text); }, 1},
      {"AddModuleTag",
       [] {
         Buffer tag("Stopped@1@0@1@0@1@0@0");
         return PBCORE_AddModuleTag(1, INPUT_TAG, &tag.text);
       },
       1},
      {"GetSetModuleDPRBase, set",
       [&] {
         address = 100;
         return PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_SET, &address);
       },
       1},
      {"RemSlaveModule", [] { return PBCORE_RemSlaveModule(1); }, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
    EXPECT_EQ(c.make(), c.answer) << c.call << ": " << itest::LastErrorText();
    if (c.answer == PBCORE_ERR_GSD_NOT_INSTALLED) {
      EXPECT_NE(itest::LastErrorText().find(kNotInstalled), std::string::npos) << c.call;
    }
    // The one mark stays what it was, whatever the call.
    ExpectMarkedAlone(6);
  }
  EXPECT_EQ(GetSlave(SLAVE_NAME), "Encoder 2");
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 0);
}

TEST_F(MissingGsdFile, AMasterWithoutItsFileOpensMarked) {
  Reopen({"ZEPF0A1C.GSD"});
  const std::vector<Mark> marks = Marks(1);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].station, -1);
  EXPECT_NE(marks[0].reason.find("GSD file ZEPF0A1C.GSD is not installed"), std::string::npos) << marks[0].reason;
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  Install((catalog_ / "ZEPF0A1C.GSD").string());
  EXPECT_TRUE(Marks(1).empty());
}

// A record is made only from a file of its kind. A project whose station
// names a master module's file (an edited file, or the file installed over
// the name since) opens as one whose file is missing: the station keeps what
// the project holds, is marked with a note that says what the file
// describes, saves as it was read and is not downloaded; the slave's own file
// installed under the name mends it. The same for a master that names a
// slave's file, and down the catalog road.
TEST_F(MissingGsdFile, AStationOrMasterNamingAFileOfTheOtherKindOpensMarked) {
  const std::string describesMaster = "GSD file ZEP0B13.GSD describes a master module, not a slave";
  const std::string describesSlave = "GSD file ZEPF0A1C.GSD describes a slave, not a master module";
  struct Case {
    const char* name;
    std::pair<std::string, std::string> file;  // its name in the catalog, the demo file it holds
    int32_t station;                           // marked; -1 the master
    std::string reason;
  };
  for (const Case& c : {Case{"a station", {"ZEP0B13.GSD", "ZEPF0A1C.GSD"}, 6, describesMaster},
                        Case{"the master", {"ZEPF0A1C.GSD", "ZEP0B10.GSD"}, -1, describesSlave}}) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> notes = ReopenAs(DemoCatalogBut({c.file}));
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const std::string& n) {
      return n.find(c.reason) != std::string::npos;
    })) << (notes.empty() ? std::string("no notes") : notes.front());
    std::vector<Mark> marks = Marks(1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].station, c.station);
    EXPECT_NE(marks[0].reason.find(c.reason), std::string::npos) << marks[0].reason;
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    // The station keeps what the project holds, and saves as it was read.
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
    EXPECT_EQ(GetSlave(SLAVE_NAME), "Encoder");
    const std::string again = Save("again.xml");
    EXPECT_EQ(SlaveElement(again, 6), SlaveElement(saved_, 6));
    EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
    EXPECT_NE(itest::LastErrorText().find(c.reason), std::string::npos) << itest::LastErrorText();
    // The file of its kind installed under the name mends it.
    fs::copy_file(fs::path(itest::DemoGsdDir()) / c.file.first, catalog_ / c.file.first,
                  fs::copy_options::overwrite_existing);
    Install((catalog_ / c.file.first).string());
    EXPECT_TRUE(Marks(1).empty()) << Marks(1).front().reason;
    ExpectDownloaded();

    // The catalog road: the file of the other kind installed over the name
    // with the project open marks it again, with a note.
    fs::copy_file(fs::path(itest::DemoGsdDir()) / c.file.second, catalog_ / c.file.first,
                  fs::copy_options::overwrite_existing);
    Install((catalog_ / c.file.first).string());
    marks = Marks(1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].station, c.station);
    EXPECT_NE(marks[0].reason.find(c.reason), std::string::npos) << marks[0].reason;
    Buffer line;
    bool noted = false;
    for (int i = 0; i < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0; ++i)
      noted = noted || line.Str().find(c.reason) != std::string::npos;
    EXPECT_TRUE(noted);
    EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
    StopEngine();
  }
}

// A master is added only from a master module's file, a station only from a
// slave's: the other is refused with what the file describes, and nothing
// changes.
TEST_F(MissingGsdFile, AddMasterAndAddSlaveTakeOnlyAFileOfTheirKind) {
  StartEngine("trellan-missing-gsd-", {});
  InstallCatalog({});
  Select("ZEP0B10.GSD", 0);
  Buffer master("Master");
  EXPECT_EQ(PBCORE_AddMaster(1, 1, &master.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(itest::LastErrorText(),
            "the current GSD file ZEP0B10.GSD describes a slave, not a master module: no master is added from it");
  Buffer got;
  int32_t station = 0;
  EXPECT_EQ(PBCORE_GetMaster(1, &station, &got.text), PBCORE_ERR_GENERAL);  // the slot is still empty

  Select("ZEPF0A1C.GSD", 1);
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
  Buffer slave("Station");
  EXPECT_EQ(PBCORE_AddSlave(1, 3, &slave.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(itest::LastErrorText(),
            "the current GSD file ZEPF0A1C.GSD describes a master module, not a slave: no station is added from it");
  int32_t address = 0;
  EXPECT_LT(PBCORE_GetFirstSlave(1, &address, &got.text), 1);
  // A master module's file is refused as a master system's master file the
  // same way, named as it would be.
  Select("ZEP0B10.GSD", 0);
  Buffer changes;
  EXPECT_EQ(PBCORE_SetMasterGSDFile(1, 0, &changes.text), PBCORE_ERR_GENERAL);
  EXPECT_NE(itest::LastErrorText().find("ZEP0B10.GSD describes a slave, not a master module"), std::string::npos);
}

// A file name the catalog spells in another letter case: the project keeps
// its spelling (the catalog finds names whatever their case), on the load
// and on an Install over the name, so that a save writes the project's bytes
// and the change test answers 0.
TEST_F(MissingGsdFile, TheProjectKeepsItsSpellingOfAFileTheCatalogSpellsOtherwise) {
  ReopenAs(DemoCatalogBut({{"zep0b10.gsd", "ZEP0B10.GSD"}}));
  EXPECT_TRUE(Marks(1).empty());
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  EXPECT_EQ(GetSlave(SLAVE_GSDFILENAME), "ZEP0B10.GSD");
  EXPECT_EQ(SlaveElement(Save("again.xml"), 3), SlaveElement(saved_, 3));
  // The station's own file is found under the catalog's spelling: its module
  // is taken out and added again.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  Select("zep0b10.gsd", 0);
  ASSERT_EQ(PBCORE_RemSlaveModule(1), 1) << itest::LastErrorText();
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 1), 1) << itest::LastErrorText();
  StopEngine();

  // A revision under the other spelling, installed over the name with the
  // project open.
  Reopen({});
  fs::copy_file(catalog_ / "ZEP0B13.GSD", catalog_ / "zep0b13.gsd");
  Install((catalog_ / "zep0b13.gsd").string());
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  EXPECT_EQ(GetSlave(SLAVE_GSDFILENAME), "ZEP0B13.GSD");
  const std::string again = Save("again.xml");
  EXPECT_EQ(SlaveElement(again, 6), SlaveElement(saved_, 6));
  EXPECT_EQ(SlaveElement(again, 3), SlaveElement(saved_, 3));
}

}  // namespace
