// The simulated bus under a running module: station diagnosis, the slaves'
// data, and where a database record puts them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "MonitorBus.h"
#include "SimModule.h"
#include "SimTestMail.h"

namespace {

using simtest::DataOf;
using simtest::Request;

constexpr uint16_t kFieldbus = 0x4002;

// A slave record as the engine packs it: parameter block (3 user bytes),
// configuration block, address block (one input and one output entry).
std::vector<uint8_t> Record(uint16_t ident, std::vector<uint8_t> cfg, uint16_t in, uint16_t out) {
  std::vector<uint8_t> r(16, 0);
  r[2] = 0x80;
  const uint16_t prm = 9 + 3;
  r.insert(r.end(), {static_cast<uint8_t>(prm >> 8), static_cast<uint8_t>(prm), 0x08, 1, 1, 11,
                     static_cast<uint8_t>(ident >> 8), static_cast<uint8_t>(ident), 0, 0x80, 0, 0});
  const auto cfgLength = static_cast<uint16_t>(2 + cfg.size());
  r.push_back(static_cast<uint8_t>(cfgLength >> 8));
  r.push_back(static_cast<uint8_t>(cfgLength));
  r.insert(r.end(), cfg.begin(), cfg.end());
  if (cfgLength % 2 != 0) r.push_back(0);
  r.insert(r.end(), {0, 8, 1, 1, static_cast<uint8_t>(in >> 8), static_cast<uint8_t>(in),
                     static_cast<uint8_t>(out >> 8), static_cast<uint8_t>(out)});
  return r;
}

class MonitorBus : public ::testing::Test {
 protected:
  MonitorBus() {
    sim::SimSlave echo;
    echo.address = 3;
    echo.identNumber = 0x0B10;
    echo.cfg = {0x11, 0x21};
    echo.behaviour = sim::SlaveBehaviour::Echo;
    sim::SimSlave gone = echo;
    gone.address = 4;
    gone.present = false;
    bus.slaves = {echo, gone};
    module = std::make_unique<sim::SimModule>(1, bus, faults);
  }

  QvsMailbox Ask(const QvsMailbox& request) {
    auto answers = module->Handle(request);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? QvsMailbox{} : answers.front();
  }

  void StartWithDatabase() {
    module->WithState([&](sim::ModuleState& s) {
      s.run.database.masterRecord.assign(96, 0);
      s.run.database.masterRecord[2] = 1;
      s.run.database.slaves = {{3, Record(0x0B10, {0x11, 0x21}, 16, 32)}, {4, Record(0x0B10, {0x11, 0x21}, 18, 34)}};
      s.run.database.complete = true;
      s.run.initialised = true;
      s.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode) = sim::kModeOperate;
      return 0;
    });
  }

  sim::BusDescription bus;
  std::shared_ptr<sim::FaultPlan> faults = std::make_shared<sim::FaultPlan>();
  std::unique_ptr<sim::SimModule> module;
};

TEST_F(MonitorBus, RecordGivesWhereTheSlavesDataLies) {
  const sim::SlaveIoMap io = sim::IoMapOf(Record(0x0B10, {0x11, 0x21}, 16, 32));
  ASSERT_TRUE(io.valid);
  EXPECT_EQ(io.identNumber, 0x0B10);
  EXPECT_TRUE(io.watchdogOn);
  EXPECT_EQ(io.cfg, (std::vector<uint8_t>{0x11, 0x21}));
  EXPECT_EQ(io.inputs, (std::vector<std::pair<uint16_t, uint16_t>>{{16, 2}}));
  EXPECT_EQ(io.outputs, (std::vector<std::pair<uint16_t, uint16_t>>{{32, 2}}));
  EXPECT_FALSE(sim::IoMapOf(std::vector<uint8_t>(10, 0)).valid);
}

TEST_F(MonitorBus, SlaveDiagnosisAnswers) {
  // Not started: "not initialised"; out of range: status 1.
  EXPECT_EQ(sim::Extended(Ask(Request(kFieldbus, 0x04, 3 << 8)), 7), 0x00FF);
  StartWithDatabase();
  EXPECT_EQ(sim::Extended(Ask(Request(kFieldbus, 0x04, 127 << 8)), 7), 1);
  // Nobody at 9: the diagnosis cannot be read.
  QvsMailbox a = Ask(Request(kFieldbus, 0x04, 9 << 8));
  EXPECT_EQ(sim::Get(a, sim::kInfo), 0x8F02);
  EXPECT_EQ(sim::Extended(a, 7), 10);
  // Exchanging data, WD on, held by master 1.
  EXPECT_EQ(DataOf(Ask(Request(kFieldbus, 0x04, 3 << 8))), (std::vector<uint8_t>{0x00, 0x0C, 0x00, 0x01, 0x0B, 0x10}));
  // Configured but gone.
  EXPECT_EQ(DataOf(Ask(Request(kFieldbus, 0x04, 4 << 8))), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0xFF, 0x00, 0x00}));
  // A raised diagnosis comes after the six standard bytes.
  module->WithState([](sim::ModuleState& s) {
    s.slaves[0].extDiagnosis = {0x81, 0x41, 0x83};
    return 0;
  });
  EXPECT_EQ(DataOf(Ask(Request(kFieldbus, 0x04, 3 << 8))),
            (std::vector<uint8_t>{0x08, 0x0C, 0x00, 0x01, 0x0B, 0x10, 0x81, 0x41, 0x83}));
  // The diagnosis list names both stations.
  const auto list = DataOf(Ask(Request(0x4003, 0x0A, 0x20, 16)));
  EXPECT_EQ(list[0], 0x18);
}

// What each state of a configured station looks like on the bus: its six
// standard diagnosis bytes, whether the module lists it as reporting
// diagnosis, and whether its data are exchanged (outputs echoed as inputs).
TEST_F(MonitorBus, StationStatesGiveTheirStandardDiagnosis) {
  struct Case {
    const char* name;
    std::function<void(sim::ModuleState&)> make;
    std::vector<uint8_t> diagnosis;
    bool listed;
    bool exchanging;
  };
  const Case cases[] = {
      // Held by master 1, watchdog on.
      {"exchanging", [](sim::ModuleState&) {}, {0x00, 0x0C, 0x00, 0x01, 0x0B, 0x10}, false, true},
      {"absent",
       [](sim::ModuleState& s) { s.slaves[0].present = false; },
       {0x01, 0x00, 0x00, 0xFF, 0x00, 0x00},
       true,
       false},
      // Parameterised by master 1, but its modules are others.
      {"cfg differs",
       [](sim::ModuleState& s) {
         s.slaves[0].cfg = {0x11, 0x11};
       },
       {0x04, 0x05, 0x00, 0x01, 0x0B, 0x10},
       true,
       false},
      // Refuses parameters meant for another device: Prm_Fault, Prm_Req, and
      // no master holds it; it reports its own ident.
      {"ident differs",
       [](sim::ModuleState& s) { s.slaves[0].identNumber = 0x0B99; },
       {0x40, 0x05, 0x00, 0xFF, 0x0B, 0x99},
       true,
       false},
      // Not ready and waiting for parameters that a stopped master does not send.
      {"master stopped",
       [](sim::ModuleState& s) { s.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode) = sim::kModeStop; },
       {0x02, 0x05, 0x00, 0xFF, 0x0B, 0x10},
       true,
       false},
      // Configured inactive: the master leaves it out of the exchange and
      // never parameterises it; Deactivated, and no master holds it.
      {"configured inactive",
       [](sim::ModuleState& s) { s.run.database.slaves[0].second[2] &= 0x7F; },
       {0x02, 0x85, 0x00, 0xFF, 0x0B, 0x10},
       true,
       false},
      {"configured inactive and absent",
       [](sim::ModuleState& s) {
         s.run.database.slaves[0].second[2] &= 0x7F;
         s.slaves[0].present = false;
       },
       {0x01, 0x80, 0x00, 0xFF, 0x00, 0x00},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module = std::make_unique<sim::SimModule>(1, bus, faults);
    StartWithDatabase();
    module->WithState([&](sim::ModuleState& s) {
      c.make(s);
      return 0;
    });
    Ask(Request(0x4003, 0x06, 32, 2, {0x12, 0x34}));
    EXPECT_EQ(DataOf(Ask(Request(0x4003, 0x08, 16, 2))),
              c.exchanging ? (std::vector<uint8_t>{0x12, 0x34}) : (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(DataOf(Ask(Request(kFieldbus, 0x04, 3 << 8))), c.diagnosis);
    const auto list = DataOf(Ask(Request(0x4003, 0x0A, 0x20, 16)));
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ((list[0] & 0x08) != 0, c.listed);
  }
}

TEST_F(MonitorBus, EchoingSlaveSeesZeroOutputsInClear) {
  StartWithDatabase();
  Ask(Request(0x4003, 0x06, 32, 2, {0x12, 0x34}));
  EXPECT_EQ(DataOf(Ask(Request(0x4003, 0x08, 16, 2))), (std::vector<uint8_t>{0x12, 0x34}));
  module->WithState([](sim::ModuleState& s) {
    s.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode) = sim::kModeClear;
    return 0;
  });
  EXPECT_EQ(DataOf(Ask(Request(0x4003, 0x08, 16, 2))), (std::vector<uint8_t>{0x00, 0x00}));
}

}  // namespace
