// The simulated master module: its control area, its memory commands, its
// refusals and the faults a test can ask of it.
#include <gtest/gtest.h>

#include "SimModule.h"
#include "SimTestMail.h"

namespace {

using simtest::DataOf;
using simtest::Request;

// Sends mails straight to a module built for path 5. The fault plan is shared with it, so a test
// can add faults between two requests.
class Module : public ::testing::Test {
 protected:
  std::vector<QvsMailbox> Ask(const QvsMailbox& request) { return module.Handle(request); }
  // A wrong number of answers fails the test without stopping it. With no answer, the checks that
  // follow see a blank mail instead of reading from an empty vector.
  QvsMailbox AskOne(const QvsMailbox& request) {
    auto answers = Ask(request);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? QvsMailbox{} : answers.front();
  }
  // The fourth field is the path the fault is meant for. With 0 it is not tied to one path, so it
  // also hits the module at 5.
  void Fault(int32_t kind, int32_t count, uint32_t value = 0) {
    ASSERT_TRUE(faults->Add(SimFault{kind, count, value, 0, nullptr}));
  }

  // Must stay declared before module, whose initialiser uses this pointer: members are built in
  // the order of their declaration.
  std::shared_ptr<sim::FaultPlan> faults = std::make_shared<sim::FaultPlan>();
  sim::SimModule module{5, sim::BusDescription{}, faults};
};

TEST_F(Module, ControlAreaHoldsTheIdentityBigEndian) {
  sim::BusDescription bus;
  bus.module.serialNumber = 0x12345678;
  bus.module.inputImageSize = 600;
  bus.module.outputImageSize = 300;
  bus.module.bootloaderVersion = {0x01, 0x07};
  sim::SimModule custom(1, bus, faults);
  const QvsMailbox answer = custom.Handle(Request(0x4003, 0x000B, 0, 0x3E)).at(0);
  const std::vector<uint8_t> data = DataOf(answer);
  ASSERT_EQ(data.size(), 0x3Eu);
  const std::vector<uint8_t> head(data.begin(), data.begin() + 16);
  EXPECT_EQ(head, (std::vector<uint8_t>{0x01, 0x07, 0x02, 0x10, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x01, 0x00,
                                        0x05, 0x03, 0x02}));
  EXPECT_EQ(data[32] << 8 | data[33], 0x0201);
  // The size of the outputs comes first, at 0x30, and that of the inputs at 0x36. The two differ
  // so that swapped fields would show: 300 is 0x01 0x2C and 600 is 0x02 0x58.
  EXPECT_EQ(data[0x30] << 8 | data[0x31], 300);
  EXPECT_EQ(data[0x36] << 8 | data[0x37], 600);
}

TEST_F(Module, ReadAnswersEchoTheRequest) {
  const QvsMailbox request = Request(0x4003, 0x000B, 0, 0x3E);
  const QvsMailbox answer = AskOne(request);
  for (size_t word : {sim::kId, sim::kCommand, sim::kFrameTotal, sim::kFrameIndex, sim::kOffsetHi, sim::kOffsetLo}) {
    EXPECT_EQ(sim::Get(answer, word), sim::Get(request, word)) << word;
  }
  // An accepted request is answered with its own id less 0x4000, so 0x4003 gives 0x0003. A refusal
  // has 0x8000 set instead.
  EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x0003);
  EXPECT_EQ(sim::Extended(answer, 0), 0);
  EXPECT_EQ(sim::Extended(answer, 1), 0x3E);
  EXPECT_EQ(sim::Get(answer, sim::kDataSize), 0x3E);
}

TEST_F(Module, MemoryCommands) {
  // The operation mode byte of a module just switched on.
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x000A, 0x30, 1))), std::vector<uint8_t>{0x40});
  // The list of stations with diagnosis is empty.
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x000A, 0x20, 16))), std::vector<uint8_t>(16, 0));
  // Image sizes from the control area, as the monitor reads them.
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x000B, 0x30, 8))),
            (std::vector<uint8_t>{0x04, 0x00, 0, 0, 0, 0, 0x04, 0x00}));

  // Outputs: written, then read back in full pieces.
  std::vector<uint8_t> bytes(256);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  // The outputs are 1024 bytes long here, so 768 + 256 ends exactly on their last byte, and 256
  // bytes is the most that one mail carries.
  const QvsMailbox written = AskOne(Request(0x4003, 0x0006, 768, 256, bytes));
  EXPECT_EQ(sim::Get(written, sim::kInfo), 0x0003);
  EXPECT_EQ(sim::Get(written, sim::kDataSize), 0);
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x0005, 768, 256))), bytes);
  // The inputs are another area.
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x0008, 768, 256))), std::vector<uint8_t>(256, 0));
  // A zero-length read is a valid, empty answer.
  EXPECT_EQ(sim::Get(AskOne(Request(0x4003, 0x0008, 1024, 0)), sim::kInfo), 0x0003);
}

TEST_F(Module, MemoryCommandsThatAreRefused) {
  struct Case {
    const char* name;
    QvsMailbox request;
    uint16_t reason;
  };
  // Several cases miss by a single byte: 1000 + 25 and 1023 + 2 both end at 1025 in an area of
  // 1024, and 257 is one byte more than a mail holds. WriteWithoutItsBytes announces 4 bytes but
  // brings 2.
  const Case cases[] = {
      {"ReadPastTheOutputs", Request(0x4003, 0x0005, 1000, 25), sim::kRefuseOutOfRange},
      {"ReadStartsPastTheInputs", Request(0x4003, 0x0008, 2000, 1), sim::kRefuseOutOfRange},
      {"ControlAreaOverrun", Request(0x4003, 0x000B, 0x30, 0x20), sim::kRefuseOutOfRange},
      {"MoreThanOneMail", Request(0x4003, 0x0005, 0, 257), sim::kRefuseDataSize},
      {"WriteWithoutItsBytes", Request(0x4003, 0x0006, 0, 4, {1, 2}), sim::kRefuseDataSize},
      {"WritePastTheOutputs", Request(0x4003, 0x0006, 1023, 2, {1, 2}), sim::kRefuseOutOfRange},
      {"UnknownMemoryCommand", Request(0x4003, 0x0007, 0, 1), sim::kRefuseUnknownCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QvsMailbox answer = AskOne(c.request);
    EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x8003);
    EXPECT_EQ(sim::Extended(answer, 7), c.reason);
    EXPECT_EQ(sim::Get(answer, sim::kDataSize), 0);
  }
  // A refused write leaves the outputs alone.
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x0005, 1022, 2))), (std::vector<uint8_t>{0, 0}));
}

TEST_F(Module, FamiliesWithoutAHandlerAreRefused) {
  // The low byte of the id names the family and comes back in the refusal: 0x402A is answered with
  // 0x802A.
  for (uint16_t family : {0x04, 0x07, 0x2A}) {
    const QvsMailbox answer = AskOne(Request(static_cast<uint16_t>(0x4000 | family), 0x0001));
    EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x8000 | family);
    EXPECT_EQ(sim::Extended(answer, 7), sim::kRefuseUnknownCommand);
  }
}

// The id 0x0002 lacks the 0x4000 bit that the requests in these tests carry.
TEST_F(Module, MailsThatAreNotRequestsGetNoAnswer) {
  // The engine's acknowledgement of an alarm the module sent.
  EXPECT_TRUE(Ask(Request(0x0002, 0x0022)).empty());
}

TEST_F(Module, InjectedRefusalsAndSilence) {
  // The count is spent by whichever requests come next, here one of family 2 and one of family 3.
  // The first marks its refusal with 0x8F02, the second with 0x8003, and the injected 0xFF appears
  // as the reason in extended word 7.
  Fault(SIM_FAULT_REFUSE, 2, 0xFF);
  const QvsMailbox busy = AskOne(Request(0x4002, 0x0004, 3 << 8));
  EXPECT_EQ(sim::Get(busy, sim::kInfo), 0x8F02);
  EXPECT_EQ(sim::Extended(busy, 7), 0xFF);
  const QvsMailbox refused = AskOne(Request(0x4003, 0x000B, 0, 0x3E));
  EXPECT_EQ(sim::Get(refused, sim::kInfo), 0x8003);
  // Used up: the third request is served.
  EXPECT_EQ(sim::Get(AskOne(Request(0x4003, 0x000B, 0, 0x3E)), sim::kInfo), 0x0003);

  Fault(SIM_FAULT_NO_ANSWER, 1);
  EXPECT_TRUE(Ask(Request(0x4003, 0x000B, 0, 0x3E)).empty());
  EXPECT_EQ(Ask(Request(0x4003, 0x000B, 0, 0x3E)).size(), 1u);
}

TEST_F(Module, FaultsMeantForAnotherPathStayPending) {
  ASSERT_TRUE(faults->Add(SimFault{SIM_FAULT_NO_ANSWER, 1, 0, 9, nullptr}));
  // Path 9 is not this module's 5, so the request is served and the fault stays in the plan.
  EXPECT_EQ(Ask(Request(0x4003, 0x000B, 0, 0x3E)).size(), 1u);
  EXPECT_FALSE(faults->Empty());
}

TEST_F(Module, ApplicationLeds) {
  // LEDs are numbered 0 to 3, so 4 is refused, and so is the mode 3. The refused call leaves LED 1
  // off.
  EXPECT_EQ(module.SetLed(0, sim::kLedOn), sim::LedAnswer::Done);
  EXPECT_EQ(module.SetLed(3, sim::kLedFlashing), sim::LedAnswer::Done);
  EXPECT_EQ(module.SetLed(4, sim::kLedOn), sim::LedAnswer::Refused);
  EXPECT_EQ(module.SetLed(1, 3), sim::LedAnswer::Refused);
  const auto leds = module.WithState([](sim::ModuleState& state) { return state.leds; });
  EXPECT_EQ(leds[0], sim::kLedOn);
  EXPECT_EQ(leds[1], sim::kLedOff);
  EXPECT_EQ(leds[3], sim::kLedFlashing);
}

TEST_F(Module, ResetBringsBackTheStateOfSwitchingOn) {
  AskOne(Request(0x4003, 0x0006, 0, 2, {7, 7}));
  module.SetLed(2, sim::kLedOn);
  module.Reset();
  EXPECT_EQ(DataOf(AskOne(Request(0x4003, 0x0005, 0, 2))), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(module.WithState([](sim::ModuleState& state) { return state.leds[2]; }), sim::kLedOff);
}

TEST(FaultPlan, RefusesWhatMakesNoSense) {
  sim::FaultPlan plan;
  EXPECT_FALSE(plan.Add(SimFault{999, 1, 0, 0, nullptr}));
  EXPECT_FALSE(plan.Add(SimFault{SIM_FAULT_REFUSE, 0, 0, 0, nullptr}));
  // A status fault has to name the function it applies to.
  EXPECT_FALSE(plan.Add(SimFault{SIM_FAULT_STATUS, 1, 5, 0, nullptr}));
  EXPECT_TRUE(plan.Add(SimFault{SIM_FAULT_STATUS, 2, 5, 0, "TP_SerialRead"}));
  // A call of another function neither gets the status nor uses up the count. The two calls of
  // TP_SerialRead then spend it, from paths 1 and 3 alike, since the fault was added for path 0.
  EXPECT_FALSE(plan.TakeStatus("TP_SerialWrite", 1));
  EXPECT_EQ(plan.TakeStatus("TP_SerialRead", 1), 5u);
  EXPECT_EQ(plan.TakeStatus("TP_SerialRead", 3), 5u);
  EXPECT_FALSE(plan.TakeStatus("TP_SerialRead", 1));
  EXPECT_TRUE(plan.Empty());
}

}  // namespace
