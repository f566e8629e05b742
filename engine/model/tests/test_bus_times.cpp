/*
 * Checks the bus timing the engine works out for a master: token time, watchdog, highest station
 * address and hot standby switchover limit, at several bit rates and profiles. A test writes
 * master records straight into the shared engine, makes one current, runs a calculation and
 * compares the numbers. CalcBusTimes answers into a BusTimes and leaves the master's stored block
 * alone, while BringBusTimesInLine writes into that block. Times are counted in bit times, so one
 * count means a different span at another rate; GetWatchdogFactor turns the watchdog into steps of
 * 10 ms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/BusTimes.h"
#include "state/Engine.h"

namespace {

using pb::BusTimes;
using pb::Engine;
using pb::MasterRecord;

// The engine outlives a single test, so it is reset on both sides; otherwise masters filled by one
// test could change the numbers of the next.
class BusTimesTest : public ::testing::Test {
 protected:
  void SetUp() override { pb::ResetEngineForTests(); }
  void TearDown() override { pb::ResetEngineForTests(); }

  Engine& engine() { return pb::GetEngine(); }
  // Writes just the address, baud code and profile; the record's other fields keep what an earlier
  // call for the same index left. The master also becomes the current one, which the calculations
  // work on, so a test that fills two masters has to set CurrentMaster itself afterwards. Baud
  // code 6 is 1.5 Mbit/s.
  MasterRecord& Master(int index, uint8_t station, uint8_t baud = 6, uint32_t profile = 0) {
    MasterRecord& m = engine().project.Masters[static_cast<size_t>(index)];
    m.Block.StationAddress = station;
    m.Block.BaudRate = baud;
    m.Profile = profile;
    engine().project.CurrentMaster = index;
    return m;
  }
};

TEST_F(BusTimesTest, SingleMasterWithoutSlavesAt1500k) {
  MasterRecord& m = Master(0, 1);
  const pb::MasterParameterBlock before = m.Block;
  BusTimes t;
  ASSERT_EQ(pb::CalcBusTimes(engine(), false, t), 1);
  EXPECT_TRUE(m.Block == before) << "the answer changes nothing of the master";
  pb::BringBusTimesInLine(engine(), 0);
  EXPECT_EQ(m.Block.Tsl, 300);
  EXPECT_EQ(m.Block.MaxTSDR, 150);
  EXPECT_EQ(m.Block.TID1, 37);
  EXPECT_EQ(m.Block.TID2, 150);
  EXPECT_EQ(m.Block.HSA, 2);
  EXPECT_EQ(m.Block.TTR, 12411u);
  EXPECT_EQ(m.Block.MinSlaveInterval, 0);
  EXPECT_EQ(t.TTR, 12411u);
  EXPECT_EQ(t.TotalTtr, 12411u);
  EXPECT_EQ(t.WatchdogMs, 20);
  // A millisecond is 1500 bit times at this rate, so 20 ms are 30000, and the factor below is
  // 30000 / 15000 = 2 steps.
  EXPECT_EQ(t.Watchdog, 30000u);
  EXPECT_EQ(t.Tid1, 37u);
  EXPECT_EQ(t.Tid2, 150u);
  uint32_t w = 0;
  EXPECT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(engine().project.mailboxTimeouts.SendTimeout.load(), 20000);
}

TEST_F(BusTimesTest, HotStandbyDoublesTtrAndAddsTheSwitchoverTime) {
  MasterRecord& m = Master(0, 1);
  m.HotStandby = 1;
  m.HotStandbySwitchoverTime = 300;
  BusTimes t;
  ASSERT_EQ(pb::CalcBusTimes(engine(), false, t), 1);
  // Twice the 12411 of the single master. The watchdog is 80 ms plus the 300 ms of switchover: 380
  // x 1500 = 570000 bit times, or 38 steps.
  EXPECT_EQ(t.TTR, 24822u);
  EXPECT_EQ(t.WatchdogMs, 80);
  EXPECT_EQ(t.Watchdog, 570000u);
  uint32_t w = 0;
  ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  EXPECT_EQ(w, 38u);
}

// At 9.6 kbit/s the largest Delta_TTR asks for a watchdog of about 3,500 s,
// with hot standby about 10,500 s: the calculated watchdog stops at its
// bound of 650 s (6,240,000 bit times), a count the module's two one-byte
// factors hold. A stored watchdog is answered as it stands.
TEST_F(BusTimesTest, CalculatedWatchdogStopsAtItsBound) {
  MasterRecord& m = Master(0, 1, 0, 1);
  m.Block.Delta_TTR = 16740184;
  // Indexed by baud code. The 3 is what takes the 3,500 s to about 10,500 s under hot standby.
  m.HsbyFactors[0] = 3;
  m.HotStandbySwitchoverTime = 300;
  for (uint8_t hot : {uint8_t{0}, uint8_t{1}}) {
    m.HotStandby = hot;
    BusTimes t;
    ASSERT_EQ(pb::CalcBusTimes(engine(), false, t), 1);
    EXPECT_EQ(t.Watchdog, 6240000u) << int(hot);
    uint32_t w = 0;
    ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
    // A step is 96 bit times here, and 6240000 / 96 = 65000. The largest product of two one-byte
    // factors is 255 x 255 = 65025, just above it.
    EXPECT_EQ(w, 65000u) << int(hot);
  }
  m.StoredWatchdog = 100664928;
  BusTimes t;
  // With true the watchdog comes from the record: about 10,486 s, far past the bound for
  // calculated ones.
  ASSERT_EQ(pb::CalcBusTimes(engine(), true, t), 1);
  EXPECT_EQ(t.Watchdog, 100664928u);
}

TEST_F(BusTimesTest, NegativeSwitchoverTimeDoesNotDivideByZero) {
  MasterRecord& m = Master(0, 1);
  m.HotStandby = 1;
  m.HotStandbySwitchoverTime = -5000;
  BusTimes t;
  EXPECT_EQ(pb::CalcBusTimes(engine(), false, t), 1);
}

TEST_F(BusTimesTest, StoredWatchdogIsAnsweredUnchangedAndLogged) {
  MasterRecord& m = Master(0, 1, 6, 3);
  m.StoredWatchdog = 30001;
  // Static, so that the writer below reaches it without a capture; cleared because it outlives one
  // run of the test.
  static std::vector<std::string> lines;
  lines.clear();
  engine().project.commLogLineWriter = [](pb::ModelEngine&, std::string_view text) { lines.emplace_back(text); };
  BusTimes t;
  ASSERT_EQ(pb::CalcBusTimes(engine(), true, t), 1);
  EXPECT_EQ(t.Watchdog, 30001u);
  EXPECT_EQ(lines, std::vector<std::string>{""});

  // Rounding up keeps the watchdog from falling short of the stored one: 30001 / 15000 gives 3
  // steps, 30000 exactly 2, and 0 still gives the least count, 1.
  uint32_t w = 0;
  ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  EXPECT_EQ(w, 3u);
  m.StoredWatchdog = 30000;
  ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  EXPECT_EQ(w, 2u);
  m.StoredWatchdog = 0;
  ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  EXPECT_EQ(w, 1u);
}

// A stored watchdog is counted in whole 10 ms steps at every rate, rounded
// up: at 93.75 kbit/s a step is 937.5 bit times, and 45000 bit times are 48
// steps, exactly 480 ms. Every rate of the table, for counts whose bit times
// are whole, and one bit time more.
TEST_F(BusTimesTest, StoredWatchdogCountsWholeStepsAtEveryRate) {
  for (uint32_t code = 0; code < pb::BaudRateTable.size(); ++code) {
    if (!pb::IsValidBaudCode(code)) continue;
    MasterRecord& m = Master(0, 1, static_cast<uint8_t>(code), 3);
    const uint64_t bitRate = pb::BaudRateTable[code].bitRate;
    size_t counted = 0;
    // Held in 64 bits: 1000 steps at 12 Mbit/s make 12,000,000,000 before the division by 100.
    for (const uint64_t count : {1u, 2u, 3u, 48u, 1000u}) {
      if (count * bitRate % 100 != 0) continue;
      ++counted;
      const uint64_t bits = count * bitRate / 100;
      for (const uint64_t more : {uint64_t{0}, uint64_t{1}}) {
        m.StoredWatchdog = static_cast<uint32_t>(bits + more);
        uint32_t w = 0;
        ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
        EXPECT_EQ(w, count + more) << bitRate << " bit/s, " << bits + more << " bit times";
      }
    }
    // The skip above must not let a rate pass untested. At 93.75 kbit/s the counts 1 and 3 fall
    // out, and 2, 48 and 1000 remain.
    EXPECT_GE(counted, 2u) << bitRate;
  }
  Master(0, 1, 2, 3).StoredWatchdog = 45000;
  uint32_t w = 0;
  ASSERT_EQ(pb::GetWatchdogFactor(engine(), w), 1);
  // A step cut to 937 bit times would give 49, since 48 x 937 = 44976 falls short of 45000.
  EXPECT_EQ(w, 48u);
}

TEST_F(BusTimesTest, UserDefinedProfileKeepsItsOwnTiming) {
  MasterRecord& m = Master(0, 1, 6, 3);
  m.Block.Tsl = 1234;
  m.Block.HSA = 99;
  pb::BringBusTimesInLine(engine(), 0);
  EXPECT_EQ(m.Block.Tsl, 1234);
  EXPECT_EQ(m.Block.HSA, 99);
}

TEST_F(BusTimesTest, DpFmsProfileTakesItsRowAndKeepsHsa) {
  MasterRecord& m = Master(0, 1, 6, 1);
  // The table's rows hold an HSA of 126, so finding 50 afterwards shows that the row did not
  // overwrite the master's own.
  m.Block.HSA = 50;
  pb::BringBusTimesInLine(engine(), 0);
  EXPECT_EQ(m.Block.Tsl, 3000);
  EXPECT_EQ(m.Block.MinTSDR, 150);
  EXPECT_EQ(m.Block.MaxTSDR, 980);
  EXPECT_EQ(m.Block.TSet, 240);
  EXPECT_EQ(m.Block.G, 50);
  EXPECT_EQ(m.Block.HSA, 50);
  // Twice TSet plus 35 makes 515. TID2 equals MaxTSDR, as it does for the single master.
  EXPECT_EQ(m.Block.TID1, 0 + 2 * 240 + 35);
  EXPECT_EQ(m.Block.TID2, 980);
}

TEST_F(BusTimesTest, NoBitRateGivesAnErrorNotACrash) {
  for (uint8_t code : {uint8_t{5}, uint8_t{12}, uint8_t{255}}) {
    MasterRecord& m = Master(0, 1, code);
    m.Block.TTR = 777;
    BusTimes t;
    EXPECT_EQ(pb::CalcBusTimes(engine(), false, t), -1);
    EXPECT_EQ(m.Block.TTR, 777u);
    uint32_t w = 0;
    EXPECT_EQ(pb::GetWatchdogFactor(engine(), w), -1);
    m.HotStandbySwitchoverTime = 1000000;
    pb::LimitSwitchoverTime(engine());
    EXPECT_EQ(m.HotStandbySwitchoverTime, 1000000);
    EXPECT_EQ(pb::RecalcMultiMaster(engine(), -1), 0);
  }
}

// Each master takes 12411 bit times by itself and receives the other's as OtherMastersTime, so the
// answer for either is 24822. The odd values 5555 and 6666 show that neither call writes the
// stored TTR.
TEST_F(BusTimesTest, TwoMultiMasterMastersShareTheirTokenTime) {
  MasterRecord& a = Master(0, 1, 6, 2);
  MasterRecord& b = Master(1, 2, 6, 2);
  a.Block.TTR = 5555;
  b.Block.TTR = 6666;
  ASSERT_EQ(pb::RecalcMultiMaster(engine(), -1), 0);
  EXPECT_EQ(a.OtherMastersTime, 12411u);
  EXPECT_EQ(b.OtherMastersTime, 12411u);
  for (int i : {0, 1}) {
    engine().project.CurrentMaster = i;
    BusTimes t;
    ASSERT_EQ(pb::CalcBusTimes(engine(), false, t), 1);
    EXPECT_EQ(t.TTR, 24822u);
  }
  EXPECT_EQ(a.Block.TTR, 5555u);
  EXPECT_EQ(b.Block.TTR, 6666u);
}

TEST_F(BusTimesTest, RecalcMultiMasterRaisesHsaAndKeepsTheNamedMastersOwn) {
  MasterRecord& a = Master(0, 1, 6, 2);
  MasterRecord& b = Master(1, 40, 6, 2);
  a.Block.HSA = 126;
  b.Block.HSA = 2;
  engine().project.CurrentMaster = 0;
  // With -1 no master is named. The highest station is 40: a's HSA of 126 already covers it and
  // stays, b's 2 is raised.
  pb::RecalcMultiMaster(engine(), -1);
  EXPECT_EQ(a.BusHSA, 40u);
  EXPECT_EQ(b.BusHSA, 40u);
  EXPECT_EQ(a.Block.HSA, 126);
  EXPECT_EQ(b.Block.HSA, 40);
  b.Block.HSA = 2;
  // With index 1 named, b's HSA is expected at 126, the value a's block holds, instead of the 40
  // from the call before.
  pb::RecalcMultiMaster(engine(), 1);
  EXPECT_EQ(b.Block.HSA, 126);
  EXPECT_EQ(engine().project.CurrentMaster, 0);
}

TEST_F(BusTimesTest, LimitSwitchoverTime) {
  // 1.5 Mbit/s single master: WatchdogMs 20. Without hot standby the time is
  // no part of the watchdog, and it stays as the master holds it.
  MasterRecord& m = Master(0, 1, 6);
  m.HotStandbySwitchoverTime = 1000000;
  pb::LimitSwitchoverTime(engine());
  EXPECT_EQ(m.HotStandbySwitchoverTime, 1000000);
  m.HotStandby = 1;
  m.HsbyFactors[6] = 1;
  pb::LimitSwitchoverTime(engine());
  EXPECT_EQ(m.HotStandbySwitchoverTime, 649960);  // the token time doubled: WatchdogMs 40
  m.HotStandbySwitchoverTime = -1;
  pb::LimitSwitchoverTime(engine());
  EXPECT_EQ(m.HotStandbySwitchoverTime, -1);

  // 12 Mbit/s with a stored watchdog that gives WatchdogMs 20.
  MasterRecord& fast = Master(1, 1, 9, 3);
  fast.HotStandby = 1;
  fast.HsbyFactors[9] = 1;
  fast.StoredWatchdog = 120000;
  fast.HotStandbySwitchoverTime = 1000000;
  pb::LimitSwitchoverTime(engine());
  // With the 20 ms this makes 178950 ms, or 2,147,400,000 bit times at 12 Mbit/s. Another 10 ms
  // would pass 2,147,483,647, the largest signed 32-bit number.
  EXPECT_EQ(fast.HotStandbySwitchoverTime, 178930);
}

TEST_F(BusTimesTest, CalcMasterHsa) {
  MasterRecord& m = Master(0, 3);
  m.Slaves.resize(2);
  m.Slaves[0].Address = 5;
  m.Slaves[1].Address = 17;
  m.Block.HSA = 9;
  uint32_t stored = 0;
  // The highest of the master's own 3 and its slaves' 5 and 17. The stored 9 is answered beside
  // it.
  EXPECT_EQ(pb::CalcMasterHsa(engine(), stored), 17);
  EXPECT_EQ(stored, 9u);

  m.Profile = 2;
  Master(1, 60, 6, 2);
  engine().project.CurrentMaster = 0;
  // Under profile 2 the other master's address counts too, and the second answer is 60 as well,
  // not the 9 set above.
  EXPECT_EQ(pb::CalcMasterHsa(engine(), stored), 60);
  EXPECT_EQ(stored, 60u);
}

TEST(BusParameterTablesTest, RowsOfBothProfiles) {
  EXPECT_EQ(pb::SingleMasterBusParameters[9].Tsl, 1000);
  EXPECT_EQ(pb::SingleMasterBusParameters[11].TSet, 95);
  EXPECT_EQ(pb::DPFMSMasterBusParameters[9].Tsl, 16383);
  for (const auto* table : {&pb::SingleMasterBusParameters, &pb::DPFMSMasterBusParameters})
    for (const auto& row : *table) {
      EXPECT_EQ(row.HSA, 126);
      EXPECT_EQ(row.Delta_TTR, 0u);
    }
}

}  // namespace
