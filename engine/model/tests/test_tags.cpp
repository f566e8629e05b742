#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/tests/GermanLocale.h"
#include "model/KeptRules.h"
#include "model/ProjectRules.h"
#include "model/TagValues.h"
#include "model/Tags.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

class TagsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddMaster(1, 1);
    AddMaster(2, 2);
    for (int pbNo : {1, 2}) {
      ASSERT_EQ(AddSlave(pbNo, 5), 0);
      ModuleRecord m;
      m.Name = "M";
      m.InputBytes = 8;
      m.OutputBytes = 8;
      Master(pbNo).Slaves[0].Modules = {m, m};
    }
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
    ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 2);
  }
  int32_t Add(int32_t moduleNo, int32_t direction, const std::string& text) {
    Buffer b(text);
    b.text.length = 0;  // the text is read up to its NUL
    return PBCORE_AddModuleTag(moduleNo, direction, b.t());
  }
  ModuleRecord& Module(int pbNo, size_t i) { return Master(pbNo).Slaves[0].Modules[i]; }
};

TEST_F(TagsTest, AddAndListTags) {
  ASSERT_EQ(Add(1, INPUT_TAG, "Motor@1@2@3@2@3@0@0"), 1);
  const TagRecord& t = Module(1, 0).m_InputTagList[0];
  EXPECT_EQ(t.StartPos, 23);
  EXPECT_EQ(t.EndPos, 23);
  EXPECT_EQ(t.Type, 1u);
  ASSERT_EQ(Add(1, INPUT_TAG, "Speed,8;4,0;5,7,0,1;0,2"), 1);  // "," and ";" separate as "@" does
  Buffer b;
  ASSERT_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, b.t()), 2);
  EXPECT_EQ(b.Str(), "Motor@1@2@3@2@3@0@0");
  ASSERT_EQ(PBCORE_GetNextTag(b.t()), 2);
  EXPECT_EQ(b.Str(), "Speed@8@4@0@5@7@0@1");
  EXPECT_EQ(PBCORE_GetNextTag(b.t()), 0);
  EXPECT_EQ(PBCORE_GetFirstTag(1, OUTPUT_TAG, b.t()), 0);
  EXPECT_EQ(PBCORE_GetNextTag(b.t()), 0);
  EXPECT_EQ(PBCORE_GetFirstTag(3, INPUT_TAG, b.t()), -5);
  EXPECT_EQ(Add(0, INPUT_TAG, "x@1@0@0@0@0@0@0"), -5);
  ASSERT_EQ(Add(2, 7, "Out@2@0@0@0@7@0@0"), 1);  // any direction but 0 is the outputs
  EXPECT_EQ(Module(1, 1).m_OutputTagList.size(), 1u);
}

TEST_F(TagsTest, NamesAreUniqueInTheWholeProject) {
  ASSERT_EQ(Add(1, INPUT_TAG, "Motor@1@2@3@2@3@0@0"), 1);
  EXPECT_EQ(Add(2, OUTPUT_TAG, "Motor@1@0@0@0@0@0@0"), -11);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 5), 0);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 2);
  EXPECT_EQ(Add(1, INPUT_TAG, "Motor@1@0@0@0@0@0@0"), -11);
  EXPECT_EQ(Add(1, INPUT_TAG, "motor@1@0@0@0@0@0@0"), 1);  // letter case counts
  // A tag without a name is refused and nothing is added.
  EXPECT_EQ(Add(1, INPUT_TAG, "@1@0@0@0@0@0@0"), -1);
  EXPECT_EQ(Module(2, 0).m_InputTagList.size(), 1u);
}

TEST_F(TagsTest, ASeparatorInANameCannotShiftTheFields) {
  EXPECT_EQ(Add(1, INPUT_TAG, "Mo,tor@1@2@3@2@3@0@0"), -1);
  // The name runs to the first "@": its "," does not make "1" the type.
  EXPECT_EQ(Add(1, INPUT_TAG, "Lamp,1@1@0@0@0@0@0@0"), -1);
  EXPECT_EQ(Add(1, INPUT_TAG, "Lamp,1@1@1@0@1@0@0@0"), -1);
  EXPECT_TRUE(Module(1, 0).m_InputTagList.empty());
  EXPECT_FALSE(IsValidTagName("a@b"));
  EXPECT_FALSE(IsValidTagName("a;b"));
  EXPECT_TRUE(IsValidTagName("Motor 1"));
}

TEST_F(TagsTest, EditRemoveAndUndo) {
  ASSERT_EQ(Add(1, INPUT_TAG, "A@2@0@0@0@7@0@0"), 1);
  ASSERT_EQ(Add(1, INPUT_TAG, "B@2@1@0@1@7@0@0"), 1);
  ASSERT_EQ(Add(2, INPUT_TAG, "C@2@1@0@1@7@0@0"), 1);
  ASSERT_EQ(PBCORE_SaveTagDef(1), 0);
  Buffer b;
  ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 2, PBCORE_PROPERTY_GET, b.t()), 1);
  EXPECT_EQ(b.Str(), "B@2@1@0@1@7@0@0");
  b.Set("B@15@2@0@3@7@0@1");
  ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 2, PBCORE_PROPERTY_SET, b.t()), 1);  // its own name
  EXPECT_EQ(Module(1, 0).m_InputTagList[1].EndPos, 37);
  EXPECT_EQ(Module(1, 0).m_InputTagList[1].LastByte, 3);
  b.Set("C@15@2@0@3@7@0@1");
  EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 2, PBCORE_PROPERTY_SET, b.t()), -11);
  EXPECT_EQ(Module(1, 0).m_InputTagList[1].Name, "B");
  EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 3, PBCORE_PROPERTY_GET, b.t()), -5);
  EXPECT_EQ(PBCORE_RemTag(INPUT_TAG, 1), 1);
  EXPECT_EQ(Module(1, 0).m_InputTagList.size(), 1u);
  EXPECT_EQ(PBCORE_RemTag(INPUT_TAG, 2), -5);
  ASSERT_EQ(PBCORE_UndoTagMod(1), 0);
  ASSERT_EQ(Module(1, 0).m_InputTagList.size(), 2u);
  EXPECT_EQ(Module(1, 0).m_InputTagList[1].EndPos, 17);
  EXPECT_EQ(PBCORE_SaveTagDef(9), -5);
}

// Tag names are the project's once: Cancel of the tag editor does not put
// back a tag whose name another module took since, and leaves the module as
// it is until that name is free again.
TEST_F(TagsTest, UndoWaitsWhileANameItPutsBackIsTakenElsewhere) {
  ASSERT_EQ(Add(1, INPUT_TAG, "Valve@1@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_SaveTagDef(1), 0);
  ASSERT_EQ(PBCORE_RemTag(INPUT_TAG, 1), 1);
  ASSERT_EQ(Add(2, INPUT_TAG, "Valve@1@0@0@0@0@0@0"), 1);
  EXPECT_EQ(PBCORE_UndoTagMod(1), -11);
  EXPECT_TRUE(Module(1, 0).m_InputTagList.empty());
  Buffer b;
  ASSERT_EQ(PBCORE_GetFirstTag(2, INPUT_TAG, b.t()), 1);
  ASSERT_EQ(PBCORE_RemTag(INPUT_TAG, 1), 1);
  ASSERT_EQ(PBCORE_UndoTagMod(1), 0);
  ASSERT_EQ(Module(1, 0).m_InputTagList.size(), 1u);
  EXPECT_EQ(Module(1, 0).m_InputTagList[0].Name, "Valve");
}

// Cancel of the tag editor returns to what it opened on, marks and all: a
// tag past its module's bytes (the module shrank since), taken away by the
// edit, comes back.
TEST_F(TagsTest, UndoBringsBackTheMarksTheCopyHad) {
  const auto tagMarked = [this] {
    const std::vector<RuleBreak> breaks = MasterSystemRuleBreaks(engine(), 0);
    return std::any_of(breaks.begin(), breaks.end(), [](const RuleBreak& b) { return b.rule.rfind("tag-", 0) == 0; });
  };
  ASSERT_EQ(Add(1, INPUT_TAG, "Last@2@7@0@7@7@0@0"), 1);
  Module(1, 0).InputBytes = 4;
  ASSERT_TRUE(tagMarked());
  ASSERT_EQ(PBCORE_SaveTagDef(1), 0);
  ASSERT_EQ(PBCORE_RemTag(INPUT_TAG, 1), 1);
  ASSERT_FALSE(tagMarked());
  EXPECT_EQ(PBCORE_UndoTagMod(1), 0) << engine().error.Snapshot().lastErrorText;
  ASSERT_EQ(Module(1, 0).m_InputTagList.size(), 1u);
  EXPECT_EQ(Module(1, 0).m_InputTagList[0].Name, "Last");
  EXPECT_TRUE(tagMarked());
}

// The project's tag names are kept with the number of tags of each, and
// every change brings them in line with what it touched, so that a tag added
// after any other call asks its own name, not every tag of the project. With
// the check on, a count that differs from the project's after a call ends the
// run: each step below is held to it.
TEST_F(TagsTest, KeptTagNamesFollowEveryChange) {
  CheckKeptRuleBreaks(engine(), true);
  const auto uses = [this](const std::string& name) {
    const auto& kept = engine().project.tagNames.uses;
    const auto found = kept.find(name);
    return found == kept.end() ? 0u : found->second;
  };
  Buffer b;
  ASSERT_EQ(Add(1, INPUT_TAG, "Valve@1@0@0@0@0@0@0"), 1);
  ASSERT_TRUE(engine().project.tagNames.valid);
  {
    SCOPED_TRACE("a change of the slave's own fields keeps them");
    b.Set("Feed");
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, b.t()), 1);
    b.Set("1");
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_WDOGBIT, PBCORE_PROPERTY_SET, b.t()), 1);
    b.Set("a comment");
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, b.t()), 1);
    EXPECT_TRUE(engine().project.tagNames.valid);
    EXPECT_EQ(uses("Valve"), 1u);
  }
  {
    SCOPED_TRACE("a rename frees the old name and takes the new one");
    ASSERT_EQ(PBCORE_SaveTagDef(1), 0);
    b.Set("Pump@1@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, b.t()), 1);
    EXPECT_EQ(Add(2, INPUT_TAG, "Pump@1@1@0@1@0@0@0"), -11);
    EXPECT_EQ(uses("Valve"), 0u);
    ASSERT_EQ(Add(2, INPUT_TAG, "Valve@1@1@0@1@0@0@0"), 1);
  }
  {
    SCOPED_TRACE("a removal and an undo of the tag edit");
    ASSERT_EQ(PBCORE_RemTag(INPUT_TAG, 1), 1);  // module 2's "Valve"
    ASSERT_EQ(PBCORE_UndoTagMod(1), 0);         // module 1 holds "Valve" again
    EXPECT_EQ(uses("Pump"), 0u);
    EXPECT_EQ(Add(2, INPUT_TAG, "Valve@1@1@0@1@0@0@0"), -11);
    ASSERT_EQ(Add(2, OUTPUT_TAG, "Pump@1@0@0@0@0@0@0"), 1);
  }
  {
    SCOPED_TRACE("a module removed, a slave cut and pasted, a slave and a master removed");
    ASSERT_EQ(PBCORE_RemSlaveModule(2), 1);
    EXPECT_EQ(uses("Pump"), 0u);
    Master(1).Adressing_Size_Inp = Master(1).Adressing_Size_Outp = 100;  // room for the station
    ASSERT_GE(PBCORE_CutSlave(), 0);
    EXPECT_EQ(uses("Valve"), 0u);
    Buffer answer;
    ASSERT_GE(PBCORE_PasteSlave(1, 4, answer.t()), 0) << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(uses("Valve"), 1u);
    ASSERT_EQ(PBCORE_RemSlave(), 1);
    EXPECT_EQ(uses("Valve"), 0u);
    ASSERT_EQ(PBCORE_SetActiveSlave(2, 5), 0);
    ASSERT_EQ(Add(1, INPUT_TAG, "Valve@1@0@0@0@0@0@0"), 1);
    ASSERT_EQ(PBCORE_RemMaster(2), 1);
    EXPECT_EQ(uses("Valve"), 0u);
    EXPECT_TRUE(engine().project.tagNames.valid);
  }
  CheckKeptRuleBreaks(engine(), false);
}

// With the check on, kept tag names that no longer match the project (a
// change that did not bring them in line) end the run at the end of the call.
TEST_F(TagsTest, KeptTagNamesThatDifferFromTheProjectEndTheRunUnderTheCheck) {
  ASSERT_EQ(Add(1, INPUT_TAG, "Drain@1@0@0@0@0@0@0"), 1);
  CheckKeptRuleBreaks(engine(), true);
  EXPECT_DEATH(
      {
        Module(1, 0).m_InputTagList.clear();  // taken away behind the calls' back
        PBCORE_SetActiveSlave(1, 5);
      },
      "the kept tag names count \"Drain\" 1 times, which the project does not hold");
  CheckKeptRuleBreaks(engine(), false);
}

struct ReadCase {
  uint32_t type;
  int32_t start, end;
  uint8_t format;
  std::vector<uint8_t> bytes;
  std::string text;
};

TagRecord MakeTag(uint32_t type, int32_t start, int32_t end, uint8_t format) {
  TagRecord t;
  t.Type = type;
  t.Format = format;
  t.SetStartPos(start);
  t.SetEndPos(end);
  return t;
}

TEST(TagValueTest, ReadingByTypeAndByteOrder) {
  const std::vector<uint8_t> dint = {0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04};
  const ReadCase cases[] = {
      {kTagWord, 0, 17, 0, {0x34, 0x12}, "0x1234"},
      {kTagWord, 0, 17, 1, {0x34, 0x12}, "0x3412"},
      {kTagDint, 40, 77, 0, dint, "67305985"},    // 0x04030201
      {kTagDint, 40, 77, 1, dint, "16909060"},    // 0x01020304
      {kTagDint, 40, 77, 2, dint, "33620995"},    // 0x02010403
      {kTagDint, 40, 77, 3, dint, "50594050"},    // 0x03040102
      {kTagDword, 40, 77, 7, dint, "0x3040102"},  // above 3 reads as 3
      {kTagInt, 0, 17, 1, {0xFF, 0xFE}, "-2"},
      {kTagUint, 0, 17, 1, {0xFF, 0xFE}, "65534"},
      {kTagUdint, 0, 37, 1, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
      {kTagByte, 10, 17, 0, {0, 0xAB}, "0xab"},
      {kTagByte, 4, 13, 0, {0xB0, 0x0A}, "0xab"},  // across two bytes from bit 4
      {kTagByte, 2, 5, 0, {0xFF}, "0xf"},          // masked to its four bits
      {kTagBool, 23, 23, 0, {0, 0, 0x08}, "TRUE"},
      {kTagBool, 22, 22, 0, {0, 0, 0x08}, "FALSE"},
      {kTagDate, 0, 37, 1, {0x20, 0x24, 0x05, 0x17}, "2024-05-17"},
      {kTagTod, 0, 37, 1, {0x12, 0x30, 0x45, 0x00}, "12:30:45"},
      {kTagDt, 0, 77, 1, {0x20, 0x24, 0x05, 0x17, 0x12, 0x30, 0x45, 0x00}, "2024-05-17-12:30:45"},
      {kTagDt, 0, 77, 0, {0x00, 0x45, 0x30, 0x12, 0x17, 0x05, 0x24, 0x20}, "2024-05-17-12:30:45"},
      {kTagReal, 0, 37, 1, {0x3F, 0xC0, 0x00, 0x00}, "    1.5000"},
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0xC0, 0x3F}, "    1.5000"},
      {kTagString, 0, 57, 0, {'A', 'B', 'C', 0, 'D', 'E'}, "ABC"},
      {kTagEmpty, 0, 7, 0, {1}, "Not supported!"},
  };
  for (const ReadCase& c : cases) {
    std::string text;
    SCOPED_TRACE(testing::Message() << "type " << c.type << " format " << int{c.format});
    EXPECT_EQ(FormatTagValue(MakeTag(c.type, c.start, c.end, c.format), c.bytes, text), 0);
    EXPECT_EQ(text, c.text);
  }
}

TEST(TagValueTest, WritingRoundTripsAndKeepsOtherBits) {
  const ReadCase cases[] = {
      {kTagDate, 0, 37, 1, {0x20, 0x24, 0x05, 0x17}, "2024-05-17"},
      {kTagTod, 0, 37, 1, {0x12, 0x30, 0x45, 0x00}, "12:30:45"},
      {kTagDint, 0, 37, 0, {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
      {kTagDint, 0, 37, 2, {0x02, 0x01, 0x04, 0x03}, "16909060"},
      {kTagDint, 0, 37, 3, {0x03, 0x04, 0x01, 0x02}, "16909060"},
      {kTagWord, 0, 17, 1, {0x12, 0x34}, "0x1234"},
      {kTagUint, 0, 17, 0, {0x34, 0x12}, "4660"},
      {kTagByte, 0, 7, 0, {0x0A}, "012"},  // octal
      {kTagDt, 0, 77, 1, {0x20, 0x24, 0x05, 0x17, 0x12, 0x30, 0x45, 0x00}, "2024-05-17-12:30:45"},
      {kTagReal, 0, 37, 1, {0x3F, 0xC0, 0x00, 0x00}, "1.5"},
      {kTagString, 0, 37, 0, {'H', 'i', 0, 0}, "Hi"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " format " << int{c.format} << " " << c.text);
    std::vector<uint8_t> bytes(c.bytes.size(), 0x5A);
    const TagRecord tag = MakeTag(c.type, c.start, c.end, c.format);
    ASSERT_EQ(WriteTagValue(tag, c.text, bytes), 0);
    EXPECT_EQ(bytes, c.bytes);
  }

  std::vector<uint8_t> bytes = {0xFF, 0xFF};
  const TagRecord nibble = MakeTag(kTagByte, 4, 13, 0);  // bits 4..7 and 8..11
  ASSERT_EQ(WriteTagValue(nibble, "0x12", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x2F, 0xF1}));
  std::string text;
  FormatTagValue(nibble, bytes, text);
  EXPECT_EQ(text, "0x12");

  const TagRecord three = MakeTag(kTagByte, 2, 4, 0);  // three bits: 9 is masked to 1
  bytes = {0x00};
  ASSERT_EQ(WriteTagValue(three, "9", bytes), 0);
  EXPECT_EQ(bytes[0], 0x04);

  const TagRecord flag = MakeTag(kTagBool, 3, 3, 0);
  bytes = {0x00};
  ASSERT_EQ(WriteTagValue(flag, "true", bytes), 0);
  EXPECT_EQ(bytes[0], 0x08);
  ASSERT_EQ(WriteTagValue(flag, "0", bytes), 0);
  EXPECT_EQ(bytes[0], 0x00);
  ASSERT_EQ(WriteTagValue(flag, "1", bytes), 0);
  EXPECT_EQ(bytes[0], 0x08);
  ASSERT_EQ(WriteTagValue(flag, "FALSE", bytes), 0);
  EXPECT_EQ(bytes[0], 0x00);
}

// A 16-bit value is one half of a 32-bit one: formats 0 and 2 keep the
// half's bytes in Intel order, 1 and 3 in Motorola order, writing and
// reading alike; an 8-bit value has no order. What is written reads back.

// `text` written into a tag whose bytes stand at 0x5A gives `expected`, and
// those bytes read back as `text`.
void ExpectWrittenAndReadBack(const TagRecord& tag, const std::string& text, const std::vector<uint8_t>& expected) {
  std::vector<uint8_t> bytes(expected.size(), 0x5A);
  ASSERT_EQ(WriteTagValue(tag, text, bytes), 0);
  EXPECT_EQ(bytes, expected);
  std::string shown;
  ASSERT_EQ(FormatTagValue(tag, bytes, shown), 0);
  EXPECT_EQ(shown, text);
}

TEST(TagValueTest, SixteenAndEightBitValuesTakeTheOrderOfAHalf) {
  struct Case {
    uint32_t type;
    int32_t end;
    const char* text;
    std::vector<uint8_t> intel, motorola;
  };
  const Case cases[] = {
      {kTagWord, 17, "0x1234", {0x34, 0x12}, {0x12, 0x34}},
      {kTagUint, 17, "4660", {0x34, 0x12}, {0x12, 0x34}},
      {kTagInt, 17, "-292", {0xDC, 0xFE}, {0xFE, 0xDC}},
      {kTagTime, 17, "43981", {0xCD, 0xAB}, {0xAB, 0xCD}},  // a TIME tag holds 16 bits
      {kTagByte, 7, "0xab", {0xAB}, {0xAB}},
      {kTagEbool, 7, "0x5a", {0x5A}, {0x5A}},
  };
  for (const Case& c : cases) {
    for (const uint8_t format : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " format " << int{format});
      const TagRecord tag = MakeTag(c.type, 0, c.end, format);
      const std::vector<uint8_t>& expected = format == 0 || format == 2 ? c.intel : c.motorola;
      ExpectWrittenAndReadBack(tag, c.text, expected);
    }
  }
  // From a start bit, the same order of the shifted bytes.
  const TagRecord shifted = MakeTag(kTagWord, 4, 23, 3);
  std::vector<uint8_t> bytes = {0x0F, 0x00, 0xF0};
  ASSERT_EQ(WriteTagValue(shifted, "0x1234", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x2F, 0x41, 0xF3}));
  std::string text;
  ASSERT_EQ(FormatTagValue(shifted, bytes, text), 0);
  EXPECT_EQ(text, "0x1234");
}

// Where the reference puts each byte of a value, in its own words: 0x11223344
// held in byte orders 0 to 3 (a 32-bit value: DATE, TOD and the other 32-bit
// types), and a DT's 0x1122334455667788, Intel in 0 and reversed in every other.
// The byte 0x11 is the most significant, 0x44 (or 0x88) the least.
const std::array<std::vector<uint8_t>, 4> kHeld32 = {
    {{0x44, 0x33, 0x22, 0x11}, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}, {0x33, 0x44, 0x11, 0x22}}};
const std::vector<uint8_t> kDtIntel = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
const std::vector<uint8_t> kDtReversed = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const std::array<std::vector<uint8_t>, 4> kHeldDt = {kDtIntel, kDtReversed, kDtReversed, kDtReversed};

// The bytes `v` takes where the reference's value has the bytes `held`: each
// place holds v's byte of the significance the reference's byte there has.
std::vector<uint8_t> Placed(uint64_t v, const std::vector<uint8_t>& held) {
  std::vector<uint8_t> bytes;
  for (const uint8_t h : held) {
    const size_t significance = held.size() - (h >> 4);
    bytes.push_back(static_cast<uint8_t>(v >> (8 * significance)));
  }
  return bytes;
}

// DATE, TOD and DT are written and shown as their decimal digits (yyyy-mm-dd,
// hh:mm:ss, yyyy-mm-dd-hh:mm:ss), one digit in each four bits from the most
// significant; a TOD and a DT keep their last byte 0. Their bytes follow the
// reference's order for their width, and every text written reads back as
// written, up to the last second of the year 9999.
TEST(TagValueTest, DatesAndTimesTakeTheOrderOfTheirWidthAndReadBackAsWritten) {
  struct Case {
    uint32_t type;
    const char* text;
    uint64_t value;  // the value the reference's placement is applied to
  };
  const Case cases[] = {
      {kTagTod, "11:22:33", 0x11223300},  // the top byte taken
      {kTagTod, "12:30:45", 0x12304500},
      {kTagTod, "00:00:00", 0},
      {kTagTod, "23:59:59", 0x23595900},  // the last second of a day
      {kTagDt, "1987-06-25-13:24:57", 0x1987062513245700},
      {kTagDt, "2024-05-17-12:30:45", 0x2024051712304500},
      {kTagDt, "2000-02-29-00:00:00", 0x2000022900000000},  // a leap day of a fourth century
      {kTagDt, "9999-12-31-23:59:59", 0x9999123123595900},
      {kTagDate, "1987-06-25", 0x19870625},
      {kTagDate, "2024-02-29", 0x20240229},
      {kTagDate, "9999-12-31", 0x99991231},
  };
  for (const Case& c : cases) {
    const bool dt = c.type == kTagDt;
    for (const uint8_t format : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << c.text << " in byte order " << int{format});
      const std::vector<uint8_t> expected = Placed(c.value, (dt ? kHeldDt : kHeld32)[format]);
      const TagRecord tag = MakeTag(c.type, 0, dt ? 77 : 37, format);
      ExpectWrittenAndReadBack(tag, c.text, expected);
    }
  }

  // The reference's own bytes read as the digits they hold, in each order; a
  // TOD's and a DT's last byte is not shown.
  for (const uint8_t format : {0, 1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "byte order " << int{format});
    std::string text;
    ASSERT_EQ(FormatTagValue(MakeTag(kTagTod, 0, 37, format), kHeld32[format], text), 0);
    EXPECT_EQ(text, "11:22:33");
    ASSERT_EQ(FormatTagValue(MakeTag(kTagDate, 0, 37, format), kHeld32[format], text), 0);
    EXPECT_EQ(text, "1122-33-44");
    ASSERT_EQ(FormatTagValue(MakeTag(kTagDt, 0, 77, format), kHeldDt[format], text), 0);
    EXPECT_EQ(text, "1122-33-44-55:66:77");
  }
  // Blanks around the digits are no part of the value.
  std::vector<uint8_t> bytes(4, 0x5A);
  ASSERT_EQ(WriteTagValue(MakeTag(kTagTod, 0, 37, 1), " 11:22:33 ", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x00}));
}

// Any other text is refused, not read for its digits: a number (0x11223344
// lost its first byte and answered 0), a digit too many or too few, another
// separator, digits that name no day or time of a calendar or clock. So is a
// date or time in a tag of fewer bits, which would keep only part of it.
// Nothing is written.
TEST(TagValueTest, DatesAndTimesOutsideTheirFormAreRefusedAndWriteNothing) {
  struct Refused {
    uint32_t type;
    int32_t end;
    const char* text;
  };
  const Refused cases[] = {
      {kTagTod, 37, "0x11223344"},
      {kTagTod, 37, "287454020"},  // 0x11223344 in decimal
      {kTagTod, 37, "112233"},
      {kTagTod, 37, "100:00:00"},
      {kTagTod, 37, "11:22:33:44"},
      {kTagTod, 37, "11:22:3"},
      {kTagTod, 37, "1:22:33"},
      {kTagTod, 37, "11:2a:33"},
      {kTagTod, 37, "11-22-33"},
      {kTagTod, 37, "-1:22:33"},
      {kTagTod, 37, ""},
      {kTagTod, 37, "2024-05-17"},
      {kTagDt, 77, "0x1122334455667788"},
      {kTagDt, 77, "1122-33-44-55:66:777"},
      {kTagDt, 77, "11122-33-44-55:66:77"},
      {kTagDt, 77, "1122-33-44 55:66:77"},
      {kTagDt, 77, "1122-33-44"},
      {kTagDt, 77, "11:22:33"},
      {kTagDate, 37, "0x20240517"},
      {kTagDate, 37, "20240517"},
      {kTagDate, 37, "2024-05-17-1"},
      {kTagDate, 37, "2024-5-17"},
      // The form, but no day or time there is.
      {kTagTod, 37, "25:00:00"},
      {kTagTod, 37, "24:00:00"},
      {kTagTod, 37, "23:60:00"},
      {kTagTod, 37, "23:59:60"},
      {kTagTod, 37, "99:99:99"},
      {kTagDate, 37, "2024-13-01"},
      {kTagDate, 37, "2024-00-10"},
      {kTagDate, 37, "2024-01-00"},
      {kTagDate, 37, "2024-02-30"},
      {kTagDate, 37, "2023-02-29"},
      {kTagDate, 37, "1900-02-29"},
      {kTagDate, 37, "2024-04-31"},
      {kTagDate, 37, "1122-33-44"},
      {kTagDt, 77, "2024-02-30-12:00:00"},
      {kTagDt, 77, "2024-02-29-24:00:00"},
      {kTagDt, 77, "2024-12-31-23:59:61"},
      {kTagDt, 77, "1122-33-44-55:66:77"},
      // Right digits, too few bits to hold them.
      {kTagTod, 27, "11:22:33"},
      {kTagDate, 17, "1122-33-44"},
      {kTagDt, 37, "1122-33-44-55:66:77"},
      {kTagDt, 67, "1122-33-44-55:66:77"},
  };
  for (const Refused& c : cases) {
    for (const uint8_t format : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " text '" << c.text << "' format " << int{format});
      std::vector<uint8_t> bytes = {0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5};
      const std::vector<uint8_t> before = bytes;
      EXPECT_EQ(WriteTagValue(MakeTag(c.type, 0, c.end, format), c.text, bytes), -1);
      EXPECT_EQ(bytes, before);
    }
  }
}

// Each whole unsigned type of the table (those that take a hexadecimal
// number; a STRING takes any text) takes the largest number its bits hold
// and refuses one more, writing nothing: a TIME holds 16 bits, as its tag
// does, and 70000 is no TIME.
TEST(TagValueTest, EachUnsignedTypeTakesWhatItsBitsHold) {
  int tried = 0;
  for (uint32_t type = 0; type < TagTypeTable.size(); ++type) {
    const uint32_t bits = TagTypeTable[type].bits;
    if ((bits != 8 && bits != 16 && bits != 32) || TagTypeTable[type].name == "STRING") continue;
    const auto end = static_cast<int32_t>((bits / 8 - 1) * 10 + 7);
    std::vector<uint8_t> probe(4, 0);
    if (WriteTagValue(MakeTag(type, 0, end, 0), "0x1", probe) != 0) continue;
    ++tried;
    SCOPED_TRACE(std::string(TagTypeTable[type].name));
    const uint64_t largest = (uint64_t{1} << bits) - 1;
    std::vector<uint8_t> bytes(4, 0);
    EXPECT_EQ(WriteTagValue(MakeTag(type, 0, end, 0), std::to_string(largest), bytes), 0);
    const std::vector<uint8_t> kept = bytes;
    EXPECT_EQ(WriteTagValue(MakeTag(type, 0, end, 0), std::to_string(largest + 1), bytes), -1);
    EXPECT_EQ(bytes, kept);
  }
  EXPECT_GT(tried, 0);
}

// A value the tag's type cannot hold is refused whole; cutting it to the
// tag's bits would put a number on the live output that nobody typed.
TEST(TagValueTest, ValuesTheTypeCannotHoldAreRefusedAndWriteNothing) {
  struct Refused {
    uint32_t type;
    int32_t start, end;
    const char* text;
  };
  const Refused cases[] = {
      {kTagWord, 0, 17, "70000"},
      {kTagWord, 0, 17, "-5"},
      {kTagWord, 0, 17, "0x10000"},
      {kTagInt, 0, 17, "40000"},
      {kTagInt, 0, 17, "-32769"},
      {kTagByte, 0, 7, "256"},
      {kTagByte, 0, 7, "0x1FF"},
      {kTagEbool, 0, 7, "-1"},
      {kTagUint, 0, 17, "0x1FFFF"},
      {kTagDword, 0, 37, "0x100000000"},
      {kTagUdint, 0, 37, "-1"},
      {kTagTime, 0, 37, "4294967296"},
      {kTagDint, 0, 37, "2147483648"},
      {kTagDint, 0, 37, "-2147483649"},
      {kTagWord, 0, 17, "12abc"},
      {kTagWord, 0, 17, "0x"},
      {kTagInt, 0, 17, ""},
      {kTagBool, 3, 3, "2"},
      {kTagBool, 3, 3, "yes"},
      {kTagBool, 3, 3, "truex"},
      {kTagBool, 3, 3, ""},
      // A REAL is a plain number as every REAL written: no letters, no
      // "nan" or "inf", no decimal comma, nothing past a REAL's range.
      {kTagReal, 0, 37, "abc"},
      {kTagReal, 0, 37, ""},
      {kTagReal, 0, 37, "1.5x"},
      {kTagReal, 0, 37, "1,5"},
      {kTagReal, 0, 37, "nan"},
      {kTagReal, 0, 37, "-inf"},
      {kTagReal, 0, 37, "0x10"},
      {kTagReal, 0, 37, "1e39"},
      {kTagReal, 0, 37, "+-1"},
      {kTagReal, 0, 37, "1e"},
      {kTagReal, 0, 37, "1 2"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " text '" << c.text << "'");
    std::vector<uint8_t> bytes = {0x5A, 0xA5, 0x5A, 0xA5};
    EXPECT_EQ(WriteTagValue(MakeTag(c.type, c.start, c.end, 0), c.text, bytes), -1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x5A, 0xA5, 0x5A, 0xA5}));
  }

  // The ends of each range still go through, blanks around the number too.
  const ReadCase fits[] = {
      {kTagWord, 0, 17, 0, {0xFF, 0xFF}, "65535"},
      {kTagInt, 0, 17, 0, {0x00, 0x80}, "-32768"},
      {kTagInt, 0, 17, 0, {0xFF, 0x7F}, " 32767 "},
      {kTagByte, 0, 7, 0, {0xFF}, "0xFF"},
      {kTagUint, 0, 17, 0, {0xFF, 0xFF}, "0xFFFF"},
      {kTagDint, 0, 37, 0, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
      {kTagDword, 0, 37, 0, {0xFF, 0xFF, 0xFF, 0xFF}, "0xFFFFFFFF"},
      // With or without a decimal point or an exponent.
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0x00, 0x40}, "2"},
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0x7A, 0x44}, "1e3"},
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0x00, 0xBF}, " -0.5 "},
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0x00, 0x3F}, "+.5"},
      {kTagReal, 0, 37, 0, {0x00, 0x00, 0x20, 0x40}, "2.5E0"},
  };
  for (const ReadCase& c : fits) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " text '" << c.text << "'");
    std::vector<uint8_t> bytes(c.bytes.size(), 0x5A);
    ASSERT_EQ(WriteTagValue(MakeTag(c.type, c.start, c.end, c.format), c.text, bytes), 0);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// A refusal names the value as given and what the type takes.
TEST(TagValueTest, ARefusalNamesTheValueAndWhatTheTypeTakes) {
  struct Case {
    uint32_t type;
    int32_t start, end;
    const char* text;
    int32_t result;
    const char* why;
  };
  const Case cases[] = {
      {kTagWord, 0, 17, "65536", -1,
       "\"65536\" is no WORD value (a whole number 0..65535, \"0x\" hexadecimal, a leading 0 octal, else decimal)"},
      {kTagInt, 0, 17, "1.5", -1, "\"1.5\" is no INT value (a whole decimal number -32768..32767)"},
      {kTagBool, 0, 0, "yes", -1, "\"yes\" is no BOOL value (true, false, 1 or 0)"},
      {kTagReal, 0, 37, "1e39", -1,
       "\"1e39\" is no REAL value (a plain number such as 2, -0.5 or 1e3, within the range of a 32-bit REAL)"},
      {kTagTod, 0, 37, "0x11223344", -1,
       "\"0x11223344\" is no TOD value (a time of day hh:mm:ss, each place a decimal digit)"},
      {kTagTod, 0, 27, "11:22:33", -1, "\"11:22:33\" does not fit the tag's 24 bits: a TOD takes 32"},
      {kTagTod, 0, 37, "25:00:00", -1,
       "\"25:00:00\" is no TOD value (a time of day hh:mm:ss, each place a decimal digit: 25 is no hour (0..23))"},
      {kTagDate, 0, 37, "2024-13-01", -1,
       "\"2024-13-01\" is no DATE value (a date yyyy-mm-dd, each place a decimal digit: 13 is no month (1..12))"},
      {kTagDate, 0, 37, "2024-02-30", -1,
       "\"2024-02-30\" is no DATE value (a date yyyy-mm-dd, each place a decimal digit: 30 is no day of 2024-02 "
       "(1..29))"},
      {kTagDint, 0, 77, "5", -17, "the tag's bytes 0..7 lie past the module's 4 bytes"},
      // A text longer than its STRING tag would be cut to the tag's bytes.
      {kTagString, 0, 17, "ABC", -1, "\"ABC\" does not fit the tag: it holds 2 bytes, not 3"},
      {kTagString, 10, 17, "AB", -1, "\"AB\" does not fit the tag: it holds 1 byte, not 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> bytes(4, 0);
    std::string why;
    EXPECT_EQ(WriteTagValue(MakeTag(c.type, c.start, c.end, 0), c.text, bytes, &why), c.result);
    EXPECT_EQ(why, c.why);
    // Refused, nothing is written.
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
  }
  // A text as long as its tag fills it, and reads back whole.
  std::vector<uint8_t> bytes(4, 0);
  const TagRecord string = MakeTag(kTagString, 0, 17, 0);
  ASSERT_EQ(WriteTagValue(string, "AB", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'A', 'B', 0, 0}));
  std::string text;
  ASSERT_EQ(FormatTagValue(string, bytes, text), 0);
  EXPECT_EQ(text, "AB");
}

// The hosting program sets the user's locale; tag values still show and
// take a decimal point, like every other value of the monitor.
TEST(TagValueTest, RealsUseAPointUnderAGermanLocale) {
  const pb::test::GermanLocale german;
  if (!german.active()) GTEST_SKIP() << "no German locale available";
  const TagRecord tag = MakeTag(kTagReal, 0, 37, 0);
  std::string text;
  ASSERT_EQ(FormatTagValue(tag, {0x00, 0x00, 0xC0, 0x3F}, text), 0);
  EXPECT_EQ(text, "    1.5000");
  std::vector<uint8_t> bytes(4, 0);
  ASSERT_EQ(WriteTagValue(tag, "2.25", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x40}));
}

TEST(TagValueTest, TagsPastTheModuleBytesTouchNothing) {
  std::vector<uint8_t> bytes = {1, 2, 3};
  std::string text = "old";
  const TagRecord dint = MakeTag(kTagDint, 0, 37, 0);
  EXPECT_EQ(FormatTagValue(dint, bytes, text), -17);
  EXPECT_EQ(text, "");
  EXPECT_EQ(WriteTagValue(dint, "5", bytes), -17);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  const TagRecord backwards = MakeTag(kTagByte, 17, 0, 0);
  EXPECT_EQ(FormatTagValue(backwards, bytes, text), -17);
  // A WORD over one byte at the end of the module reads no byte beyond it.
  const TagRecord shortWord = MakeTag(kTagWord, 20, 27, 0);
  EXPECT_EQ(FormatTagValue(shortWord, bytes, text), 0);
  EXPECT_EQ(text, "0x3");
  EXPECT_EQ(WriteTagValue(shortWord, "0x1234", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 0x34}));
}

}  // namespace
}  // namespace pb::test
