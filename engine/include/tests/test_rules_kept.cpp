// Every call that changes a master system keeps the rules a project file is
// held to: a change whose result breaks a rule that was not broken before is
// refused with that rule's code and reason and changes nothing (the saved file
// shows it byte for byte), a paste is tested the same way, and a rule broken
// already (a project whose GSD files changed) stops no other change. The marks
// answer what a master system breaks; the download refuses while one stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "SimulatedClient.h"

namespace {

using itest::ReadFile;
using itest::WriteFile;

using itest::Buffer;

struct Mark {
  int32_t station;
  int32_t module;
  std::string reason;
  bool operator==(const Mark&) const = default;
};

std::vector<Mark> Marks(int32_t pbNo) {
  std::vector<Mark> marks;
  int32_t station = 0;
  int32_t module = 0;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &reason.text); n > 0;
       n = PBCORE_GetNextMark(&station, &module, &reason.text))
    marks.push_back({station, module, reason.Str()});
  return marks;
}

std::string LastError() {
  Buffer text;
  int32_t code = 0;
  int32_t logged = 0;
  PBCORE_GetExtErrorInfo(&code, &logged, &text.text);
  return text.Str();
}

class RulesKept : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-rules-kept-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD",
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
  // A station of `file`, with its file's first module unless `bare`.
  void AddSlave(int32_t pbNo, int32_t address, const std::string& file, int32_t position, bool bare = false) {
    Select(file, 0);
    Buffer name(file);
    ASSERT_EQ(PBCORE_AddSlave(pbNo, address, &name.text), position) << file;
    if (bare) return;
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    ASSERT_GE(itest::AddFirstModule(), 0) << file << ": " << itest::LastErrorText();
  }
  static int32_t SetMaster(int32_t pbNo, int32_t property, const std::string& value) {
    Buffer text(value);
    return PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_SET, &text.text);
  }
  static int32_t SetSlave(int32_t property, const std::string& value) {
    Buffer text(value);
    return PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_SET, &text.text);
  }
  // The project saved (the path, the catalog folder, the program version), as the file holds it.
  std::string Save() {
    Buffer save((folder / "project.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0);
    return ReadFile(save.Str());  // the path written
  }
  // A change a rule refuses: its code, its reason, and the project as it was.
  void ExpectRefused(const std::function<int32_t()>& change, int32_t code, const std::string& reason) {
    const std::string before = Save();
    EXPECT_EQ(change(), code);
    EXPECT_EQ(LastError(), reason);
    EXPECT_EQ(Save(), before);
  }

  // Master system 1 at 1.5 Mbit/s with group 1 a freeze group and the encoder
  // (ZEP0B13: freeze, no sync, no 45.45 kbit/s) in it at 6; master system 2 at
  // station 2 with group 1 a sync group and the IO station (ZEP0B10) at 3.
  void BuildTwoLines() {
    AddMaster(1, 1);
    AddMaster(2, 2);
    ASSERT_EQ(SetMaster(1, PBMASTER_GROUP_FREEZE, "1@0@0@0@0@0@0@0"), 1);
    ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "1@0@0@0@0@0@0@0"), 1);
    AddSlave(1, 6, "ZEP0B13.GSD", 0);
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
    ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "1@0@0@0@0@0@0@0"), 1);
    AddSlave(2, 3, "ZEP0B10.GSD", 0);
  }
};

TEST_F(RulesKept, APasteIntoASyncGroupIsRefusedWithItsReasonAndChangesNothing) {
  BuildTwoLines();
  const std::string before = Save();
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  Buffer answer;
  EXPECT_EQ(PBCORE_TestPasteSlave(2, 9, &answer.text), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  EXPECT_EQ(LastError(),
            "master system 2 \"Line 2\", station 9: group 1 is a sync group, and the station's GSD file has no sync "
            "mode");
  EXPECT_EQ(PBCORE_PasteSlave(2, 9, &answer.text), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  EXPECT_EQ(Save(), before);
  // Into its own master system, where group 1 is a freeze group, it goes.
  EXPECT_EQ(PBCORE_TestPasteSlave(1, 9, &answer.text), 0);
  EXPECT_EQ(PBCORE_PasteSlave(1, 9, &answer.text), 1);
  EXPECT_TRUE(Marks(1).empty());
}

TEST_F(RulesKept, AMoveToAnotherMasterSystemKeepsItsRateAndGroups) {
  BuildTwoLines();
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_BAUD, "11"), 1);  // 45.45 kbit/s, which the encoder lacks
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  ExpectRefused([] { return PBCORE_MoveSlave(2, 9); }, PBCORE_ERR_SLAVE_BAUDRATE,
                "master system 2 \"Line 2\", station 9: the station's GSD file ZEP0B13.GSD does not support the baud "
                "rate 45,45 kBit/sec of the master");
  // The refused move left the slave where it was, and current.
  Buffer name;
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, &name.text), 1);
  EXPECT_EQ(name.Str(), "ZEP0B13.GSD");

  ASSERT_EQ(SetMaster(2, PBMASTER_BAUD, "6"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "1@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  EXPECT_EQ(PBCORE_MoveSlave(2, 9), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  EXPECT_GE(PBCORE_MoveSlave(2, 9), 0);
  EXPECT_TRUE(Marks(1).empty());
  EXPECT_TRUE(Marks(2).empty());
}

TEST_F(RulesKept, HotStandbyBesideAMultiMasterBusIsRefusedEitherWay) {
  AddMaster(1, 1);
  AddMaster(2, 2);
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), 1);
  ExpectRefused([] { return SetMaster(2, PBMASTER_HOT_STANDBY, "1"); }, PBCORE_ERR_PROFILE_HOT_STANDBY,
                "master system 2 \"Line 2\", master: a hot-standby master cannot run on the Multi-master DP bus of "
                "master system 1 \"Line 1\"");
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_HOT_STANDBY, "1"), 1);
  EXPECT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), PBCORE_ERR_PROFILE_HOT_STANDBY);
}

// The masters of a MultiMasterDP bus share its rate: the profile set on one
// master system gives every other its rate, and the rate set on one is set on
// all; either is refused when a station of another master system lacks it.
TEST_F(RulesKept, TheMultiMasterBusKeepsTheRulesOfEveryMasterSystemOnIt) {
  BuildTwoLines();
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_BAUD, "11"), 1);  // 45.45 kbit/s, which the encoder of 1 lacks
  ExpectRefused([] { return SetMaster(2, PBMASTER_PROFILE, "2"); }, PBCORE_ERR_SLAVE_BAUDRATE,
                "master system 1 \"Line 1\", station 6: the station's GSD file ZEP0B13.GSD does not support the baud "
                "rate 45,45 kBit/sec of the master");

  ASSERT_EQ(SetMaster(2, PBMASTER_BAUD, "6"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_PROFILE, "2"), 1);
  EXPECT_EQ(SetMaster(2, PBMASTER_BAUD, "11"), PBCORE_ERR_SLAVE_BAUDRATE);
  EXPECT_TRUE(Marks(1).empty());
  EXPECT_TRUE(Marks(2).empty());
}

// The group overview's Cancel puts back the groups it was opened with: by
// station address, whatever was added or removed meanwhile, and only where
// what was added meanwhile keeps its rules with them. The master dialog's
// undo likewise.
TEST_F(RulesKept, PuttingGroupsOrMasterPropertiesBackKeepsTheRules) {
  BuildTwoLines();
  AddSlave(2, 8, "ZEP0B10.GSD", 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 8), 1);
  ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "0@1@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_OpenGroupOverview(), 0);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 3), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);  // the slave before station 8 goes
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 8), 0);
  ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"), 1);
  EXPECT_EQ(PBCORE_CancelGroupOverview(), 0);
  Buffer groups;
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 8), 0);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_GET, &groups.text), 1);
  EXPECT_EQ(groups.Str(), "0@1@0@0@0@0@0@0");

  // Group 1 of master system 2 made a freeze group, the encoder added in it,
  // then Cancel: group 1 would be a sync group again under a station without
  // sync mode.
  ASSERT_EQ(PBCORE_OpenGroupOverview(), 0);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_FREEZE, "1@0@0@0@0@0@0@0"), 1);
  AddSlave(2, 9, "ZEP0B13.GSD", 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 9), 1);
  ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "1@0@0@0@0@0@0@0"), 1);
  const std::string before = Save();
  EXPECT_EQ(PBCORE_CancelGroupOverview(), PBCORE_ERR_GROUP_NOT_SUPPORTED);
  EXPECT_EQ(Save(), before);
  EXPECT_TRUE(Marks(2).empty());

  ASSERT_EQ(PBCORE_SaveMasterProp(2), 0);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_FREEZE, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 9), 1);
  ASSERT_EQ(SetSlave(SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"), 1);
  ASSERT_EQ(SetMaster(2, PBMASTER_GROUP_SYNC, "1@0@0@0@0@0@0@0"), 1);
  // The undo puts back the groups saved with SaveMasterProp, which kept the rules.
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0);
  EXPECT_TRUE(Marks(2).empty());
}

// A hot-standby master at 9.6 kbit/s with the longest switch-over time: the
// watchdog the save computes stops at its bound, 650 s (6,240,000 bit times),
// and the file loads again as it was saved (it was written negative and
// refused).
TEST_F(RulesKept, TheLongestSwitchoverTimeSavesAWatchdogTheLoadReads) {
  AddMaster(1, 1);
  ASSERT_EQ(SetMaster(1, PBMASTER_BAUD, "0"), 1);
  ASSERT_EQ(SetMaster(1, PBMASTER_HOT_STANDBY, "1"), 1);
  ASSERT_EQ(SetMaster(1, PBMASTER_HSBY_SWITCHOVERTIME, "2147483647"), 1);
  const std::string saved = Save();
  EXPECT_NE(saved.find("<mRecord_Watchdog Value=\"6240000\"/>"), std::string::npos);
  WriteFile(folder / "saved.xml", saved);
  Buffer path((folder / "saved.xml").string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << LastError();
  EXPECT_EQ(Save(), saved);
}

// A project whose GSD file changed since it was saved: the rule it breaks
// stands as a mark, other changes go on, and the mend takes the mark away.
// The download is refused while the mark stands, naming it.
TEST_F(RulesKept, AMarkStopsTheDownloadOnlyAndGoesWhenMended) {
  AddMaster(1, 1);
  AddSlave(1, 3, "ZEP0B10.GSD", 0);
  AddSlave(1, 6, "ZEP0B13.GSD", 1);
  std::string bytes = Save();
  // A file of the earlier version: the encoder in group 1, a sync group.
  const auto replace = [&bytes](const std::string& from, const std::string& to, size_t nth) {
    size_t at = bytes.find(from);
    for (size_t i = 0; i < nth && at != std::string::npos; ++i) at = bytes.find(from, at + 1);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
  };
  replace("<mRecord_Group_Sync Value=\"00000000\"/>", "<mRecord_Group_Sync Value=\"00000001\"/>", 0);
  replace("<Group_Ident Value=\"00000000\"/>", "<Group_Ident Value=\"00000001\"/>", 1);
  WriteFile(folder / "earlier.xml", bytes);
  Buffer path((folder / "earlier.xml").string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1);
  Buffer note;
  ASSERT_EQ(PBCORE_LoadXML_GetLoadInfo(&note.text), 0);
  // The note names the elements of the file the rule reads; the mark says it
  // in the dialogs' words alone.
  const std::string reason = "station 6: group 1 is a sync group, and the station's GSD file has no sync mode";
  EXPECT_EQ(note.Str(), "master system 1 (BusNo 0), " + reason + " (ZEP0B13.GSD; Group_Ident 00000001)");
  EXPECT_EQ(PBCORE_LoadXML_GetLoadInfo(&note.text), 1);
  EXPECT_EQ(Marks(1), (std::vector<Mark>{{6, 0, reason}}));
  EXPECT_TRUE(Marks(2).empty());
  Buffer none;
  int32_t station = 0;
  int32_t module = 0;
  EXPECT_EQ(PBCORE_GetFirstMark(0, &station, &module, &none.text), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(PBCORE_GetFirstMark(17, &station, &module, &none.text), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(PBCORE_GetFirstMark(2, &station, &module, &none.text), 0);
  EXPECT_EQ(PBCORE_GetNextMark(&station, &module, &none.text), 0);

  // Other changes go on while the mark stands.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  EXPECT_EQ(SetSlave(SLAVE_NAME, "IO station"), 1);
  EXPECT_EQ(SetMaster(1, PBMASTER_COMMENT, "earlier project"), 1);
  // The download and the module's initialisation refuse, naming the mark;
  // the checksum of the master record is no download and is answered.
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  EXPECT_EQ(LastError(),
            "master system 1 \"Line 1\" is not sent to the master module while it breaks these rules; "
            "mend them first:\n" +
                reason);
  EXPECT_EQ(PBCORE_InitMaster(1, 1, -1), PBCORE_ERR_MARKED);
  EXPECT_NE(PBCORE_InitMaster(0, 1, -1), PBCORE_ERR_MARKED);

  // The mend: the station leaves the group; the mark goes and the download starts.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  EXPECT_EQ(SetSlave(SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"), 1);
  EXPECT_TRUE(Marks(1).empty());
  Buffer version("3.1.0");
  ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0);
  EXPECT_GT(PBCORE_CfgDownload(1), 0);
  int32_t remaining = 1;
  for (int i = 0; i < 2000 && remaining > 0; ++i) {
    ASSERT_GE(PBCORE_GetDownloadProgress(&remaining), 0) << LastError();
  }
  EXPECT_EQ(remaining, 0);
}

// A call that would break a rule already broken elsewhere is judged by what it
// breaks anew: the station that breaks one is not the one changed.
TEST_F(RulesKept, ARuleBrokenBeforeIsNoNewBreak) {
  AddMaster(1, 1);
  AddSlave(1, 6, "ZEP0B13.GSD", 0);
  // The master is told by the load that the rate the encoder lacks is its own.
  std::string bytes = Save();
  const std::string from = "<mRecord_Data_rate Value=\"6\"/>";
  bytes.replace(bytes.find(from), from.size(), "<mRecord_Data_rate Value=\"11\"/>");
  WriteFile(folder / "rate.xml", bytes);
  Buffer path((folder / "rate.xml").string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1);
  ASSERT_EQ(Marks(1).size(), 1u);
  // Adding a station that supports the rate breaks nothing new.
  AddSlave(1, 3, "ZEP0B10.GSD", 1);
  // Another encoder would: AddSlave proposes the rate and adds nothing.
  Select("ZEP0B13.GSD", 0);
  Buffer name("second encoder");
  EXPECT_EQ(PBCORE_AddSlave(1, 7, &name.text), PBCORE_ERR_SLAVE_BAUDRATE);
  EXPECT_EQ(Marks(1).size(), 1u);
  // A rate every station supports mends it.
  EXPECT_EQ(SetMaster(1, PBMASTER_BAUD, "6"), 1);
  EXPECT_TRUE(Marks(1).empty());
}

}  // namespace

// Master systems 1 and 2 on one Multi-master DP bus, the IO station
// of 2 at 5, the master dialog open on 1 and its name changed. A master
// system added over 1 at station 5 is refused (the bus holds the address) and
// changes nothing: the dialog's Cancel still brings the name back.
TEST_F(RulesKept, ARefusedMasterSystemChangeLeavesTheMasterDialogsUndo) {
  AddMaster(1, 1);
  AddMaster(2, 2);
  ASSERT_EQ(SetMaster(1, PBMASTER_PROFILE, "2"), 1);
  AddSlave(2, 5, "ZEP0B10.GSD", 0);
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  ASSERT_EQ(SetMaster(1, PBMASTER_NAME, "Renamed"), 1);
  Select("ZEPF0A1C.GSD", 1);
  Buffer name("Replacement");
  ExpectRefused([&name] { return PBCORE_AddMaster(1, 5, &name.text); }, PBCORE_ERR_ADDRESS_USED,
                "master system 1 \"Line 1\", master: station address 5 is held in master system 2 \"Line 2\" too, "
                "and the master systems share one bus under the bus profile Multi-master DP");
  // A master system number outside 1..16 is refused before anything ends.
  EXPECT_EQ(PBCORE_RemMaster(17), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << LastError();
  Buffer text;
  ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, PBCORE_PROPERTY_GET, &text.text), 1);
  EXPECT_EQ(text.Str(), "Master 1");
}

// A module replaced in its slot by another definition of the station's file
// keeps the values the user gave the parameters both definitions share; only
// a parameter the old one lacked takes the file's default, and the answer
// names none as dropped. An analog input module with both measuring ranges
// set (3 and 2, byte 0x23) becomes the output module; an 8-output module
// that holds its outputs at bus stop (2) becomes the 16-output one.
TEST_F(RulesKept, AModuleReplacedInItsSlotKeepsTheValuesItsParametersHeld) {
  AddMaster(1, 1);
  AddSlave(1, 7, "ZEP0B11.GSD", 0, true);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 7), 0);
  // Position 1 is slot 0, which the file's slots do not begin at.
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 5), 2) << LastError();  // AI 2 x U/I 12 bit
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 3), 3) << LastError();  // DO 8 x DC 24 V / 0.5 A
  const auto bytes = [](int32_t module) {
    Buffer text;
    EXPECT_GE(PBCORE_GetModuleUserPrmData(module, &text.text), 0) << LastError();
    return text.Str();
  };
  const std::string defaultsOfAnalogInput = bytes(2);
  const std::string defaultsOfOutputs = bytes(3);
  Buffer ranges("35");
  ASSERT_GE(PBCORE_SetModuleUserPrmData(2, &ranges.text), 0) << LastError();
  Buffer hold("2");
  ASSERT_GE(PBCORE_SetModuleUserPrmData(3, &hold.text), 0) << LastError();
  ASSERT_NE(bytes(2), defaultsOfAnalogInput);
  ASSERT_NE(bytes(3), defaultsOfOutputs);

  Buffer dropped("untouched");
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 6, 1, &dropped.text), 1) << LastError();  // AO 2 x U/I 12 bit
  EXPECT_EQ(dropped.Str(), "");
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 6, 0, &dropped.text), 1) << LastError();
  EXPECT_EQ(dropped.Str(), "");
  EXPECT_EQ(bytes(2), "035@000@000");  // both ranges, and the substitute value's default
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(3, 4, 0, &dropped.text), 1) << LastError();  // DO 16 x DC 24 V / 0.5 A
  EXPECT_EQ(dropped.Str(), "");
  EXPECT_EQ(bytes(3), "002");
  Buffer name;
  ASSERT_GT(PBCORE_GetSlaveModuleName(3, &name.text), 0);
  EXPECT_EQ(name.Str(), "DO 16 x DC 24 V / 0.5 A");
}

// A station moved to another master system takes its share of the bus times
// with it: the master system it left holds, sends and saves the bus times of
// the stations that stay, as it did before the station came.
TEST_F(RulesKept, AStationMovedAwayLeavesItsMasterSystemTheBusTimesOfThoseThatStay) {
  AddMaster(1, 1);
  AddMaster(2, 2);
  AddSlave(1, 3, "ZEP0B10.GSD", 0);
  const auto busParameters = [](int32_t pbNo) {
    Buffer text;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, &text.text), 1);
    return text.Str();
  };
  const auto initChecksum = [](int32_t pbNo) {
    int32_t station = 0;
    Buffer text;
    EXPECT_EQ(PBCORE_GetMaster(pbNo, &station, &text.text), 1);  // the master system made current
    return PBCORE_InitMaster(0, station, -1);
  };
  const std::string alone = busParameters(1);
  const int32_t aloneChecksum = initChecksum(1);
  AddSlave(1, 6, "ZEP0B13.GSD", 1);
  ASSERT_NE(busParameters(1), alone);  // the encoder counts in the token rotation time
  ASSERT_NE(initChecksum(1), aloneChecksum);

  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_MoveSlave(2, 6), 0) << LastError();
  EXPECT_EQ(busParameters(1), alone);
  EXPECT_EQ(initChecksum(1), aloneChecksum);
  const std::string toTwo = busParameters(2);
  const int32_t toTwoChecksum = initChecksum(2);

  // The save holds them: it opens again without a note, answering the same.
  Buffer save((folder / "moved.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << LastError();
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  ASSERT_EQ(PBCORE_RemMaster(2), 1);
  Buffer load(save.Str());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << LastError();
  Buffer note;
  EXPECT_NE(PBCORE_LoadXML_GetLoadInfo(&note.text), 0) << note.Str();
  EXPECT_EQ(busParameters(1), alone);
  EXPECT_EQ(initChecksum(1), aloneChecksum);
  EXPECT_EQ(busParameters(2), toTwo);
  EXPECT_EQ(initChecksum(2), toTwoChecksum);
}
