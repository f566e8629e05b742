/*
 * Exercises reading and writing master properties as text through PBCORE_GetSetMasterProperty,
 * either directly with a Buffer or through the SetMasterProp and GetMasterProp helpers. Each test
 * sets up masters, slaves and GSD entries, writes a property, then checks the return code and the
 * model fields behind it: 1 means accepted, a negative code says why the write was refused. Many
 * cases also check that a refused write leaves the earlier value in place. Others check that a
 * write spreads to the other masters of a multi-master bus.
 */
#include <gtest/gtest.h>

#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

// Gives each test a model with master number 1 already in it. Tests about several masters add
// number 2 themselves.
class MasterPropertiesTest : public ModelTest {
 protected:
  void SetUp() override {
    // The base setup comes first, so the master is added to the state it prepares.
    ModelTest::SetUp();
    AddMaster(1, 1, "M1");
  }
};

TEST_F(MasterPropertiesTest, TextPropertiesAndTheCursor) {
  EXPECT_EQ(SetMasterProp(1, PBMASTER_NAME, "Line 4"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_NAME), "Line 4");
  EXPECT_EQ(SetMasterProp(1, PBMASTER_COMMENT, "hall 2"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_COMMENT), "hall 2");
  EXPECT_EQ(GetMasterProp(1, PBMASTER_RESERVED), "");
  // The reserved property keeps nothing: it takes only the empty text its GET answers.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_RESERVED, ""), 1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_RESERVED, "x"), -1);
  EXPECT_EQ(SetMasterProp(1, REPEATER, "2"), 1);
  // A count the block's 16 bits cannot hold is refused, not stored as its low bits.
  EXPECT_EQ(SetMasterProp(1, REPEATER, "65538"), -1);
  EXPECT_EQ(GetMasterProp(1, REPEATER), "2");
  // These three properties and number 18 refuse a write even though the text is a plain number.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_DPR_ADDRESSING_MODE, "1"), -1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_DPR_STORAGE_FORMAT, "1"), -1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_DPR_LENGTH_INPUT, "1"), -1);
  EXPECT_EQ(SetMasterProp(1, 18, "1"), -1);
  GetMasterProp(1, 18, -1);
  // The value 5 is a marker. A call with master number 0 fails with -20 before it moves the
  // cursor, while a successful read of master 1 sets it to 0, because the cursor counts from zero
  // and master numbers count from one.
  engine().project.CurrentMaster = 5;
  EXPECT_EQ(SetMasterProp(0, PBMASTER_NAME, "x"), -20);
  EXPECT_EQ(engine().project.CurrentMaster, 5);
  GetMasterProp(1, PBMASTER_NAME);
  EXPECT_EQ(engine().project.CurrentMaster, 0);
}

TEST_F(MasterPropertiesTest, GroupFlagsString) {
  // The lowest bit comes first in the text: 0x05 has bits 0 and 2 set, so the first and third
  // fields are 1. Eight digits and seven separators make the length 15. In the same way 0x80 sets
  // only the last field.
  Master(1).Block.GroupSync = 0x05;
  Buffer b;
  ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_GET, b.t()), 1);
  EXPECT_EQ(b.Str(), "1@0@1@0@0@0@0@0");
  EXPECT_EQ(b.text.length, 15);
  Master(1).Block.GroupFreeze = 0x80;
  EXPECT_EQ(GetMasterProp(1, PBMASTER_GROUP_FREEZE), "0@0@0@0@0@0@0@1");
}

TEST_F(MasterPropertiesTest, GroupsNeedEveryMemberToSupportTheMode) {
  // Bit 0x10 stands for freeze and 0x20 for sync, so 0x30 supports both.
  AddEntry("nosync.gsd", 10, 0x10);  // freeze only
  AddEntry("both.gsd", 10, 0x30);
  AddSlave(1, 3, "nosync.gsd");
  AddSlave(1, 4, "both.gsd");
  Master(1).Slaves[0].Group_Ident = 0x02;  // group 2
  Master(1).Slaves[1].Group_Ident = 0x01;  // group 1
  // A value that no write below produces, so the check after the refusal shows that the old mask
  // survived.
  Master(1).Block.GroupSync = 0x40;
  // Group 2 holds the slave that lacks sync, so the write fails with -14. Freeze for the same
  // group passes, and so does sync for group 1, whose only member supports it.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "0@1@0@0@0@0@0@0"), -14);
  EXPECT_EQ(Master(1).Block.GroupSync, 0x40);
  // Space, comma, semicolon, tab and newline separate fields just as @ does. Only the second field
  // is 1, which gives 0x02.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_GROUP_FREEZE, "0 1,0;0\t0\n0@0@0"), 1);
  EXPECT_EQ(Master(1).Block.GroupFreeze, 0x02);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "1@0@0@0@0@0@0@0"), 1);
  EXPECT_EQ(Master(1).Block.GroupSync, 0x01);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_GROUP_SYNC, "0@0@1"), 1);  // missing fields read 0
  EXPECT_EQ(Master(1).Block.GroupSync, 0x04);

  // The group fields run to the end of the text, whatever the length says.
  Buffer b("0@0@0@1@0@0@0@0");
  b.text.length = 3;
  EXPECT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, b.t()), 1);
  EXPECT_EQ(Master(1).Block.GroupSync, 0x08);
}

TEST_F(MasterPropertiesTest, BaudRateChecksTheMasterAndEverySlave) {
  Entry("master.gsd").MaxBaudRateIndex = 7;  // up to 1.5 Mbit/s
  // Code 9 is above the master's own limit, which is reported as -18. A slave's limit gives -19
  // instead.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BAUD, "9"), -18);
  EXPECT_EQ(Master(1).Block.BaudRate, 6);
  Entry("master.gsd").MaxBaudRateIndex = 10;
  AddEntry("slow.gsd", 4);  // up to 93.75 kbit/s
  AddSlave(1, 3, "slave.gsd", "fast one");
  Master(1).Block.BaudRate = 2;
  AddSlave(1, 17, "slow.gsd", "slow one");
  Buffer b("4");
  // On this refusal the caller's buffer is overwritten with the name and address of the slave that
  // cannot follow, so the \"4\" sent in is gone afterwards.
  EXPECT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, b.t()), -19);
  EXPECT_EQ(b.Str(), "slow one (17)");
  EXPECT_EQ(Master(1).Block.BaudRate, 2);
  // The limit applies to the rate and not to the size of the code: 10 is a larger number than the
  // refused 4 but stands for a slower rate.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BAUD, "10"), 1);  // 31.25 kbit/s ranks below 93.75
  EXPECT_EQ(GetMasterProp(1, PBMASTER_BAUD), "10");
  // Neither a code without a rate nor anything that is not one whole code is
  // read as some code: "x" is no 9.6 kbit/s, "6x" no 1.5 Mbit/s.
  for (const char* invalid : {"5", "12", "-1", "x", "", "6x", "6 7"}) {
    SCOPED_TRACE(invalid);
    EXPECT_EQ(SetMasterProp(1, PBMASTER_BAUD, invalid), -1);
    EXPECT_EQ(GetMasterProp(1, PBMASTER_BAUD), "10");
  }
}

TEST_F(MasterPropertiesTest, BaudRateOfAMultiMasterBusGoesToEveryMaster) {
  AddMaster(2, 2);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  // The write goes to master 2 and the checks look at master 1, so they pass only if the rate is
  // passed on.
  ASSERT_EQ(SetMasterProp(2, PBMASTER_BAUD, "8"), 1);
  EXPECT_EQ(Master(1).Block.BaudRate, 8);
  EXPECT_EQ(Master(1).Block.Tsl, 600);  // the multi-master recalculation ran
}

TEST_F(MasterPropertiesTest, ProfileChanges) {
  AddSlave(1, 30);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "1"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_PROFILE), "1");
  EXPECT_EQ(Master(1).Block.Tsl, 3000);
  // DP/FMS uses the fixed highest address 126. Back in profile 0 it follows the stations on the
  // bus, here the slave at 30.
  EXPECT_EQ(Master(1).Block.HSA, 126);
  // A copy of the whole block, so that a repeated write of the same profile is caught if it alters
  // any field.
  const MasterParameterBlock dpFms = Master(1).Block;
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "1"), 1);  // already DP/FMS: unchanged
  EXPECT_EQ(Master(1).Block, dpFms);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "0"), 1);
  EXPECT_EQ(Master(1).Block.Tsl, 300);
  EXPECT_EQ(Master(1).Block.HSA, 30);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "3"), 1);
  EXPECT_EQ(Master(1).Profile, 3u);
  // A profile outside 0..3 is refused, not taken as success with nothing done.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "9"), -1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "-3"), -1);
  EXPECT_EQ(Master(1).Profile, 3u);
}

TEST_F(MasterPropertiesTest, MultiMasterIsRefusedWhileAHotStandbyMasterExists) {
  AddMaster(2, 2);
  // Differs from the rate of master 1, so a refused change that had already copied the rate across
  // would show up.
  ASSERT_EQ(SetMasterProp(2, PBMASTER_BAUD, "3"), 1);
  ASSERT_EQ(SetMasterProp(2, PBMASTER_HOT_STANDBY, "1"), 1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), -32);
  EXPECT_EQ(Master(1).Profile, 0u);
  EXPECT_EQ(Master(2).Profile, 0u);
  EXPECT_EQ(Master(2).Block.BaudRate, 3);  // the refusal changes no other master
}

TEST_F(MasterPropertiesTest, MultiMasterMastersLeaveTheBusTogether) {
  AddMaster(2, 2);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  EXPECT_EQ(Master(2).Profile, 2u);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  // Leaving through master 2 also resets master 1; a multi-master profile on just one of them
  // would be inconsistent. The cursor then stands at 1, the zero-based index of master 2.
  ASSERT_EQ(SetMasterProp(2, PBMASTER_PROFILE, "0"), 1);
  EXPECT_EQ(Master(1).Profile, 0u);
  EXPECT_EQ(Master(2).Profile, 0u);
  EXPECT_EQ(engine().project.CurrentMaster, 1);
}

TEST_F(MasterPropertiesTest, BusParameterString) {
  // The watchdog is the last of the eleven fields, and Delta_TTR is the ninth.
  Master(1).StoredWatchdog = 4000;
  Master(1).Block.Delta_TTR = 77;
  Buffer b;
  ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, b.t()), 1);
  // A single master shows its profile's Delta_TTR (0), not the block's.
  EXPECT_EQ(b.Str(), "300@11@150@0@1@10@1@2@0@12411@4000");
  EXPECT_EQ(b.text.length, 34);

  // The user-defined profile takes the times as they are sent; the Ttr is
  // the one they give.
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "3"), 1);
  // The tenth field sent is 30000, but it reads back as 18825 because the Ttr is calculated from
  // the other values.
  ASSERT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "400 12,250;3@4@20@2@99@500@30000@6000"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_BUSPAR), "400@12@250@3@4@20@2@99@500@18825@6000");
  EXPECT_EQ(Master(1).StoredWatchdog, 6000u);

  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "0"), 1);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "400@12@250@3@4@20@2@99@500@30000@6000"), 1);
  // Outside the user-defined profile a single master does not keep the 500 that was sent.
  EXPECT_EQ(Master(1).Block.Delta_TTR, 0u);
}

TEST_F(MasterPropertiesTest, BusParametersAreAllOrNothing) {
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "1"), 1);
  AddSlave(1, 40);
  const MasterParameterBlock before = Master(1).Block;
  // The eighth field is the highest station address. 39 would leave out the slave at 40, hence
  // -31, while 40 itself is accepted below.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@4@5@6@7@39@0@20000@100"), -31);
  // The next three lists each hold one value out of range: 256 in the fourth field, 70000 in the
  // first and a negative Delta_TTR. One bad field rejects the whole list, so the block must equal
  // the copy.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@256@5@6@7@40@0@20000@100"), -1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "70000@2@3@4@5@6@7@40@0@20000@100"), -1);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@4@5@6@7@40@-1@20000@100"), -1);
  EXPECT_EQ(Master(1).Block, before);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@4@5@6@7@40@0@20000@100"), 1);
  EXPECT_EQ(Master(1).Block.HSA, 40);
  // The DP/FMS profile holds the times: what is sent and saved is its own.
  EXPECT_EQ(Master(1).Block.Tsl, 3000);
}

TEST_F(MasterPropertiesTest, BusParametersReadElevenFieldsWhateverTheListHolds) {
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "3"), 1);
  struct Case {
    const char* set;
    const char* got;  // the Ttr, which the times give whatever is sent, as "*"
  };
  const Case cases[] = {
      {"1@2@3@4@5@6@7@40@8@20000", "1@2@3@4@5@6@7@40@8@*@0"},                 // the watchdog is missing: 0
      {"1@2@3@4@5@6@7@40@8@20000@100@55", "1@2@3@4@5@6@7@40@8@*@100"},        // a twelfth field is not read
      {"1@2@3@4@5@6@7@40@8@20000@100@99999999", "1@2@3@4@5@6@7@40@8@*@100"},  // not even checked
      {"9;8", "9@8@0@0@0@0@0@0@0@*@0"},                                       // only two: the rest read 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, c.set), 1) << c.set;
    std::string got = GetMasterProp(1, PBMASTER_BUSPAR);
    size_t at = 0;
    // Each round steps past one separator, so after nine rounds the position is the start of the
    // tenth field, the Ttr. In \"9@8@0@0@0@0@0@0@0@\" the ninth @ is at index 17 and the field
    // starts at 18.
    for (int field = 0; field < 9; ++field) at = got.find('@', at) + 1;
    const size_t end = got.find('@', at);
    // The Ttr is compared with the block and then masked, so the table needs no calculated
    // numbers.
    EXPECT_EQ(got.substr(at, end - at), std::to_string(Master(1).Block.TTR)) << c.set;
    got.replace(at, end - at, "*");
    EXPECT_EQ(got, c.got) << c.set;
  }
}

TEST_F(MasterPropertiesTest, MultiMasterHsaAndDeltaTtrGoToEveryMaster) {
  AddMaster(2, 20);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, "2"), 1);
  // The limit covers masters too: 19 lies below the address 20 of master 2.
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@4@5@6@7@19@0@0@0"), -31);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_BUSPAR, "1@2@3@4@5@6@7@60@1000@0@0"), 1);
  EXPECT_EQ(Master(2).Block.HSA, 60);
  EXPECT_EQ(Master(2).Block.Delta_TTR, 1000u);
}

TEST_F(MasterPropertiesTest, BusTitleIsUniqueAmongUsedMasters) {
  AddMaster(2, 2);
  ASSERT_EQ(SetMasterProp(1, PBTITEL, "Line A"), 1);
  // Writing a master's own title again is no duplicate, as the comparison leaves out the master
  // being written.
  EXPECT_EQ(SetMasterProp(1, PBTITEL, "Line A"), 1);
  EXPECT_EQ(SetMasterProp(2, PBTITEL, "Line A"), -21);
  EXPECT_EQ(GetMasterProp(2, PBTITEL), "");
  Master(3).PB_Name = "Line C";  // an unused slot does not count
  EXPECT_EQ(SetMasterProp(2, PBTITEL, "Line C"), 1);
}

TEST_F(MasterPropertiesTest, HotStandbyDoublesAndHalvesTtr) {
  const uint32_t ttr = Master(1).Block.TTR;
  ASSERT_GT(ttr, 0u);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_HOT_STANDBY, "1"), 1);
  EXPECT_EQ(Master(1).Block.TTR, 2 * ttr);
  // Switching on what is already on must not double the Ttr a second time, or switching off would
  // no longer bring back the starting value.
  ASSERT_EQ(SetMasterProp(1, PBMASTER_HOT_STANDBY, "1"), 1);
  EXPECT_EQ(Master(1).Block.TTR, 2 * ttr);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_HOT_STANDBY, "2"), -1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_HOT_STANDBY), "1");
  ASSERT_EQ(SetMasterProp(1, PBMASTER_HOT_STANDBY, "0"), 1);
  EXPECT_EQ(Master(1).Block.TTR, ttr);
}

TEST_F(MasterPropertiesTest, SwitchoverTimeAndHotStandbyFactors) {
  ASSERT_EQ(SetMasterProp(1, PBMASTER_HSBY_SWITCHOVERTIME, "300@11@12@13@14@15@16@17@18@19@20@21"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_HSBY_SWITCHOVERTIME), "300");
  // The factors are not stored in the order sent. The third one, 13, goes to the last slot, slots
  // 5 and 10 stay 0, and the final 21 does not appear in the array.
  EXPECT_EQ(Master(1).HsbyFactors, (std::array<uint32_t, 12>{11, 12, 14, 15, 16, 0, 17, 18, 19, 20, 0, 13}));
  // A short list changes only the factors it contains: the first becomes 3 and the second keeps
  // 12. The bus parameter list differs here, since its missing fields read 0.
  ASSERT_EQ(SetMasterProp(1, PBMASTER_HSBY_SWITCHOVERTIME, "250@3"), 1);
  EXPECT_EQ(Master(1).HotStandbySwitchoverTime, 250);
  EXPECT_EQ(Master(1).HsbyFactors[0], 3u);
  EXPECT_EQ(Master(1).HsbyFactors[1], 12u);
}

TEST_F(MasterPropertiesTest, MemoryOffsetsGoToTheMasterAndItsGsdEntry) {
  ASSERT_EQ(SetMasterProp(1, PBMASTER_DPR_OFFSET_INPUT, "512"), 1);
  ASSERT_EQ(SetMasterProp(1, PBMASTER_DPR_OFFSET_OUTPUT, "1024"), 1);
  EXPECT_EQ(GetMasterProp(1, PBMASTER_DPR_OFFSET_INPUT), "512");
  EXPECT_EQ(GetMasterProp(1, PBMASTER_DPR_OFFSET_OUTPUT), "1024");
  // The write reaches the GSD entry as well as the master, so both places have to agree.
  EXPECT_EQ(Entry("master.gsd").ADRESSING_OFFSET_INP, 512u);
  EXPECT_EQ(Entry("master.gsd").ADRESSING_OFFSET_OUTP, 1024u);
}

}  // namespace
}  // namespace pb::test
