#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BusCycleState.h"
#include "ModuleMemory.h"
#include "ModuleRunState.h"
#include "SimBus.h"

namespace sim {

constexpr size_t kApplicationLeds = 4;
constexpr uint8_t kLedOff = 0;
constexpr uint8_t kLedOn = 1;
constexpr uint8_t kLedFlashing = 2;

// Everything a simulated master module remembers. The command families work
// on it under the module's lock.
struct ModuleState {
  explicit ModuleState(const BusDescription& bus) : identity(bus.module), memory(bus.module), slaves(bus.slaves) {}

  ModuleIdentity identity;
  ModuleMemory memory;
  std::vector<SimSlave> slaves;
  std::array<uint8_t, kApplicationLeds> leds{};
  std::array<bool, 4> areaRequested{};
  uint16_t dpramSize = 0;
  ModuleRunState run;
  BusCycleState bus;
};

}  // namespace sim
