// A rule broken already stops no other change, in a call's own checks as in
// the rules every call keeps; and the rules of one bus: station addresses are
// one bus's where master systems share a MultiMasterDP bus, and the total
// token rotation time stays within what a master's record holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SimulatedClient.h"

namespace {

using itest::Buffer;

// The reasons of master system pbNo's marks, in the walk's order.
std::vector<std::string> MarkReasons(int32_t pbNo) {
  std::vector<std::string> reasons;
  int32_t station = 0;
  int32_t module = 0;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &reason.text); n > 0 && reasons.size() < 100;
       n = PBCORE_GetNextMark(&station, &module, &reason.text))
    reasons.push_back(reason.Str());
  return reasons;
}

size_t MarkCount(int32_t pbNo) {
  size_t count = 0;
  int32_t station = 0;
  int32_t module = 0;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &reason.text); n > 0;
       n = PBCORE_GetNextMark(&station, &module, &reason.text))
    ++count;
  return count;
}

class StandingMarks : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-standing-marks-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD",
                                            gsd + "ZEP0B12.GSD", gsd + "ZEP0B13.GSD"});
  }
  void TearDown() override { StopEngine(); }

  void AddMaster(int32_t pbNo, int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1);
    Buffer title("Line " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, &title.text), 1);
  }
  int32_t AddSlave(int32_t pbNo, int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer name(file);
    return PBCORE_AddSlave(pbNo, address, &name.text);
  }
  static int32_t SetMaster(int32_t pbNo, int32_t property, const std::string& value) {
    Buffer text(value);
    return PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_SET, &text.text);
  }
  static int32_t SetSlave(int32_t pbNo, int32_t station, int32_t property, const std::string& value) {
    if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
    Buffer text(value);
    return PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_SET, &text.text);
  }
  // Module `gsdModuleNo` of the station's GSD file added at `moduleNo`: the call's answer.
  static int32_t AddModule(int32_t pbNo, int32_t station, const std::string& file, int32_t moduleNo,
                           int32_t gsdModuleNo) {
    if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
    Select(file, 0);
    if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
    return PBCORE_AddSlaveModule(moduleNo, gsdModuleNo);
  }
  static int32_t RemoveModule(int32_t pbNo, int32_t station, int32_t moduleNo) {
    if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
    return PBCORE_RemSlaveModule(moduleNo);
  }
  // The master systems' download databases beside the project.
  size_t DatabaseFiles() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".ddb") ++count;
    return count;
  }
  // Downloads master system pbNo into the simulated module: the outcome.
  static int32_t Download(int32_t pbNo) {
    const int32_t steps = PBCORE_CfgDownload(pbNo);
    if (steps <= 0) return steps;
    int32_t remaining = steps;
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    return result;
  }

  // The project saved, edited as a file of an earlier version, and loaded.
  void Reload(const std::vector<std::pair<std::string, std::string>>& edits) {
    Buffer save((folder / "project.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    const std::filesystem::path path = save.Str();  // the path written
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const auto& [from, to] : edits) {
      const size_t at = bytes.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      bytes.replace(at, from.size(), to);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    Buffer load(path.string());
    ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << load.Str();
  }
};

// The IO station (ZEP0B10, which has a freeze mode) in sync groups 1 and 8 of
// a file whose GSD file has since lost its sync mode: the master's and the
// station's group calls judge what their change breaks anew, so the groups can
// be changed, and the station taken out of them one at a time.
TEST_F(StandingMarks, GroupCallsJudgeOnlyWhatTheyBreakAnew) {
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 3, "ZEP0B13.GSD"), 0);  // the encoder: freeze, no sync mode
  ASSERT_GE(AddModule(1, 3, "ZEP0B13.GSD", 1, 1), 1) << itest::LastErrorText();
  Reload({{"<mRecord_Group_Sync Value=\"00000000\"/>", "<mRecord_Group_Sync Value=\"10000001\"/>"},
          {"<Group_Ident Value=\"00000000\"/>", "<Group_Ident Value=\"10000001\"/>"}});
  ASSERT_EQ(MarkCount(1), 1u);
  // Empty groups of either kind: nothing breaks anew.
  EXPECT_EQ(SetMaster(1, PBMASTER_GROUP_FREEZE, "0@1@0@0@0@0@0@0"), 1) << itest::LastErrorText();
  EXPECT_EQ(SetMaster(1, PBMASTER_GROUP_SYNC, "1@0@1@0@0@0@0@1"), 1) << itest::LastErrorText();
  // A member taken into a sync group it has no mode for is still refused.
  EXPECT_EQ(SetSlave(1, 3, SLAVE_GROUP_IDENT, "1@0@1@0@0@0@0@1"), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  EXPECT_NE(itest::LastErrorText().find("group 3 is a sync group"), std::string::npos) << itest::LastErrorText();
  // A group made a sync group over the member is refused by the master's call.
  EXPECT_EQ(SetMaster(1, PBMASTER_GROUP_SYNC, "1@1@1@0@0@0@0@1"), 1);  // group 2: no member yet
  EXPECT_EQ(SetSlave(1, 3, SLAVE_GROUP_IDENT, "1@1@0@0@0@0@0@1"), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  // One tick at a time: group 1 goes while group 8 still breaks its rule, then group 8.
  EXPECT_EQ(SetSlave(1, 3, SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@1"), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 1u);
  EXPECT_EQ(SetSlave(1, 3, SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
}

// Under MultiMasterDP every master system stands on one bus: a station address
// is taken by whichever master system holds it, for a master or a slave.
TEST_F(StandingMarks, AMultiMasterBusTakesEachStationAddressOnce) {
  AddMaster(1, 1);
  AddMaster(2, 40);
  ASSERT_EQ(AddSlave(2, 5, "ZEP0B10.GSD"), 0);
  ASSERT_EQ(AddSlave(1, 7, "ZEP0B10.GSD"), 0);
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), 1);
  const std::string clash =
      "master system 1 \"Line 1\", station 40: station address 40 is held in master system 2 \"Line 2\" too, and "
      "the master systems share one bus under the bus profile Multi-master DP";
  EXPECT_EQ(AddSlave(1, 40, "ZEP0B10.GSD"), PBCORE_ERR_ADDRESS_USED);
  EXPECT_EQ(itest::LastErrorText(), clash);
  EXPECT_EQ(AddSlave(1, 5, "ZEP0B10.GSD"), PBCORE_ERR_ADDRESS_USED);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 7), 0);
  EXPECT_EQ(PBCORE_MoveSlave(1, 40), PBCORE_ERR_ADDRESS_USED);
  EXPECT_EQ(itest::LastErrorText(), clash);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  Buffer answer;
  EXPECT_EQ(PBCORE_TestPasteSlave(1, 5, &answer.text), PBCORE_ERR_ADDRESS_USED);
  EXPECT_EQ(PBCORE_PasteSlave(1, 5, &answer.text), PBCORE_ERR_ADDRESS_USED);
  EXPECT_EQ(PBCORE_MoveMaster(1, 5), PBCORE_ERR_ADDRESS_USED);
  Select("ZEPF0A1C.GSD", 1);
  Buffer name("Master 3");
  EXPECT_EQ(PBCORE_AddMaster(3, 7, &name.text), PBCORE_ERR_ADDRESS_USED);
  EXPECT_EQ(MarkCount(1), 0u);
  EXPECT_EQ(MarkCount(2), 0u);
  // Apart, each master system has a bus of its own: the address is free again,
  // and the profile is refused while two master systems hold it.
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_PROFILE, "0"), 1);
  ASSERT_EQ(AddSlave(1, 5, "ZEP0B10.GSD"), 1);
  EXPECT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), PBCORE_ERR_ADDRESS_USED);
  EXPECT_NE(itest::LastErrorText().find("station address 5"), std::string::npos) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);

  // A file that holds the clash opens with both master systems marked, and
  // the download is refused until one of the stations moves.
  Reload({{"<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>"}, {"<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>"}});
  EXPECT_EQ(MarkCount(1), 1u);
  EXPECT_EQ(MarkCount(2), 1u);
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  EXPECT_GE(PBCORE_MoveSlave(1, 9), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
  EXPECT_EQ(MarkCount(2), 0u);
}

// The total TTR (Delta_TTR and TTR) of the user-defined profile stays within
// the 16776960 bit times a master's record holds: the bus parameters that
// would pass it are refused, and a file that holds it opens marked.
TEST_F(StandingMarks, ATotalTtrPastTheRecordIsRefusedAndMarked) {
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 3, "ZEP0B10.GSD"), 0);
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "3"), 1);
  EXPECT_EQ(SetMaster(1, PBMASTER_BUSPAR, "300 11 150 0 1 10 1 126 16770000 14422 200"), PBCORE_ERR_GENERAL);
  // The Ttr is the one the stations give (13411 here), whatever the call sent.
  EXPECT_NE(itest::LastErrorText().find("Delta Ttr 16770000 and Ttr 13411 make a total Ttr of 16783411 bit times"),
            std::string::npos)
      << itest::LastErrorText();
  // Up to the end of the record it is taken.
  EXPECT_EQ(SetMaster(1, PBMASTER_BUSPAR, "300 11 150 0 1 10 1 126 16763549 14422 200"), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);

  Reload({{"<mRecord_Delta_TTR Value=\"16763549\"/>", "<mRecord_Delta_TTR Value=\"16770000\"/>"}});
  EXPECT_EQ(MarkCount(1), 1u);
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  EXPECT_EQ(SetMaster(1, PBMASTER_BUSPAR, "300 11 150 0 1 10 1 126 100 14422 200"), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
}

// A load into an open project that breaks a rule between master systems
// marks the master system it keeps as well as the one it reads, and notes
// both: a bus title twice, a station address twice on one MultiMasterDP bus.
TEST_F(StandingMarks, ALoadIntoAnOpenProjectNotesEachMasterSystemItMarks) {
  struct Case {
    const char* name;
    std::function<void()> kept;    // master system 1, open when the load comes
    std::function<void()> loaded;  // master system 2, the file loaded into it
    std::string keptNote;
    std::string loadedNote;
  };
  const std::vector<Case> cases = {
      {"a bus title twice",
       [this] {
         AddMaster(1, 1);
         ASSERT_EQ(SetMaster(1, PBTITEL, "Line 2"), 1);
       },
       [this] { AddMaster(2, 2); },
       "master system 1 (BusNo 0), master: the bus title \"Line 2\" is the title of master system 2 too (PB_Name)",
       "master system 2 (BusNo 1), master: the bus title \"Line 2\" is the title of master system 1 too (PB_Name)"},
      {"a station address twice on a MultiMasterDP bus",
       [this] {
         AddMaster(1, 1);
         ASSERT_EQ(AddSlave(1, 5, "ZEP0B10.GSD"), 0);
         ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), 1);
       },
       [this] {
         AddMaster(2, 40);
         ASSERT_EQ(AddSlave(2, 5, "ZEP0B10.GSD"), 0);
         ASSERT_EQ(SetMaster(2, PBMASTER_PROFILE, "2"), 1);
       },
       "master system 1 (BusNo 0), station 5: station address 5 is held in master system 2 \"Line 2\" too",
       "master system 2 (BusNo 1), station 5: station address 5 is held in master system 1 \"Line 1\" too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.loaded();
    Buffer save((folder / "loaded.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    const std::string loaded = save.Str();
    ASSERT_EQ(PBCORE_RemMaster(2), 1);
    c.kept();
    ASSERT_EQ(MarkCount(1), 0u);
    Buffer load(loaded);
    ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << itest::LastErrorText();
    const std::vector<std::string> notes = itest::Notes();
    for (const std::string& note : {c.keptNote, c.loadedNote})
      EXPECT_TRUE(
          std::any_of(notes.begin(), notes.end(), [&note](const std::string& n) { return n.rfind(note, 0) == 0; }))
          << note << "\nnotes:\n"
          << itest::Joined(notes);
    EXPECT_EQ(MarkCount(1), 1u);
    EXPECT_EQ(MarkCount(2), 1u);
    ASSERT_EQ(PBCORE_RemMaster(1), 1);
    ASSERT_EQ(PBCORE_RemMaster(2), 1);
  }
}

// A station that gives the master module no input or output data (a modular
// station just added, one whose last module with data went, one of empty
// slots alone) is marked, and its master system is neither downloaded nor
// given a download database; but it is a station not complete yet, so no
// call is refused for it. A load notes it as every mark it opens with. A
// module with data mends it.
TEST_F(StandingMarks, AStationWithoutDataIsMarkedAndRefusesNoCall) {
  const std::string noData =
      "station 4: has no modules with input or output data, and a station without them is not downloaded";
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 4, "ZEP0B11.GSD"), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{noData});
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  EXPECT_NE(itest::LastErrorText().find(noData), std::string::npos) << itest::LastErrorText();

  // Saved with the warning and without a database; opened again with the
  // same mark, and a note that says it as the record-room rule's does.
  Buffer save((folder / "project.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
  EXPECT_EQ(PBCORE_SaveXML(&save.text), PBCORE_SAVED_WITH_WARNING);
  EXPECT_NE(itest::LastErrorText().find(noData), std::string::npos) << itest::LastErrorText();
  EXPECT_EQ(DatabaseFiles(), 0u);
  Buffer load(save.Str());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << itest::LastErrorText();
  EXPECT_EQ(itest::Notes(), std::vector<std::string>{"master system 1 (BusNo 0), " + noData + " (Module, CfgData)"});
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{noData});

  // An empty slot (module 8 of the file, 0x00) carries no data either; a
  // module with inputs mends the mark, and the master system downloads.
  EXPECT_GE(AddModule(1, 4, "ZEP0B11.GSD", 2, 8), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{noData});
  EXPECT_GE(AddModule(1, 4, "ZEP0B11.GSD", 3, 1), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
  EXPECT_EQ(Download(1), 0) << itest::LastErrorText();
  Buffer again(load.Str() + "@" + itest::DemoGsdDir() + "@3.1.0");
  ASSERT_EQ(PBCORE_SaveXML(&again.text), 0) << itest::LastErrorText();
  EXPECT_EQ(DatabaseFiles(), 1u);

  // Taking the data away again is a change like any other: taken, marked.
  EXPECT_GE(RemoveModule(1, 4, 3), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{noData});
  EXPECT_GE(RemoveModule(1, 4, 2), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{noData});
  // A compact station comes with its module: nothing to mark.
  ASSERT_EQ(AddSlave(1, 3, "ZEP0B10.GSD"), 1) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 1u);
}

// A station's record in the master module has room for 245 parameter and 245
// configuration bytes and 244 entries of each direction: a module that would
// pass it is refused with that reason, and a file that passes it opens with a
// note and a mark, which removing modules mends. A revision of the modular
// station's file with 20 slots and a module of 16 configuration bytes (all
// empty space) reaches it.
TEST_F(StandingMarks, AStationsRecordHoldsWhatTheMasterModuleTakes) {
  std::string gsd = itest::ReadFile(std::filesystem::path(itest::DemoGsdDir()) / "ZEP0B11.GSD");
  const auto replace = [&gsd](const std::string& from, const std::string& to) {
    const size_t at = gsd.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    gsd.replace(at, from.size(), to);
  };
  replace("Max_Module          = 8", "Max_Module          = 20");
  std::string empty16 = "0x00";
  for (int i = 1; i < 16; ++i) empty16 += ",0x00";
  replace(
      "Module = \"Empty slot\" 0x00\r\n8\r\nEndModule",
      "Module = \"Empty slot\" 0x00\r\n8\r\nEndModule\r\n\r\nModule = \"Empty 16\" " + empty16 + "\r\n9\r\nEndModule");
  std::filesystem::create_directories(folder / "revised");
  itest::WriteFile(folder / "revised" / "ZEP0B11.GSD", gsd);
  Install((folder / "revised" / "ZEP0B11.GSD").string());

  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 4, "ZEP0B11.GSD"), 0) << itest::LastErrorText();
  ASSERT_GE(AddModule(1, 4, "ZEP0B11.GSD", 2, 1), 1) << itest::LastErrorText();  // DI 8: one byte
  // 1 + 15 * 16 = 241 configuration bytes fit; a sixteenth would make 257.
  for (int32_t moduleNo = 3; moduleNo <= 17; ++moduleNo)
    ASSERT_GE(AddModule(1, 4, "ZEP0B11.GSD", moduleNo, 9), 1) << moduleNo << ": " << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
  const std::string past =
      "station 4: the master module takes at most 245 configuration bytes of a station, and the station and its "
      "modules give 257";
  EXPECT_EQ(AddModule(1, 4, "ZEP0B11.GSD", 18, 9), PBCORE_ERR_MODULE_LIMITS);
  EXPECT_NE(itest::LastErrorText().find(past), std::string::npos) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
  EXPECT_EQ(Download(1), 0) << itest::LastErrorText();

  // The file holds a sixteenth: a copy of the last module's element.
  Buffer save((folder / "project.xml").string() + "@" + (folder / "revised").string() + "@3.1.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  const std::filesystem::path path = save.Str();
  std::string bytes = itest::ReadFile(path);
  const size_t last = bytes.rfind("<Module>");
  const size_t end = bytes.find("</Module>", last);
  ASSERT_TRUE(last != std::string::npos && end != std::string::npos);
  bytes.insert(end + 9, bytes.substr(last, end + 9 - last));
  itest::WriteFile(path, bytes);
  Buffer load(path.string());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << itest::LastErrorText();
  const std::vector<std::string> notes = itest::Notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&past](const std::string& n) {
    return n.find(past) != std::string::npos;
  })) << itest::Joined(notes);
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{past});
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  // Not broken further; mended by a module less.
  EXPECT_EQ(AddModule(1, 4, "ZEP0B11.GSD", 19, 9), PBCORE_ERR_MODULE_LIMITS);
  EXPECT_GE(RemoveModule(1, 4, 18), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkCount(1), 0u);
  EXPECT_EQ(Download(1), 0) << itest::LastErrorText();
}

// A station whose own parameter bytes alone pass its record's room: no
// module carries them, so its mark names what mends it, the station's own
// parameters as its file gives them, and those do.
TEST_F(StandingMarks, OwnParameterBytesPastTheRecordNameTheFileDefaultsAsTheirMend) {
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 3, "ZEP0B10.GSD"), 0) << itest::LastErrorText();
  ASSERT_EQ(MarkCount(1), 0u);
  std::string own = "0x00";
  for (int i = 1; i < 250; ++i) own += " 0x00";
  Reload({{"<m_FinalUserPrmData Value=\"0x00 0x01 0x00\"/>", "<m_FinalUserPrmData Value=\"" + own + "\"/>"}});
  const std::string room =
      "station 3: the master module takes at most 245 parameter bytes of a station, and the station gives 250 of "
      "its own; the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults";
  const std::vector<std::string> marks = MarkReasons(1);
  EXPECT_NE(std::find(marks.begin(), marks.end(), room), marks.end()) << itest::Joined(marks);
  const std::vector<std::string> notes = itest::Notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&room](const std::string& n) {
    return n == "master system 1 (BusNo 0), " + room + " (CfgData, m_FinalUserPrmData)";
  })) << itest::Joined(notes);
  // The mend it names takes every mark away.
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer defaults("");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, &defaults.text), 0) << itest::LastErrorText();
  EXPECT_EQ(MarkReasons(1), std::vector<std::string>{});
}

}  // namespace
