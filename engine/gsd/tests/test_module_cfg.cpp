// Decoding configuration bytes into input and output byte counts.
#include <gtest/gtest.h>

#include "gsd/ModuleRecord.h"

namespace pb {
namespace {

struct CfgCase {
  const char* name;
  std::vector<uint8_t> cfg;
  int32_t result;
  // After a failed walk these hold partial results: the failing identifier is counted, and {0x13,
  // 0xC0, 0x01} keeps the 2 output bytes whose length came before the missing one.
  uint32_t identifiers, in, out;
};

TEST(ModuleCfgData, Analyze) {
  // Each 0x5F adds 32 input bytes: seven give 224, and the eighth, which would make 256, is
  // counted but not added.
  std::vector<uint8_t> eightTimes32(8, 0x5F);
  const std::vector<CfgCase> cases = {
      {"general in and out", {0x13, 0x23}, 1, 2, 4, 4},
      {"words, both directions, consistency bit", {0xF1}, 1, 1, 4, 4},
      {"special: outputs then inputs, two maker bytes", {0xC2, 0x41, 0x05, 0xAA, 0xBB}, 1, 1, 6, 4},
      {"special: inputs only", {0x40, 0x3F}, 1, 1, 64, 0},
      {"special: outputs only, words", {0x80, 0x7F}, 1, 1, 0, 128},
      {"empty slot identifier", {0x00}, 1, 1, 0, 0},
      {"no bytes", {}, 1, 0, 0, 0},
      {"inputs above 244 stop the walk", eightTimes32, -1, 8, 224, 0},
      {"length byte missing", {0x13, 0xC0, 0x01}, -1, 2, 4, 2},
      {"maker bytes missing", {0x03, 0x10}, -1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    ModuleRecord m;
    m.CfgData = c.cfg;
    EXPECT_EQ(m.AnalyzeCfgData(), c.result) << c.name;
    EXPECT_EQ(m.IdentifierCount, c.identifiers) << c.name;
    EXPECT_EQ(m.InputBytes, c.in) << c.name;
    EXPECT_EQ(m.OutputBytes, c.out) << c.name;
  }
}

TEST(ModuleCfgData, DecodeOneIdentifierAtATime) {
  ModuleRecord m;
  m.CfgData = {0x13, 0xC2, 0x41, 0x05, 0xAA, 0xBB, 0x23, 0xC0};
  // Nonzero starts show that each call overwrites both counts instead of adding to them.
  uint32_t in = 9, out = 9;
  EXPECT_EQ(m.DecodeCfgIdentifier(0, in, out), 1);
  EXPECT_EQ(in, 4u);
  EXPECT_EQ(out, 0u);
  // The result is the index of the next identifier: 1 plus the header, two length bytes and two
  // maker bytes gives 6.
  EXPECT_EQ(m.DecodeCfgIdentifier(1, in, out), 6);
  EXPECT_EQ(in, 6u);
  EXPECT_EQ(out, 4u);
  EXPECT_EQ(m.DecodeCfgIdentifier(6, in, out), 7);
  EXPECT_EQ(in, 0u);
  EXPECT_EQ(out, 4u);
  EXPECT_EQ(m.DecodeCfgIdentifier(7, in, out), -1);  // its length bytes lie past the end
  // At or past the end the answer is 0, distinct from -1 for a bad index or cut-off identifier.
  EXPECT_EQ(m.DecodeCfgIdentifier(8, in, out), 0);
  EXPECT_EQ(m.DecodeCfgIdentifier(100, in, out), 0);
  EXPECT_EQ(m.DecodeCfgIdentifier(-1, in, out), -1);
}

TEST(ModuleCfgData, ByteListString) {
  // Three padded digits per byte, with '@' after the last one too.
  EXPECT_EQ(ByteListString({0x13, 0x23, 0, 255}), "019@035@000@255@");
  EXPECT_EQ(ByteListString({}), "");
}

}  // namespace
}  // namespace pb
