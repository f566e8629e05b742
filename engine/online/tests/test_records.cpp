// The download records, their frames and the configuration checksum.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "FakeModule.h"
#include "OnlineFixture.h"
#include "core/Crc32.h"
#include "model/DownloadRecords.h"
#include "model/StationRecordRules.h"

namespace {

using namespace pb;
using namespace pb::online;

TEST(Crc32, MatchesTheCheckValueAndABitwiseCrc) {
  EXPECT_EQ(pb::Crc32(std::string_view("123456789")), 0xFC891918u);
  std::vector<uint8_t> bytes(1000);
  std::iota(bytes.begin(), bytes.end(), 7);
  EXPECT_EQ(pb::Crc32(bytes), ~fake::BitwiseCrcRegister(0xFFFFFFFFu, bytes.data(), bytes.size()));
}

// Long runs take another way through the register than short ones (blocks
// folded sixteen bytes at a time where the processor can): every length up
// to past several of the folding's steps, at every alignment, from registers
// other than the start, against the bit-by-bit count.
TEST(Crc32, EveryLengthAndAlignmentMatchesABitwiseCrc) {
  std::vector<uint8_t> bytes(1200);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 167 + 89) % 253);
  uint32_t reg = 0x12345678u;
  for (size_t from = 0; from < 16; ++from) {
    for (size_t length = 0; from + length <= bytes.size(); ++length) {
      reg = reg * 1103515245u + 12345u;
      const uint32_t expected = fake::BitwiseCrcRegister(reg, bytes.data() + from, length);
      if (pb::Crc32Update(reg, {bytes.data() + from, length}) != expected) {
        ADD_FAILURE() << "from " << from << ", length " << length;
        return;
      }
    }
  }
}

TEST(Crc32, PiecesGiveTheChecksumOfTheWhole) {
  std::string bytes(1000, '\0');
  std::iota(bytes.begin(), bytes.end(), 3);
  pb::Crc32Stream stream;
  EXPECT_EQ(stream.Value(), pb::Crc32(std::string_view()));
  // Pieces of odd lengths, so that the eight-byte steps fall across them.
  for (size_t at = 0, length = 1; at < bytes.size(); at += length, length += 3)
    stream.Add(std::string_view(bytes).substr(at, length));
  EXPECT_EQ(stream.Value(), pb::Crc32(bytes));
}

// The checksum of a part, told from the stream's register before and after
// it: parts at the start, in the middle, at the end, empty, of one byte and
// longer than the table's eight-byte steps; the whole of a long run.
TEST(Crc32, APartsChecksumIsToldFromTheRegistersAroundIt) {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 17) % 251);
  for (const auto& [from, length] : {std::pair<size_t, size_t>{0, 0},
                                     {0, 1},
                                     {0, 9},
                                     {5, 0},
                                     {5, 1},
                                     {13, 7},
                                     {100, 1000},
                                     {3, 69997},
                                     {69999, 1},
                                     {0, 70000}}) {
    SCOPED_TRACE(std::to_string(from) + " + " + std::to_string(length));
    pb::Crc32Stream stream;
    stream.Add(std::string_view(bytes).substr(0, from));
    const uint32_t before = stream.Register();
    stream.Add(std::string_view(bytes).substr(from, length));
    EXPECT_EQ(stream.Length(), from + length);
    EXPECT_EQ(pb::Crc32OfPart(before, stream.Register(), length),
              pb::Crc32(std::string_view(bytes).substr(from, length)));
  }
}

// A slave whose record exercises every field, built by hand from the layout.
struct GoldenSlave {
  pb::SlaveRecord slave;
  SlaveGsdValues gsd;
  SlaveRecordContext context;
};

GoldenSlave MakeGoldenSlave() {
  GoldenSlave g;
  pb::SlaveRecord& s = g.slave;
  s.Address = 3;
  s.Group_Ident = 0x05;
  s.C1_Max_Data_Len = 240;
  s.Diag_Update_Delay = 2;
  s.Alarm_Sequence_Mode_Count = 8;
  s.DPV1_Activated = 1;
  s.Extra_Alarm_SAP_SAP51 = 1;
  s.GlobalModule.m_FinalUserPrmData = {0x80, 0x00, 0x01};
  s.Modules.push_back(fake::Module({0x13}, 10, 0, {0xAA}));
  s.Modules.push_back(fake::Module({0x23, 0x10}, 14, 20));
  g.gsd.failSafe = 1;
  g.gsd.dpv1DataTypes = 1;
  g.gsd.dpv1Slave = 1;
  g.gsd.maxDiagDataLen = 32;
  g.gsd.c1ResponseTimeout = 0x0102;
  g.gsd.freezeModeSupported = true;
  g.gsd.syncModeSupported = true;
  g.gsd.identNumber = 0x1234;
  g.context.minTsdr = 0x010B;
  g.context.watchdogCount = 2;
  return g;
}

const std::vector<uint8_t> kGoldenRecord = {
    0x00, 0x34,                       // record length 52 (13 + 5 + 10 + 24), pads not counted
    0xAE, 0x00, 0x20, 0x00,           // flags, 0, max diag length, 0
    0xF4, 0x02, 0x03, 0x00,           // C1 length + 4, diag delay, alarm count 8 -> 3, 0
    0x01, 0x02, 0,    0,    0,    0,  // C1 response time-out, 4 zero bytes
    0x00, 0x0D,                       // parameter block length 9 + 4
    0x38, 0x02, 0x01, 0x0B,           // station status, watchdog factors 2 and 1, MinTSDR low byte
    0x12, 0x34, 0x05,                 // ident number, group
    0x80, 0x00, 0x01, 0xAA,           // user parameter data: global module, then module 1
    0x00,                             // pad: odd parameter block
    0x00, 0x05, 0x13, 0x23, 0x10,
    0x00,                                // pad: odd configuration block
    0x00, 0x0A, 0x02, 0x01,              // address block: length, 2 inputs, 1 output
    0x00, 0x0A, 0x00, 0x0E,              // input addresses 10 and 14
    0x00, 0x14,                          // output address 20
    0x00, 0x06, 0x04, 0x05, 0x00, 0x00,  // output and input byte sums
    0x00, 0x02,
};

TEST(SlaveRecord, MatchesTheGoldenBytes) {
  const GoldenSlave g = MakeGoldenSlave();
  std::string why;
  const auto record = BuildSlaveRecord(g.slave, g.gsd, g.context, why);
  ASSERT_TRUE(record) << why;
  EXPECT_EQ(record->recordLength, 52);
  EXPECT_EQ(record->packed, kGoldenRecord);
}

TEST(SlaveRecord, FlagsFollowTheSlaveAndItsGsdFile) {
  GoldenSlave g = MakeGoldenSlave();
  std::string why;
  // DP-V1 off: the DP-V1 bit and the SAP 51 bit go, the others stay.
  g.slave.DPV1_Activated = 0;
  g.slave.Active = 0;
  g.slave.WDogBit = 0;
  g.gsd.freezeModeSupported = false;
  auto record = BuildSlaveRecord(g.slave, g.gsd, g.context, why);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->packed[2], 0x24);
  EXPECT_EQ(record->packed[18], 0x20);
}

TEST(SlaveRecord, RefusesDataBeyondTheRoomOfTheRecord) {
  GoldenSlave g = MakeGoldenSlave();
  std::string why;
  g.slave.Modules.push_back(fake::Module({}, 0, 0, std::vector<uint8_t>(242, 1)));
  EXPECT_FALSE(BuildSlaveRecord(g.slave, g.gsd, g.context, why));  // 246 parameter bytes
  EXPECT_NE(why.find("slave 3"), std::string::npos);
  g.slave.Modules.pop_back();
  g.slave.Modules.push_back(fake::Module({}, 0, 0, std::vector<uint8_t>(241, 1)));
  EXPECT_TRUE(BuildSlaveRecord(g.slave, g.gsd, g.context, why));  // exactly 245
}

// The room of the record, to the byte: a station that fills it exactly with
// parameter bytes, configuration bytes, input or output entries is taken by
// the rule the marks ask and by the download's record; one more of any is
// refused by both, the rule naming what passes the room.
TEST(SlaveRecord, TheRoomIsTakenToTheByteAndNotOneMore) {
  struct Row {
    const char* what;
    size_t room;
    std::function<pb::ModuleRecord(size_t)> moduleGiving;  // a module that gives n of it
  };
  const std::vector<Row> rows = {
      {"parameter bytes", 245, [](size_t n) { return fake::Module({0x10}, 0, 0, std::vector<uint8_t>(n, 1)); }},
      // One input byte and empty slots.
      {"configuration bytes", 245,
       [](size_t n) {
         std::vector<uint8_t> cfg(n, 0x00);
         cfg[0] = 0x10;
         return fake::Module(cfg, 0, 0);
       }},
      {"input entries", 244, [](size_t n) { return fake::Module(std::vector<uint8_t>(n, 0x10), 0, 0); }},
      {"output entries", 244, [](size_t n) { return fake::Module(std::vector<uint8_t>(n, 0x20), 0, 0); }},
  };
  for (const Row& row : rows) {
    for (const size_t n : {row.room, row.room + 1}) {
      SCOPED_TRACE(std::to_string(n) + " " + row.what);
      pb::SlaveRecord slave = fake::Slave(3, {row.moduleGiving(n)});
      slave.GlobalModule.m_FinalUserPrmData.clear();
      std::vector<pb::RuleBreak> broken;
      pb::AppendStationRecordBreaks(0, slave, broken);
      std::string why;
      const bool built = BuildSlaveRecord(slave, SlaveGsdValues{}, SlaveRecordContext{}, why).has_value();
      if (n == row.room) {
        EXPECT_TRUE(broken.empty()) << broken.front().reason;
        EXPECT_TRUE(built) << why;
      } else {
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_NE(broken[0].reason.find(std::to_string(row.room) + " " + row.what), std::string::npos)
            << broken[0].reason;
        EXPECT_FALSE(built);
      }
    }
  }
}

TEST(SlaveRecord, WordAddressModeFollowsTheModulesEntryCount) {
  // Entries: a module with one entry at byte 10, then a module with two
  // entries (4 bytes at 8 and 2 bytes at 12), then one with 3 bytes at 40.
  const std::vector<AddressEntry> entries = {{4, 10, 1}, {4, 8, 2}, {2, 12, 2}, {3, 40, 1}};
  EXPECT_EQ(RecordAddresses(entries, 0), (std::vector<uint16_t>{10, 8, 12, 40}));
  // Word mode: 10/2; previous + (4-1)/2 + 1; previous + (2-1)/2 + 1; 40/2.
  EXPECT_EQ(RecordAddresses(entries, 1), (std::vector<uint16_t>{5, 7, 8, 20}));
  // An entry of a multi-entry module first in the list starts at 0.
  EXPECT_EQ(RecordAddresses({{4, 8, 2}, {2, 12, 2}}, 1), (std::vector<uint16_t>{0, 1}));
}

TEST(SlaveRecord, CodesTheAlarmCountAndTheWatchdogFactors) {
  const std::pair<uint32_t, uint8_t> codes[] = {{0, 0},  {2, 1},  {4, 2},  {8, 3}, {12, 4},
                                                {16, 5}, {24, 6}, {32, 7}, {3, 0}, {64, 0}};
  for (auto [count, code] : codes) EXPECT_EQ(pb::CodeAlarmSequenceCount(count), code) << count;
  EXPECT_EQ(WatchdogFactors(2), (std::array<uint8_t, 2>{2, 1}));
  EXPECT_EQ(WatchdogFactors(255), (std::array<uint8_t, 2>{255, 1}));
  EXPECT_EQ(WatchdogFactors(256), (std::array<uint8_t, 2>{128, 2}));
  EXPECT_EQ(WatchdogFactors(1000), (std::array<uint8_t, 2>{250, 4}));
}

TEST(SlaveRecordFrames, SplitAtTwoHundredFiftySixBytes) {
  std::vector<uint8_t> packed(256);
  std::iota(packed.begin(), packed.end(), 0);
  auto frames = SlaveRecordFrames(9, packed);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].iDataSize, 256);
  EXPECT_EQ(frames[0].aiExtended[0], 9 * 256 + 1);
  EXPECT_EQ(frames[0].aiExtended[1], 0x0100);
  EXPECT_EQ(frames[0].iInfo, 0x4002);
  EXPECT_EQ(frames[0].iCommand, 0x0014);

  packed.push_back(0xEE);
  packed.push_back(0xFF);
  frames = SlaveRecordFrames(9, packed);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].iDataSize, 2);
  EXPECT_EQ(frames[1].aiExtended[0], 9 * 256 + 2);
  EXPECT_EQ(frames[1].aiExtended[1], 0x0200);
  EXPECT_EQ(frames[1].abyData[0], 0xEE);
  EXPECT_EQ(frames[1].abyData[1], 0xFF);
  // Bytes past the short frame keep what the first frame left there.
  EXPECT_EQ(frames[1].abyData[2], 2);
  EXPECT_EQ(frames[1].abyData[255], 255);
  for (const auto& f : frames) EXPECT_EQ(f.iFrameTotal, 1);
}

TEST(ConfigChecksum, ChainsOverEachSlaveAndItsAddress) {
  std::vector<uint8_t> masterRecord(96);
  std::iota(masterRecord.begin(), masterRecord.end(), 1);
  const std::vector<uint8_t> a = kGoldenRecord;
  const std::vector<uint8_t> b(258, 0x5A);
  ConfigChecksum checksum(masterRecord);
  EXPECT_EQ(checksum.Value(), pb::Crc32(masterRecord));
  checksum.AddSlave(a, 3);
  checksum.AddSlave(b, 40);

  // Independently: the register continues from the previous result as it is.
  uint32_t c = ~fake::BitwiseCrcRegister(0xFFFFFFFFu, masterRecord.data(), masterRecord.size());
  const uint8_t three = 3, forty = 40;
  c = ~fake::BitwiseCrcRegister(c, a.data(), a.size());
  c = ~fake::BitwiseCrcRegister(c, &three, 1);
  c = ~fake::BitwiseCrcRegister(c, b.data(), b.size());
  c = ~fake::BitwiseCrcRegister(c, &forty, 1);
  EXPECT_EQ(checksum.Value(), c);
}

}  // namespace
