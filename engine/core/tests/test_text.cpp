/*
 * Checks how caller buffers are read and written, how an answer too long for its buffer is kept,
 * how formatted texts are built and how exceptions become a return code. The buffers are filled
 * with '#' so that a write beyond the allowed end shows.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "abi/Barrier.h"
#include "core/Format.h"
#include "core/Text.h"
#include "state/Engine.h"

namespace {

// The shortest of length, capacity and first NUL wins. With capacity 2 both readers give "he";
// with length 0 only ReadTextToNul still finds "hello".
TEST(TransferText, ReadStopsAtLengthNulAndCapacity) {
  char raw[] = "hello\0world";
  PbcoreText t{raw, 3, 11};
  EXPECT_EQ(pb::ReadText(&t), "hel");
  t.length = 11;
  EXPECT_EQ(pb::ReadText(&t), "hello");
  t.capacity = 2;
  EXPECT_EQ(pb::ReadText(&t), "he");
  EXPECT_EQ(pb::ReadTextToNul(&t), "he");
  t.capacity = 11;
  t.length = 0;
  EXPECT_EQ(pb::ReadText(&t), "");
  EXPECT_EQ(pb::ReadTextToNul(&t), "hello");
  EXPECT_EQ(pb::ReadText(nullptr), "");
}

TEST(TransferText, WriteTruncatesAndTerminates) {
  std::vector<char> raw(6, '#');
  PbcoreText t{raw.data(), 0, 3};
  EXPECT_EQ(pb::WriteText(&t, "abcdef"), 3);
  EXPECT_EQ(std::string(raw.data()), "abc");
  // Capacity 3 puts the NUL in raw[3], so raw[4] is untouched.
  EXPECT_EQ(raw[4], '#');
  EXPECT_EQ(pb::WriteText(&t, ""), 0);
  EXPECT_EQ(raw[0], '\0');
}

TEST(TransferText, AnAnswerThatDoesNotFitIsKeptWholeForTheRunningCallOnly) {
  pb::KeptAnswer answer;
  std::vector<char> raw(4, '#');
  PbcoreText t{raw.data(), 0, 3};
  pb::WriteText(&t, "abcdef");
  EXPECT_FALSE(answer.kept);  // outside an export nothing is kept
  {
    pb::AnswerScope call(answer);
    EXPECT_EQ(pb::WriteText(&t, "abcdef"), 3);
    EXPECT_EQ(std::string(raw.data()), "abc");
    ASSERT_TRUE(answer.kept);
    EXPECT_EQ(answer.text, "abcdef");
    {
      // A call the message pump makes meanwhile starts afresh.
      pb::AnswerScope nested(answer);
      // Opening the nested scope has already dropped the outer call's "abcdef".
      EXPECT_FALSE(answer.kept);
      pb::WriteText(&t, "ab");
      EXPECT_FALSE(answer.kept);
    }
    // The nested scope's end put the outer one back, so this long answer is kept again.
    pb::WriteText(&t, "uvwxyz");
    EXPECT_EQ(answer.text, "uvwxyz");
  }
  pb::WriteText(&t, "123456");
  // With no scope open, the write above could not replace the kept text.
  EXPECT_EQ(answer.text, "uvwxyz");

  std::vector<char> room(8, '#');
  PbcoreText r{room.data(), 0, 4};
  // Returns the whole length, 6, although only 4 characters fit; a caller can tell from it how
  // much room to offer next.
  EXPECT_EQ(pb::WriteKeptAnswer(answer, &r), 6);
  EXPECT_EQ(std::string(room.data()), "uvwx");
  EXPECT_EQ(r.length, 4);
  r.capacity = 7;
  EXPECT_EQ(pb::WriteKeptAnswer(answer, &r), 6);
  EXPECT_EQ(std::string(room.data()), "uvwxyz");
  { pb::AnswerScope next(answer); }
  // A mark to show that the buffer is left alone when nothing is kept.
  room[0] = 'q';
  EXPECT_EQ(pb::WriteKeptAnswer(answer, &r), 0);
  EXPECT_EQ(room[0], 'q');
}

std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = pb::FormattedText(format, args);
  va_end(args);
  return text;
}

TEST(TransferText, FormattedTextsAreWholeHoweverLong) {
  EXPECT_EQ(Formatted("(%d) %s OK!", 3, "IO"), "(3) IO OK!");
  const std::string name(20000, 'n');
  EXPECT_EQ(Formatted("(%d) %s OK!", 3, name.c_str()), "(3) " + name + " OK!");
  EXPECT_EQ(Formatted("%s", std::string(511, 'x').c_str()), std::string(511, 'x'));
  EXPECT_EQ(Formatted("%s", std::string(512, 'y').c_str()), std::string(512, 'y'));
}

TEST(Barrier, AnyExceptionBecomesMinus25AndIsNoted) {
  // Clears earlier error text, so "boom" below must come from this throw.
  pb::ResetEngineForTests();
  EXPECT_EQ(pb::Guarded("Probe", []() -> int32_t { throw std::runtime_error("boom"); }), -25);
  EXPECT_NE(pb::GetEngine().error.Snapshot().lastErrorText.find("boom"), std::string::npos);
  // An exception not derived from std::exception must be caught as well.
  EXPECT_EQ(pb::Guarded("Probe", []() -> int32_t { throw 5; }), -25);
  EXPECT_EQ(pb::Guarded("Probe", []() -> int32_t { return 7; }), 7);
}

}  // namespace
