/*
 * Checks how modules get bytes in a master's input and output memory areas, and how the exported
 * calls report and move those places. A map for each direction holds one cell per byte, 255 when
 * free and 0 when taken. Allocation searches it upwards from the address in the module record,
 * marks the range it finds and writes the address back. The first tests drive these functions on
 * bare records; the fixture's tests use the PBCORE calls, whose addresses include the area's
 * offset, and compare the kept rule answers with fresh ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/DprAllocation.h"
#include "model/KeptRules.h"
#include "model/ProjectRules.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

// Addresses count from the start of the area, without the master's offset. For an allocation they
// are where the search begins, so the default 0 asks for the first gap.
ModuleRecord Module(uint32_t in, uint32_t out = 0, int32_t inAddress = 0, int32_t outAddress = 0) {
  ModuleRecord m;
  m.Name = "m";
  m.InputBytes = in;
  m.OutputBytes = out;
  m.InputDPRAddress = inAddress;
  m.OutputDPRAddress = outAddress;
  return m;
}

MasterRecord SmallMaster(uint32_t size, bool wordMode = false) {
  MasterRecord master;
  master.Adressing_Size_Inp = size;
  master.Adressing_Size_Outp = size;
  master.Block.WordAddr_Mode = wordMode ? 1 : 0;
  return master;
}

TEST(DprAllocationTest, FirstFitInASixteenByteArea) {
  MasterRecord master = SmallMaster(16);
  ModuleRecord a = Module(4, 0, 0);
  ModuleRecord b = Module(4, 0, 8);
  ASSERT_EQ(AllocModuleDpr(master, a, false), 1);
  // The module gets the 8 it asks for although 4 is free, because the search begins at its own
  // address. This leaves the gap 4..7 for the third module, which searches from 0, and 12..15 for
  // the fourth.
  ASSERT_EQ(AllocModuleDpr(master, b, false), 1);
  EXPECT_EQ(b.InputDPRAddress, 8);
  ModuleRecord c = Module(4);
  ASSERT_EQ(AllocModuleDpr(master, c, false), 1);
  EXPECT_EQ(c.InputDPRAddress, 4);
  ModuleRecord d = Module(4);
  ASSERT_EQ(AllocModuleDpr(master, d, false), 1);
  EXPECT_EQ(d.InputDPRAddress, 12);
  ModuleRecord e = Module(4);
  const MasterRecord before = master;
  // All 16 bytes are taken by now. The refusal answers 0 and leaves the map as it was, with either
  // value of the last argument.
  EXPECT_EQ(AllocModuleDpr(master, e, true), 0);
  EXPECT_EQ(AllocModuleDpr(master, e, false), 0);
  EXPECT_EQ(master.InputMap, before.InputMap);

  // Frees 8..11, the module's own four cells; cell 12 is the first of the next module and has to
  // stay taken.
  FreeModuleDpr(master, b);
  EXPECT_EQ(master.InputMap.cells[8], 255);
  EXPECT_EQ(master.InputMap.cells[11], 255);
  EXPECT_EQ(master.InputMap.cells[12], 0);
}

TEST(DprAllocationTest, SearchRules) {
  MasterRecord master = SmallMaster(8);
  // No wrap-around: from 5, four bytes do not fit in eight, though 0..3 are free.
  EXPECT_FALSE(FindFreeDprRange(master, 5, kDprInput, Module(4)));
  // The range 4..7 ends on the last byte of the area, so it still fits.
  EXPECT_EQ(FindFreeDprRange(master, 4, kDprInput, Module(4)), 4);
  EXPECT_FALSE(FindFreeDprRange(master, 8, kDprInput, Module(1)));
  EXPECT_FALSE(FindFreeDprRange(master, -1, kDprInput, Module(1)));
  // A module without bytes needs no free cell and is given the start of the search.
  EXPECT_EQ(FindFreeDprRange(master, 7, kDprInput, Module(0)), 7);

  MasterRecord word = SmallMaster(16, true);
  word.InputMap.cells[0] = 0;
  word.InputMap.cells[1] = 0;
  EXPECT_EQ(FindFreeDprRange(word, 0, kDprInput, Module(1)), 2);
  // In word mode a place begins at an even address, so a search from 3 starts at 4.
  EXPECT_EQ(FindFreeDprRange(word, 3, kDprInput, Module(1)), 4);
  word.InputMap.cells[5] = 0;
  // Both 2..5 and 4..7 contain cell 5, which makes 6..9 the first range that fits.
  EXPECT_EQ(FindFreeDprRange(word, 2, kDprInput, Module(4)), 6);  // past the taken cell 5, to the next even
}

TEST(DprAllocationTest, AreaSizesAndRangesStayInsideTheMap) {
  MasterRecord master = SmallMaster(100000);
  // The master's stated size is cut to the 8192 cells of the map, so the last address is 8191.
  EXPECT_EQ(DprAreaSize(master, kDprInput), 8192u);
  ModuleRecord last = Module(4, 0, 8190);
  const MasterRecord before = master;
  EXPECT_EQ(AllocModuleDpr(master, last, false), 0);  // 8190..8193 would leave the area
  EXPECT_EQ(master.InputMap, before.InputMap);
  // A stored range that reaches past the map (a damaged project) marks only what exists.
  MarkModuleDpr(master, last);
  EXPECT_EQ(master.InputMap.cells[8189], 255);
  EXPECT_EQ(master.InputMap.cells[8190], 0);
  EXPECT_EQ(master.InputMap.cells[8191], 0);
  FreeModuleDpr(master, last);
  EXPECT_EQ(master.InputMap, before.InputMap);
  // The range -2..1 begins before the map. Its cells 0 and 1 are marked, and the part below 0 has
  // to be skipped rather than used as an index.
  ModuleRecord negative = Module(4, 0, -2);
  MarkModuleDpr(master, negative);
  EXPECT_EQ(master.InputMap.cells[0], 0);
  EXPECT_EQ(master.InputMap.cells[1], 0);
  EXPECT_EQ(master.InputMap.cells[2], 255);
}

TEST(DprAllocationTest, SlaveOperations) {
  MasterRecord master = SmallMaster(32);
  SlaveRecord slave;
  // The module without bytes takes no place between the other two. Searching from 10, the inputs
  // land on 10..13 and 14..16, the outputs on 10..11 and 12.
  slave.Modules = {Module(4, 2, 10, 10), Module(0, 0), Module(3, 1, 10, 10)};
  ASSERT_EQ(AllocSlaveDpr(master, slave, false, false), 1);
  EXPECT_EQ(slave.Modules[0].InputDPRAddress, 10);
  EXPECT_EQ(slave.Modules[2].InputDPRAddress, 14);
  EXPECT_EQ(slave.Modules[2].OutputDPRAddress, 12);
  FreeSlaveDpr(master, slave);
  EXPECT_EQ(master.InputMap, SmallMaster(32).InputMap);
  EXPECT_EQ(master.OutputMap, SmallMaster(32).OutputMap);
  // With the last argument true the search starts at 0 and not at the stored addresses: the inputs
  // move from 10 and 14 to 0 and 4.
  ASSERT_EQ(AllocSlaveDpr(master, slave, false, true), 1);
  EXPECT_EQ(slave.Modules[0].InputDPRAddress, 0);
  EXPECT_EQ(slave.Modules[2].InputDPRAddress, 4);
}

TEST(DprAllocationTest, HexTextToNumber) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A space ends the number, and another character that is no hex digit makes it 0. Nine digits
  // lose the first one, which no longer fits in 32 bits; the ten-character texts answer -1.
  // FFFFFFFF is -1 as well, its 32 bits read as a signed number.
  for (const Case& c :
       {Case{"1A", 26}, Case{"ff ", 255}, Case{"ff 12", 255}, Case{"12G", 0}, Case{"", 0}, Case{"123456789A", -1},
        Case{"123456789", 0x23456789}, Case{"123456789 ", -1}, Case{"FFFFFFFF", -1}, Case{"7fffffff", 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HexTextToNumber(c.text), c.value);
  }
  EXPECT_EQ(SwapDword(0x01020304u), 0x04030201u);
}

// Station 5 at master 1 has three modules: input byte 0, output bytes 0..1 and input bytes 1..4.
// With the offsets of 100 and 200 the calls show them as 100, 200..201 and 101..104.
class DprExportsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
    Master(1).Adressing_Size_Inp = 16;
    Master(1).Adressing_Size_Outp = 16;
    Master(1).Adressing_Offset_Inp = 100;
    Master(1).Adressing_Offset_Outp = 200;
    AddSlave(1, 5);
    SlaveRecord& s = Master(1).Slaves[0];
    s.Modules = {Module(1, 0, 0), Module(0, 2, 0, 0), Module(4, 0, 1)};
    // Modules written into the record by hand are unknown to the maps; without the marks their
    // bytes would count as free.
    for (const ModuleRecord& m : s.Modules) MarkModuleDpr(Master(1), m);
  }
};

// The memory places kept from a look that found them clean are asked again
// only for the places that changed since: the answer is the whole rule's in
// every case, a clash or a place outside its area included.
TEST_F(DprExportsTest, KeptPlacesAnswerAsTheWholeRule) {
  AddSlave(1, 6);
  // Keeps the rules about memory places alone, so that a break of some other rule is not taken for
  // a clash.
  const auto places = [](const std::vector<RuleBreak>& breaks) {
    std::vector<std::string> reasons;
    for (const RuleBreak& b : breaks)
      if (b.rule.starts_with("place-")) reasons.push_back(std::to_string(b.station) + ": " + b.reason);
    return reasons;
  };
  const auto all = [](const std::vector<RuleBreak>& breaks) {
    std::vector<std::string> reasons;
    for (const RuleBreak& b : breaks) reasons.push_back(b.rule + ": " + b.reason);
    return reasons;
  };
  struct Case {
    const char* what;
    bool wordMode;
    std::function<void(MasterRecord&)> change;
    bool clash;
  };
  // The layout before each change has inputs 0..1 and 2..5 at station 5 and 8..9 at station 6,
  // outputs 0..1 and 4..5, in areas of 16 bytes. A move to 3 therefore meets 2..5, one to 14 ends
  // on byte 15, and one to 15 would need byte 16. The clash flag stands for a break of any place
  // rule, an odd word address included.
  const std::vector<Case> cases = {
      {"a module moved to free bytes", false, [](MasterRecord& m) { m.Slaves[1].Modules[0].InputDPRAddress = 10; },
       false},
      {"a module moved onto another's bytes", false,
       [](MasterRecord& m) { m.Slaves[1].Modules[0].InputDPRAddress = 3; }, true},
      {"a module ending on the area's last byte", false,
       [](MasterRecord& m) { m.Slaves[1].Modules[0].InputDPRAddress = 14; }, false},
      {"a module one byte past the area", false, [](MasterRecord& m) { m.Slaves[1].Modules[0].InputDPRAddress = 15; },
       true},
      {"an output module moved onto another's bytes", false,
       [](MasterRecord& m) { m.Slaves[1].Modules[1].OutputDPRAddress = 1; }, true},
      {"a module added on free bytes", false, [](MasterRecord& m) { m.Slaves[1].Modules.push_back(Module(2, 0, 12)); },
       false},
      {"a module added on taken bytes", false, [](MasterRecord& m) { m.Slaves[1].Modules.push_back(Module(2, 0, 0)); },
       true},
      {"a module at an odd address where words are addressed", true,
       [](MasterRecord& m) { m.Slaves[1].Modules[0].InputDPRAddress = 11; }, true},
      {"every module moved, two of them onto each other", false,
       [](MasterRecord& m) {
         // The modules get 6, 7, 8, 9 and 10 in turn. The third then holds inputs 8..11 and the
         // fourth 9..10, which is the clash; the outputs 7..8 and 10..11 stay apart.
         int32_t next = 6;
         for (SlaveRecord& slave : m.Slaves)
           for (ModuleRecord& module : slave.Modules) {
             module.InputDPRAddress = next;
             module.OutputDPRAddress = next;
             next += 1;
           }
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Master(1).Block.WordAddr_Mode = c.wordMode ? 1 : 0;
    Master(1).Slaves[0].Modules = {Module(2, 0, 0), Module(0, 2, 0, 0), Module(4, 0, 2)};
    Master(1).Slaves[1].Modules = {Module(2, 0, 8), Module(0, 2, 0, 4)};
    // The kept answer, found clean.
    ASSERT_TRUE(places(KeptMasterSystemRuleBreaks(engine(), 0)).empty());
    // Comes after the clean look, since otherwise there would be no kept answer to go stale. The
    // records are changed directly, with no call that could announce it.
    c.change(Master(1));
    const std::vector<RuleBreak> kept = KeptMasterSystemRuleBreaks(engine(), 0);
    const std::vector<RuleBreak> fresh = MasterSystemRuleBreaks(engine(), 0);
    EXPECT_EQ(all(kept), all(fresh));
    EXPECT_EQ(!places(kept).empty(), c.clash);
    // Asked for the slave at index 1 alone, the answer still has to hold the place breaks of the
    // whole master system, because a moved module can clash with one at another station.
    EXPECT_EQ(places(KeptStationRuleBreaks(engine(), 0, {1}, true)), places(fresh));
  }
}

TEST_F(DprExportsTest, RangeStrings) {
  Buffer b;
  // Each module with input bytes gives one entry, a single address for one byte and first..last
  // for more. The neighbours 100 and 101..104 are not joined.
  ASSERT_EQ(PBCORE_GetSlaveDPRInAddrStr(1, 5, b.t()), 0);
  EXPECT_EQ(b.Str(), "100;101..104");
  EXPECT_EQ(b.text.length, 12);
  // The text ends at its length: the list's final ";" is not left behind it.
  EXPECT_EQ(std::string(b.bytes.data()), "100;101..104");
  ASSERT_EQ(PBCORE_GetSlaveDPROutAddrStr(1, 5, b.t()), 0);
  EXPECT_EQ(b.Str(), "200..201");
  EXPECT_EQ(std::string(b.bytes.data()), "200..201");
  // A slave without input bytes: nothing, and nothing to leave out.
  Master(1).Slaves[0].Modules = {Module(0, 2, 0, 0)};
  ASSERT_EQ(PBCORE_GetSlaveDPRInAddrStr(1, 5, b.t()), 0);
  EXPECT_EQ(b.text.length, 0);
  EXPECT_EQ(std::string(b.bytes.data()), "");
  // Station 6 does not exist at master 1, which gives -5; a master number of 0 gives -20.
  EXPECT_EQ(PBCORE_GetSlaveDPRInAddrStr(1, 6, b.t()), -5);
  EXPECT_EQ(PBCORE_GetSlaveDPRInAddrStr(0, 5, b.t()), -20);
}

TEST_F(DprExportsTest, GetAndSetAModulesStartAddress) {
  int32_t address = 0;
  // Modules are numbered from 1, so 3 is Modules[2]: address 1 in the area, 101 with the offset.
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_GET, &address), 1);
  EXPECT_EQ(address, 101);
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(2, OUTPUT_DPR_GET, &address), 1);
  EXPECT_EQ(address, 200);

  address = 101;  // its own place: nothing changes
  const MasterRecord before = Master(1);
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_SET, &address), 1);
  EXPECT_EQ(Master(1).InputMap, before.InputMap);

  address = 110;
  // The move has to change record and map together: bytes 1..4 become free and 10..13 taken.
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_SET, &address), 1);
  EXPECT_EQ(address, 110);
  EXPECT_EQ(Master(1).Slaves[0].Modules[2].InputDPRAddress, 10);
  EXPECT_EQ(Master(1).InputMap.cells[1], 255);
  EXPECT_EQ(Master(1).InputMap.cells[13], 0);

  address = 113;  // overlaps the end of the area: proposal from there finds nothing, -3
  // 113 is 13 in the area, and 13..16 runs past the last byte, 15. With -3 the address comes back
  // without the offset, whereas the proposals of -2 below include it.
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_SET, &address), -3);
  EXPECT_EQ(address, 13);
  EXPECT_EQ(Master(1).Slaves[0].Modules[2].InputDPRAddress, 10);
  EXPECT_EQ(Master(1).InputMap.cells[10], 0);

  address = 100;  // taken by module 1: the first free place at or above is proposed
  // Bytes 0..3 would overlap module 1, while 1..4 have been free since the move to 110. The
  // proposal is only answered: the module stays at 10 until the caller sets the address again.
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_SET, &address), -2);
  EXPECT_EQ(address, 101);
  address = 500;  // beyond the area: searched from 0
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_SET, &address), -2);
  EXPECT_EQ(address, 101);
  EXPECT_EQ(Master(1).Slaves[0].Modules[2].InputDPRAddress, 10);

  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(4, INPUT_DPR_GET, &address), -5);
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(0, INPUT_DPR_GET, &address), -5);
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(1, 4, &address), -1);
}

// A module without bytes in a direction takes no place there: the save
// writes none and its reload reads the area's start. The open project
// answers that start too, whatever an earlier module of the slot left, and
// refuses to move the place, saying why.
TEST_F(DprExportsTest, ADirectionWithoutBytesHasNoPlaceToMove) {
  const MasterRecord before = Master(1);
  int32_t address = 210;
  // Address 210 is free and inside the output area, so the refusal comes from the missing bytes
  // and not from the place asked for.
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_SET, &address), -1);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "module 1 has no output bytes: it takes no place in the output area");
  address = 105;
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &address), -1);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "module 2 has no input bytes: it takes no place in the input area");
  EXPECT_EQ(Master(1).Slaves[0].Modules[0].OutputDPRAddress, before.Slaves[0].Modules[0].OutputDPRAddress);
  EXPECT_EQ(Master(1).Slaves[0].Modules[1].InputDPRAddress, before.Slaves[0].Modules[1].InputDPRAddress);
  EXPECT_EQ(Master(1).InputMap, before.InputMap);
  EXPECT_EQ(Master(1).OutputMap, before.OutputMap);

  Master(1).Slaves[0].Modules[0].OutputDPRAddress = 7;  // as a module replaced in its slot may leave it
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_GET, &address), 1);
  // The stored 7 would read as 207; the answer is the area's start, 200.
  EXPECT_EQ(address, 200);
  // With bytes the place is the module's own.
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &address), 1);
  EXPECT_EQ(address, 100);
}

TEST_F(DprExportsTest, WordModeProposesTheNextEvenAddress) {
  Master(1).Block.WordAddr_Mode = 1;
  int32_t address = 103;
  EXPECT_EQ(PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_SET, &address), -2);
  // 103 is odd, so the search goes on to 104, the last byte of module 3, and from there to the
  // next even address.
  EXPECT_EQ(address, 106);  // 104 and 105 hold module 3
}

TEST_F(DprExportsTest, NumToHexStr) {
  Buffer b;
  // Padded to at least two digits; a larger number takes as many as it needs, as 300 = 0x12C does.
  ASSERT_EQ(PBCORE_NumToHexStr(10, b.t()), 0);
  EXPECT_EQ(b.Str(), "0A");
  ASSERT_EQ(PBCORE_NumToHexStr(300, b.t()), 0);
  EXPECT_EQ(b.Str(), "12C");
  EXPECT_EQ(b.text.length, 3);
}

}  // namespace
}  // namespace pb::test
