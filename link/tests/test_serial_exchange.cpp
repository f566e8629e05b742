// One mail exchange over a serial line: the send state machine with its answer
// window, retries and time-out, against the simulated module's front end.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeLine.h"
#include "SerialProtocol.h"
#include "simcontrol.h"

namespace {

using linktest::ReadControlArea;
using linktest::Request;

// Sends mails through SendSerialMail to a simulated line and module and checks three things: the
// status, the frames written to the line and the answers left in the queue. Times come from a
// virtual clock, so a test can demand exactly 0 or 100 ms. Clock, line, queue and sequence counter
// belong to the fixture and live on between sends within one test. A test therefore injects its
// fault after any preparing exchange and clears queue and writes before it counts.
class SerialExchange : public ::testing::Test {
 protected:
  // Takes temporaries such as ReadControlArea(). The copy is needed because sending may write to
  // the mail; being non-const, it selects the other overload, so this does not call itself.
  uint32_t Send(const QvsMailbox& mail, uint16_t timeoutMs) {
    QvsMailbox copy = mail;
    return Send(copy, timeoutMs);
  }
  // Passes the caller's own mail on, so a test can see what sending changed in it. elapsedMs
  // covers the latest call only.
  uint32_t Send(QvsMailbox& mail, uint16_t timeoutMs) {
    const uint64_t start = clock.NowMs();
    const uint32_t status = qvm::SendSerialMail(line, clock, sequence, mail, timeoutMs, queue);
    elapsedMs = clock.NowMs() - start;
    return status;
  }
  // A failed ASSERT leaves only this helper; the calling test runs on.
  void Inject(int32_t kind, int32_t count, uint32_t value = 0) {
    ASSERT_TRUE(line.faults->Add(SimFault{kind, count, value, 0, nullptr}));
  }
  // The answer to the control-area read, as the module gives it.
  void ExpectControlAreaAnswer() {
    QvsMailbox answer{};
    ASSERT_TRUE(queue.Pop(answer));
    EXPECT_EQ(sim::Get(answer, sim::kId), 1);
    // The request carried 0x4003; the answer comes back with 0x0003.
    EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x0003);
    EXPECT_EQ(sim::Get(answer, sim::kCommand), 0x000B);
    EXPECT_EQ(sim::Get(answer, sim::kDataSize), 0x3E);
    EXPECT_EQ(sim::Extended(answer, 1), 0x3E);
    const uint8_t serial[] = {0x00, 0xA1, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(sim::Data(answer) + 6, serial, 4), 0);
    EXPECT_FALSE(queue.Pop(answer)) << "exactly one answer is queued";
  }

  // Must stay above line, which is constructed from it: members are initialised in the order of
  // their declaration.
  linktest::VirtualClock clock;
  linktest::SimulatedLine line{clock};
  qvm::MailQueue queue;
  uint8_t sequence = 0;
  uint64_t elapsedMs = 0;
};

TEST_F(SerialExchange, CleanExchangeQueuesTheAnswer) {
  ASSERT_EQ(Send(ReadControlArea(), 20000), 0u);
  EXPECT_EQ(line.writes.size(), 1u);
  ExpectControlAreaAnswer();
  EXPECT_LT(elapsedMs, 10u);
}

struct RecoverCase {
  const char* name;
  int32_t kind;
  uint32_t value;
  // Frames expected on the line, the first send included. Only SerialFaultOnce reads it, so the
  // SerialFaultAlways table leaves it 0.
  size_t writes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecoverCase. Without it a failing case is printed as raw bytes.
void PrintTo(const RecoverCase& c, std::ostream* os) {
  *os << c.name;
}

class SerialFaultOnce : public SerialExchange, public ::testing::WithParamInterface<RecoverCase> {};

// One bad answer is never taken; the same frame goes out again and the next
// answer is the right one.
TEST_P(SerialFaultOnce, RetriesAndTakesTheGoodAnswer) {
  const RecoverCase& c = GetParam();
  ASSERT_EQ(Send(Request(0x4003, 0x000A, 0x30, 1), 20000), 0u);  // a first exchange, so there is an old sequence
  // Drops the first exchange's answer; otherwise ExpectControlAreaAnswer would pop that one, the
  // oldest, and fail.
  queue.Clear();
  line.writes.clear();
  Inject(c.kind, 1, c.value);
  ASSERT_EQ(Send(ReadControlArea(), 20000), 0u);
  EXPECT_EQ(line.writes.size(), c.writes);
  for (const auto& write : line.writes) EXPECT_EQ(write, line.writes.front()) << "a resend keeps the frame";
  ExpectControlAreaAnswer();
  // Leaves room for one lost window of 500 ms and the resend, but not for a wait near the 20 s
  // time-out.
  EXPECT_LT(elapsedMs, 1200u);
}

// The last number tells whether the fault costs a resend. With a 500 ms window, an answer delayed
// by 300 ms is still taken from the first send (1 write), while one delayed by 600 ms comes too
// late (2 writes).
INSTANTIATE_TEST_SUITE_P(Faults, SerialFaultOnce,
                         ::testing::Values(RecoverCase{"BadCrc", SIM_FAULT_SERIAL_BAD_CRC, 0, 2},
                                           RecoverCase{"WrongSequence", SIM_FAULT_SERIAL_WRONG_SEQUENCE, 0, 2},
                                           RecoverCase{"OldSequence", SIM_FAULT_SERIAL_OLD_SEQUENCE, 0, 2},
                                           RecoverCase{"Dropped", SIM_FAULT_SERIAL_DROP, 0, 2},
                                           RecoverCase{"NoAnswer", SIM_FAULT_NO_ANSWER, 0, 2},
                                           RecoverCase{"Oversize", SIM_FAULT_SERIAL_OVERSIZE, 300, 2},
                                           RecoverCase{"Truncated", SIM_FAULT_SERIAL_TRUNCATE, 2, 2},
                                           RecoverCase{"ByteByByte", SIM_FAULT_SERIAL_BYTEWISE, 1000, 1},
                                           RecoverCase{"DelayedWithinTheWindow", SIM_FAULT_DELAY, 300, 1},
                                           RecoverCase{"LateAfterTheWindow", SIM_FAULT_DELAY, 600, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs a fixture of its own, because each TEST_P of a suite runs with every case instantiated for
// that suite.
class SerialFaultAlways : public SerialExchange, public ::testing::WithParamInterface<RecoverCase> {};

// A fault that never goes away ends in a time-out, with nothing queued, soon
// after the caller's time-out.
TEST_P(SerialFaultAlways, TimesOutWithoutTakingAnAnswer) {
  const RecoverCase& c = GetParam();
  ASSERT_EQ(Send(Request(0x4003, 0x000A, 0x30, 1), 20000), 0u);
  queue.Clear();
  line.writes.clear();
  // The count must exceed the number of sends that fit into 1500 ms; once the fault is used up, a
  // good answer would get through.
  Inject(c.kind, 1000, c.value);
  EXPECT_EQ(Send(ReadControlArea(), 1500), QVS_STATUS_TIMEOUT);
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_GE(line.writes.size(), 2u);
  EXPECT_GE(elapsedMs, 1500u);
  // A window opened just before the time-out may still run to its end: 1500 + 500, plus 200 ms of
  // slack, gives 2200.
  EXPECT_LT(elapsedMs, 1500u + 500u + 200u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SerialFaultAlways,
                         ::testing::Values(RecoverCase{"BadCrc", SIM_FAULT_SERIAL_BAD_CRC, 0, 0},
                                           RecoverCase{"WrongSequence", SIM_FAULT_SERIAL_WRONG_SEQUENCE, 0, 0},
                                           RecoverCase{"OldSequence", SIM_FAULT_SERIAL_OLD_SEQUENCE, 0, 0},
                                           RecoverCase{"Dropped", SIM_FAULT_SERIAL_DROP, 0, 0},
                                           RecoverCase{"NoAnswer", SIM_FAULT_NO_ANSWER, 0, 0},
                                           RecoverCase{"Oversize", SIM_FAULT_SERIAL_OVERSIZE, 300, 0},
                                           RecoverCase{"Truncated", SIM_FAULT_SERIAL_TRUNCATE, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time-out does not cut a window short: even with 0 the frame goes out and its answer gets the
// full 500 ms.
TEST_F(SerialExchange, TimeOutZeroSendsOnceAndWaitsOneWindow) {
  Inject(SIM_FAULT_NO_ANSWER, 1000);
  EXPECT_EQ(Send(ReadControlArea(), 0), QVS_STATUS_TIMEOUT);
  EXPECT_EQ(line.writes.size(), 1u);
  EXPECT_GE(elapsedMs, 500u);
  EXPECT_LT(elapsedMs, 520u);
}

TEST_F(SerialExchange, SequenceBytesOfConsecutiveMails) {
  for (int i = 0; i < 257; ++i) ASSERT_EQ(Send(Request(0x4003, 0x000A, 0x30, 1), 1000), 0u) << i;
  // Asserted rather than expected, since the indexes below reach 256 and would run past a shorter
  // vector.
  ASSERT_EQ(line.writes.size(), 257u);
  EXPECT_EQ(line.writes[0][0], 0);
  EXPECT_EQ(line.writes[1][0], 1);
  EXPECT_EQ(line.writes[255][0], 255);
  // After 255 the counter skips 0, so the 257th mail carries 1.
  EXPECT_EQ(line.writes[256][0], 1);
  EXPECT_EQ(queue.Size(), 257u);
}

TEST_F(SerialExchange, StaleInputIsDiscardedBeforeSending) {
  // Zeros are the hard case: a new fixture sends with sequence 0, so the first stale byte would
  // match it.
  line.Inject(std::vector<uint8_t>(150, 0x00));
  ASSERT_EQ(Send(ReadControlArea(), 2000), 0u);
  EXPECT_EQ(line.writes.size(), 1u);
  ExpectControlAreaAnswer();
}

TEST_F(SerialExchange, OversizeRequestGoesOutAs291Bytes) {
  QvsMailbox mail = Request(0x4003, 0x0006, 0, 256, std::vector<uint8_t>(256, 0x11));
  // The header now claims 300 bytes while the mail holds 256. The frame is capped at 1 sequence
  // byte + 32 header + 256 data + 2 CRC = 291.
  sim::Set(mail, sim::kDataSize, 300);
  ASSERT_EQ(Send(mail, 2000), 0u);
  ASSERT_EQ(line.writes.size(), 1u);
  EXPECT_EQ(line.writes[0].size(), 291u);
  // The caller's mail says what went out; its data stay as they were.
  EXPECT_EQ(sim::Get(mail, sim::kDataSize), 256);
  EXPECT_EQ(sim::Data(mail)[255], 0x11);
  EXPECT_EQ(sim::Get(mail, sim::kCommand), 0x0006);
  uint8_t out[256];
  // Reads the module's output area back to show that the last of the 256 bytes arrived, not just
  // that the frame had the right length.
  line.module.WithState([&](sim::ModuleState& state) { return state.memory.Read(sim::Area::Output, 0, out, 256); });
  EXPECT_EQ(out[255], 0x11);
}

TEST_F(SerialExchange, LineFailuresEndTheCallWithTheRouterStatus) {
  line.writeStatus = 6;
  EXPECT_EQ(Send(ReadControlArea(), 20000), 6u);
  // No time passes although 20 s were allowed: a failed write is not retried.
  EXPECT_EQ(elapsedMs, 0u);
  // Each status is reset before the next step, so that the next failure is the one that ends the
  // call.
  line.writeStatus = 0;

  line.inAmountStatus = 10;
  EXPECT_EQ(Send(ReadControlArea(), 20000), 10u);
  EXPECT_EQ(elapsedMs, 100u);  // a short pause, then the status
  line.inAmountStatus = 0;

  // The read fails once the answer is on the line.
  line.readStatus = 9;
  EXPECT_EQ(Send(ReadControlArea(), 20000), 9u);
  EXPECT_EQ(queue.Size(), 0u);
}

// A header that announces more than 256 bytes is read as a 291-byte frame;
// when its CRC holds, it is what the module said.
TEST_F(SerialExchange, OversizeAnswerIsReadAs291BytesAndItsCrcDecides) {
  line.script = [](const std::vector<uint8_t>& request) {
    std::vector<uint8_t> frame(291, 0x22);
    frame[0] = request[0];
    // Copies the request's 32 header bytes. Mail byte n sits at frame byte n + 1, behind the
    // sequence, hence the 1 + n indexes below.
    std::copy(request.begin() + 1, request.begin() + 33, frame.begin() + 1);
    frame[1 + 2] = 0x03;  // iInfo 0x0003
    frame[1 + 3] = 0x00;
    // Low byte first: 300 is 0x012C, so 0x2C and then 0x01. The CRC below goes the other way, high
    // byte first.
    frame[1 + 6] = 300 & 0xFF;
    frame[1 + 7] = 300 >> 8;
    const uint16_t crc = sim::FrameCrc(frame.data(), 289);
    frame[289] = static_cast<uint8_t>(crc >> 8);
    frame[290] = static_cast<uint8_t>(crc & 0xFF);
    // What lies behind the 291 bytes is never read.
    frame.push_back(0x99);
    return frame;
  };
  ASSERT_EQ(Send(ReadControlArea(), 2000), 0u);
  QvsMailbox answer{};
  ASSERT_TRUE(queue.Pop(answer));
  // The announced size is kept as it came, so a reader of the answer must not take it as the
  // number of data bytes present.
  EXPECT_EQ(sim::Get(answer, sim::kDataSize), 300);
  EXPECT_EQ(sim::Data(answer)[255], 0x22);
}

}  // namespace
