// The control interface's hold on a module's bus: diagnosis, presence,
// operation mode and area sizes.
#include "StandIn.h"
#include "simcontrol.h"

namespace {

// Runs f under the module's lock on the first slave with this address and returns 0. Without such
// a slave, or before the path's module has been made, f is not run and the result is -1.
template <class F>
int32_t OnSlave(int32_t pathId, int32_t address, F&& f) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    for (sim::SimSlave& slave : state.slaves) {
      if (slave.address != address) continue;
      f(slave);
      return 0;
    }
    return -1;
  });
}

}  // namespace

extern "C" {

SIM_API int32_t SIM_SetSlaveDiagnosis(int32_t pathId, int32_t address, const uint8_t* bytes, uint32_t length) {
  // A null pointer is accepted only with length 0, which assigns an empty range and so clears the
  // diagnosis.
  if (length > 238 || (length > 0 && bytes == nullptr)) return -1;
  return OnSlave(pathId, address, [&](sim::SimSlave& slave) { slave.extDiagnosis.assign(bytes, bytes + length); });
}

SIM_API int32_t SIM_SetSlavePresent(int32_t pathId, int32_t address, int32_t present) {
  // The slave stays in the list either way, so a later call can find it and bring it back.
  return OnSlave(pathId, address, [&](sim::SimSlave& slave) { slave.present = present != 0; });
}

SIM_API int32_t SIM_SetOperationMode(int32_t pathId, uint8_t modeByte) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    state.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode) = modeByte;
    return 0;
  });
}

SIM_API int32_t SIM_SetImageSizes(int32_t pathId, uint16_t inputSize, uint16_t outputSize) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module || inputSize > 8192 || outputSize > 8192) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    // The mode byte is saved before PowerOn and written back after it, so a mode set through
    // SIM_SetOperationMode outlives a change of sizes. The new sizes must be in the identity
    // first, because PowerOn takes them from there.
    const uint8_t mode = state.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode);
    state.identity.inputImageSize = inputSize;
    state.identity.outputImageSize = outputSize;
    state.memory.PowerOn(state.identity);
    state.memory.At(sim::Area::Fieldbus, sim::kFieldbusOperationMode) = mode;
    return 0;
  });
}

SIM_API int32_t SIM_AddBusMaster(int32_t pathId, int32_t address, uint16_t identNumber) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  // The range 0 to 126 lets the address fit uint8_t without loss. Naming the same address again
  // replaces its ident number.
  if (!module || address < 0 || address > 126) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    state.bus.otherMasters[static_cast<uint8_t>(address)] = identNumber;
    return 0;
  });
}

SIM_API int32_t SIM_ModuleWrite(int32_t pathId, int32_t area, uint32_t offset, const void* buffer, uint32_t length) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module || buffer == nullptr || area < SIM_AREA_CONTROL || area > SIM_AREA_OUTPUT) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    // A write the memory turns down comes back as -1, the same answer as for an unknown path or
    // area.
    return state.memory.Write(static_cast<sim::Area>(area), offset, static_cast<const uint8_t*>(buffer), length) ? 0
                                                                                                                 : -1;
  });
}

}  // extern "C"
