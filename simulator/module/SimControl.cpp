// The control interface of a stand-in library. Compiled into each stand-in,
// where it works on that library's own modules and faults.
#include <cstring>

#include "StandIn.h"
#include "simcontrol.h"

extern "C" {

// Returns 0 when the plan takes the fault, -1 for a null pointer or a fault the plan turns down.
// The modules share this one plan, so a fault also reaches those already open.
SIM_API int32_t SIM_InjectFault(const SimFault* fault) {
  if (fault == nullptr) return -1;
  return sim::TheStandIn().faults->Add(*fault) ? 0 : -1;
}

SIM_API void SIM_ClearFaults(void) {
  sim::TheStandIn().faults->Clear();
}

SIM_API void SIM_ResetModules(void) {
  // Faults stay. An open serial line holds its own pointer to its module and keeps using it, while
  // the next opening of that path makes a new one.
  sim::TheStandIn().modules.Clear();
  sim::TheStandIn().calls.Clear();
}

SIM_API int32_t SIM_CallCount(const char* function) {
  return function == nullptr ? 0 : sim::TheStandIn().calls.Get(function);
}

SIM_API int32_t SIM_ModuleLed(int32_t pathId, uint32_t led) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module || led >= sim::kApplicationLeds) return -1;
  return module->WithState([led](sim::ModuleState& state) { return static_cast<int32_t>(state.leds[led]); });
}

SIM_API int32_t SIM_ModuleRead(int32_t pathId, int32_t area, uint32_t offset, void* buffer, uint32_t length) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  // The range check comes before the cast to sim::Area, so no other number reaches the memory.
  if (!module || buffer == nullptr || area < SIM_AREA_CONTROL || area > SIM_AREA_OUTPUT) return -1;
  return module->WithState([&](sim::ModuleState& state) {
    return state.memory.Read(static_cast<sim::Area>(area), offset, static_cast<uint8_t*>(buffer), length) ? 0 : -1;
  });
}

}  // extern "C"
