#include "state/Engine.h"

#include <memory>

#include "online/Monitor.h"

namespace pb {

namespace {
std::unique_ptr<Engine>& Instance() {
  static std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  return engine;
}
}  // namespace

Engine& GetEngine() {
  return *Instance();
}

void ResetEngineForTests() {
  online::StopMonitorThread(*Instance());
  Instance()->frame.link.Unload();
  Instance() = std::make_unique<Engine>();
}

}  // namespace pb
