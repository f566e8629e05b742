/*
 * Checks the plain record types directly, with no engine or project loaded: their defaults, their
 * copy rules and the values they derive. The parameter block tests go from fields to the 96 wire
 * bytes and back. The master, slave and module tests keep copy construction, assignment and reset
 * apart, because some members stay out of a copy or survive a reset. The tag tests go from start
 * and end positions to byte numbers, masks and shifts. Each test builds its own records, so no
 * state passes between them and their order does not matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/ProjectState.h"
#include "model/Records.h"

namespace {

using pb::MasterParameterBlock;
using pb::MasterRecord;
using pb::ModuleRecord;
using pb::SlaveRecord;
using pb::TagRecord;

TEST(MasterParameterBlockTest, FreshBlockHasTheDefaultWireBytes) {
  // A byte's place in this table is its wire offset: TTR starts at 12, the name at 34, TID1 at 66,
  // Delta_TTR at 72 and IdentNumber at 84. The length 0x0060 = 96 covers the whole block, its own
  // two bytes included. A field that changes size shifts everything after it.
  const std::array<uint8_t, 96> expected = {
      0x00, 0x60,                                                        // block length 96
      0xFF, 0x06,                                                        // station 255, baud code 6
      0x01, 0x2C,                                                        // Tsl 300
      0x00, 0x0B,                                                        // MinTSDR 11
      0x00, 0x96,                                                        // MaxTSDR 150
      0x00, 0x01,                                                        // TQui 0, TSet 1
      0x00, 0x00, 0x4E, 0x20,                                            // TTR 20000
      0x0A, 0x00, 0x03, 0x00,                                            // G 10, HSA 0, retry 3, flags 0
      0x00, 0x01,                                                        // minimum slave interval 1
      0x00, 0x64,                                                        // poll time-out 100
      0x00, 0x05,                                                        // data control time 5
      0x20, 0x01, 0x00, 0x00, 0x00, 0x00,                                // reserved
      0x00, 0x40,                                                        // master user data length 64
      0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // master name
      0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
      0x00, 0x25,                                                        // TID1 37
      0x00, 0x96,                                                        // TID2 150
      0x00, 0x00,                                                        // reserved
      0x00, 0x00, 0x00, 0x00,                                            // Delta_TTR
      0x00, 0x00, 0x00, 0x00,                                            // reserved
      0x00, 0x00,                                                        // repeaters
      0x00, 0x00,                                                        // sync and freeze masks
      0x18, 0xF0,                                                        // IdentNumber, high byte first
      0x00, 0x00,                                                        // addressing mode and format
      0,    0,    0,    0,    0,    0,    0, 0,                          // reserved
  };
  EXPECT_EQ(MasterParameterBlock{}.ToWire(), expected);
}

TEST(MasterParameterBlockTest, WireFormIsBigEndianAndCarriesTheName) {
  MasterParameterBlock block;
  block.TTR = 0x01020304;
  block.Delta_TTR = 0x0A0B0C0D;
  block.IdentNumber = 0x1234;
  block.StationAddress = 1;
  // The name is passed to ToWire as an argument and has 32 bytes, offsets 34 to 65. A longer name
  // is cut there, with no terminating zero: the 32nd character is the "t" of "thirty-two".
  const auto wire = block.ToWire("Master with a name longer than thirty-two characters");
  EXPECT_EQ((std::vector<uint8_t>{wire.begin() + 12, wire.begin() + 16}), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ((std::vector<uint8_t>{wire.begin() + 72, wire.begin() + 76}), (std::vector<uint8_t>{10, 11, 12, 13}));
  EXPECT_EQ(wire[84], 0x12);
  EXPECT_EQ(wire[85], 0x34);
  EXPECT_EQ(std::string(wire.begin() + 34, wire.begin() + 66), "Master with a name longer than t");
  EXPECT_EQ(wire[66], 0x00);  // TID1 follows the name unchanged

  const auto shortName = block.ToWire("M1");
  EXPECT_EQ(shortName[34], 'M');
  EXPECT_EQ(shortName[35], '1');
  EXPECT_EQ(shortName[36], 0);

  EXPECT_EQ(MasterParameterBlock::FromWire(wire).TTR, 0x01020304u);
  // With no name given, the round trip must bring back every field that the block's comparison
  // covers, so a field written but not read back shows up here once it differs from its default.
  MasterParameterBlock back = MasterParameterBlock::FromWire(block.ToWire());
  EXPECT_EQ(back, block);
}

TEST(MasterRecordTest, FreshRecordIsAnUnusedSlot) {
  MasterRecord m;
  EXPECT_FALSE(m.IsUsed());
  EXPECT_TRUE(m.Slaves.empty());
  EXPECT_EQ(m.SerialNumber, -1);
  EXPECT_EQ(m.SNRValid, -1);
  EXPECT_EQ(m.HotStandbySwitchoverTime, -1);
  EXPECT_EQ(m.HsbyFactors, (std::array<uint32_t, 12>{1, 1, 1, 1, 1, 0, 2, 2, 2, 2, 0, 1}));
  // 255 marks a free map cell. The first cell of one map and cell 8191 of the other are sampled.
  EXPECT_EQ(m.InputMap.cells[0], 255);
  EXPECT_EQ(m.OutputMap.cells[8191], 255);
}

// Initialise is not the same as a fresh record: Model_Name and HsbyFactors 5 and 10 survive it,
// while factor 6 goes from 5 back to its default 2. Code that reuses a slot must set the surviving
// members itself if it needs other values.
TEST(MasterRecordTest, InitialiseClearsSlavesAndMapsButKeepsModelAndOddHsbyFactors) {
  MasterRecord m;
  m.Block.StationAddress = 1;
  m.Name = "M";
  m.Model_Name = "Ferrix-M";
  m.Slaves.resize(2);
  m.InputMap.cells[10] = 0;
  m.HsbyFactors[5] = 7;
  m.HsbyFactors[10] = 9;
  m.HsbyFactors[6] = 5;
  m.Profile = 2;
  m.lPathId = 4;
  m.Initialise();
  EXPECT_FALSE(m.IsUsed());
  EXPECT_TRUE(m.Name.empty());
  EXPECT_EQ(m.Model_Name, "Ferrix-M");
  EXPECT_TRUE(m.Slaves.empty());
  EXPECT_EQ(m.InputMap.cells[10], 255);
  EXPECT_EQ(m.HsbyFactors[5], 7u);
  EXPECT_EQ(m.HsbyFactors[10], 9u);
  EXPECT_EQ(m.HsbyFactors[6], 2u);
  EXPECT_EQ(m.Profile, 0u);
  EXPECT_EQ(m.lPathId, 0);
}

TEST(MasterRecordTest, CopyRestoresEverythingTheDialogChangesButNotTheChecksum) {
  MasterRecord m;
  m.Block.StationAddress = 2;
  m.Block.TTR = 12345;
  m.Slaves.resize(3);
  m.Slaves[1].Address = 7;
  m.HotStandby = 1;
  m.HotStandbySwitchoverTime = 300;
  m.lPathId = 11;
  m.Adressing_Offset_Inp = 0x100;
  m.Adressing_Offset_Outp = 0x200;
  m.StoredWatchdog = 4711;
  m.UINT32ChkSum = 0xDEADBEEF;

  MasterRecord saved(m);
  // Copy construction does not take the checksum over: the copy starts at 0, not at the source's
  // 0xDEADBEEF.
  EXPECT_EQ(saved.UINT32ChkSum, 0u);

  MasterRecord edited = m;
  edited.Block.TTR = 1;
  edited.Slaves.clear();
  edited.Adressing_Offset_Inp = 0;
  edited.StoredWatchdog = 0;
  // The value 42 differs from both the source's checksum and the 0 in the saved copy, so the last
  // check can tell that assignment left the target's alone.
  edited.UINT32ChkSum = 42;
  edited = saved;
  EXPECT_EQ(edited.Block.TTR, 12345u);
  ASSERT_EQ(edited.Slaves.size(), 3u);
  EXPECT_EQ(edited.Slaves[1].Address, 7u);
  EXPECT_EQ(edited.HotStandby, 1);
  EXPECT_EQ(edited.HotStandbySwitchoverTime, 300);
  EXPECT_EQ(edited.lPathId, 11);
  EXPECT_EQ(edited.Adressing_Offset_Inp, 0x100u);
  EXPECT_EQ(edited.Adressing_Offset_Outp, 0x200u);
  EXPECT_EQ(edited.StoredWatchdog, 4711u);
  EXPECT_EQ(edited.UINT32ChkSum, 42u);  // the target keeps its own checksum
}

TEST(MasterRecordTest, HighestAddressIsAtLeastTwo) {
  MasterRecord m;
  m.Block.StationAddress = 1;
  // A lone master at station 1 still gives 2, the lower limit; above it, the largest of the
  // master's own address and its slaves' addresses counts, wherever that slave stands in the
  // array.
  EXPECT_EQ(m.GetHighestAddress(), 2);
  m.Block.StationAddress = 3;
  m.Slaves.resize(2);
  m.Slaves[0].Address = 17;
  m.Slaves[1].Address = 5;
  EXPECT_EQ(m.GetHighestAddress(), 17);
}

TEST(MasterRecordTest, AddressOrderNamesEverySlaveKeepsEqualAddressesInOrderAndMovesNone) {
  MasterRecord m;
  for (uint32_t a : {40u, 3u, 200u, 3u, 17u}) {
    SlaveRecord s;
    s.Address = a;
    // The size is read before the push, so each name holds the slave's position: s0 has address
    // 40, and s1 and s3 share address 3.
    s.Name = "s" + std::to_string(m.Slaves.size());
    m.Slaves.push_back(s);
  }
  std::vector<std::string> names;
  // The method returns positions in Slaves, not addresses. Sorted, the addresses are 3, 3, 17, 40,
  // 200, hence positions 1, 3, 4, 0, 2; the two slaves at 3 stay in array order.
  for (const size_t position : m.SlavesInAddressOrder()) names.push_back(m.Slaves[position].Name);
  EXPECT_EQ(names, (std::vector<std::string>{"s1", "s3", "s4", "s0", "s2"}));
  // The array keeps its order: positions held elsewhere still name their slaves.
  EXPECT_EQ(m.Slaves[0].Name, "s0");
  EXPECT_EQ(m.Slaves[4].Name, "s4");
}

TEST(SlaveRecordTest, FreshSlaveAndCopyKeepFailSafe) {
  SlaveRecord s;
  EXPECT_EQ(s.WDogBit, 1u);
  EXPECT_EQ(s.Active, 1u);
  EXPECT_EQ(s.DPV1_Activated, 0u);
  EXPECT_TRUE(s.Modules.empty());
  s.FailSafeRequired = 1;
  s.Modules.resize(2);
  s.Modules[1].Name = "8 DI";
  SlaveRecord copy(s);
  EXPECT_EQ(copy.FailSafeRequired, 1u);
  ASSERT_EQ(copy.Modules.size(), 2u);
  EXPECT_EQ(copy.Modules[1].Name, "8 DI");
}

TEST(ModuleRecordTest, CopyLeavesIdentifierCountAndResetEmpties) {
  ModuleRecord a;
  a.Name = "Mod";
  a.CfgData = {0x10, 0x20};
  a.IdentifierCount = 2;
  a.InputBytes = 1;
  a.OutputDPRAddress = 12;
  a.m_InputTagList.resize(1);
  ModuleRecord b(a);
  // A copy-constructed module starts with a count of 0 although its source has 2.
  EXPECT_EQ(b.IdentifierCount, 0u);
  EXPECT_EQ(b.Name, "Mod");
  EXPECT_EQ(b.OutputDPRAddress, 12);
  b.IdentifierCount = 5;
  b = a;
  // Assignment leaves the target's count at 5 instead of taking 2, and Reset below leaves it too.
  // IsEmpty therefore holds even with a count that is not zero.
  EXPECT_EQ(b.IdentifierCount, 5u);
  b.Reset();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(b.m_InputTagList.empty());
  EXPECT_EQ(b.OutputDPRAddress, 0);
  EXPECT_EQ(b.IdentifierCount, 5u);
}

// Positions are written as byte * 10 + bit, so 57 means byte 5, bit 7. A keep mask has ones at the
// bits outside the tag, those a write must preserve.
struct TagCase {
  int32_t start, end;
  int32_t startBit, length, firstByte, lastByte;
  uint8_t firstMask, lastMask;
  int32_t shift;
};

TEST(TagRecordTest, DerivedBitPositions) {
  // In these rows the shift is 8 times the distance between first and last byte, taken as at least
  // 1, minus the start bit: 4..13 gives 8 - 4 = 4, and 20..57 gives 8 * 3 - 0 = 24. A tag within
  // one byte has its whole mask in firstMask, and lastMask stays 0xFF: bits 3..6 clear 0x78 and
  // leave 0x87.
  const TagCase cases[] = {
      {0, 0, 0, 1, 0, 0, 0xFE, 0xFF, 8},      // one bit
      {3, 6, 3, 4, 0, 0, 0x87, 0xFF, 5},      // bits 3..6 of byte 0
      {0, 17, 0, 16, 0, 1, 0x00, 0x00, 8},    // a word
      {4, 13, 4, 8, 0, 1, 0x0F, 0xF0, 4},     // a byte across two bytes
      {20, 57, 0, 32, 2, 5, 0x00, 0x00, 24},  // a double word from byte 2
  };
  for (const auto& c : cases) {
    TagRecord t;
    t.SetStartPos(c.start);
    t.SetEndPos(c.end);
    // Names the positions in a failure message, since all cases run through the same checks.
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    EXPECT_EQ(t.StartBit, c.startBit);
    EXPECT_EQ(t.BitLength, c.length);
    EXPECT_EQ(t.FirstByte, c.firstByte);
    EXPECT_EQ(t.LastByte, c.lastByte);
    EXPECT_EQ(t.FirstByteKeepMask, c.firstMask);
    EXPECT_EQ(t.LastByteKeepMask, c.lastMask);
    EXPECT_EQ(t.LastByteShift, c.shift);
    TagRecord copy = t;
    EXPECT_EQ(copy.LastByteShift, c.shift);
  }
  EXPECT_EQ(TagRecord{}.Name, "no valid Tag!");
}

TEST(ProjectStateTest, AllSlotsStartUnused) {
  // Each master record carries two maps of at least 8192 cells, so the state is large; allocating
  // it on the heap keeps it off the test's stack.
  auto state = std::make_unique<pb::ProjectState>();
  for (const auto& m : state->Masters) {
    EXPECT_FALSE(m.IsUsed());
    EXPECT_TRUE(m.Slaves.empty());
  }
  for (const auto& m : state->SavedMasters) EXPECT_FALSE(m.IsUsed());
}

}  // namespace
