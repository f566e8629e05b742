// Building the final user parameter bytes from constants and structured values,
// and reading the values back.
#include <gtest/gtest.h>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/ModuleRecord.h"

namespace pb {
namespace {

using Bytes = std::vector<uint8_t>;

ExtUserPrmData Def(uint32_t ref, uint8_t type, uint8_t first = 0, uint8_t last = 0) {
  ExtUserPrmData d;
  d.ReferenceNumber = ref;
  d.DataType = type;
  d.FirstBit = first;
  d.LastBit = last;
  return d;
}

class UserPrmTest : public ::testing::Test {
 protected:
  UserPrmTest() {
    entry.ExtUserPrmDatas = {Def(1, dtkw::UNSIGNED16),      Def(2, dtkw::BITAREA, 4, 6), Def(3, dtkw::BIT, 7),
                             Def(4, dtkw::SIGNED16),        Def(5, dtkw::SIGNED8),       Def(6, dtkw::UNSIGNED32),
                             Def(7, dtkw::SIGNED32),        Def(8, dtkw::UNSIGNED8),     Def(9, kNoPrmDataType),
                             Def(10, dtkw::BITAREA, 40, 50)};
  }
  ModuleRecord With(Bytes constant, std::vector<ExtUserPrmDataValue> values) {
    ModuleRecord m;
    m.m_ExtUserPrmDataConst = std::move(constant);
    m.ExtUserPrmDataObjectRef = std::move(values);
    m.BuildFinalUserPrmData(entry, true);
    return m;
  }
  GsdLibraryEntry entry;
};

TEST_F(UserPrmTest, BuildsFromConstantsAndValues) {
  EXPECT_EQ(With({0, 0, 0, 0}, {{1, 1, 0x1234}, {3, 2, 5}}).m_FinalUserPrmData, Bytes({0x00, 0x12, 0x34, 0x50}));

  ModuleRecord bit = With({0x0F}, {{0, 3, 1}});
  EXPECT_EQ(bit.m_FinalUserPrmData, Bytes({0x8F}));
  bit.ExtUserPrmDataObjectRef[0].Value = 0;
  bit.BuildFinalUserPrmData(entry, false);  // patches the bytes in place
  EXPECT_EQ(bit.m_FinalUserPrmData, Bytes({0x0F}));

  EXPECT_EQ(With({}, {{0, 4, -2}}).m_FinalUserPrmData, Bytes({0xFF, 0xFE}));
  EXPECT_EQ(With({}, {{1, 6, 0x01020304}}).m_FinalUserPrmData, Bytes({0, 1, 2, 3, 4}));
  EXPECT_EQ(With({}, {{0, 5, -1}, {1, 8, 0x1FF}}).m_FinalUserPrmData, Bytes({0xFF, 0xFF}));
  // A value wider than its bit area stays inside it and leaves the other bits alone.
  EXPECT_EQ(With({0}, {{0, 2, 0x1F}}).m_FinalUserPrmData, Bytes({0x70}));
  EXPECT_EQ(With({0x8F}, {{0, 2, 0x1F}}).m_FinalUserPrmData, Bytes({0xFF}));
  EXPECT_EQ(With({0x0F}, {{0, 2, 0x08}}).m_FinalUserPrmData, Bytes({0x0F}));
  EXPECT_EQ(With({0x01}, {{0, 3, 2}}).m_FinalUserPrmData, Bytes({0x01}));
}

TEST_F(UserPrmTest, RebuildSource) {
  ModuleRecord m;
  m.m_ExtUserPrmData = {1, 2};
  m.m_FinalUserPrmData = {9, 9, 9};
  m.BuildFinalUserPrmData(entry, true);
  EXPECT_EQ(m.m_FinalUserPrmData, Bytes({1, 2}));
  m.m_ExtUserPrmDataConst = {7};
  m.BuildFinalUserPrmData(entry, true);
  EXPECT_EQ(m.m_FinalUserPrmData, Bytes({7}));
}

TEST_F(UserPrmTest, IgnoresWhatTheBytesCannotHold) {
  // Unknown references and definitions without a data type are skipped.
  EXPECT_EQ(With({1}, {{0, 99, 5}, {0, 9, 5}}).m_FinalUserPrmData, Bytes({1}));
  // Negative offsets and bytes past the parameter limit are not written.
  const ModuleRecord edge = With({}, {{-1, 8, 5}, {243, 1, 0xABCD}, {244, 8, 1}, {100000, 6, 1}});
  ASSERT_EQ(edge.m_FinalUserPrmData.size(), 244u);
  EXPECT_EQ(edge.m_FinalUserPrmData[243], 0xAB);
  // Bit numbers beyond a byte change nothing.
  EXPECT_EQ(With({0x55}, {{0, 10, 0xFF}}).m_FinalUserPrmData, Bytes({0x55}));
}

TEST_F(UserPrmTest, ReadsValuesBack) {
  ModuleRecord m = With({}, {{0, 4, -2},
                             {2, 5, -1},
                             {3, 6, static_cast<int32_t>(0x80000001u)},
                             {7, 7, -5},
                             {11, 2, 5},
                             {11, 3, 1},
                             {12, 1, 0xBEEF}});
  for (auto& v : m.ExtUserPrmDataObjectRef) v.Value = 0;
  m.ReadBackUserPrmValues(entry);
  std::vector<int32_t> values;
  for (const auto& v : m.ExtUserPrmDataObjectRef) values.push_back(v.Value);
  EXPECT_EQ(values, (std::vector<int32_t>{-2, -1, static_cast<int32_t>(0x80000001), -5, 5, 1, 0xBEEF}));

  // A value whose bytes are not there keeps its value.
  ModuleRecord shortBytes;
  shortBytes.m_FinalUserPrmData = {0x12};
  shortBytes.ExtUserPrmDataObjectRef = {{0, 1, 77}, {5, 8, 66}};
  shortBytes.ReadBackUserPrmValues(entry);
  EXPECT_EQ(shortBytes.ExtUserPrmDataObjectRef[0].Value, 77);
  EXPECT_EQ(shortBytes.ExtUserPrmDataObjectRef[1].Value, 66);
}

}  // namespace
}  // namespace pb
