#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gsd/GsdKeywords.h"
#include "model/ProjectRules.h"
#include "model/UserPrmData.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

ExtUserPrmData MakeDef(uint32_t ref, const std::string& name, uint8_t type, uint8_t kind, uint8_t firstBit = 0,
                       uint8_t lastBit = 0) {
  ExtUserPrmData d;
  d.ReferenceNumber = ref;
  d.Name = name;
  d.DataType = type;
  d.ValueKind = kind;
  d.FirstBit = firstBit;
  d.LastBit = lastBit;
  return d;
}

class UserPrmTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
    GsdLibraryEntry& e = AddEntry("prm.gsd");
    e.MODULAR_STATION = 1;
    ExtUserPrmData range = MakeDef(1, "Speed", dtkw::UNSIGNED16, kPrmValueRange);
    range.Default = 1;
    range.Minimum = 0;
    range.Maximum = 3;
    ExtUserPrmData area = MakeDef(2, "Mode", dtkw::BITAREA, kPrmValueList, 4, 6);
    area.AllowedValues = {1, 5, 7, 5};
    ExtUserPrmData bit = MakeDef(3, "Enable", dtkw::BIT, kPrmValueTexts, 7, 7);
    bit.PrmTextRef = 9;
    ExtUserPrmData s16 = MakeDef(4, "Offset", dtkw::SIGNED16, kPrmValueRange);
    s16.Minimum = -100;
    s16.Maximum = 100;
    ExtUserPrmData u8 = MakeDef(5, "Filter", dtkw::UNSIGNED8, kPrmValueRange);
    u8.Maximum = 255;
    ExtUserPrmData s8 = MakeDef(6, "Trim", dtkw::SIGNED8, kPrmValueRange);
    s8.Minimum = -128;
    s8.Maximum = 127;
    e.ExtUserPrmDatas = {range, area, bit, s16, u8, s8};
    PrmText texts;
    texts.ReferenceNumber = 9;
    texts.Values = {0, 1};
    texts.Texts = {"off", "on"};
    e.PrmTexts = {texts};
    ASSERT_EQ(AddSlave(1, 5, "prm.gsd"), 0);
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
    ModuleRecord module;
    module.Name = "M";
    module.m_ExtUserPrmDataConst = {0x00, 0x00, 0x00, 0x0F};
    module.ExtUserPrmDataObjectRef = {{1, 1, 0x1234}, {3, 2, 5}, {3, 3, 0}};
    module.BuildFinalUserPrmData(e, true);
    Slave().Modules.push_back(module);
  }
  SlaveRecord& Slave() { return Master(1).Slaves[0]; }
  std::string GetBytes(int32_t moduleNo, int32_t expected) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetModuleUserPrmData(moduleNo, b.t()), expected);
    return b.Str();
  }
  std::string Describe(int32_t n, int32_t expected) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetUserPrmDataStructureDef(n, b.t()), expected);
    return b.Str();
  }
};

TEST_F(UserPrmTest, FinalBytesFromConstantsAndValues) {
  EXPECT_EQ(GetBytes(1, 4), "000@018@052@095");
  EXPECT_EQ(GetBytes(0, 0), "");
  EXPECT_EQ(GetBytes(2, -5), "");
  EXPECT_EQ(GetBytes(-1, -5), "");
}

TEST_F(UserPrmTest, WalkTheParametersAndDescribeThem) {
  Buffer b;
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(1, b.t()), 3);
  EXPECT_EQ(b.Str(), "Speed");
  ASSERT_EQ(PBCORE_GetNextUserPrmDataRefText(b.t()), 2);
  EXPECT_EQ(b.Str(), "Mode");
  ASSERT_EQ(PBCORE_GetNextUserPrmDataRefText(b.t()), 3);
  EXPECT_EQ(b.Str(), "Enable");
  EXPECT_EQ(PBCORE_GetNextUserPrmDataRefText(b.t()), 0);

  EXPECT_EQ(Describe(1, 0), "\\1@0@3@4660");
  EXPECT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), -1);
  EXPECT_EQ(Describe(2, 4), "~5@5@3");  // the last position holding the value
  std::vector<std::string> entries;
  for (int32_t r; (r = PBCORE_GetUserPrmDataStructureDefText(b.t())) > 0;) entries.push_back(b.Str());
  EXPECT_EQ(entries, (std::vector<std::string>{"1@1", "5@5", "7@7", "5@5"}));
  EXPECT_EQ(Describe(3, 2), "~off@0@0");
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), 1);
  EXPECT_EQ(b.Str(), "off@0");
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), 2);
  EXPECT_EQ(b.Str(), "on@1");
  EXPECT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), 0);
  Describe(4, -1);
  Describe(0, -1);

  EXPECT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, b.t()), 0);  // the slave itself has none
  EXPECT_EQ(PBCORE_GetNextUserPrmDataRefText(b.t()), -5);
}

// A value its list or texts do not allow (the GSD file was revised since) is
// answered as it is, at no position, and the allowed ones follow: a client
// offers them to mend it.
TEST_F(UserPrmTest, ValueNotInItsListStillSelects) {
  Slave().Modules[0].ExtUserPrmDataObjectRef[1].Value = 2;
  Slave().Modules[0].ExtUserPrmDataObjectRef[2].Value = 3;
  Buffer b;
  PBCORE_GetFirstUserPrmDataRefText(1, b.t());
  EXPECT_EQ(Describe(2, 4), "~2@2@-1");
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), 1);
  EXPECT_EQ(b.Str(), "1@1");
  EXPECT_EQ(Describe(3, 2), "~3@3@-1");
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDefText(b.t()), 1);
  EXPECT_EQ(b.Str(), "off@0");
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(1), 1);
  EXPECT_EQ(Describe(3, 2), "~on@1@1");
}

TEST_F(UserPrmTest, SettingValuesPatchesTheBytes) {
  Buffer b;
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(1), 1);
  PBCORE_GetFirstUserPrmDataRefText(1, b.t());
  Describe(3, 2);
  // A bit takes 0 or 1: 0.5 and 2 are refused, not read as "on".
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(0.5), -1);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(2.0), -1);
  EXPECT_EQ(GetBytes(1, 4), "000@018@052@095");
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(1.0), 1);
  EXPECT_EQ(GetBytes(1, 4), "000@018@052@223");
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(0.0), 1);
  EXPECT_EQ(GetBytes(1, 4), "000@018@052@095");
  Describe(2, 4);
  // Not cut to the three bits 4..6 (9 would be 1): refused, as a value outside its list.
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(9.0), -1);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(3.0), -1);
  EXPECT_EQ(Slave().Modules[0].ExtUserPrmDataObjectRef[1].Value, 5);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(1.0), 1);
  EXPECT_EQ(Slave().Modules[0].ExtUserPrmDataObjectRef[1].Value, 1);
  EXPECT_EQ(Slave().Modules[0].m_FinalUserPrmData[3], 0x1F);
  Describe(1, 0);
  for (double refused : {std::nan(""), 1e20, 4.0, -1.0, 2.5}) {
    EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(refused), -1) << refused;
    EXPECT_EQ(Slave().Modules[0].ExtUserPrmDataObjectRef[0].Value, 0x1234) << refused;
  }
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(3.0), 1);
  EXPECT_EQ(Slave().Modules[0].ExtUserPrmDataObjectRef[0].Value, 3);

  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1);
  EXPECT_EQ(GetBytes(1, 4), "000@018@052@095");
}

TEST_F(UserPrmTest, TruncationAndSignedValues) {
  ModuleRecord& m = Slave().Modules[0];
  m.m_ExtUserPrmDataConst = {0, 0, 0, 0};
  m.ExtUserPrmDataObjectRef = {{0, 4, 0}, {2, 5, 0}, {3, 6, 0}};
  m.BuildFinalUserPrmData(Entry("prm.gsd"), true);
  Buffer b;
  PBCORE_GetFirstUserPrmDataRefText(1, b.t());
  Describe(1, 0);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(-2.0), 1);
  // A fraction is refused, not truncated.
  Describe(2, 0);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(3.9), -1);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(3.0), 1);
  Describe(3, 0);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(-1.5), -1);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(-1.0), 1);
  EXPECT_EQ(GetBytes(1, 4), "255@254@003@255");
  EXPECT_EQ(Describe(1, 0), "\\0@-100@100@-2");

  // Writing the bytes reads the values back. A field that is no byte refuses
  // the whole list: it does not end it early.
  Buffer in("001@002@x@004");
  EXPECT_EQ(PBCORE_SetModuleUserPrmData(1, in.t()), -1);
  EXPECT_EQ(m.m_FinalUserPrmData, (std::vector<uint8_t>{255, 254, 3, 255}));
  in.Set("255@254@005@250");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(1, in.t()), 0);
  EXPECT_EQ(m.ExtUserPrmDataObjectRef[0].Value, -2);
  EXPECT_EQ(m.ExtUserPrmDataObjectRef[1].Value, 5);
  EXPECT_EQ(m.ExtUserPrmDataObjectRef[2].Value, -6);
  in.Set("001@002@x@004");
  in.text.length = 5;
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(1, in.t()), 0);
  EXPECT_EQ(m.m_FinalUserPrmData, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(PBCORE_SetModuleUserPrmData(3, in.t()), -5);
}

TEST(ByteListParseTest, Fields) {
  EXPECT_EQ(ParseByteList("@@001@ 2@255@7@"), (std::vector<uint8_t>{1, 2, 255, 7}));
  EXPECT_EQ(ParseByteList("1@@2"), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(ParseByteList(""), std::vector<uint8_t>{});
  // Every field is a whole byte: letters, trailing letters and fractions refuse the list.
  for (const char* text : {"abc@1", "1@a5@7", "1@5a", "1@2.5"}) {
    std::string why;
    EXPECT_EQ(ParseByteList(text, &why), std::nullopt) << text;
    EXPECT_NE(why.find("is not a whole number"), std::string::npos) << text << ": " << why;
  }
  // A number a byte cannot hold is refused, not taken as its low bits.
  for (const char* text : {"1@300", "-1@2", "1@4294967297", "99999999999999999999999"}) {
    std::string why;
    EXPECT_EQ(ParseByteList(text, &why), std::nullopt) << text;
    EXPECT_NE(why.find("is outside 0..255"), std::string::npos) << text << ": " << why;
  }
}

TEST_F(UserPrmTest, Dpv1StatusBytesOfTheSlaveItself) {
  GsdLibraryEntry& e = Entry("prm.gsd");
  e.DPV1_SLAVE = 1;
  e.ALARM_SEQUENCE_MODE_COUNT = 4;
  e.FAIL_SAFE = 1;
  e.PROCESS_ALARM_REQUIRED = 1;
  e.STATUS_ALARM_SUPP = 1;
  e.CHECK_CFG_MODE = 1;
  Slave().GlobalModule.m_FinalUserPrmData = {0x84, 0x0D | 0x20, 0x05, 0x77};
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
  // Byte 0: watchdog base cleared, fail-safe set; byte 1: process required, status
  // supported, diagnostic not supported, check mode kept; byte 2: mode 5 limited to 2.
  // Reading them answers the bytes as sent and changes nothing.
  const SlaveRecord before = Slave();
  EXPECT_EQ(GetBytes(0, 4), "192@073@002@119");
  EXPECT_EQ(Slave().GlobalModule.m_FinalUserPrmData, before.GlobalModule.m_FinalUserPrmData);
  EXPECT_EQ(Slave().DPV1_Activated, before.DPV1_Activated);
  EXPECT_EQ(Slave().Alarm_Sequence_Mode_Count, before.Alarm_Sequence_Mode_Count);
  EXPECT_EQ(Slave().FailSafeRequired, before.FailSafeRequired);

  // Bringing them in line (as the load does) takes over into the slave what they say.
  EXPECT_EQ(BringDpv1InLine(e, Slave()),
            "DPV1_Activated 0 -> 1, Process_Alarm_supp 0 -> 1, Status_Alarm_supp 0 -> 1, Check_Cfg_Mode_DPV1 0 -> 1, "
            "Alarm_Sequence_Mode_Count 0 -> 4, parameter byte 0 0x84 -> 0xC0, parameter byte 1 0x2D -> 0x49, "
            "parameter byte 2 0x05 -> 0x02");
  const SlaveRecord& s = Slave();
  EXPECT_EQ(s.GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0xC0, 0x49, 0x02, 0x77}));
  EXPECT_EQ(s.DPV1_Activated, 1u);
  EXPECT_EQ(s.FailSafeRequired, 1u);
  EXPECT_EQ(s.Process_Alarm_supp, 1u);
  EXPECT_EQ(s.Status_Alarm_supp, 1u);
  EXPECT_EQ(s.Diagnostic_Alarm_supp, 0u);
  EXPECT_EQ(s.Check_Cfg_Mode_DPV1, 1u);
  EXPECT_EQ(s.Alarm_Sequence_Mode_Count, 4u);
  EXPECT_EQ(BringDpv1InLine(e, Slave()), "");  // in line already

  // A switch that holds neither 0 nor 1 is a broken rule: it stays, marked.
  Slave().DPV1_Activated = 255;
  Slave().Process_Alarm_supp = 3000000000u;
  EXPECT_EQ(BringDpv1InLine(e, Slave()), "");
  EXPECT_EQ(Slave().DPV1_Activated, 255u);
  EXPECT_EQ(Slave().Process_Alarm_supp, 3000000000u);

  Slave().GlobalModule.m_FinalUserPrmData = {0x84, 0x00};  // too short: no adjustment
  EXPECT_EQ(GetBytes(0, 2), "132@000");
  EXPECT_EQ(BringDpv1InLine(e, Slave()), "");
}

struct AlarmModeCase {
  uint32_t count, typeMode;
  uint8_t byteMode, expectedMode;
  uint32_t expectedCount;
};

TEST_F(UserPrmTest, AlarmModeLimits) {
  GsdLibraryEntry& e = Entry("prm.gsd");
  e.DPV1_SLAVE = 1;
  const AlarmModeCase cases[] = {
      {0, 1, 5, 0, 0}, {0, 0, 5, 0, 0}, {256, 0, 5, 1, 0}, {1, 1, 3, 0, 0},   {1, 0, 3, 1, 0},
      {2, 0, 0, 1, 2}, {7, 1, 7, 2, 4}, {12, 1, 7, 4, 12}, {40, 1, 6, 6, 24}, {40, 0, 0, 1, 2},
  };
  for (const AlarmModeCase& c : cases) {
    e.ALARM_SEQUENCE_MODE_COUNT = c.count;
    e.ALARM_TYPE_MODE_SUPP = c.typeMode;
    Slave().Alarm_Sequence_Mode_Count = 0;
    Slave().GlobalModule.m_FinalUserPrmData = {0, 0, static_cast<uint8_t>(0xA8 | c.byteMode)};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GetModuleUserPrmData(engine(), 0, bytes), 3);
    SCOPED_TRACE(testing::Message() << c.count << " " << c.typeMode << " " << int{c.byteMode});
    EXPECT_EQ(bytes[2], 0xA8 | c.expectedMode);
    BringDpv1InLine(e, Slave());
    EXPECT_EQ(Slave().GlobalModule.m_FinalUserPrmData[2], 0xA8 | c.expectedMode);
    EXPECT_EQ(Slave().Alarm_Sequence_Mode_Count, c.expectedCount);
  }
}

TEST_F(UserPrmTest, UndoRestoresTheSavedSlaveWhereverTheCursorIs) {
  // The file gives the station two parameter bytes of its own (User_Prm_Data).
  const std::vector<uint8_t> own = {0x00, 0x00};
  Entry("prm.gsd").GlobalModule.m_ExtUserPrmData = own;
  Entry("prm.gsd").GlobalModule.m_FinalUserPrmData = own;
  Slave().GlobalModule.m_ExtUserPrmData = own;
  Slave().GlobalModule.m_FinalUserPrmData = own;
  ASSERT_EQ(AddSlave(1, 6, "prm.gsd"), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
  Buffer in("009@008");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, in.t()), 0);
  Slave().Name = "renamed in between";
  Slave().Modules.push_back(Slave().Modules[0]);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);  // another slave becomes current
  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1) << engine().error.Snapshot().lastErrorText;
  EXPECT_EQ(Slave().Name, "Slave");
  EXPECT_EQ(Slave().Modules.size(), 1u);
  EXPECT_EQ(Slave().GlobalModule.m_FinalUserPrmData, own);
  EXPECT_EQ(Master(1).Slaves[1].GlobalModule.m_FinalUserPrmData, own);

  // Nothing changed since the copy: undo leaves everything alone.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(1), 1);
  Slave().Modules[0].Name = "kept";
  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1);
  EXPECT_EQ(Slave().Modules[0].Name, "kept");
  EXPECT_EQ(PBCORE_SaveUserPrmDataProperties(2), -1);
}

// Cancel returns to what the dialog opened on, marks and all: a value out of
// its range that the edit mended comes back with it, as it was.
TEST_F(UserPrmTest, UndoBringsBackTheMarksTheCopyHad) {
  // A module its file defines, whose Speed 4660 is outside 0..3.
  Slave().Modules[0].CfgData = {0x00};
  Entry("prm.gsd").Modules.push_back(Slave().Modules[0]);
  const auto valueMarked = [this] {
    const std::vector<RuleBreak> breaks = MasterSystemRuleBreaks(engine(), 0);
    return std::any_of(breaks.begin(), breaks.end(),
                       [](const RuleBreak& b) { return b.reason.find("4660 is outside") != std::string::npos; });
  };
  ASSERT_TRUE(valueMarked());
  const ModuleRecord opened = Slave().Modules[0];
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(1), 1);
  Buffer in("000@000@001@095");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(1, in.t()), 0) << engine().error.Snapshot().lastErrorText;
  ASSERT_NE(Slave().Modules[0].m_FinalUserPrmData, opened.m_FinalUserPrmData);
  ASSERT_FALSE(valueMarked());
  EXPECT_EQ(PBCORE_UndoUserPrmDataModifications(), 1) << engine().error.Snapshot().lastErrorText;
  EXPECT_EQ(Slave().Modules[0].m_FinalUserPrmData, opened.m_FinalUserPrmData);
  EXPECT_EQ(Slave().Modules[0].ExtUserPrmDataObjectRef, opened.ExtUserPrmDataObjectRef);
  EXPECT_TRUE(valueMarked());
}

// Cancel puts the copy back on the slave it was taken of. The master dialog's
// Cancel in between brings back slaves removed since: the copy follows its
// slave to its place in the array put back, and no other station is
// overwritten with it. A station moved since keeps its new address.
TEST_F(UserPrmTest, UndoStaysWithItsSlaveWhenTheSlavesAroundItChange) {
  const std::vector<uint8_t> own = {0x00, 0x00};
  Entry("prm.gsd").GlobalModule.m_ExtUserPrmData = own;
  Entry("prm.gsd").GlobalModule.m_FinalUserPrmData = own;
  ASSERT_EQ(AddSlave(1, 6, "prm.gsd"), 1);
  for (SlaveRecord& slave : Master(1).Slaves) {
    slave.Modules.clear();  // stations that keep their file's rules, to come back
    slave.GlobalModule.m_ExtUserPrmData = own;
    slave.GlobalModule.m_FinalUserPrmData = own;
  }
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  EXPECT_EQ(Entry("prm.gsd").ProjectUseCount, 1u);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);  // now first in the array
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
  Buffer in("009@008");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, in.t()), 0);

  ASSERT_EQ(PBCORE_UndoMaPropModifications(), 0) << engine().error.Snapshot().lastErrorText;  // station 5 is back
  ASSERT_EQ(Master(1).Slaves.size(), 2u);
  EXPECT_EQ(Entry("prm.gsd").ProjectUseCount, 2u);
  EXPECT_EQ(engine().project.CurrentSlave, 1);  // still station 6
  Master(1).Slaves[1].GlobalModule.m_FinalUserPrmData = {0x07, 0x07};
  Master(1).Slaves[0].Name = "Five";

  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1);
  EXPECT_EQ(Master(1).Slaves[0].Address, 5u);
  EXPECT_EQ(Master(1).Slaves[0].Name, "Five");
  EXPECT_EQ(Master(1).Slaves[1].Address, 6u);
  EXPECT_EQ(Master(1).Slaves[1].GlobalModule.m_FinalUserPrmData, own);

  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, in.t()), 0);
  ASSERT_EQ(PBCORE_MoveSlave(1, 9), 1);
  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1);
  EXPECT_EQ(Master(1).Slaves[1].Address, 9u);
  EXPECT_EQ(Master(1).Slaves[1].GlobalModule.m_FinalUserPrmData, own);
}

}  // namespace
}  // namespace pb::test
