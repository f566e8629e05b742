#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "CommandFamily.h"

namespace sim {

struct ModuleState;
class FieldbusCommands;

// Where a slave's data lies in the images, from its database record: one
// (offset, length) per identifier with data, in record order.
struct SlaveIoMap {
  std::vector<std::pair<uint16_t, uint16_t>> inputs;
  std::vector<std::pair<uint16_t, uint16_t>> outputs;
  std::vector<uint8_t> cfg;  // the configuration bytes the record carries
  uint16_t identNumber = 0;
  bool watchdogOn = false;
  // Configured active: a slave configured inactive is left out of the
  // exchange, neither parameterised nor polled.
  bool active = true;
  bool valid = false;
};
SlaveIoMap IoMapOf(const std::vector<uint8_t>& record);

// One pass of the simulated bus: the diagnosis list in the fieldbus area and,
// while the master runs, the slaves' inputs (echoed outputs or a count).
void CycleBus(ModuleState& state);

// GET_SLAVE_DIAG: the standard six bytes and the extended diagnosis a slave
// reports.
void AddDiagnosisCommands(FieldbusCommands& fieldbus);

// The module commands; a module that finishes its start-up holding a whole
// database starts running its bus (OPERATE), as the start-up data asks.
class BusStartCommands final : public CommandFamily {
 public:
  explicit BusStartCommands(std::unique_ptr<CommandFamily> module) : module_(std::move(module)) {}
  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;

 private:
  std::unique_ptr<CommandFamily> module_;
};

// The memory commands with a bus cycle before each, so that what the engine
// reads is what the bus made of the last outputs.
class ProcessImageCommands final : public CommandFamily {
 public:
  explicit ProcessImageCommands(std::unique_ptr<CommandFamily> memory) : memory_(std::move(memory)) {}
  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;

 private:
  std::unique_ptr<CommandFamily> memory_;
};

}  // namespace sim
