// The text forms of process data, both ways.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/RealText.h"
#include "core/tests/GermanLocale.h"
#include "online/ValueText.h"

namespace {

using namespace pb;
using namespace pb::online;
using Bytes = std::vector<uint8_t>;

Bytes Parse(std::string_view text, int32_t format, int32_t* count = nullptr) {
  Bytes out;
  const int32_t n = TextToBytes(text, format, out);
  if (count != nullptr) *count = n;
  return out;
}

TEST(ValueText, EachFormatRendersItsElementsWithoutTheLastSeparator) {
  const Bytes bytes = {0x0A, 0xFF};
  EXPECT_EQ(BytesToText(bytes, VTYPE_HEX), "0x0A;0xFF");
  EXPECT_EQ(BytesToText(bytes, VTYPE_DEZ), "10;255");
  EXPECT_EQ(BytesToText(bytes, VTYPE_BOOL), "True ;True ");
  EXPECT_EQ(BytesToText(Bytes{0x00, 0x01}, VTYPE_BOOL), "False;True ");
  EXPECT_EQ(BytesToText(bytes, VTYPE_BIN), "00001010;11111111");
  EXPECT_EQ(BytesToText(Bytes{'A', 0, 'B'}, VTYPE_STR), std::string("A\0B", 3));
  EXPECT_EQ(BytesToText(Bytes{}, VTYPE_HEX), "");
  EXPECT_EQ(BytesToText(bytes, 6), "");
  EXPECT_EQ(BytesToText(bytes, -1), "");
}

TEST(ValueText, RealsAreTenWideWithFourDecimalsAndAShortGroupIsFilledWithZeros) {
  EXPECT_EQ(BytesToText(Bytes{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0xC1}, VTYPE_REAL), "    1.5000;  -10.0000");
  // Five bytes: the second value is byte 5 and three zero bytes (a tiny denormal).
  EXPECT_EQ(BytesToText(Bytes{0x00, 0x00, 0xC0, 0x3F, 0x01}, VTYPE_REAL), "    1.5000;    0.0000");
  // Wider than ten characters stays whole.
  EXPECT_EQ(pb::FormatReal(123456789.0), "123456789.0000");
}

TEST(ValueText, RealsUseAPointUnderAGermanLocale) {
  const pb::test::GermanLocale german;
  if (!german.active()) GTEST_SKIP() << "no German locale available";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale really writes a comma
  EXPECT_EQ(BytesToText(Bytes{0x00, 0x00, 0xC0, 0x3F}, VTYPE_REAL), "    1.5000");
  EXPECT_EQ(Parse("2.25", VTYPE_REAL), (Bytes{0x00, 0x00, 0x10, 0x40}));
}

TEST(ValueText, FieldsAreSplitAtEverySeparatorAndEmptyOnesSkipped) {
  int32_t n = 0;
  EXPECT_EQ(Parse("0x01, 2;0X3@ff", VTYPE_HEX, &n), (Bytes{0x01, 0x02, 0x03, 0xFF}));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Parse("\t1\n\n2  ;;3", VTYPE_DEZ, &n), (Bytes{1, 2, 3}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Parse("", VTYPE_HEX, &n), Bytes{});
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Parse("1;2", 9, &n), Bytes{});
  EXPECT_EQ(n, 0);
}

TEST(ValueText, ParsingRulesOfEachFormat) {
  struct Case {
    const char* text;
    int32_t format;
    Bytes bytes;
    int32_t count;
  };
  const Case cases[] = {
      {"101", VTYPE_BIN, {0x05}, 1},
      {"111111111", VTYPE_BIN, {0xFF}, 1},  // only the last eight digits count
      {"1x01", VTYPE_BIN, {0x01}, 1},       // reading backwards stops at the x
      {"true FALSE yes true", VTYPE_BOOL, {1, 0}, 2},
      {"Trueish", VTYPE_BOOL, {1}, 1},
      {"300 -1 12abc x", VTYPE_DEZ, {44, 255, 12, 0}, 4},
      {"0xg1", VTYPE_HEX, {0x00}, 1},          // a non-hex character stores 0
      {"0x1234567890", VTYPE_HEX, {0xFF}, 1},  // ten digits store 0xFF
      {"123456789", VTYPE_HEX, {0x89}, 1},     // nine digits are still a number
      {"1.5 -10", VTYPE_REAL, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0xC1}, 2},
      {"+2.25 junk", VTYPE_REAL, {0x00, 0x00, 0x10, 0x40, 0, 0, 0, 0}, 2},
      {"A;B", VTYPE_STR, {'A', ';', 'B'}, 3},
  };
  for (const Case& c : cases) {
    int32_t n = 0;
    EXPECT_EQ(Parse(c.text, c.format, &n), c.bytes) << c.text;
    EXPECT_EQ(n, c.count) << c.text;
  }
}

TEST(ValueText, RenderingAndParsingGiveBackTheSameBytesInEveryFormat) {
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  for (int32_t format : {VTYPE_HEX, VTYPE_BIN, VTYPE_DEZ, VTYPE_STR}) {
    EXPECT_EQ(Parse(BytesToText(all, format), format), all) << format;
  }
  const Bytes flags = {0, 1, 0, 1, 1};
  EXPECT_EQ(Parse(BytesToText(flags, VTYPE_BOOL), VTYPE_BOOL), flags);
  const Bytes reals = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0xC1, 0x00, 0x40, 0x1C, 0x46};
  EXPECT_EQ(Parse(BytesToText(reals, VTYPE_REAL), VTYPE_REAL), reals);
}

// A REAL written by value format is read as every REAL written (a REAL tag's
// value too): a plain number with or without a decimal point or an exponent.
TEST(ValueText, AWrittenRealIsAPlainNumberWithOrWithoutPointOrExponent) {
  const ParsedValues taken = ParseValuesWithReason("2 1e3;-0.5,.5\t2.5E-1", VTYPE_REAL);
  ASSERT_TRUE(taken.bytes.has_value()) << taken.reason;
  EXPECT_EQ(*taken.bytes, (Bytes{0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x7A, 0x44, 0x00, 0x00,
                                 0x00, 0xBF, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E}));
  for (const char* text : {"nan", "inf", "-infinity", "1e39", "-1e39", "1.5x", "0x10", "1e", ".", "-", "+-2"}) {
    const ParsedValues refused = ParseValuesWithReason(std::string("1.0;") + text, VTYPE_REAL);
    EXPECT_FALSE(refused.bytes.has_value()) << text;
    EXPECT_EQ(refused.reason, std::string("value 2 \"") + text +
                                  "\" is no REAL number (a plain number such as 2, -0.5 or 1e3, within the range of a "
                                  "32-bit REAL)");
  }
  // The largest REAL and the smallest step still go through.
  EXPECT_EQ(RealOfText("3.4028234e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(RealOfText("-1e-45"), -std::numeric_limits<float>::denorm_min());
}

// A comma between two digits is a decimal comma, which a REAL does not take:
// "2,5" is refused whole, never written as the two values 2 and 5. A comma
// beside a blank, a sign or a point still separates values, as in every format.
TEST(ValueText, ARealWithADecimalCommaIsRefusedNotReadAsTwoValues) {
  for (const auto& [text, shown] : {std::pair{"2,5", "2,5"}, {"1.0; -12,75e1", "-12,75e1"}, {"0,5,7", "0,5,7"}}) {
    const ParsedValues refused = ParseValuesWithReason(text, VTYPE_REAL);
    EXPECT_FALSE(refused.bytes.has_value()) << text;
    EXPECT_EQ(refused.reason, std::string("\"") + shown +
                                  "\" holds a decimal comma: a REAL takes a decimal point (2.5), and values are "
                                  "separated by \";\" or a blank");
  }
  for (const char* text : {"2, 5", "2,-5", "2,.5"})
    EXPECT_EQ(ParseValuesWithReason(text, VTYPE_REAL).bytes.value_or(Bytes{}).size(), 8u) << text;
  // Bytes of the other formats are whole numbers: there a comma separates.
  EXPECT_EQ(Parse("2,5", VTYPE_DEZ), (Bytes{2, 5}));
}

TEST(ValueText, AnInputTextIsReadForAt8191Characters) {
  const std::string text(9000, 'x');
  EXPECT_EQ(Parse(text, VTYPE_STR).size(), 8191u);
}

}  // namespace
