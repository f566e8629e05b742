#include <gtest/gtest.h>

#include "model/BusTimes.h"
#include "model/KeptRules.h"
#include "model/RuleKeeping.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

class SlavesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
  }
  SlaveRecord& Slave(size_t position) { return Master(1).Slaves[position]; }
  // A slave of a file that allows every DP-V1 setting: all alarm types, the
  // extra alarm SAP, the check mode and every alarm mode.
  void AddDpv1Slave(int32_t address) {
    if (engine().gsd.FindGsdLibraryEntry("alarms.gsd") < 0) {
      GsdLibraryEntry& e = AddEntry("alarms.gsd");
      e.DPV1_SLAVE = 1;
      for (uint32_t* supported : {&e.DIAGNOSTIC_ALARM_SUPP, &e.PROCESS_ALARM_SUPP, &e.PULL_PLUG_ALARM_SUPP,
                                  &e.STATUS_ALARM_SUPP, &e.UPDATE_ALARM_SUPP, &e.MANUFACTURER_SPECIFIC_ALARM_SUPP,
                                  &e.EXTRA_ALARM_SAP_SUPP, &e.CHECK_CFG_MODE, &e.ALARM_TYPE_MODE_SUPP})
        *supported = 1;
      e.ALARM_SEQUENCE_MODE_COUNT = 32;
    }
    ASSERT_GE(AddSlave(1, address, "alarms.gsd"), 0);
  }
};

TEST_F(SlavesTest, AddSlaveTakesTheGsdDefaults) {
  GsdLibraryEntry& e = AddEntry("dpv1.gsd");
  e.DPV1_SLAVE = 1;
  e.C1_MAX_DATA_LEN = 240;
  e.DIAG_UPDATE_DELAY = 5;
  e.CHECK_CFG_MODE = 1;
  e.ALARM_TYPE_MODE_SUPP = 1;
  e.FAIL_SAFE = 1;
  e.FAIL_SAFE_REQUIRED = 1;
  e.GlobalModule.m_FinalUserPrmData = {0x80, 0x00, 0x00, 0x11};
  Buffer b("Valve island");
  ASSERT_EQ(PBCORE_AddSlave(1, 12, b.t()), 0);
  EXPECT_EQ(b.Str(), "dpv1.gsd");
  const SlaveRecord& s = Slave(0);
  EXPECT_EQ(s.Name, "Valve island");
  EXPECT_EQ(s.Address, 12u);
  EXPECT_EQ(s.GSDFileName, "dpv1.gsd");
  EXPECT_EQ(s.Model_Name, "Model of dpv1.gsd");
  EXPECT_EQ(s.C1_Max_Data_Len, 240u);
  EXPECT_EQ(s.Diag_Update_Delay, 5u);
  EXPECT_EQ(s.Check_Cfg_Mode_DPV1, 1u);
  EXPECT_EQ(s.AlarmTypeMode, 1u);
  EXPECT_EQ(s.FailSafeRequired, 1u);
  EXPECT_EQ(s.DPV1_Activated, 1u);
  // The parameter bytes carry the switches: fail-safe, DP-V1 and the check mode.
  EXPECT_EQ(s.GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0xC0, 0x01, 0x00, 0x11}));
  EXPECT_EQ(s.WDogBit, 1u);
  EXPECT_EQ(s.Active, 1u);
  EXPECT_EQ(e.ProjectUseCount, 1u);
  EXPECT_EQ(engine().project.CurrentSlave, 0);

  // Fail-safe required without fail-safe: the bit is set, as the bytes are sent.
  e.FAIL_SAFE = 0;
  ASSERT_EQ(AddSlave(1, 13, "dpv1.gsd"), 1);
  EXPECT_EQ(Slave(1).GlobalModule.m_FinalUserPrmData[0], 0xC0);
  e.FAIL_SAFE_REQUIRED = 0;
  ASSERT_EQ(AddSlave(1, 14, "dpv1.gsd"), 2);
  EXPECT_EQ(Slave(2).GlobalModule.m_FinalUserPrmData[0], 0x80);
  EXPECT_EQ(engine().project.CurrentSlave, 2);
}

TEST_F(SlavesTest, AddSlaveRefusals) {
  EXPECT_EQ(AddSlave(1, 1), -4);  // the master's own address
  ASSERT_EQ(AddSlave(1, 3), 0);
  EXPECT_EQ(AddSlave(1, 3), -4);
  EXPECT_EQ(AddSlave(1, 127), -1);
  EXPECT_EQ(AddSlave(1, -1), -1);
  EXPECT_EQ(AddSlave(0, 4), -20);
  EXPECT_EQ(AddSlave(17, 4), -20);
  // A slot without a master has no slave to take, whatever the slave needs.
  EXPECT_EQ(AddSlave(3, 4), -13);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText, "master system 3 holds no master");
  EXPECT_TRUE(Master(3).Slaves.empty());
  EXPECT_EQ(Master(1).Slaves.size(), 1u);
  EXPECT_EQ(Entry("slave.gsd").ProjectUseCount, 1u);

  engine().gsd.CurrentGsdIndex = -1;
  Buffer b("x");
  EXPECT_EQ(PBCORE_AddSlave(1, 5, b.t()), -1);
}

TEST_F(SlavesTest, AddSlaveAboveTheFilesBaudRateAnswersTheHighestSupportedCode) {
  Master(1).Block.BaudRate = 9;  // 12 Mbit/s
  AddEntry("slow.gsd", 7);       // up to 1.5 Mbit/s
  Buffer b("x");
  EXPECT_EQ(PBCORE_AddSlave(1, 5, b.t()), -19);
  EXPECT_EQ(b.Str(), "6");
  AddEntry("slower.gsd", 3);  // up to 45.45 kbit/s
  EXPECT_EQ(PBCORE_AddSlave(1, 5, b.t()), -19);
  EXPECT_EQ(b.Str(), "11");
  EXPECT_TRUE(Master(1).Slaves.empty());
}

TEST_F(SlavesTest, EnumerationAndCursor) {
  AddSlave(1, 7, "a.gsd", "first");
  AddSlave(1, 3, "b.gsd", "second");
  AddSlave(1, 5, "a.gsd", "third");
  int32_t address = 0;
  Buffer b;
  ASSERT_EQ(PBCORE_GetFirstSlave(1, &address, b.t()), 1);
  EXPECT_EQ(address, 7);
  EXPECT_EQ(b.Str(), "first@a.gsd");
  ASSERT_EQ(PBCORE_GetNextSlave(&address, b.t()), 1);
  EXPECT_EQ(b.Str(), "second@b.gsd");
  ASSERT_EQ(PBCORE_GetNextSlave(&address, b.t()), 1);
  EXPECT_EQ(address, 5);
  EXPECT_EQ(PBCORE_GetNextSlave(&address, b.t()), -5);
  EXPECT_EQ(engine().project.CurrentSlave, 3);
  EXPECT_EQ(PBCORE_GetNextSlave(&address, b.t()), -5);
  // With the cursor past the end, the property functions refuse instead of reading nothing.
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, b.t()), -5);
  EXPECT_EQ(PBCORE_GetFirstSlave(0, &address, b.t()), -20);

  engine().gsd.CurrentGsdIndex = -1;
  EXPECT_EQ(PBCORE_SetActiveSlave(1, 3), 1);
  EXPECT_EQ(engine().project.CurrentSlave, 1);
  EXPECT_EQ(engine().gsd.CurrentGsdIndex, engine().gsd.FindGsdLibraryEntry("b.gsd"));
  EXPECT_EQ(GetSlaveProp(SLAVE_NAME), "second");
  EXPECT_EQ(PBCORE_SetActiveSlave(1, 99), -5);
  EXPECT_EQ(engine().project.CurrentSlave, 1);
  EXPECT_EQ(PBCORE_SetActiveSlave(17, 3), -20);

  Slave(2).GSDFileName = "gone.gsd";
  EXPECT_EQ(PBCORE_SetActiveSlave(1, 5), 2);
  EXPECT_EQ(engine().gsd.CurrentGsdIndex, -1);
}

TEST_F(SlavesTest, SimpleProperties) {
  AddSlave(1, 3);
  EXPECT_EQ(SetSlaveProp(SLAVE_NAME, "Drive"), 1);
  EXPECT_EQ(GetSlaveProp(SLAVE_NAME), "Drive");
  EXPECT_EQ(SetSlaveProp(SLAVE_COMMENT, "left"), 1);
  EXPECT_EQ(GetSlaveProp(SLAVE_COMMENT), "left");
  EXPECT_EQ(GetSlaveProp(SLAVE_GSDFILENAME), "slave.gsd");
  EXPECT_EQ(SetSlaveProp(SLAVE_GSDFILENAME, "other.gsd"), -1);
  EXPECT_EQ(SetSlaveProp(SLAVE_WDOGBIT, "0"), 1);
  EXPECT_EQ(GetSlaveProp(SLAVE_WDOGBIT), "0");
  // A flag takes "0" or "1" and nothing else: "12" is not on, "x" or "no" not off.
  EXPECT_EQ(SetSlaveProp(SLAVE_WDOGBIT, "12"), -1);
  EXPECT_EQ(GetSlaveProp(SLAVE_WDOGBIT), "0");
  EXPECT_EQ(SetSlaveProp(SLAVE_ACTIVATE, "x"), -1);
  EXPECT_EQ(SetSlaveProp(SLAVE_ACTIVATE, "no"), -1);
  EXPECT_EQ(GetSlaveProp(SLAVE_ACTIVATE), "1");
  EXPECT_EQ(SetSlaveProp(SLAVE_ACTIVATE, "0"), 1);
  EXPECT_EQ(GetSlaveProp(SLAVE_ACTIVATE), "0");
  // The diagnosis update delay is read only; 9 names no property.
  EXPECT_EQ(GetSlaveProp(SLAVE_DIAG_UPDATE_DELAY), "0");
  EXPECT_EQ(SetSlaveProp(SLAVE_DIAG_UPDATE_DELAY, "1"), -1);
  EXPECT_EQ(GetSlaveProp(SLAVE_DIAG_UPDATE_DELAY), "0");
  EXPECT_EQ(SetSlaveProp(9, "1"), -1);
  Buffer b;
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(9, PBCORE_PROPERTY_GET, b.t()), -1);
}

TEST_F(SlavesTest, GroupMembership) {
  AddEntry("nosync.gsd", 10, 0x10);
  AddSlave(1, 3, "nosync.gsd");
  Master(1).Block.GroupSync = 0x02;
  Master(1).Block.GroupFreeze = 0x01;
  Slave(0).Group_Ident = 0x40;
  EXPECT_EQ(SetSlaveProp(SLAVE_GROUP_IDENT, "0@1@0@0@0@0@0@0"), -14);
  EXPECT_EQ(Slave(0).Group_Ident, 0x40);
  EXPECT_EQ(SetSlaveProp(SLAVE_GROUP_IDENT, "1@0@1@0@0@0@0@1"), 1);
  EXPECT_EQ(Slave(0).Group_Ident, 0x85);
  EXPECT_EQ(GetSlaveProp(SLAVE_GROUP_IDENT), "1@0@1@0@0@0@0@1");
  EXPECT_EQ(SetSlaveProp(SLAVE_GROUP_IDENT, "0@0@1"), 1);
  EXPECT_EQ(Slave(0).Group_Ident, 0x04);
  // Membership is a flag: "2" or "-1" would spill into another group's bit.
  EXPECT_EQ(SetSlaveProp(SLAVE_GROUP_IDENT, "0@0@0@2@-1"), -1);
  EXPECT_EQ(SetSlaveProp(SLAVE_GROUP_IDENT, "1@x@1"), -1);
  EXPECT_EQ(Slave(0).Group_Ident, 0x04);
}

TEST_F(SlavesTest, Dpv1DataSetsTheStatusBytes) {
  AddDpv1Slave(3);
  Slave(0).GlobalModule.m_FinalUserPrmData = {0x00, 0x02, 0x08, 0x55};
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_DATA, "3@1@1@1@1@1@1@1@1"), 1);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x00, 0xFF, 0x0B, 0x55}));
  EXPECT_EQ(Slave(0).Alarm_Sequence_Mode_Count, 8u);
  Buffer b;
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_DPV1_DATA, PBCORE_PROPERTY_GET, b.t()), 1);
  EXPECT_EQ(b.Str(), "3@1@1@1@1@1@1@1@1");
  EXPECT_EQ(b.text.length, 17);

  // Only the extra alarm SAP and pull/plug: byte 1 keeps its bit 1.
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_DATA, "0@0@0@1@0@0@0@1@0"), 1);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData[1], 0x82);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData[2], 0x08);
  EXPECT_EQ(Slave(0).Extra_Alarm_SAP_SAP51, 1u);
  EXPECT_EQ(GetSlaveProp(SLAVE_DPV1_DATA), "0@0@0@1@0@0@0@1@0");
}

TEST_F(SlavesTest, Dpv1AlarmModeWithoutADigit) {
  AddDpv1Slave(3);
  SlaveRecord& s = Slave(0);
  s.GlobalModule.m_FinalUserPrmData = {0, 0, 0};
  struct Case {
    uint32_t typeMode, countBefore, countAfter;
    uint8_t byte2;
    const char* code;
  };
  for (const Case& c : {Case{1, 8, 1, 0, "0"}, Case{0, 0, 0, 0, "0"}, Case{0, 8, 2, 1, "1"}}) {
    s.AlarmTypeMode = c.typeMode;
    s.Alarm_Sequence_Mode_Count = c.countBefore;
    ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_DATA, "x@0"), 1);
    EXPECT_EQ(s.Alarm_Sequence_Mode_Count, c.countAfter);
    EXPECT_EQ(s.GlobalModule.m_FinalUserPrmData[2], c.byte2);
    EXPECT_EQ(GetSlaveProp(SLAVE_DPV1_DATA).substr(0, 1), c.code);
  }
}

TEST_F(SlavesTest, Dpv1SettingsWriteOnlyTheBytesThatExist) {
  AddDpv1Slave(3);
  Slave(0).GlobalModule.m_FinalUserPrmData = {0x01, 0x00};
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_DATA, "7@1@1@1@1@1@1@1@1"), 1);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x01, 0xFD}));
  EXPECT_EQ(Slave(0).Alarm_Sequence_Mode_Count, 32u);
  Slave(0).GlobalModule.m_FinalUserPrmData.clear();
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_DATA, "1@1"), 1);
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_ACTIVATE, "1"), 1);
  EXPECT_TRUE(Slave(0).GlobalModule.m_FinalUserPrmData.empty());
  EXPECT_EQ(GetSlaveProp(SLAVE_DPV1_ACTIVATE), "1");
}

TEST_F(SlavesTest, Dpv1ActivationTogglesBitSevenOnly) {
  AddSlave(1, 3);
  Slave(0).GlobalModule.m_FinalUserPrmData = {0xC5, 0x00};
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_ACTIVATE, "0"), 1);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData[0], 0x45);
  EXPECT_EQ(GetSlaveProp(SLAVE_DPV1_ACTIVATE), "0");
  ASSERT_EQ(SetSlaveProp(SLAVE_DPV1_ACTIVATE, "1"), 1);
  EXPECT_EQ(Slave(0).GlobalModule.m_FinalUserPrmData[0], 0xC5);
}

// The worked examples of the bus-time calculation that need slaves.
TEST_F(SlavesTest, BusTimesWithSlaves) {
  GsdLibraryEntry& e = AddEntry("io.gsd");
  e.MIN_SLAVE_INTERVALL = 6;
  ASSERT_EQ(AddSlave(1, 5, "io.gsd"), 0);
  ModuleRecord module;
  module.InputBytes = 2;
  module.OutputBytes = 2;
  Slave(0).Modules.push_back(module);
  uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);
  EXPECT_EQ(ttr, 13411u);
  EXPECT_EQ(total, 13411u);
  EXPECT_EQ(tid1, 37u);
  EXPECT_EQ(tid2, 150u);
  EXPECT_EQ(Master(1).Block.MinSlaveInterval, 6);
  EXPECT_EQ(Master(1).Block.HSA, 5);

  // A slave with a long minimum interval at 12 Mbit/s sets TTR.
  AddMaster(2, 1);
  Master(2).Block.BaudRate = 9;
  AddEntry("slowpoll.gsd").MIN_SLAVE_INTERVALL = 300;
  ASSERT_EQ(AddSlave(2, 5, "slowpoll.gsd"), 0);
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);
  EXPECT_EQ(ttr, 720000u);

  // The stored watchdog is answered unchanged.
  Master(2).StoredWatchdog = 4242;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 1), 1);
  EXPECT_EQ(watchdog, 4242u);

  uint32_t w = 0;
  PBCORE_SetActiveSlave(1, 5);
  ASSERT_EQ(PBCORE_GetWD_Factor(&w), 1);
  EXPECT_EQ(w, 2u);  // 2 * 13411 * 100 / 1500000 + 1
}

TEST_F(SlavesTest, SlaveOfARemovedGsdFileCountsWithDefaults) {
  ASSERT_EQ(AddSlave(1, 5, "gone.gsd"), 0);
  Entry("gone.gsd").MaxTsdr[6] = 999;
  engine().gsd.GsdLibrary.clear();
  engine().gsd.CurrentGsdIndex = -1;
  engine().project.CurrentMaster = 0;
  BusTimes t;
  ASSERT_EQ(CalcBusTimes(engine(), false, t), 1);
  EXPECT_EQ(t.TTR, 12411u + 11u * 27u + 37u + 150u + 150u + 300u);
}

TEST_F(SlavesTest, HsaCalculationAndSetting) {
  Master(1).Block.StationAddress = 3;
  AddSlave(1, 5);
  AddSlave(1, 17);
  Master(1).Block.HSA = 9;
  uint32_t hsa = 0;
  EXPECT_EQ(PBCORE_CalcMasterHSA(&hsa), 17);
  EXPECT_EQ(hsa, 9u);
  EXPECT_EQ(PBCORE_SetMasterHSA(17), 0);
  EXPECT_EQ(Master(1).Block.HSA, 17);
}

// PBCORE_SetMasterHSA holds the HSA to the rule of the bus parameters' HSA
// field: the DP/FMS profile refuses one below the system's highest station
// address, the multi-master profile one below the bus's; a number the byte
// cannot hold is refused, never cut.
TEST_F(SlavesTest, SetMasterHsaKeepsTheRuleOfTheBusParameters) {
  struct Case {
    uint32_t profile;
    int32_t hsa;
    int32_t result;
  };
  const Case cases[] = {
      {0, 2, 0},   {0, 0x1FF, -1}, {0, -1, -1},  {1, 2, -31}, {1, 16, -31}, {1, 17, 0},
      {1, 126, 0}, {2, 2, -31},    {2, 40, -31}, {2, 41, 0},  {3, 2, 0},    {3, 256, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "profile " << c.profile << ", HSA " << c.hsa);
    ResetEngineForTests();
    AddMaster(1, 3);
    AddSlave(1, 5);
    AddSlave(1, 17);
    // The other master of a multi-master bus sets the bus's highest address.
    if (c.profile == 2) AddMaster(2, 41);
    ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, std::to_string(c.profile)), 1);  // master 1 current
    Master(1).Block.HSA = 99;
    EXPECT_EQ(PBCORE_SetMasterHSA(c.hsa), c.result);
    if (c.result == 0) {
      // The single master's HSA is the highest station address it holds,
      // whatever is set: that is what it sends and saves.
      EXPECT_EQ(Master(1).Block.HSA, c.profile == 0 ? 17 : c.hsa);
      if (c.profile == 2) EXPECT_EQ(Master(2).Block.HSA, c.hsa);  // the bus's, as the bus parameters store it
    } else {
      EXPECT_EQ(Master(1).Block.HSA, 99);
      EXPECT_FALSE(engine().error.Snapshot().lastErrorText.empty());
    }
  }
}

TEST_F(SlavesTest, AddingASlaveLimitsTheSwitchoverTime) {
  Master(1).HotStandby = 1;
  Master(1).HotStandbySwitchoverTime = 1000000;
  ASSERT_EQ(AddSlave(1, 5), 0);
  EXPECT_LT(Master(1).HotStandbySwitchoverTime, 650000);
  EXPECT_EQ(Master(1).HotStandbySwitchoverTime % 10, 0);
}

// A change held to the rules of the slaves it names, taken back, puts back
// every master's head on a multi-master bus (whose bus times follow any
// station), and no other master's slaves are copied or touched.
TEST_F(SlavesTest, ATakenBackChangeOfNamedSlavesPutsBackEveryMasterOnTheBus) {
  AddMaster(2, 2);
  ASSERT_GE(AddSlave(1, 3), 0);
  ASSERT_GE(AddSlave(2, 4), 0);
  for (const bool multiMaster : {false, true}) {
    SCOPED_TRACE(multiMaster ? "multi-master bus" : "one master a bus");
    ASSERT_EQ(SetMasterProp(1, PBMASTER_PROFILE, multiMaster ? "2" : "0"), 1);
    const MasterParameterBlock first = Master(1).Block;
    const MasterParameterBlock second = Master(2).Block;
    const uint32_t secondBusHsa = Master(2).BusHSA;
    {
      RuleKeeper keeper(engine(), ChangedSlots(engine(), {1}), TouchedSlaves{{OneSlave{0, 0}}, true, {}});
      // The change as a module call makes it: the named slave, its master's
      // head and, on a multi-master bus, the other master's bus times.
      Master(1).Slaves[0].Comment = "changed";
      Master(1).Block.TTR += 1000;
      if (multiMaster) {
        Master(2).Block.TTR += 1000;
        Master(2).BusHSA = secondBusHsa + 1;
      }
      EXPECT_EQ(keeper.Finish(1, true), 1);  // a trial: taken back in any case
    }
    EXPECT_EQ(Master(1).Slaves[0].Comment, "");
    EXPECT_TRUE(Master(1).Block == first);
    EXPECT_TRUE(Master(2).Block == second);
    EXPECT_EQ(Master(2).BusHSA, secondBusHsa);
    EXPECT_EQ(Master(2).Slaves.size(), 1u);
  }
}

// A change held to the rules keeps of its slave what it may alter: the whole
// record, its own fields (its modules stay where they are), its modules'
// tags or one module. Taken back, what it kept is put back, and what it did not keep is
// the record's as the change left it: the same modules, not copies.
TEST_F(SlavesTest, ATakenBackChangeOfASlavesPartPutsBackThatPart) {
  ASSERT_GE(AddSlave(1, 3), 0);
  Slave(0).Modules.resize(2);
  Slave(0).Modules[0].m_InputTagList.resize(1);
  Slave(0).Modules[0].m_InputTagList[0].Name = "Level";
  for (const SlavePart part : {SlavePart::Whole, SlavePart::OwnFields, SlavePart::Tags, SlavePart::OneModule}) {
    SCOPED_TRACE(static_cast<int>(part));
    const uint32_t watchdog = Slave(0).WDogBit;
    const TagRecord* firstTag = &Slave(0).Modules[0].m_InputTagList[0];
    TouchedSlaves touched = TouchedSlaves{{OneSlave{0, 0}}, false, {}};
    touched.part = part;
    touched.module = 1;
    {
      RuleKeeper keeper(engine(), ChangedSlots(engine(), {1}), touched);
      if (part == SlavePart::Whole || part == SlavePart::OwnFields) Slave(0).WDogBit = 1 - watchdog;
      if (part != SlavePart::OwnFields) {
        Slave(0).Modules[1].m_OutputTagList.resize(1);
        Slave(0).Modules[1].m_OutputTagList[0].Name = "Valve";
      }
      if (part == SlavePart::Whole || part == SlavePart::OneModule) Slave(0).Modules[1].Name = "Replaced";
      if (part == SlavePart::Whole || part == SlavePart::Tags) Slave(0).Modules[0].m_InputTagList[0].Name = "Level 2";
      keeper.Finish(1, true);  // a trial: taken back in any case (the tags of empty modules break a rule)
    }
    ASSERT_EQ(Slave(0).Modules.size(), 2u);
    EXPECT_EQ(Slave(0).WDogBit, watchdog);
    EXPECT_TRUE(Slave(0).Modules[1].m_OutputTagList.empty());
    EXPECT_EQ(Slave(0).Modules[1].Name, "");
    ASSERT_EQ(Slave(0).Modules[0].m_InputTagList.size(), 1u);
    EXPECT_EQ(Slave(0).Modules[0].m_InputTagList[0].Name, "Level");
    // Only a change of the whole record puts back a copy of its modules.
    if (part == SlavePart::OwnFields || part == SlavePart::OneModule)
      EXPECT_EQ(&Slave(0).Modules[0].m_InputTagList[0], firstTag);
  }
}

// With the check on, a change that alters more of its slave than it said it
// may (and its snapshot kept) ends the process, naming what it altered.
TEST_F(SlavesTest, AChangeThatAltersMoreThanItsPartEndsTheCheckedRun) {
  ASSERT_GE(AddSlave(1, 3), 0);
  Slave(0).Modules.resize(1);
  CheckKeptRuleBreaks(engine(), true);
  const auto change = [this](SlavePart part, auto&& alter) {
    TouchedSlaves touched = TouchedSlaves{{OneSlave{0, 0}}, false, {}};
    touched.part = part;
    RuleKeeper keeper(engine(), ChangedSlots(engine(), {1}), touched);
    alter();
    keeper.Finish(1);
  };
  EXPECT_DEATH(change(SlavePart::OwnFields, [this] { Slave(0).Modules[0].m_InputTagList.resize(1); }),
               "altered what its snapshot does not keep: the modules of station 3");
  EXPECT_DEATH(change(SlavePart::Tags, [this] { Slave(0).WDogBit = 0; }),
               "altered what its snapshot does not keep: more than the tags of station 3");
  EXPECT_DEATH(change(SlavePart::OneModule, [this] { Slave(0).WDogBit = 0; }),
               "altered what its snapshot does not keep: more than module 1 of station 3");
  EXPECT_DEATH(change(SlavePart::Whole, [this] { Master(1).InputMap.cells[7] = 0; }),
               "altered what its snapshot does not keep: the memory maps of master system 1");
  EXPECT_DEATH(change(SlavePart::Whole, [this] { engine().project.tags.valid = !engine().project.tags.valid; }),
               "altered what its snapshot does not keep: the tag cursor");
  // A change said to be read by no rule but its own checks, which breaks one.
  EXPECT_DEATH(ChangeNoRuleReads(engine(), ChangedSlots(engine(), {1}), TouchedSlaves{{OneSlave{0, 0}}, false, {}},
                                 [this] {
                                   Slave(0).WDogBit = 5;
                                   return 1;
                                 }),
               "a change no rule reads was refused by the rules: .*the switch .Watchdog. holds 5, neither 0 nor 1");
  // What it may alter passes (a tag on a module without bytes is refused by the rules).
  change(SlavePart::OwnFields, [this] { Slave(0).WDogBit = 0; });
  change(SlavePart::Tags, [this] { Slave(0).Modules[0].m_InputTagList.resize(1); });
  CheckKeptRuleBreaks(engine(), false);
  EXPECT_EQ(Slave(0).WDogBit, 0u);
}

}  // namespace
}  // namespace pb::test
