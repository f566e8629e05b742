// The serial frame: CRC, layout, sequence bytes, and the flush of stale input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "Crc16.h"
#include "FakeLine.h"
#include "SerialFrontEnd.h"
#include "SerialProtocol.h"

namespace {

using linktest::Request;

// Checks the building blocks of the serial exchange one at a time, without running a whole
// exchange. Frames are compared as hex text with fixed golden strings, and the CRC with a known
// check value and with the simulator's separate implementation. The remaining tests cover the
// sequence counter, the flush of waiting input and the order of the mail queue.
std::string Hex(const uint8_t* bytes, size_t count) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

TEST(Crc16, CheckValueOfTheXmodemVariant) {
  const std::string check = "123456789";
  const auto* bytes = reinterpret_cast<const uint8_t*>(check.data());
  EXPECT_EQ(qvm::Crc16Xmodem(bytes, check.size()), 0x31C3);
  EXPECT_EQ(sim::FrameCrc(bytes, check.size()), 0x31C3);
  // No bytes give 0, the start value, as nothing is XORed in at the end.
  EXPECT_EQ(qvm::Crc16Xmodem(bytes, 0), 0x0000);
}

TEST(Crc16, TableAndBitwiseFormsAgree) {
  // The fixed seed repeats the same bytes and lengths on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  std::vector<uint8_t> bytes(291);
  for (int round = 0; round < 200; ++round) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Lengths run from 0 to 290, so the empty input can come up too.
    const size_t count = random() % bytes.size();
    ASSERT_EQ(qvm::Crc16Xmodem(bytes.data(), count), sim::FrameCrc(bytes.data(), count)) << count;
  }
}

TEST(SerialFrame, GoldenBytes) {
  struct Case {
    QvsMailbox mail;
    uint8_t sequence;
    std::string hex;
  };
  // Without data a frame has 1 + 32 + 2 = 35 bytes; three data bytes make it 38. Header words go
  // low byte first (0x4003 as 03 40), the CRC high byte first.
  const Case cases[] = {
      // The control-area read that opens every path: header only.
      {Request(0x4003, 0x000B, 0, 0x3E), 0, "00010003400b000000010001000000000000003e0000000000000000000000000034ea"},
      // An output write with three data bytes behind the header.
      {Request(0x4003, 0x0006, 0x10, 3, {0xAA, 0x55, 0x01}), 7,
       "070100034006000300010001000000000010000300000000000000000000000000aa5501c3c1"},
  };
  for (const Case& c : cases) {
    uint8_t frame[qvm::kMaxFrameSize];
    const size_t length = qvm::BuildSerialFrame(c.mail, c.sequence, frame);
    EXPECT_EQ(Hex(frame, length), c.hex);
  }
}

TEST(SerialFrame, DataSizeAbove256IsSentAs256) {
  QvsMailbox mail = Request(0x4003, 0x0006, 0, 0);
  sim::Set(mail, sim::kDataSize, 300);
  const QvsMailbox before = mail;
  uint8_t frame[qvm::kMaxFrameSize];
  const size_t length = qvm::BuildSerialFrame(mail, 1, frame);
  EXPECT_EQ(length, 291u);
  // The size is mail byte 6, so frame byte 7 behind the sequence; 256 goes out as 00 01.
  EXPECT_EQ(frame[7] | (frame[8] << 8), 256);
  // Covers sequence, header and data: 1 + 32 + 256 = 289 bytes.
  const uint16_t crc = qvm::Crc16Xmodem(frame, 289);
  EXPECT_EQ(frame[289], crc >> 8);
  EXPECT_EQ(frame[290], crc & 0xFF);
  // The caller's mail is the caller's.
  EXPECT_EQ(std::memcmp(before.bytes, mail.bytes, sizeof mail.bytes), 0);
}

TEST(SerialFrame, SequenceStartsAtZeroAndSkipsZeroWhenItWraps) {
  uint8_t counter = 0;
  std::vector<int> taken;
  // Returns the current value and moves the counter on. Zero comes up only for the first mail;
  // from then on the values run through 1 to 255.
  for (int i = 0; i < 258; ++i) taken.push_back(qvm::TakeSequence(counter));
  EXPECT_EQ(taken[0], 0);
  EXPECT_EQ(taken[1], 1);
  EXPECT_EQ(taken[255], 255);  // the 256th
  EXPECT_EQ(taken[256], 1);    // the 257th
  EXPECT_EQ(taken[257], 2);
}

TEST(FlushSerialInput, ReadsWhatWaitsInPiecesOfAHundred) {
  linktest::VirtualClock clock;
  linktest::SimulatedLine line(clock);
  line.Inject(std::vector<uint8_t>(250, 0xEE));
  qvm::FlushSerialInput(line);
  EXPECT_EQ(line.Waiting(), 0u);
  EXPECT_EQ(line.reads, 3);  // 100, 100, then the 50 that remain

  // The line keeps adding to this count, so it is reset to see the second flush alone.
  line.reads = 0;
  qvm::FlushSerialInput(line);
  EXPECT_EQ(line.reads, 0);  // nothing waits, nothing is read
}

TEST(MailQueue, OldestFirstThenEmpty) {
  qvm::MailQueue queue;
  QvsMailbox mail{};
  EXPECT_FALSE(queue.Pop(mail));
  queue.Push(Request(0x0003, 1));
  queue.Push(Request(0x0003, 2));
  ASSERT_TRUE(queue.Pop(mail));
  EXPECT_EQ(sim::Get(mail, sim::kCommand), 1);
  ASSERT_TRUE(queue.Pop(mail));
  EXPECT_EQ(sim::Get(mail, sim::kCommand), 2);
  // Pop reports an empty queue by returning false, also after mails have passed through.
  EXPECT_FALSE(queue.Pop(mail));
}

}  // namespace
