/*
 * Checks the two field splitters and the integer reader against tables of inputs and expected
 * results. A failed row prints its input text, so the case can be found without a debugger.
 */
#include <gtest/gtest.h>

#include "core/Fields.h"

namespace {

using Fields = std::vector<std::string>;

TEST(SplitFields, RunsOfDelimitersGiveNoEmptyField) {
  struct Case {
    std::string text, delimiters;
    Fields expected;
  } cases[] = {
      {"a@b,c", "@,", {"a", "b", "c"}},
      {"@@a,,;b@", "@,;", {"a", "b"}},
      {"@,;", "@,;", {}},
      {"", "@", {}},
      {"a b", "@", {"a b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pb::SplitFields(c.text, c.delimiters), c.expected) << c.text;
}

// A "0" stands in only where the same delimiter comes twice in a row. In "a;;b@@c" both pairs give
// one, while "@;" in "a@;b" gives none.
TEST(SplitFieldsKeepEmpty, EmptyFieldsBetweenEqualDelimitersReadAsZero) {
  struct Case {
    std::string text, delimiters;
    Fields expected;
  } cases[] = {
      {"a@b@c", "@", {"a", "b", "c"}},
      {"a@@c", "@", {"a", "0", "c"}},
      {"a@@@d", "@", {"a", "0", "0", "d"}},
      {"@a@", "@", {"a"}},  // leading and trailing delimiters give nothing
      {"@@a", "@", {"0", "a"}},
      {"a@;b", "@;", {"a", "b"}},  // different delimiters: plain tokenizer
      {"a;;b@@c", "@;", {"a", "0", "b", "0", "c"}},
      {"", "@", {}},
      {"abc", "@", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pb::SplitFieldsKeepEmpty(c.text, c.delimiters), c.expected) << c.text;
}

// Reading stops at the first character that doesn't fit, a blank after the sign included, and
// values beyond 32 bits stop at the nearest limit.
TEST(ParseIntPrefix, ReadsLikeADecimalPrefix) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {{"42", 42},          {"  17abc", 17}, {"-5", -5},   {"+8", 8},  {"abc", 0},
               {"", 0},             {"-", 0},        {" - 3", 0},  {"007", 7}, {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(pb::ParseIntPrefix(c.text), c.value) << c.text;
}

}  // namespace
