#include <gtest/gtest.h>

#include <algorithm>

#include "model/ProjectRules.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

class MasterSystemsTest : public ModelTest {};

TEST_F(MasterSystemsTest, AfterLoadEverySlotIsUnused) {
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
    int32_t station = 77;
    Buffer b;
    EXPECT_EQ(PBCORE_GetMaster(pbNo, &station, b.t()), -1);
    EXPECT_EQ(station, 77);
    int32_t address = 0;
    EXPECT_EQ(PBCORE_GetFirstSlave(pbNo, &address, b.t()), -5);
  }
  Buffer b;
  int32_t station = 0;
  EXPECT_EQ(PBCORE_GetMaster(0, &station, b.t()), -20);
  EXPECT_EQ(PBCORE_GetMaster(17, &station, b.t()), -20);
}

TEST_F(MasterSystemsTest, AddMasterTakesItsDataFromTheCurrentGsdEntry) {
  GsdLibraryEntry& e = AddEntry("ferrix.gsd");
  e.STATION_TYPE = 1;
  e.IDENT_NUMBER = 0x1234;
  e.ADRESSING_MODE = 1;
  e.ADRESSING_FORMAT = 0x101;
  e.ADRESSING_OFFSET_INP = 0x100;
  e.ADRESSING_OFFSET_OUTP = 0x200;
  e.ADRESSING_SIZE_INP = 0x400;
  e.ADRESSING_SIZE_OUTP = 0x300;
  e.DUAL_PORT_RAM_TYPE = 3;
  Buffer name("PLC master");
  name.text.length = 3;  // the name ends at the given length
  ASSERT_EQ(PBCORE_AddMaster(2, 5, name.t()), 1);
  EXPECT_EQ(engine().project.CurrentMaster, 1);

  int32_t station = 0;
  Buffer b;
  ASSERT_EQ(PBCORE_GetMaster(2, &station, b.t()), 1);
  EXPECT_EQ(station, 5);
  EXPECT_EQ(b.Str(), "PLC@ferrix.gsd");
  EXPECT_EQ(b.text.length, 14);

  const MasterRecord& m = Master(2);
  EXPECT_EQ(m.Model_Name, "Model of ferrix.gsd");
  EXPECT_EQ(m.Block.IdentNumber, 0x1234);
  EXPECT_EQ(m.Block.WordAddr_Mode, 1);
  EXPECT_EQ(m.Block.Motorola__Format, 1);
  EXPECT_EQ(m.Adressing_Offset_Inp, 0x100u);
  EXPECT_EQ(m.Dual_Port_Ram_Type, 3u);
  EXPECT_EQ(Entry("ferrix.gsd").ProjectUseCount, 1u);
  EXPECT_EQ(GetMasterProp(2, PBMASTER_DPR_LENGTH_INPUT), "1024");
  EXPECT_EQ(GetMasterProp(2, PBMASTER_DPR_LENGTH_OUTPUT), "768");
}

TEST_F(MasterSystemsTest, AddMasterRefusals) {
  Buffer name("M");
  EXPECT_EQ(PBCORE_AddMaster(1, 1, name.t()), -1);  // no current GSD entry
  AddEntry("slave.gsd");
  EXPECT_EQ(PBCORE_AddMaster(1, 1, name.t()), -1);  // a slave's file
  EXPECT_FALSE(Master(1).IsUsed());
  EXPECT_EQ(Entry("slave.gsd").ProjectUseCount, 0u);
  AddEntry("master.gsd").STATION_TYPE = 1;
  EXPECT_EQ(PBCORE_AddMaster(0, 1, name.t()), -20);
  EXPECT_EQ(PBCORE_AddMaster(17, 1, name.t()), -20);
  EXPECT_EQ(PBCORE_AddMaster(1, 127, name.t()), -1);
  EXPECT_EQ(PBCORE_AddMaster(1, -1, name.t()), -1);
  EXPECT_FALSE(Master(1).IsUsed());
  EXPECT_EQ(Entry("master.gsd").ProjectUseCount, 0u);
  EXPECT_EQ(PBCORE_AddMaster(1, 126, name.t()), 1);
}

TEST_F(MasterSystemsTest, AddingOnAUsedSlotReleasesTheOldUseCounts) {
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 3, "a.gsd"), 0);
  ASSERT_EQ(AddSlave(1, 4, "a.gsd"), 1);
  EXPECT_EQ(Entry("a.gsd").ProjectUseCount, 2u);
  AddMaster(1, 2);
  EXPECT_EQ(Entry("a.gsd").ProjectUseCount, 0u);
  EXPECT_EQ(Entry("master.gsd").ProjectUseCount, 1u);
  EXPECT_TRUE(Master(1).Slaves.empty());
}

TEST_F(MasterSystemsTest, RemMasterReleasesUseCountsAndEmptiesTheSlot) {
  AddMaster(1, 1);
  AddSlave(1, 3, "A.GSD");
  EXPECT_EQ(PBCORE_RemMaster(1), 1);
  EXPECT_FALSE(Master(1).IsUsed());
  EXPECT_EQ(Entry("A.GSD").ProjectUseCount, 0u);
  EXPECT_EQ(Entry("master.gsd").ProjectUseCount, 0u);
  EXPECT_EQ(PBCORE_RemMaster(1), 1);  // nothing left to release: no underflow
  EXPECT_EQ(Entry("master.gsd").ProjectUseCount, 0u);
  EXPECT_EQ(PBCORE_RemMaster(17), -20);
}

TEST_F(MasterSystemsTest, MoveMasterChecksItsOwnSlavesOnly) {
  AddMaster(1, 1);
  AddSlave(1, 3);
  EXPECT_EQ(PBCORE_MoveMaster(1, 3), -4);
  Buffer err;
  int32_t comm = 0, ext = 0;
  PBCORE_GetExtErrorInfo(&comm, &ext, err.t());
  EXPECT_EQ(err.Str(), "address already used");
  EXPECT_EQ(PBCORE_MoveMaster(1, 127), -1);
  EXPECT_EQ(PBCORE_MoveMaster(1, 9), 1);
  EXPECT_EQ(Master(1).Block.StationAddress, 9);
  EXPECT_EQ(PBCORE_MoveMaster(0, 9), -20);
}

TEST_F(MasterSystemsTest, AddressListOfAMasterAndItsSlaves) {
  Buffer b("untouched");
  EXPECT_EQ(PBCORE_GetPBAddresses(3, b.t()), 1);
  EXPECT_EQ(b.text.length, 0);
  EXPECT_EQ(PBCORE_GetPBAddresses(0, b.t()), -20);
  AddMaster(1, 2);
  AddSlave(1, 7);
  AddSlave(1, 5);
  engine().project.CurrentMaster = 4;
  ASSERT_EQ(PBCORE_GetPBAddresses(1, b.t()), 1);
  EXPECT_EQ(b.Str(), "2@7@5");
  EXPECT_EQ(engine().project.CurrentMaster, 4);  // the cursor stays
}

TEST_F(MasterSystemsTest, SaveAndUndoOfTheMasterDialog) {
  AddMaster(1, 1, "Before");
  Master(1).Adressing_Offset_Inp = 16;
  // A watchdog of its own: the user-defined profile's.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "3"), 1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "300@11@150@0@1@10@1@126@0@20000@100"), 1);
  EXPECT_EQ(PBCORE_SaveMasterProp(1), 0);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_NAME, "After"), 1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_DPR_OFFSET_INPUT, "32"), 1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "300@11@150@0@1@10@1@126@0@20000@5000"), 1);
  AddSlave(1, 4);
  EXPECT_EQ(Entry("slave.gsd").ProjectUseCount, 1u);
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0);
  EXPECT_EQ(Entry("slave.gsd").ProjectUseCount, 0u);  // the slave's file is free again
  EXPECT_EQ(Master(1).Name, "Before");
  EXPECT_EQ(Master(1).Adressing_Offset_Inp, 16u);
  EXPECT_EQ(Master(1).StoredWatchdog, 100u);
  EXPECT_TRUE(Master(1).Slaves.empty());
  EXPECT_EQ(PBCORE_SaveMasterProp(0), -20);
}

// The master dialog's Cancel and the group overview's return to what they
// opened on, marks and all: a group the station's file has no mode for,
// mended by taking the group's mode away, comes back with the mode.
TEST_F(MasterSystemsTest, UndoAndCancelBringBackTheMarksTheyOpenedOn) {
  AddMaster(1, 1);
  ASSERT_EQ(AddSlave(1, 5), 0);
  Master(1).Block.GroupSync = 0x01;
  Master(1).Slaves[0].Group_Ident = 0x01;
  Entry("slave.gsd").ModeFlags = 0;  // the file revised: no sync mode
  Entry("slave.gsd").InstallSerial = ++engine().gsd.libraryChanges;
  // The group's mark (the station, of a file without modules, is marked for
  // sending no data besides).
  const auto groupMarks = [this] {
    const std::vector<RuleBreak> breaks = MasterSystemRuleBreaks(engine(), 0);
    return std::count_if(breaks.begin(), breaks.end(), [](const RuleBreak& b) { return b.rule == "group"; });
  };
  ASSERT_EQ(groupMarks(), 1);
  {
    SCOPED_TRACE("the master dialog");
    ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
    ASSERT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
    ASSERT_EQ(groupMarks(), 0);
    EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(Master(1).Block.GroupSync, 0x01);
  }
  {
    SCOPED_TRACE("the group overview");
    ASSERT_EQ(PBCORE_OpenGroupOverview(), 0);
    ASSERT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
    EXPECT_EQ(PBCORE_CancelGroupOverview(), 0) << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(Master(1).Block.GroupSync, 0x01);
  }
  // A mark the copy did not have is refused all the same: taken into the
  // overview's snapshot while the file still had the mode, then revised.
  Entry("slave.gsd").ModeFlags = 0x30;
  Entry("slave.gsd").InstallSerial = ++engine().gsd.libraryChanges;
  ASSERT_EQ(PBCORE_OpenGroupOverview(), 0);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "0@0@0@0@0@0@0@0"), 1);
  Entry("slave.gsd").ModeFlags = 0;
  Entry("slave.gsd").InstallSerial = ++engine().gsd.libraryChanges;
  EXPECT_LT(PBCORE_CancelGroupOverview(), 0);
  EXPECT_EQ(Master(1).Block.GroupSync, 0);
}

TEST_F(MasterSystemsTest, GroupOverviewCancelRestoresEveryUsedSlot) {
  AddMaster(2, 1);
  AddMaster(3, 1);
  AddSlave(2, 5);
  AddSlave(3, 6);
  Master(2).Block.GroupSync = 0x01;
  Master(2).Slaves[0].Group_Ident = 0x01;
  Master(3).Block.GroupFreeze = 0x04;
  Master(3).Slaves[0].Group_Ident = 0x04;
  EXPECT_EQ(PBCORE_OpenGroupOverview(), 0);
  Master(2).Block.GroupSync = 0xFF;
  Master(2).Slaves[0].Group_Ident = 0xFF;
  Master(3).Block.GroupFreeze = 0;
  Master(3).Slaves[0].Group_Ident = 0;
  AddSlave(3, 8);
  Master(3).Slaves[1].Group_Ident = 0x80;
  EXPECT_EQ(PBCORE_CancelGroupOverview(), 0);
  // Slot 1 is empty; the slots after it are restored all the same.
  EXPECT_EQ(Master(2).Block.GroupSync, 0x01);
  EXPECT_EQ(Master(2).Slaves[0].Group_Ident, 0x01);
  EXPECT_EQ(Master(3).Block.GroupFreeze, 0x04);
  EXPECT_EQ(Master(3).Slaves[0].Group_Ident, 0x04);
  EXPECT_EQ(Master(3).Slaves[1].Group_Ident, 0x80);  // added later: not in the snapshot

  // A slot emptied while the overview is open stays empty.
  PBCORE_OpenGroupOverview();
  PBCORE_RemMaster(3);
  PBCORE_CancelGroupOverview();
  EXPECT_FALSE(Master(3).IsUsed());
  EXPECT_EQ(Master(3).Block.GroupFreeze, 0);
}

// Cancel finds each slave's groups by its station address: a slave removed
// before others while the overview is open shifts no one's groups.
TEST_F(MasterSystemsTest, GroupOverviewCancelAfterARemovalBeforeOthers) {
  AddMaster(1, 1);
  for (const uint32_t address : {3u, 5u, 8u}) AddSlave(1, address);
  for (size_t i = 0; i < 3; ++i) Master(1).Slaves[i].Group_Ident = static_cast<uint8_t>(1u << i);
  EXPECT_EQ(PBCORE_OpenGroupOverview(), 0);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  for (SlaveRecord& slave : Master(1).Slaves) slave.Group_Ident = 0;
  EXPECT_EQ(PBCORE_CancelGroupOverview(), 0);
  ASSERT_EQ(Master(1).Slaves.size(), 2u);
  EXPECT_EQ(Master(1).Slaves[0].Address, 5u);
  EXPECT_EQ(Master(1).Slaves[0].Group_Ident, 0x02);
  EXPECT_EQ(Master(1).Slaves[1].Group_Ident, 0x04);
}

TEST_F(MasterSystemsTest, AddressChecksAcrossAMultiMasterBus) {
  AddMaster(1, 1);
  AddMaster(2, 2);
  AddSlave(1, 5);
  AddSlave(2, 6);
  EXPECT_EQ(PBCORE_ChkNewAddr(1, 2), 0);  // no multi-master bus
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  EXPECT_EQ(Master(2).Profile, 2u);
  EXPECT_EQ(PBCORE_ChkNewAddr(1, 2), -4);  // the other master's station
  EXPECT_EQ(PBCORE_ChkNewAddr(1, 6), -4);  // the other master's slave
  EXPECT_EQ(PBCORE_ChkNewAddr(1, 5), 0);   // own slaves are not checked here
  EXPECT_EQ(PBCORE_ChkNewAddr(1, 9), 0);
  // A master system or station address that cannot be is refused, not answered free.
  for (const int32_t pbNo : {0, 17}) EXPECT_EQ(PBCORE_ChkNewAddr(pbNo, 9), -20) << pbNo;
  for (const int32_t address : {-1, 127, 200}) {
    EXPECT_EQ(PBCORE_ChkNewAddr(1, address), -1) << address;
    EXPECT_NE(engine().error.Snapshot().lastErrorText.find(std::to_string(address)), std::string::npos);
  }
  EXPECT_EQ(PBCORE_ChkMMDPAddr(), 0);
  Master(2).Slaves[0].Address = 5;
  EXPECT_EQ(PBCORE_ChkMMDPAddr(), -4);
  Master(2).Slaves[0].Address = 1;
  EXPECT_EQ(PBCORE_ChkMMDPAddr(), -4);
  Master(2).Slaves[0].Address = 6;
  Master(2).Block.StationAddress = 1;
  EXPECT_EQ(PBCORE_ChkMMDPAddr(), -4);
}

TEST_F(MasterSystemsTest, NewMasterJoinsAMultiMasterBus) {
  AddMaster(1, 1);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_BAUD, "9"), 1);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1000@11@800@9@16@10@4@126@50@0@0"), 1);
  AddMaster(2, 40);
  EXPECT_EQ(Master(2).Profile, 2u);
  EXPECT_EQ(Master(2).Block.BaudRate, 9);
  EXPECT_EQ(Master(2).Block.Delta_TTR, 50u);
  EXPECT_EQ(Master(1).BusHSA, 40u);
  EXPECT_EQ(Master(2).BusHSA, 40u);
}

}  // namespace
}  // namespace pb::test
