#include <gtest/gtest.h>

#include <functional>

#include "gsd/GsdKeywords.h"
#include "model/SlaveModules.h"
#include "model/projectfile/ProjectFile.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

ModuleRecord Definition(const std::string& name, std::vector<uint8_t> cfg) {
  ModuleRecord m;
  m.Name = name;
  m.CfgData = std::move(cfg);
  m.AnalyzeCfgData();
  return m;
}

class SlaveModulesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
    Master(1).Adressing_Size_Inp = 64;
    Master(1).Adressing_Size_Outp = 64;
    GsdLibraryEntry& e = AddEntry("mod.gsd");
    e.MODULAR_STATION = 1;
    e.MAX_MODULE = 255;
    e.MAX_INPUT_LEN = 244;
    e.MAX_OUTPUT_LEN = 244;
    e.Modules = {Definition("4 DI", {0x13}), Definition("4 DO", {0x23}), Definition("3 DIO", {0x32}),
                 Definition("empty", {0x00})};
    ASSERT_EQ(AddSlave(1, 5, "mod.gsd"), 0);
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  }
  SlaveRecord& Slave() { return Master(1).Slaves[0]; }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const ModuleRecord& m : Slave().Modules) names.push_back(m.Name);
    return names;
  }
};

TEST_F(SlaveModulesTest, AddPlacesModulesFirstFitAndKeepsTheSums) {
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 3), 2);
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 2), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DO", "4 DI", "3 DIO"}));
  EXPECT_EQ(Slave().NrInputBytes, 7u);
  EXPECT_EQ(Slave().NrOutputBytes, 7u);
  EXPECT_EQ(Slave().Modules[1].InputDPRAddress, 0);
  EXPECT_EQ(Slave().Modules[2].InputDPRAddress, 4);
  EXPECT_EQ(Slave().Modules[0].OutputDPRAddress, 3);
  EXPECT_EQ(Slave().Modules[2].OutputDPRAddress, 0);
  EXPECT_EQ(Master(1).InputMap.cells[6], 0);
  EXPECT_EQ(Master(1).InputMap.cells[7], 255);
}

// A module whose definition its file revised is replaced in its slot: its
// tags stay where the new module's bytes hold them, its memory address where
// free; the answer names what goes. A test changes nothing.
TEST_F(SlaveModulesTest, ReplaceKeepsTheSlotTagsAndAddressesTheNewModuleHolds) {
  GsdLibraryEntry& e = Entry("mod.gsd");
  e.Modules.push_back(Definition("2 DI", {0x11}));
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 2), 1);  // 4 DO
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);  // 4 DI at input 0..3
  int32_t start = 10;
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &start), 1);
  const auto tag = [](const std::string& name, int32_t first, int32_t last) {
    TagRecord t;
    t.Name = name;
    t.Type = 8;  // INT
    t.SetStartPos(first);
    t.SetEndPos(last);
    return t;
  };
  Slave().Modules[1].m_InputTagList = {tag("Pressure", 0, 17), tag("Level", 20, 37)};

  Buffer b;
  const MasterRecord before = Master(1);
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 5, 1, b.t()), 1);
  EXPECT_EQ(b.Str(), "tag Level");
  EXPECT_EQ(Master(1).Slaves[0].Modules[1].Name, "4 DI");
  EXPECT_EQ(Master(1).InputMap, before.InputMap);

  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 5, 0, b.t()), 1);
  EXPECT_EQ(b.Str(), "tag Level");
  const ModuleRecord& replaced = Slave().Modules[1];
  EXPECT_EQ(replaced.Name, "2 DI");
  EXPECT_EQ(replaced.CfgData, (std::vector<uint8_t>{0x11}));
  EXPECT_EQ(replaced.InputBytes, 2u);
  EXPECT_EQ(replaced.InputDPRAddress, 10);
  ASSERT_EQ(replaced.m_InputTagList.size(), 1u);
  EXPECT_EQ(replaced.m_InputTagList[0].Name, "Pressure");
  EXPECT_EQ(Slave().NrInputBytes, 2u);
  EXPECT_EQ(Master(1).InputMap.cells[11], 0);
  EXPECT_EQ(Master(1).InputMap.cells[12], 255);
  EXPECT_EQ(Slave().Modules[0].Name, "4 DO");

  // Nothing to replace at a free position or past the end; no such definition.
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(3, 5, 0, b.t()), -5);
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 9, 0, b.t()), -1);
  EXPECT_EQ(Slave().Modules[1].Name, "2 DI");
}

// A nameless module that holds only tags (as files of an earlier version
// have it) is replaced like any other: the tags the new module's bytes hold
// stay. A free slot between modules has nothing to replace.
TEST_F(SlaveModulesTest, ReplaceTakesANamelessModuleThatHoldsTags) {
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 2), 3);  // 4 DO in the third position, two free slots before it
  ModuleRecord nameless;
  TagRecord torque;
  torque.Name = "Torque";
  torque.Type = 8;  // INT
  torque.SetStartPos(0);
  torque.SetEndPos(17);
  TagRecord mode = torque;
  mode.Name = "Mode";
  mode.SetStartPos(40);
  mode.SetEndPos(47);
  nameless.m_InputTagList = {torque, mode};
  Slave().Modules[0] = nameless;

  Buffer b;
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(2, 1, 0, b.t()), -5);  // a free slot
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(1, 1, 1, b.t()), 1);
  EXPECT_EQ(b.Str(), "tag Mode");
  EXPECT_TRUE(Slave().Modules[0].Name.empty());
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(1, 1, 0, b.t()), 1);
  const ModuleRecord& replaced = Slave().Modules[0];
  EXPECT_EQ(replaced.Name, "4 DI");
  EXPECT_EQ(replaced.InputBytes, 4u);
  ASSERT_EQ(replaced.m_InputTagList.size(), 1u);
  EXPECT_EQ(replaced.m_InputTagList[0].Name, "Torque");
  EXPECT_EQ(Slave().NrInputBytes, 4u);
  EXPECT_EQ(Master(1).InputMap.cells[replaced.InputDPRAddress], 0);
}

TEST_F(SlaveModulesTest, AddRefusals) {
  EXPECT_EQ(PBCORE_AddSlaveModule(static_cast<int32_t>(kMaxSlaveModules) + 1, 1), -5);  // beyond any list
  EXPECT_EQ(PBCORE_AddSlaveModule(0, 1), -5);
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 0), -1);
  Buffer err;
  int32_t comm = 0, ext = 0;
  PBCORE_GetExtErrorInfo(&comm, &ext, err.t());
  EXPECT_EQ(err.Str(), "GSD Module entry not found");
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 5), -1);
  AddEntry("other.gsd").Modules = {Definition("x", {0x10})};
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 1), -1);
  PBCORE_GetExtErrorInfo(&comm, &ext, err.t());
  EXPECT_EQ(err.Str(), "GSD - definition don't fit with slave GSD definition");
  EXPECT_TRUE(Slave().Modules.empty());
}

// A module put beyond the end leaves empty modules before it, so that the
// modules keep the slots the user put them in (a station whose slots start at
// 1 gets its first module at position 2).
TEST_F(SlaveModulesTest, BeyondTheEndFillsTheGapWithEmptyModules) {
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  EXPECT_EQ(PBCORE_AddSlaveModule(3, 2), 3);
  EXPECT_EQ(PBCORE_AddSlaveModule(5, 3), 5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI", "4 DO", "", "3 DIO"}));
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 5);
  EXPECT_EQ(PBCORE_CopySlaveModule(7, 2), 1);
  EXPECT_EQ(PBCORE_MoveSlaveModule(9, 3), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI", "", "", "3 DIO", "", "4 DI", "", "4 DO"}));
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 9);
}

TEST_F(SlaveModulesTest, DataLengthLimitsOfAddAndCopy) {
  GsdLibraryEntry& e = Entry("mod.gsd");
  e.MAX_INPUT_LEN = 32;
  e.MAX_OUTPUT_LEN = 32;
  e.MAX_DATA_LEN = 20;
  MakeCurrent("mod.gsd");
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 3), 1);  // 3 in, 3 out
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 2), 3);
  Slave().NrInputBytes = 8;  // as if more modules were there
  Slave().NrOutputBytes = 8;
  EXPECT_EQ(PBCORE_AddSlaveModule(4, 3), -16);  // 8 + 8 + 3 + 3 = 22 > 20
  EXPECT_EQ(PBCORE_CopySlaveModule(4, 1), 1);   // 8 + 8 + 3 = 19 per direction
  EXPECT_EQ(Slave().NrInputBytes, 11u);

  e.MAX_INPUT_LEN = 0;
  e.MAX_DATA_LEN = 488;
  MakeCurrent("mod.gsd");
  EXPECT_EQ(PBCORE_AddSlaveModule(5, 1), 5);     // 0 does not limit an added module
  EXPECT_EQ(PBCORE_CopySlaveModule(6, 2), -16);  // but does limit a copy with inputs
  EXPECT_EQ(PBCORE_CopySlaveModule(6, 3), 1);    // outputs only
}

TEST_F(SlaveModulesTest, UserParameterLengthLimit) {
  GsdLibraryEntry& e = Entry("mod.gsd");
  e.MAX_USER_PRM_DATA_LEN = 4;
  e.Modules[0].m_ExtUserPrmDataConst = {1, 2, 3};
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), -28);
  EXPECT_EQ(PBCORE_CopySlaveModule(2, 1), -28);
  EXPECT_EQ(Slave().Modules.size(), 1u);
}

TEST_F(SlaveModulesTest, NoMemoryPlace) {
  Master(1).Adressing_Size_Inp = 6;
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  const MasterRecord before = Master(1);
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), -3);
  EXPECT_EQ(PBCORE_CopySlaveModule(2, 1), -3);
  EXPECT_EQ(Master(1).InputMap, before.InputMap);
  EXPECT_EQ(Slave().NrInputBytes, 4u);
}

// Removing the last module takes the free slots in front of it too: the list
// a save writes ends with a module, and counting it changes nothing.
TEST_F(SlaveModulesTest, RemoveLeavesEmptySlotsAndTheLastTakesTheFreeOnesBeforeIt) {
  PBCORE_AddSlaveModule(1, 1);
  PBCORE_AddSlaveModule(2, 2);
  PBCORE_AddSlaveModule(3, 3);
  EXPECT_EQ(PBCORE_RemSlaveModule(2), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "", "3 DIO"}));
  EXPECT_EQ(Slave().NrOutputBytes, 3u);
  EXPECT_EQ(Master(1).OutputMap.cells[3], 255);  // 4 DO had 0..3
  EXPECT_EQ(Master(1).OutputMap.cells[4], 0);    // 3 DIO keeps 4..6
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 3);
  EXPECT_EQ(PBCORE_RemSlaveModule(3), 1);
  EXPECT_EQ(Slave().Modules.size(), 1u);
  const std::string saved = BuildProjectFileBytes(engine(), "GSD", std::string("1.0.0"));
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  EXPECT_EQ(BuildProjectFileBytes(engine(), "GSD", std::string("1.0.0")), saved);
  EXPECT_EQ(PBCORE_RemSlaveModule(2), -5);
  EXPECT_EQ(PBCORE_RemSlaveModule(0), -5);
  EXPECT_EQ(Slave().NrInputBytes, 4u);
  EXPECT_EQ(Slave().NrOutputBytes, 0u);
  for (size_t cell = 4; cell < 64; ++cell) ASSERT_EQ(Master(1).InputMap.cells[cell], 255) << cell;
  for (uint8_t cell : Master(1).OutputMap.cells) ASSERT_EQ(cell, 255);
  // A free slot copied or moved past the last module leaves none at the end either.
  ASSERT_EQ(PBCORE_RemSlaveModule(1), 1);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  EXPECT_EQ(PBCORE_CopySlaveModule(4, 1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI"}));
  EXPECT_EQ(PBCORE_MoveSlaveModule(3, 1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI"}));
}

// A nameless module without bytes that holds a tag (a file of an earlier
// version) is a module; removing its last tag makes it a free slot, which at
// the end of the list goes.
TEST_F(SlaveModulesTest, RemovingTheLastTagOfANamelessModuleAtTheEndTakesItsSlot) {
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  ModuleRecord tagged;
  TagRecord tag;
  tag.Name = "Left";
  tagged.m_InputTagList.push_back(tag);
  Slave().Modules.push_back(tagged);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 2);
  ASSERT_GE(PBCORE_SaveTagDef(2), 0);
  EXPECT_EQ(PBCORE_RemTag(0, 1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI"}));
}

TEST_F(SlaveModulesTest, MoveKeepsAddressesAndCells) {
  PBCORE_AddSlaveModule(1, 1);
  PBCORE_AddSlaveModule(2, 3);
  const MasterRecord before = Master(1);
  ASSERT_EQ(PBCORE_MoveSlaveModule(3, 1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "3 DIO", "4 DI"}));
  EXPECT_EQ(Slave().Modules[2].InputDPRAddress, 0);
  EXPECT_EQ(Master(1).InputMap, before.InputMap);
  ASSERT_EQ(PBCORE_MoveSlaveModule(1, 3), 1);  // into the free slot 1: 3 DIO stays in slot 2
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "3 DIO"}));
  EXPECT_EQ(Master(1).InputMap, before.InputMap);
  ASSERT_EQ(PBCORE_MoveSlaveModule(1, 1), 1);  // onto itself: nothing moves
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "3 DIO"}));
  EXPECT_EQ(PBCORE_MoveSlaveModule(1, 4), -5);
  EXPECT_EQ(PBCORE_MoveSlaveModule(static_cast<int32_t>(kMaxSlaveModules) + 1, 1), -5);
}

TEST_F(SlaveModulesTest, SlotNumberParameterFollowsThePosition) {
  GsdLibraryEntry& e = Entry("mod.gsd");
  ExtUserPrmData slot;
  slot.ReferenceNumber = 7;
  slot.Name = "[SlotNumber]";
  slot.DataType = dtkw::UNSIGNED8;
  e.ExtUserPrmDatas.push_back(slot);
  ModuleRecord& def = e.Modules[0];
  def.m_ExtUserPrmDataConst = {0xAA, 0x00};
  def.ExtUserPrmDataObjectRef = {{1, 7, 0}};
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 2), 1);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  EXPECT_EQ(Slave().Modules[1].m_FinalUserPrmData, (std::vector<uint8_t>{0xAA, 0x01}));
  ASSERT_EQ(PBCORE_CopySlaveModule(3, 2), 1);
  EXPECT_EQ(Slave().Modules[2].m_FinalUserPrmData, (std::vector<uint8_t>{0xAA, 0x02}));
  ASSERT_EQ(PBCORE_MoveSlaveModule(1, 3), 1);
  EXPECT_EQ(Slave().Modules[0].m_FinalUserPrmData, (std::vector<uint8_t>{0xAA, 0x00}));
}

// A slotted device: a module put into a free slot fills that slot, and the
// modules of the later slots stay where they are; a module put in front of an
// occupied slot pushes the later ones on, and each of them says its new slot.
class SlotNumberTest : public SlaveModulesTest {
 protected:
  void SetUp() override {
    SlaveModulesTest::SetUp();
    GsdLibraryEntry& e = Entry("mod.gsd");
    ExtUserPrmData slot;
    slot.ReferenceNumber = 7;
    slot.Name = "[SlotNumber]";
    slot.DataType = dtkw::UNSIGNED8;
    e.ExtUserPrmDatas.push_back(slot);
    for (int d = 0; d < 3; ++d) {
      e.Modules[d].m_ExtUserPrmDataConst = {0xAA, 0x00};
      e.Modules[d].ExtUserPrmDataObjectRef = {{1, 7, 0}};
    }
    // Slots 1, 5 and 6 hold modules, 2 to 4 are free.
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
    ASSERT_EQ(PBCORE_AddSlaveModule(5, 2), 5);
    ASSERT_EQ(PBCORE_AddSlaveModule(6, 3), 6);
  }
  // The "[SlotNumber]" byte of each position; -1 for a free slot.
  std::vector<int> Slots() {
    std::vector<int> slots;
    for (const ModuleRecord& m : Slave().Modules) slots.push_back(m.IsEmpty() ? -1 : m.m_FinalUserPrmData.at(1));
    return slots;
  }
};

TEST_F(SlotNumberTest, AFreeSlotIsFilledInPlace) {
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 6);
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "4 DI", "", "", "4 DO", "3 DIO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, -1, -1, 4, 5}));

  ASSERT_EQ(PBCORE_CopySlaveModule(3, 1), 1);  // the Ctrl-drag of slot 1 onto free slot 3
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "4 DI", "4 DI", "", "4 DO", "3 DIO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, -1, 4, 5}));

  ASSERT_EQ(PBCORE_MoveSlaveModule(4, 1), 1);  // the drag of slot 1 onto free slot 4
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI", "4 DI", "4 DI", "4 DO", "3 DIO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{-1, 1, 2, 3, 4, 5}));
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 6);
  EXPECT_EQ(Slave().NrInputBytes, 3 * 4u + 3);
}

TEST_F(SlotNumberTest, InFrontOfAnOccupiedSlotTheLaterModulesMoveOnAndSaySo) {
  ASSERT_EQ(PBCORE_AddSlaveModule(5, 1), 7);
  EXPECT_EQ(Names(), (std::vector<std::string>{"4 DI", "", "", "", "4 DI", "4 DO", "3 DIO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{0, -1, -1, -1, 4, 5, 6}));

  ASSERT_EQ(PBCORE_CopySlaveModule(1, 7), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"3 DIO", "4 DI", "", "", "", "4 DI", "4 DO", "3 DIO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, -1, -1, -1, 5, 6, 7}));

  // Moving slot 8 in front of slot 2: the modules of slots 2 to 7 move on, and
  // the old place of the moved module (now the last) goes.
  ASSERT_EQ(PBCORE_MoveSlaveModule(2, 8), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"3 DIO", "3 DIO", "4 DI", "", "", "", "4 DI", "4 DO"}));
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, -1, -1, -1, 6, 7}));
}

TEST_F(SlaveModulesTest, NamesConfigurationBytesAndConsistency) {
  PBCORE_AddSlaveModule(1, 1);
  PBCORE_AddSlaveModule(2, 4);  // an empty slot's identifier: one byte, no data
  Buffer b("keep");
  EXPECT_EQ(PBCORE_GetSlaveModuleName(1, b.t()), 1);
  EXPECT_EQ(b.Str(), "4 DI");
  b.Set("keep");
  EXPECT_EQ(PBCORE_GetSlaveModuleName(3, b.t()), 0);
  EXPECT_EQ(b.Str(), "keep");
  EXPECT_EQ(PBCORE_GetModuleCfgData(1, b.t()), 1);
  EXPECT_EQ(b.Str(), "019");
  EXPECT_EQ(b.text.length, 3);
  EXPECT_EQ(PBCORE_GetModuleCfgData(2, b.t()), 1);
  EXPECT_EQ(b.Str(), "000");
  EXPECT_EQ(PBCORE_GetModuleCfgData(0, b.t()), -1);
  EXPECT_EQ(PBCORE_GetModuleCfgData(3, b.t()), -5);
  EXPECT_EQ(PBCORE_GetModuleCfgData(-1, b.t()), -5);
  EXPECT_EQ(PBCORE_GetModuleConsistency(1, b.t()), 1);
  EXPECT_EQ(b.Str(), "1@0");
  EXPECT_EQ(PBCORE_GetModuleConsistency(0, b.t()), -1);

  int32_t in = -1, out = -1;
  EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(1, &in, &out), 1);
  EXPECT_EQ(in, 4);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(0, &in, &out), -5);
  EXPECT_EQ(in, 0);
}

TEST_F(SlaveModulesTest, AnalyzeReadsTheModuleListTheLastCallSelected) {
  PBCORE_AddSlaveModule(1, 2);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  int32_t in = 0, out = 0;
  ASSERT_EQ(PBCORE_AnalyzeModuleCfgData(1, &in, &out), 1);
  EXPECT_EQ(out, 4);
  EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(2, &in, &out), -5);
  // After the GSD module queries the definitions of the selected file are the list.
  engine().gsd.ModuleListGsdIndex = engine().gsd.FindGsdLibraryEntry("mod.gsd");
  engine().project.CurrentModuleList = ModuleListKind::GsdModules;
  ASSERT_EQ(PBCORE_AnalyzeModuleCfgData(3, &in, &out), 1);
  EXPECT_EQ(in, 3);
  EXPECT_EQ(out, 3);
  engine().gsd.ModuleListGsdIndex = -1;
  EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(1, &in, &out), -5);
}

// The catalogs list a GSD file's module definitions, which makes them the
// module list; a window that selects a slave next works on that slave's own
// modules. The slave holds "4 DO", "4 DI"; the file lists "4 DI", "4 DO", so
// every call below would show or touch the other record on the listed file.
TEST_F(SlaveModulesTest, SelectingASlaveTakesItsModulesBackFromAListedFile) {
  Entry("mod.gsd").Modules[0].m_ExtUserPrmData = {0x00};  // one parameter byte, which the undo case sets
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 2), 1);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  Slave().Modules[1].m_InputTagList.push_back(TagRecord{});
  Slave().Modules[1].m_InputTagList.back().Name = "Kept";
  const SlaveRecord before = Slave();
  const std::vector<ModuleRecord> definitions = Entry("mod.gsd").Modules;
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"byte counts",
       [] {
         int32_t in = -1, out = -1;
         EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(2, &in, &out), 1);
         EXPECT_EQ(in, 4);
         EXPECT_EQ(out, 0);
       }},
      {"parameter undo",
       [] {
         Buffer bytes("001");
         EXPECT_EQ(PBCORE_SaveUserPrmDataProperties(2), 1);
         EXPECT_EQ(PBCORE_SetModuleUserPrmData(2, bytes.t()), 0);
         PBCORE_UndoUserPrmDataModifications();
       }},
      {"tag undo",
       [this] {
         Buffer tag("New@0@0@0@0@7@0@0");
         EXPECT_EQ(PBCORE_SaveTagDef(2), 0);
         EXPECT_EQ(PBCORE_AddModuleTag(2, 0, tag.t()), 1);
         EXPECT_EQ(Slave().Modules[1].m_InputTagList.size(), 2u);
         EXPECT_EQ(PBCORE_UndoTagMod(2), 0);
       }},
      {"tag walk",
       [] {
         Buffer tag;
         EXPECT_EQ(PBCORE_GetFirstTag(2, 0, tag.t()), 1);
         EXPECT_EQ(tag.Str().substr(0, 5), "Kept@");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeCurrent("mod.gsd");
    Buffer name;
    ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, name.t()), 4);
    while (PBCORE_GetGSDNextModuleName(0, name.t()) > 0) {
    }
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
    c.run();
    ASSERT_EQ(Slave().Modules.size(), before.Modules.size());
    for (size_t i = 0; i < before.Modules.size(); ++i) {
      EXPECT_EQ(Slave().Modules[i].Name, before.Modules[i].Name) << i;
      EXPECT_EQ(Slave().Modules[i].m_InputTagList.size(), before.Modules[i].m_InputTagList.size()) << i;
    }
    for (size_t i = 0; i < definitions.size(); ++i)
      EXPECT_TRUE(Entry("mod.gsd").Modules[i].m_InputTagList.empty()) << i;
  }
}

// Right after the listing, and when no slave could be selected, the listed
// definitions stay the module list: the catalog walks and reads them.
TEST_F(SlaveModulesTest, AListedFileStaysTheModuleListUntilASlaveIsSelected) {
  ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  MakeCurrent("mod.gsd");
  Buffer name;
  ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, name.t()), 4);
  EXPECT_EQ(PBCORE_SetActiveSlave(1, 99), -5);
  int32_t in = -1, out = -1;
  EXPECT_EQ(PBCORE_AnalyzeModuleCfgData(3, &in, &out), 1);
  EXPECT_EQ(in, 3);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(PBCORE_GetGSDNextModuleName(0, name.t()), 2);
  EXPECT_EQ(name.Str(), "4 DO");
}

TEST(ModuleConsistencyTest, CodesByIdentifier) {
  struct Case {
    std::vector<uint8_t> cfg;
    int32_t input, output;
  };
  const Case cases[] = {
      {{0xD0}, 3, 0},
      {{0x50, 0xA0}, 2, 3},
      {{0x13, 0x23}, 1, 1},
      {{0xF1}, 3, 3},
      {{0xC2, 0x41, 0x05, 0xAA, 0xBB}, 1, 2},  // special: output byte 0x41 (word), input 0x05 (byte)
      {{0x81, 0x85}, 0, 3},                    // special, output length byte only, one maker byte skipped
      {{0x40, 0x85}, 3, 0},                    // special, input length byte only
      {{0xC0, 0x45}, 0, 2},                    // the input length byte would lie past the end
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    const ModuleConsistency codes = ConsistencyOf(c.cfg);
    EXPECT_EQ(codes.input, c.input) << testing::PrintToString(c.cfg);
    EXPECT_EQ(codes.output, c.output) << testing::PrintToString(c.cfg);
  }
}

TEST_F(SlaveModulesTest, CompactSlaveGetsItsModuleWhenAdded) {
  GsdLibraryEntry& compact = AddEntry("compact.gsd");
  compact.Modules = {Definition("8 DI", {0x17})};
  ASSERT_EQ(AddSlave(1, 9, "compact.gsd"), 1);
  ASSERT_EQ(Master(1).Slaves[1].Modules.size(), 1u);
  EXPECT_EQ(Master(1).Slaves[1].Modules[0].Name, "8 DI");
  EXPECT_EQ(Master(1).Slaves[1].NrInputBytes, 8u);
  // It has exactly that one: a second is refused by every route.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 9), 1);
  EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), -16);
  EXPECT_EQ(PBCORE_CopySlaveModule(2, 1), -16);
  EXPECT_EQ(PBCORE_CopySlaveModule(1, 1), -16);  // in front of it, pushing it to slot 1
  EXPECT_EQ(PBCORE_MoveSlaveModule(2, 1), -16);
  EXPECT_EQ(Master(1).Slaves[1].Modules.size(), 1u);
}

// A slave that cannot have the one module of its compact file is not added:
// a station without its module would be downloaded empty.
TEST_F(SlaveModulesTest, ACompactSlaveWithoutRoomForItsModuleIsNotAdded) {
  GsdLibraryEntry& compact = AddEntry("big.gsd");
  compact.Modules = {Definition("96 DI", {0x5F, 0x5F, 0x5F})};  // 96 input bytes
  const size_t slaves = Master(1).Slaves.size();
  const int32_t uses = compact.ProjectUseCount;
  EXPECT_EQ(AddSlave(1, 9, "big.gsd"), -3);  // the input area holds 64 bytes
  EXPECT_EQ(Master(1).Slaves.size(), slaves);
  EXPECT_EQ(Entry("big.gsd").ProjectUseCount, uses);
  EXPECT_EQ(engine().project.CurrentSlave, 0);
}

// The slots of a station run from its Modul_Offset for Max_Module slots; a
// module outside them would be downloaded but shown in no list (or refused by
// the device): every route that puts a module somewhere refuses it, with the
// reason, and changes nothing.
TEST_F(SlaveModulesTest, ModulesStayInTheSlotsOfTheirStation) {
  GsdLibraryEntry& e = Entry("mod.gsd");
  e.MODUL_OFFSET = 1;
  e.MAX_MODULE = 3;  // slots 1..3: positions 2..4
  MakeCurrent("mod.gsd");
  const auto why = [] {
    Buffer b;
    int32_t comm = 0, ext = 0;
    PBCORE_GetExtErrorInfo(&comm, &ext, b.t());
    return b.Str();
  };
  EXPECT_EQ(PBCORE_AddSlaveModule(1, 1), -16);
  EXPECT_NE(why().find("the slots of mod.gsd begin at 1"), std::string::npos) << why();
  EXPECT_EQ(PBCORE_AddSlaveModule(5, 1), -16);
  EXPECT_NE(why().find("mod.gsd takes at most 3 modules"), std::string::npos) << why();
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 2), 3);
  ASSERT_EQ(PBCORE_AddSlaveModule(4, 3), 4);
  const std::vector<std::string> full = {"", "4 DI", "4 DO", "3 DIO"};
  const MasterRecord before = Master(1);
  struct Route {
    const char* what;
    int32_t (*call)();
  };
  const Route refused[] = {
      {"add in front of a module: the last would go to slot 4", [] { return PBCORE_AddSlaveModule(2, 1); }},
      {"copy into a taken slot", [] { return PBCORE_CopySlaveModule(3, 2); }},
      {"copy past the last slot", [] { return PBCORE_CopySlaveModule(5, 2); }},
      {"move to slot 0", [] { return PBCORE_MoveSlaveModule(1, 4); }},
      {"move past the last slot", [] { return PBCORE_MoveSlaveModule(5, 2); }},
  };
  for (const Route& r : refused) {
    EXPECT_EQ(r.call(), -16) << r.what;
    EXPECT_EQ(Names(), full) << r.what;
  }
  EXPECT_EQ(Master(1).InputMap, before.InputMap);
  EXPECT_EQ(Slave().NrInputBytes, before.Slaves[0].NrInputBytes);
  // Within the slots everything goes on as before.
  ASSERT_EQ(PBCORE_RemSlaveModule(3), 1);
  EXPECT_EQ(PBCORE_MoveSlaveModule(3, 4), 1);
  EXPECT_EQ(PBCORE_CopySlaveModule(4, 2), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "4 DI", "3 DIO", "4 DI"}));
}

}  // namespace
}  // namespace pb::test
