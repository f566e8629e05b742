// The one set of value checks that the set calls and the project file reader share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/ModuleRecord.h"
#include "gsd/TagRecord.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb::test {
namespace {

TEST(ValueChecks, AWholeNumberIsDigitsAndNothingElse) {
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"0", 0},
      {" 42\t", 42},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"6x", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(WholeNumber(text), expected) << '"' << text << '"';
}

TEST(ValueChecks, ARefusedNumberIsNamedAsItWasGiven) {
  const NumberField ttr{"TTR", 0, 2147483647};
  int64_t value = -1;
  EXPECT_EQ(NumberTextRefusal("300", ttr, value), "");
  EXPECT_EQ(value, 300);
  const std::pair<const char*, const char*> refusals[] = {
      {"99999999999999999999999", "TTR 99999999999999999999999 is outside 0..2147483647"},
      {"2147483648", "TTR 2147483648 is outside 0..2147483647"},
      {"-1", "TTR -1 is outside 0..2147483647"},
      {"3x", "TTR \"3x\" is not a whole number"},
      {"", "TTR \"\" is not a whole number"},
  };
  for (const auto& [text, reason] : refusals) EXPECT_EQ(NumberTextRefusal(text, ttr, value), reason) << text;
  EXPECT_EQ(value, 300);  // nothing taken
  // A long text is named by its beginning.
  const std::string why = NumberTextRefusal(std::string(5000, 'a'), ttr, value);
  EXPECT_FALSE(why.empty());
  EXPECT_LT(why.size(), 100u);

  bool flag = false;
  EXPECT_EQ(FlagTextRefusal(" 1 ", "watchdog", flag), "");
  EXPECT_TRUE(flag);
  for (const char* text : {"", "2", "no", "10", "1x", "-0"})
    EXPECT_NE(FlagTextRefusal(text, "watchdog", flag), "") << text;
}

TEST(ValueChecks, TextsUpToTheBound) {
  EXPECT_EQ(ProjectTextRefusal("slave comment", std::string(PBCORE_TEXT_BOUND, 'c')), "");
  EXPECT_EQ(ProjectTextRefusal("slave comment", std::string(PBCORE_TEXT_BOUND + 1, 'c')),
            "slave comment of 8193 characters is longer than 8192");
  for (const char* name : {"", "Lamp,1", "a@b", "x;y"}) EXPECT_NE(TagNameRefusal(name), "") << name;
  EXPECT_EQ(TagNameRefusal("Motor 1"), "");
  for (int64_t address : {-1, 127, 263}) EXPECT_NE(StationAddressRefusal("station address", address), "");
  EXPECT_EQ(StationAddressRefusal("station address", 126), "");
}

TagRecord Tag(uint32_t type, int32_t start, int32_t end) {
  TagRecord t;
  t.Type = type;
  t.SetStartPos(start);
  t.SetEndPos(end);
  return t;
}

TEST(ValueChecks, ATagLiesInItsModuleAndHoldsItsType) {
  ModuleRecord module;
  module.InputBytes = 2;
  module.OutputBytes = 4;
  struct Case {
    uint32_t type;
    int32_t start, end;
    bool input, array, taken;
  };
  constexpr uint32_t kBool = 1, kByte = 2, kDint = 4, kString = 10, kWord = 15, kEmpty = 0;
  const Case cases[] = {
      {kBool, 17, 17, true, false, true},     // the last input bit
      {kBool, 20, 20, true, false, false},    // past two input bytes
      {kWord, 50, 67, true, false, false},    // 5..6 on a 2-byte module
      {kWord, 0, 17, true, false, true},      //
      {kWord, 20, 37, false, false, true},    // the outputs have four bytes
      {kBool, 17, 0, true, false, false},     // 1.7..0.0 reversed
      {kBool, 0, 17, true, false, false},     // a BOOL over 16 bits
      {kBool, 0, 17, true, true, true},       // ... marked as an array of 16
      {kBool, 14, 23, false, true, true},     // ... of 8 from mid-byte, on the outputs
      {kBool, 14, 23, true, true, false},     // ... but not past the two input bytes
      {kByte, 0, 3, true, false, true},       // a nibble is held masked
      {kByte, 0, 17, true, false, false},     // two bytes are no BYTE
      {kByte, 0, 17, true, true, true},       // ... but an array of two
      {kDint, 0, 17, true, true, true},       // narrower than its type
      {kWord, 0, 4, true, true, true},        //
      {kString, 0, 17, true, false, true},    // a STRING is whole bytes
      {kString, 0, 4, false, false, true},    //
      {kString, 0, 12, false, false, false},  // 11 bits are no whole byte
      {kEmpty, 0, 37, false, false, true},    // no width to hold to
  };
  for (const Case& c : cases) {
    const TagRecord tag = Tag(c.type, c.start, c.end);
    const std::string why = TagRefusal(tag, &module, c.input ? 0 : 1, c.array);
    EXPECT_EQ(why.empty(), c.taken) << c.type << " " << c.start << ".." << c.end << ": " << why;
  }
  // Bytes not known yet (their GSD file missing): the width alone is judged.
  EXPECT_EQ(TagRefusal(Tag(kWord, 50, 67), nullptr, 0, false), "");
  EXPECT_NE(TagRefusal(Tag(kByte, 50, 67), nullptr, 0, false), "");
}

// A refusal names the type with the article its sound takes.
TEST(ValueChecks, ATagWidthRefusalNamesItsType) {
  EXPECT_EQ(TagWidthRefusal(Tag(8, 0, 20), false), "an INT tag holds 16 bits, not 17 (tag 0.0..2.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(7, 0, 10), false), "an EBOOL tag holds 8 bits, not 9 (tag 0.0..1.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(13, 0, 40), false), "an UDINT tag holds 32 bits, not 33 (tag 0.0..4.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(14, 0, 20), true), "an UINT tag holds 16 bits per element, not 17 (tag 0.0..2.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(15, 0, 20), false), "a WORD tag holds 16 bits, not 17 (tag 0.0..2.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(1, 0, 1), false), "a BOOL tag holds 1 bit, not 2 (tag 0.0..0.1)");
  // A STRING is counted in whole bytes, however many.
  EXPECT_EQ(TagWidthRefusal(Tag(10, 0, 10), false), "a STRING tag holds whole bytes, not 9 bits (tag 0.0..1.0)");
  EXPECT_EQ(TagWidthRefusal(Tag(10, 0, 20), true), "a STRING tag holds whole bytes, not 17 bits (tag 0.0..2.0)");
}

GsdLibraryEntry Station(uint32_t modular, uint32_t offset, uint8_t maxModule) {
  GsdLibraryEntry e;
  e.FileName = "rack.gsd";
  e.MODULAR_STATION = modular;
  e.MODUL_OFFSET = offset;
  e.MAX_MODULE = maxModule;
  return e;
}

TEST(ValueChecks, ModulesStandInTheSlotsTheirFileOffers) {
  struct Case {
    uint32_t modular, offset;
    uint8_t maxModule;
    int64_t position;
    bool taken;
    const char* reason;    // a part of the refusal's text
    const char* keywords;  // what the load note names after it
  };
  const Case cases[] = {
      {1, 1, 8, 1, false, "the slots of mod.gsd begin at 1", "Modul_Offset"},  // slot 0 is shown by no list
      {1, 1, 8, 2, true, "", ""},
      {1, 1, 8, 9, true, "", ""},
      {1, 1, 8, 10, false, "mod.gsd takes at most 8 modules, in slots 1..8", "Max_Module"},
      {1, 0, 1, 2, false, "mod.gsd takes at most 1 module, in slot 0", "Max_Module"},
      {1, 0, 8, 1, true, "", ""},
      {0, 1, 1, 1, true, "", ""},  // a compact station's one module stands first whatever the offset
      {0, 0, 1, 2, false, "is a compact station of one module", "Modular_Station 0"},
      {1, 0, 0, 1, false, "offers no module slot", "Max_Module 0"},
      {1, 4000000000u, 255, 4000000001, true, "", ""},
  };
  for (const Case& c : cases) {
    GsdLibraryEntry e = Station(c.modular, c.offset, c.maxModule);
    e.FileName = "mod.gsd";
    std::string keywords;
    const std::string why = ModuleSlotRefusal(e, c.position, "DI 8", &keywords);
    EXPECT_EQ(why.empty(), c.taken) << c.position << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // The refusal is the dialogs' words alone: the file's keywords go to the note.
    EXPECT_EQ(keywords, c.keywords) << why;
    EXPECT_EQ(why.find('('), std::string::npos) << why;
  }
  // The check over a whole list: empty slots stand anywhere.
  ModuleRecord di;
  di.Name = "DI 8";
  const GsdLibraryEntry rack = Station(1, 1, 2);
  EXPECT_EQ(ModulePositionsRefusal(rack, {ModuleRecord{}, di, di}), "");
  EXPECT_EQ(ModulePositionsRefusal(rack, {di, ModuleRecord{}}),
            "module \"DI 8\" in slot 0: the slots of rack.gsd begin at 1");
  EXPECT_NE(ModulePositionsRefusal(rack, {ModuleRecord{}, di, di, di}), "");
}

ExtUserPrmData Parameter(uint8_t type, uint8_t kind, int64_t minimum, int64_t maximum) {
  ExtUserPrmData d;
  d.Name = "P";
  d.DataType = type;
  d.ValueKind = kind;
  d.Minimum = minimum;
  d.Maximum = maximum;
  return d;
}

TEST(ValueChecks, AParameterValueIsAWholeNumberOfItsRangeListOrTexts) {
  ExtUserPrmData list = Parameter(dtkw::UNSIGNED8, kPrmValueList, 0, 0);
  list.AllowedValues = {0, 1, 2};
  ExtUserPrmData signedList = Parameter(dtkw::SIGNED16, kPrmValueList, 0, 0);
  signedList.AllowedValues = {0xFFFFFFFEu, 5};  // -2 and 5
  ExtUserPrmData area = Parameter(dtkw::BITAREA, kPrmValueRange, 0, 7);
  area.FirstBit = 4;
  area.LastBit = 6;
  ExtUserPrmData textsArea = Parameter(dtkw::BITAREA, kPrmValueTexts, 0, 3);
  textsArea.LastBit = 1;
  PrmText texts;
  texts.Values = {0, 1, 3};
  struct Case {
    ExtUserPrmData def;
    const PrmText* texts;
    double value;
    std::optional<int32_t> stored;
  };
  const Case cases[] = {
      {Parameter(dtkw::UNSIGNED16, kPrmValueRange, 0, 32767), nullptr, 40000, std::nullopt},
      {Parameter(dtkw::UNSIGNED16, kPrmValueRange, 0, 32767), nullptr, 32767, 32767},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, 1255, std::nullopt},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, 0, std::nullopt},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, -1.5, std::nullopt},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, 3.9, std::nullopt},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, std::nan(""), std::nullopt},
      {Parameter(dtkw::UNSIGNED8, kPrmValueRange, 1, 255), nullptr, HUGE_VAL, std::nullopt},
      {list, nullptr, 77, std::nullopt},
      {list, nullptr, 2, 2},
      {signedList, nullptr, -2, -2},
      {signedList, nullptr, 65534, std::nullopt},  // the pattern of -2 is no value of a SIGNED16
      {Parameter(dtkw::SIGNED8, kPrmValueRange, -100, 100), nullptr, -1, -1},
      {Parameter(dtkw::UNSIGNED32, kPrmValueRange, 0, 4294967295), nullptr, 4000000000.0,
       static_cast<int32_t>(4000000000u)},
      {Parameter(dtkw::UNSIGNED32, kPrmValueRange, 0, 4294967295), nullptr, 4294967296.0, std::nullopt},
      {area, nullptr, 7, 7},
      {area, nullptr, 8, std::nullopt},  // three bits
      {Parameter(dtkw::BIT, kPrmValueRange, 0, 1), nullptr, 5, std::nullopt},
      {textsArea, &texts, 2, std::nullopt},
      {textsArea, &texts, 3, 3},
      {textsArea, nullptr, 2, 2},  // texts not found: the range holds it
  };
  for (const Case& c : cases) {
    int32_t stored = 12345;
    const std::string why = UserPrmValueRefusal(c.def, c.texts, c.value, stored);
    EXPECT_EQ(why.empty(), c.stored.has_value()) << c.value << " type " << int{c.def.DataType};
    if (c.stored) {
      EXPECT_EQ(stored, *c.stored);
    } else {
      EXPECT_EQ(stored, 12345);
      EXPECT_EQ(why.rfind("parameter \"P\": ", 0), 0u) << why;
    }
  }
}

// A refused value is named as the parameter list shows it, by its text where
// it has one, with the values the file allows as the row's drop-down offers
// them. A revised file that narrows the range beside its texts allows only the
// texts within it.
TEST(ValueChecks, AParameterRefusalNamesTheValuesTheFileAllows) {
  ExtUserPrmData delay = Parameter(dtkw::BITAREA, kPrmValueTexts, 0, 2);
  delay.Name = "Input delay";
  delay.LastBit = 1;
  PrmText delays;
  delays.Values = {0, 1, 2};
  delays.Texts = {"1 ms", "3 ms", "10 ms"};
  ExtUserPrmData narrowed = delay;
  narrowed.Maximum = 1;
  ExtUserPrmData list = Parameter(dtkw::SIGNED16, kPrmValueList, 0, 0);
  list.AllowedValues = {0xFFFFFFFEu, 5};  // -2 and 5
  ExtUserPrmData many = Parameter(dtkw::UNSIGNED8, kPrmValueList, 0, 0);
  for (uint32_t v = 1; v <= 12; ++v) many.AllowedValues.push_back(v);
  struct Case {
    const ExtUserPrmData& def;
    const PrmText* texts;
    double value;
    const char* reason;  // empty: taken
  };
  const Case cases[] = {
      {delay, &delays, 2, ""},
      {narrowed, &delays, 1, ""},
      {narrowed, &delays, 2, "parameter \"Input delay\": \"10 ms\" is no longer allowed; allowed: \"1 ms\", \"3 ms\""},
      {narrowed, &delays, 3, "parameter \"Input delay\": 3 has no text; allowed: \"1 ms\", \"3 ms\""},
      {list, nullptr, 4, "parameter \"P\": 4 is not allowed; allowed: -2, 5"},
      {many, nullptr, 13, "parameter \"P\": 13 is not allowed; allowed: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more"},
  };
  for (const Case& c : cases) {
    int32_t stored = 0;
    EXPECT_EQ(UserPrmValueRefusal(c.def, c.texts, c.value, stored), c.reason) << c.value;
  }
  EXPECT_TRUE(TextValueAllowed(narrowed, 1));
  EXPECT_FALSE(TextValueAllowed(narrowed, 2));
  // A file without a range beside its texts allows every text's value.
  EXPECT_TRUE(TextValueAllowed(Parameter(dtkw::BITAREA, kPrmValueTexts, 0, 0), 2));
  EXPECT_EQ(AllowedValuesText(narrowed, &delays), "\"1 ms\", \"3 ms\"");
}

}  // namespace
}  // namespace pb::test
