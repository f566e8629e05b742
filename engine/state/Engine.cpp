#include "state/Engine.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "online/Download.h"
#include "online/Link.h"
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

// A client may return from main, or unload the library, while a download or
// monitor mode runs, without PBCORE_Exit. The process's end runs its exit
// handlers (a library's unload those of the library) last registered first,
// and the driver or router behind the link library made its state, and
// registered its end, when it opened its first path: after the engine did.
// So each thread that calls into them registers one more handler as it
// starts, which ends the thread while what it calls is still there: the
// monitor is stopped, and a download is waited for, as PBCORE_Exit waits;
// the path monitor mode holds open is given back while its library is there.
void StopThreadsAtExit() {
  Engine& engine = *Instance();
  online::StopMonitorThread(engine);
  online::JoinDownloadThread(engine);
  if (engine.online.openPath.load() != nullptr) online::ClosePath(engine);
}

void RegisterThreadStopAtExit() {
  std::atexit(&StopThreadsAtExit);
}

}  // namespace

Engine::Engine() {
  online.threadStarting = &RegisterThreadStopAtExit;
}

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
