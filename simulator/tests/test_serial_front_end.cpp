// The module's end of the serial line: frame check, sequence echo, repeats,
// and the serial faults.
#include <gtest/gtest.h>

#include "SerialFrontEnd.h"
#include "SimTestMail.h"

namespace {

using simtest::Request;

// A frame is the sequence byte, the 32-byte mail header, n data bytes and a two-byte CRC, so n +
// 35 bytes in total. The CRC covers the first n + 33 bytes and goes out high byte first, while the
// header's own size field is low byte first.
std::vector<uint8_t> Frame(const QvsMailbox& mail, uint8_t sequence) {
  const size_t n = sim::Get(mail, sim::kDataSize);
  std::vector<uint8_t> frame(n + 35);
  frame[0] = sequence;
  std::copy(mail.bytes, mail.bytes + 32 + n, frame.begin() + 1);
  const uint16_t crc = sim::FrameCrc(frame.data(), n + 33);
  frame[n + 33] = static_cast<uint8_t>(crc >> 8);
  frame[n + 34] = static_cast<uint8_t>(crc & 0xFF);
  return frame;
}

// Joins the chunks and drops their delays, so that a test can compare answers whatever pieces they
// were sent in.
std::vector<uint8_t> Bytes(const std::vector<sim::SerialChunk>& chunks) {
  std::vector<uint8_t> all;
  for (const auto& chunk : chunks) all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
  return all;
}

// Counts the requests it is given, to see what was executed.
class CountingFamily final : public sim::CommandFamily {
 public:
  explicit CountingFamily(int& count) : count_(count) {}
  // Adds exactly one answer per call, so a repeat that is answered while the count stands still
  // must have come from the front end's memory.
  void Handle(sim::ModuleState&, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override {
    ++count_;
    answers.push_back(sim::AnswerTo(request));
  }

 private:
  // Refers to a local of the test body, which ends before the fixture's module that owns this
  // family.
  int& count_;
};

class FrontEnd : public ::testing::Test {
 protected:
  // The time is passed in rather than read from a clock. Calls that leave it out share the value
  // 1000, so no pause passes between them.
  std::vector<sim::SerialChunk> Send(const std::vector<uint8_t>& bytes, uint64_t at = 1000) {
    return frontEnd.Receive(bytes.data(), bytes.size(), at);
  }
  // ASSERT_TRUE leaves only this helper: a refused fault marks the test as failed, but its body
  // runs on.
  void Fault(int32_t kind, uint32_t value = 0) { ASSERT_TRUE(faults->Add(SimFault{kind, 1, value, 0, nullptr})); }

  // Members are built in the order they are declared, and the module and the front end both take
  // the plan, so it has to stay first.
  std::shared_ptr<sim::FaultPlan> faults = std::make_shared<sim::FaultPlan>();
  sim::SimModule module{3, sim::BusDescription{}, faults};
  sim::SerialFrontEnd frontEnd{module, *faults, 3};
  const QvsMailbox readMode = Request(0x4003, 0x000A, 0x30, 1);
};

// 36 bytes are 1 sequence byte, 32 of header, 1 of data and 2 of CRC. Mail offsets move up by one
// in the frame, and the data starts at index 33.
TEST_F(FrontEnd, AnswersWithTheRequestsSequenceByte) {
  const std::vector<uint8_t> answer = Bytes(Send(Frame(readMode, 0x42)));
  ASSERT_EQ(answer.size(), 36u);
  EXPECT_EQ(answer[0], 0x42);
  EXPECT_EQ(answer[1 + 2], 0x03);  // iInfo 0x0003
  EXPECT_EQ(answer[33], 0x40);     // STOP
  const uint16_t crc = sim::FrameCrc(answer.data(), 34);
  EXPECT_EQ(answer[34], crc >> 8);
  EXPECT_EQ(answer[35], crc & 0xFF);
}

TEST_F(FrontEnd, CollectsFramesAcrossPiecesAndSeveralInOnePiece) {
  const std::vector<uint8_t> frame = Frame(readMode, 1);
  EXPECT_TRUE(Send({frame.begin(), frame.begin() + 10}, 1000).empty());
  EXPECT_TRUE(Send({frame.begin() + 10, frame.begin() + 34}, 1001).empty());
  EXPECT_EQ(Bytes(Send({frame.begin() + 34, frame.end()}, 1002)).size(), 36u);

  // The two sequence bytes differ, as an equal one would make the second frame a repeat of the
  // first.
  std::vector<uint8_t> two = Frame(readMode, 2);
  const std::vector<uint8_t> second = Frame(readMode, 3);
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(Send(two).size(), 2u);
}

TEST_F(FrontEnd, DropsFramesItCannotTrust) {
  std::vector<uint8_t> bad = Frame(readMode, 1);
  bad.back() ^= 1;
  EXPECT_TRUE(Send(bad).empty());

  // A frame that stops half-way is forgotten after a pause.
  const std::vector<uint8_t> frame = Frame(readMode, 2);
  EXPECT_TRUE(Send({frame.begin(), frame.begin() + 20}, 1000).empty());
  EXPECT_TRUE(Send(frame, 1000 + sim::SerialFrontEnd::kFrameGapMs + 1).size() == 1);

  // A header announcing more than a mail holds puts the line out of step.
  QvsMailbox huge = readMode;
  // The next good frame arrives at the same time value, so it is not the pause that brings the
  // line back into step.
  sim::Set(huge, sim::kDataSize, 300);
  std::vector<uint8_t> wrong(35 + 300, 0);
  std::copy(huge.bytes, huge.bytes + 32, wrong.begin() + 1);
  EXPECT_TRUE(Send(wrong).empty());
  EXPECT_EQ(Send(Frame(readMode, 3)).size(), 1u);
}

TEST_F(FrontEnd, ARepeatedFrameIsAnsweredAgainButNotExecutedAgain) {
  int executed = 0;
  module.SetFamily(sim::kFamilyFieldbus, std::make_unique<CountingFamily>(executed));
  const std::vector<uint8_t> frame = Frame(Request(0x4002, 0x0002, 0xC000), 5);
  const auto first = Bytes(Send(frame));
  const auto again = Bytes(Send(frame));
  // The repeat has to return the same bytes, sequence and CRC included.
  EXPECT_EQ(first, again);
  EXPECT_EQ(executed, 1);
  // A new sequence byte is a new request, and 0 always is.
  Send(Frame(Request(0x4002, 0x0002, 0xC000), 6));
  EXPECT_EQ(executed, 2);
  Send(Frame(Request(0x4002, 0x0002, 0xC000), 0));
  Send(Frame(Request(0x4002, 0x0002, 0xC000), 0));
  // Both frames with sequence 0 ran although they are identical: 2 + 2 = 4.
  EXPECT_EQ(executed, 4);
}

TEST_F(FrontEnd, SerialFaults) {
  Send(Frame(readMode, 1));  // so that there is a previous sequence byte
  const std::vector<uint8_t> good = Bytes(Send(Frame(readMode, 2)));
  ASSERT_EQ(good.size(), 36u);

  Fault(SIM_FAULT_SERIAL_BAD_CRC);
  auto bytes = Bytes(Send(Frame(readMode, 3)));
  EXPECT_NE(sim::FrameCrc(bytes.data(), 34), bytes[34] << 8 | bytes[35]);

  Fault(SIM_FAULT_SERIAL_WRONG_SEQUENCE);
  bytes = Bytes(Send(Frame(readMode, 4)));
  EXPECT_NE(bytes[0], 4);
  // Also shows that the bad-CRC fault was used up by the answer before.
  EXPECT_EQ(sim::FrameCrc(bytes.data(), 34), bytes[34] << 8 | bytes[35]) << "only the sequence byte is wrong";

  Fault(SIM_FAULT_SERIAL_OLD_SEQUENCE);
  bytes = Bytes(Send(Frame(readMode, 5)));
  // 4 is the sequence byte of the request before, not the altered one its answer carried.
  EXPECT_EQ(bytes[0], 4);

  Fault(SIM_FAULT_SERIAL_DROP);
  EXPECT_TRUE(Send(Frame(readMode, 6)).empty());

  Fault(SIM_FAULT_SERIAL_TRUNCATE, 3);
  // The value is the number of bytes cut from the end: 36 - 3 = 33.
  EXPECT_EQ(Bytes(Send(Frame(readMode, 7))).size(), 33u);

  Fault(SIM_FAULT_SERIAL_OVERSIZE, 300);
  bytes = Bytes(Send(Frame(readMode, 8)));
  // 35 bytes of framing and 300 announced data bytes, which are really sent.
  ASSERT_EQ(bytes.size(), 335u);
  EXPECT_EQ(bytes[7] | bytes[8] << 8, 300);

  // Two faults act on one answer: the delay of 40 ms becomes 40000 us before the first byte, and
  // the next byte follows after its own 250 us.
  Fault(SIM_FAULT_DELAY, 40);
  Fault(SIM_FAULT_SERIAL_BYTEWISE, 250);
  const auto chunks = Send(Frame(readMode, 9));
  ASSERT_EQ(chunks.size(), 36u);
  EXPECT_EQ(chunks[0].delayUs, 40000u);
  EXPECT_EQ(chunks[1].delayUs, 250u);
  EXPECT_EQ(Bytes(chunks)[0], 9);
}

}  // namespace
