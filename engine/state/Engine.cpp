#include "state/Engine.h"

#include <memory>
#include <new>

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
  // Made anew in the memory it had: an engine is large, and a test or a fuzz
  // input that starts from a fresh one need not have it mapped anew each time.
  Engine* engine = Instance().get();
  engine->~Engine();
  new (engine) Engine();
}

}  // namespace pb
