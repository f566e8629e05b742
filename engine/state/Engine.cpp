#include "state/Engine.h"

#include <memory>

#include "online/Monitor.h"

namespace pb {

namespace {
// The engine of the process; as the process ends it leaves its GSD library
// unfreed (see GsdState), after its threads have ended with the rest of it.
struct ProcessEngine {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  ~ProcessEngine() {
    if (engine) engine->gsd.keepLibraryAtExit = true;
  }
};

std::unique_ptr<Engine>& Instance() {
  static ProcessEngine instance;
  return instance.engine;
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
