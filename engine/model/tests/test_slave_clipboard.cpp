#include <gtest/gtest.h>

#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

ModuleRecord IoModule(const std::string& name, uint32_t in, uint32_t out) {
  ModuleRecord m;
  m.Name = name;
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
  EXPECT_EQ(pasted.Modules[0].InputDPRAddress, 0);  // first fit from 0
  EXPECT_EQ(Master(1).InputMap.cells[9], 0);
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 2u);
  EXPECT_EQ(engine().project.CurrentSlave, 1);

  EXPECT_EQ(Paste(1, 10), 2);  // the clipboard stays
  EXPECT_EQ(Entry("io.gsd").ProjectUseCount, 3u);
  EXPECT_EQ(Master(1).Slaves[2].Modules[0].InputDPRAddress, 20);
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

  engine().gsd.GsdLibrary.clear();
  EXPECT_EQ(Paste(2, 9), -15);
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

}  // namespace
}  // namespace pb::test
