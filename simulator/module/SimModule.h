#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "CommandFamily.h"
#include "Faults.h"
#include "ModuleState.h"
#include "SimBus.h"
#include "qvmlink.h"

namespace sim {

enum class LedAnswer { Done, NotSupported, Refused };

// A simulated master module: takes one mailbox request at a time and gives
// the answers the real module gives. Safe to use from several threads.
class SimModule {
 public:
  SimModule(int32_t pathId, const BusDescription& bus, std::shared_ptr<FaultPlan> faults);

  // One request in, zero or more answers out. Mails that are not requests
  // (acknowledgements of the module's own mails) get no answer.
  std::vector<QvsMailbox> Handle(const QvsMailbox& request);

  // The application LED command of the provider and the driver.
  LedAnswer SetLed(uint32_t led, uint8_t state);

  // Direct access for the driver's memory functions and for tests.
  template <class F>
  auto WithState(F&& f) {
    std::lock_guard lock(mutex_);
    return f(state_);
  }

  // Puts a handler in charge of a message family, in place of any before.
  void SetFamily(uint16_t family, std::unique_ptr<CommandFamily> handler);

  // Back to the state after switching on (the bus stays).
  void Reset();

  int32_t PathId() const { return pathId_; }
  FaultPlan& Faults() { return *faults_; }

 private:
  const int32_t pathId_;
  const BusDescription bus_;
  std::shared_ptr<FaultPlan> faults_;
  std::mutex mutex_;
  ModuleState state_;
  std::map<uint16_t, std::unique_ptr<CommandFamily>> families_;
};

}  // namespace sim
