#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/BusTimes.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

// A module of `in` input or `out` output bytes (one of them), as its
// configuration byte says.
ModuleRecord IoModule(const std::string& name, uint32_t in, uint32_t out) {
  ModuleRecord m;
  m.Name = name;
  m.CfgData = {static_cast<uint8_t>(in > 0 ? 0x10 | (in - 1) : 0x20 | (out - 1))};
  m.InputBytes = in;
  m.OutputBytes = out;
  return m;
}

class SlaveClipboardTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
    AddMaster(2, 2);
    for (int pbNo : {1, 2}) {
      Master(pbNo).Adressing_Size_Inp = 100;
      Master(pbNo).Adressing_Size_Outp = 100;
    }
    GsdLibraryEntry& e = AddEntry("io.gsd");
    e.MODULAR_STATION = 1;
    e.MAX_MODULE = 8;
    e.MAX_INPUT_LEN = 244;
    e.MAX_OUTPUT_LEN = 244;
    e.Modules = {IoModule("10 in", 10, 0), IoModule("4 out", 0, 4)};
    ASSERT_EQ(AddSlave(1, 5, "io.gsd", "first"), 0);
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
    ASSERT_EQ(PBCORE_AddSlaveModule(2, 2), 2);
    ASSERT_EQ(AddSlave(1, 6, "io.gsd", "second"), 1);
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  }
  int32_t Paste(int32_t pbNo, int32_t address, bool test = false) {
    Buffer b;
    return test ? PBCORE_TestPasteSlave(pbNo, address, b.t()) : PBCORE_PasteSlave(pbNo, address, b.t());
  }
};

TEST_F(SlaveClipboardTest, CutAndPasteElsewhereInTheSameMaster) {
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  MakeCurrent("master.gsd");  // the catalog may point anywhere; the slave's own file is counted down
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  EXPECT_EQ(Master(1).Slaves.size(), 1u);
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 1u);
  EXPECT_EQ(Entry("master.gsd").ProjectUseCount, 2u);
  EXPECT_EQ(Master(1).InputMap.cells[0], 255);  // the cut slave's range is free again

  EXPECT_EQ(Paste(1, 9), 1);
  const SlaveRecord& pasted = Master(1).Slaves[1];
  EXPECT_EQ(pasted.Name, "first");
  EXPECT_EQ(pasted.Address, 9u);
  ASSERT_EQ(pasted.Modules.size(), 2u);
  EXPECT_EQ(pasted.Modules[0].InputDPRAddress, 0);  // where it was, and free
  EXPECT_EQ(Master(1).InputMap.cells[9], 0);
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 2u);
  EXPECT_EQ(engine().project.CurrentSlave, 1);

  EXPECT_EQ(Paste(1, 10), 2);  // the clipboard stays
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 3u);
  EXPECT_EQ(Master(1).Slaves[2].Modules[0].InputDPRAddress, 20);
}

// A cut station's first paste moves it: its modules keep their memory
// addresses where free, as a PLC program reads them; a copy, and the cut
// station pasted a second time, is placed first fit from address 0.
TEST_F(SlaveClipboardTest, ACutStationKeepsItsMemoryAddressesWhereFree) {
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);  // input bytes 0..9 are free from here on
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(Master(1).Slaves[0].Modules[0].InputDPRAddress, 10);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  EXPECT_EQ(Paste(1, 6, true), 0);
  EXPECT_EQ(Master(1).InputMap.cells[10], 255);  // the test takes no cell
  ASSERT_EQ(Paste(1, 6), 0);
  EXPECT_EQ(Master(1).Slaves[0].Modules[0].InputDPRAddress, 10);
  EXPECT_EQ(Master(1).InputMap.cells[10], 0);
  EXPECT_EQ(Master(1).InputMap.cells[0], 255);
  ASSERT_EQ(Paste(1, 7), 1);
  EXPECT_EQ(Master(1).Slaves[1].Modules[0].InputDPRAddress, 0);

  // Cut again, into master system 2, and back into a master system whose
  // cells 10..19 another station took meanwhile: the first free place above.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  ASSERT_EQ(Paste(2, 6), 0);
  EXPECT_EQ(Master(2).Slaves[0].Modules[0].InputDPRAddress, 10);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 6), 0);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 7), 0);
  int32_t start = 5;
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_SET, &start), 1);
  ASSERT_EQ(Paste(1, 6), 1);
  EXPECT_EQ(Master(1).Slaves[1].Modules[0].InputDPRAddress, 15);

  // A copy goes first fit from 0.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  ASSERT_EQ(Paste(1, 8), 2);
  EXPECT_EQ(Master(1).Slaves[2].Modules[0].InputDPRAddress, 25);
}

TEST_F(SlaveClipboardTest, PasteRefusalsLeaveTheMasterUnchanged) {
  Buffer b;
  EXPECT_EQ(PBCORE_PasteSlave(1, 9, b.t()), -5);  // nothing cut or copied yet
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  EXPECT_EQ(Paste(0, 9), -20);
  EXPECT_EQ(Paste(3, 9), -13);
  engine().project.CurrentMaster = 1;
  EXPECT_EQ(Paste(1, 1), -4);
  EXPECT_EQ(engine().project.CurrentMaster, 1);
  EXPECT_EQ(Paste(1, 6), -4);
  EXPECT_EQ(Paste(1, 127), -1);

  Master(2).Adressing_Size_Inp = 8;  // the slave has 10 input bytes
  const MasterRecord before = Master(2);
  const size_t useBefore = Entry("io.gsd").ProjectUseCount;
  EXPECT_EQ(Paste(2, 9, true), -3);
  EXPECT_EQ(Paste(2, 9), -3);
  EXPECT_EQ(Master(2).InputMap, before.InputMap);
  EXPECT_EQ(Master(2).OutputMap, before.OutputMap);
  EXPECT_TRUE(Master(2).Slaves.empty());
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, useBefore);
  Master(2).Adressing_Size_Inp = 100;
  EXPECT_EQ(Paste(2, 9, true), 0);
  EXPECT_TRUE(Master(2).Slaves.empty());

  Entry("io.gsd").MaxBaudRateIndex = 7;
  Master(2).Block.BaudRate = 9;
  EXPECT_EQ(PBCORE_PasteSlave(2, 9, b.t()), -19);
  EXPECT_EQ(b.Str(), "6");

  // A station whose GSD file is not installed goes in as it is: it keeps its
  // mark wherever the user puts it, and nothing can hold it to a rate.
  engine().gsd.GsdLibrary.clear();
  EXPECT_EQ(Paste(2, 9), 0);
  EXPECT_EQ(Master(2).Slaves.size(), 1u);
}

TEST_F(SlaveClipboardTest, RemoveReleasesRangesAndUseCount) {
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  EXPECT_EQ(Master(1).Slaves.size(), 1u);
  EXPECT_EQ(Master(1).InputMap.cells[10], 255);
  EXPECT_EQ(Master(1).InputMap.cells[9], 0);
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 1u);
  engine().project.CurrentSlave = 5;
  EXPECT_EQ(PBCORE_RemSlave(), -5);
  EXPECT_EQ(PBCORE_CutSlave(), -5);
  EXPECT_EQ(PBCORE_CopySlave(), -5);
  EXPECT_EQ(PBCORE_MoveSlave(1, 20), -5);
}

// On a multi-master bus every master's token time counts the others' polling:
// whatever takes a station out or puts one in brings every master's share up
// to date, whichever master system it happens in.
TEST_F(SlaveClipboardTest, EveryChangeOfStationsRecalculatesAMultiMasterBus) {
  Master(2).Profile = kProfileMultiMasterDp;
  ASSERT_EQ(RecalcMultiMaster(engine(), -1), 0);
  const uint32_t withBoth = Master(2).OtherMastersTime;
  // True when the share master system 2 holds is not what a load would compute.
  const auto stale = [&] {
    const uint32_t held = Master(2).OtherMastersTime;
    RecalcMultiMaster(engine(), -1);
    return held != Master(2).OtherMastersTime;
  };
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  EXPECT_FALSE(stale());
  EXPECT_LT(Master(2).OtherMastersTime, withBoth);
  ASSERT_EQ(Paste(1, 7), 1);
  EXPECT_FALSE(stale());
  EXPECT_EQ(Master(2).OtherMastersTime, withBoth);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 7), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  EXPECT_FALSE(stale());
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_GE(PBCORE_MoveSlave(2, 9), 0);
  EXPECT_FALSE(stale());
  ASSERT_GE(PBCORE_SetActiveSlave(2, 9), 0);
  ASSERT_GE(PBCORE_MoveSlave(1, 5), 0);
  EXPECT_FALSE(stale());
  ASSERT_GT(PBCORE_AddSlaveModule(2, 2), 0);
  EXPECT_FALSE(stale());
}

TEST_F(SlaveClipboardTest, MoveWithinAndBetweenMasters) {
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  EXPECT_EQ(PBCORE_MoveSlave(1, 5), -4);  // its own address
  EXPECT_EQ(PBCORE_MoveSlave(1, 1), -4);
  EXPECT_EQ(PBCORE_MoveSlave(3, 20), -13);
  EXPECT_EQ(PBCORE_MoveSlave(0, 20), -20);
  EXPECT_EQ(PBCORE_MoveSlave(1, 200), -1);

  const MasterRecord before = Master(1);
  ASSERT_EQ(PBCORE_MoveSlave(1, 20), 1);
  EXPECT_EQ(Master(1).Slaves[1].Address, 20u);
  EXPECT_EQ(Master(1).Slaves[1].Name, "first");
  EXPECT_EQ(Master(1).InputMap, before.InputMap);  // addresses kept
  EXPECT_EQ(engine().project.CurrentSlave, 1);

  // To master 2, whose area is free: the addresses stay.
  ASSERT_EQ(PBCORE_MoveSlave(2, 30), 0);
  EXPECT_EQ(engine().project.CurrentMaster, 1);
  EXPECT_EQ(Master(1).Slaves.size(), 1u);
  ASSERT_EQ(Master(2).Slaves.size(), 1u);
  EXPECT_EQ(Master(2).Slaves[0].Modules[0].InputDPRAddress, 0);
  EXPECT_EQ(Master(1).InputMap.cells[0], 255);
  EXPECT_EQ(Master(2).InputMap.cells[0], 0);
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 2u);

  // Back to master 1, where 10..19 are taken by the other slave: the module moves up.
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 30), 0);
  Master(1).Slaves[0].Modules[0].InputDPRAddress = 0;
  Master(1).InputMap.cells.fill(255);
  for (size_t c = 0; c < 10; ++c) Master(1).InputMap.cells[c] = 0;
  ASSERT_EQ(PBCORE_MoveSlave(1, 31), 1);
  EXPECT_EQ(Master(1).Slaves[1].Modules[0].InputDPRAddress, 10);

  // No place in the target: nothing changes.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 31), 1);
  Master(2).Adressing_Size_Inp = 5;
  EXPECT_EQ(PBCORE_MoveSlave(2, 40), -3);
  EXPECT_EQ(Master(1).Slaves.size(), 2u);
  EXPECT_TRUE(Master(2).Slaves.empty());
}

TagRecord ByteTag(const std::string& name, int32_t byte) {
  TagRecord tag;
  tag.Name = name;
  tag.Type = 2;
  tag.StartPos = byte * 10;
  tag.EndPos = byte * 10 + 7;
  tag.ComputeBitPositions();
  return tag;
}

std::vector<std::string> Names(const std::vector<TagRecord>& tags) {
  std::vector<std::string> names;
  for (const TagRecord& tag : tags) names.push_back(tag.Name);
  return names;
}

// Tag names are unique in the project, so a pasted copy cannot keep the names
// of the slave it copies; after a cut, the slave itself comes back with them.
TEST_F(SlaveClipboardTest, APastedCopyGivesItsTagsNamesOfTheirOwn) {
  const std::string longName(32, 'L');  // as long as the tag editor lets a name be
  Master(1).Slaves[0].Modules[0].m_InputTagList = {ByteTag("Motor", 0), ByteTag(longName, 1), ByteTag("Speed", 2)};
  Master(1).Slaves[0].Modules[1].m_OutputTagList = {ByteTag("Valve", 3)};
  Master(1).Slaves[1].Modules[0].m_InputTagList = {ByteTag("Motor_9", 0)};  // a name the copy would take
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  // A name of the copy the project has no more is kept.
  Master(1).Slaves[0].Modules[0].m_InputTagList[2].Name = "Speed of old";

  ASSERT_EQ(Paste(1, 9), 2);
  const SlaveRecord& copy = Master(1).Slaves[2];
  EXPECT_EQ(Names(copy.Modules[0].m_InputTagList),
            (std::vector<std::string>{"Motor_9_2", std::string(30, 'L') + "_9", "Speed"}));
  EXPECT_EQ(Names(copy.Modules[1].m_OutputTagList), std::vector<std::string>{"Valve_9"});
  EXPECT_EQ(copy.Modules[1].m_OutputTagList[0].StartPos, 30);  // only the name is new
  // The same address in another master.
  ASSERT_EQ(Paste(2, 9), 0);
  EXPECT_EQ(Names(Master(2).Slaves[0].Modules[0].m_InputTagList),
            (std::vector<std::string>{"Motor_9_3", std::string(28, 'L') + "_9_2", "Speed_9"}));
  EXPECT_EQ(Names(Master(2).Slaves[0].Modules[1].m_OutputTagList), std::vector<std::string>{"Valve_9_2"});
  // The clipboard keeps the names it was given.
  EXPECT_EQ(Names(engine().project.ClipboardSlave.Modules[0].m_InputTagList),
            (std::vector<std::string>{"Motor", longName, "Speed"}));

  // A copied module's tags are named after the copy's position.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_EQ(PBCORE_CopySlaveModule(3, 1), 1);
  EXPECT_EQ(Names(Master(1).Slaves[0].Modules[2].m_InputTagList),
            (std::vector<std::string>{"Motor_3", std::string(30, 'L') + "_3", "Speed of old_3"}));

  std::set<std::string> unique;
  size_t count = 0;
  for (const MasterRecord& master : engine().project.Masters)
    for (const SlaveRecord& slave : master.Slaves)
      for (const ModuleRecord& module : slave.Modules)
        for (const auto* list : {&module.m_InputTagList, &module.m_OutputTagList})
          for (const TagRecord& tag : *list) {
            unique.insert(tag.Name);
            ++count;
          }
  EXPECT_EQ(unique.size(), count);
  EXPECT_EQ(count, 16u);

  // Cut and pasted, the slave is itself again: its names come back unchanged.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 1);
  ASSERT_EQ(PBCORE_CutSlave(), 1);
  ASSERT_EQ(Paste(2, 20), 1);
  EXPECT_EQ(Names(Master(2).Slaves[1].Modules[0].m_InputTagList), std::vector<std::string>{"Motor_9"});
}

}  // namespace
}  // namespace pb::test
