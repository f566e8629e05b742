/*
 * Passes each mailbox request to the handler of its message family and collects the answers.
 * Handle first drops mails without the request bit, then lets an injected fault swallow or refuse
 * the request, and only then takes the lock under which the handler works on the state. SetLed,
 * Reset and WithState take the same lock, so they wait until a running request is done.
 */
#include "SimModule.h"

#include "Dpv1Commands.h"
#include "FieldbusCommands.h"
#include "LiveListCommands.h"
#include "MemoryCommands.h"
#include "ModuleCommands.h"
#include "MonitorBus.h"
#include "SimMail.h"

namespace sim {

SimModule::SimModule(int32_t pathId, const BusDescription& bus, std::shared_ptr<FaultPlan> faults)
    : pathId_(pathId), bus_(bus), faults_(std::move(faults)), state_(bus) {
  // One handler per message family; a family without one is refused as a
  // whole.
  families_[kFamilyMemory] = std::make_unique<ProcessImageCommands>(std::make_unique<MemoryCommands>());
  families_[kFamilyModule] = std::make_unique<BusStartCommands>(std::make_unique<ModuleCommands>());
  auto fieldbus = std::make_unique<FieldbusCommands>();
  AddDiagnosisCommands(*fieldbus);
  AddLiveListCommands(*fieldbus);
  AddDpv1Commands(*fieldbus);
  // The three groups must be added before this move, which leaves the local pointer null.
  families_[kFamilyFieldbus] = std::move(fieldbus);
  families_[kFamilyRestart] = std::make_unique<RestartCommand>();
}

std::vector<QvsMailbox> SimModule::Handle(const QvsMailbox& request) {
  std::vector<QvsMailbox> answers;
  // Tested before the fault plan is asked, so an acknowledgement never takes a fault meant for a
  // request.
  if ((Get(request, kInfo) & kInfoRequest) == 0) return answers;
  if (faults_->Take(SIM_FAULT_NO_ANSWER, pathId_)) return answers;
  if (auto reason = faults_->Take(SIM_FAULT_REFUSE, pathId_)) {
    answers.push_back(RefusalOf(request, static_cast<uint16_t>(*reason)));
    return answers;
  }
  std::lock_guard lock(mutex_);
  const auto family = families_.find(Family(request));
  if (family == families_.end()) {
    answers.push_back(RefusalOf(request, kRefuseUnknownCommand));
  } else {
    family->second->Handle(state_, request, answers);
  }
  return answers;
}

void SimModule::SetFamily(uint16_t family, std::unique_ptr<CommandFamily> handler) {
  std::lock_guard lock(mutex_);
  families_[family] = std::move(handler);
}

LedAnswer SimModule::SetLed(uint32_t led, uint8_t state) {
  if (led >= kApplicationLeds || state > kLedFlashing) return LedAnswer::Refused;
  std::lock_guard lock(mutex_);
  state_.leds[led] = state;
  return LedAnswer::Done;
}

void SimModule::Reset() {
  std::lock_guard lock(mutex_);
  // Rebuilds the state from the bus kept at construction; handlers put in by SetFamily stay.
  state_ = ModuleState(bus_);
}

}  // namespace sim
