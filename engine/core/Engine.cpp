/*
 * Creates the single engine on first use, hands it out by reference, replaces it for tests and
 * records caught exceptions in its error state.
 */
#include "core/Engine.h"

#include <memory>

namespace pb {

namespace {
// Held by pointer because the mutex inside ErrorState makes an Engine impossible to assign over.
std::unique_ptr<Engine>& Instance() {
  static std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  return engine;
}
}  // namespace

Engine& GetEngine() { return *Instance(); }

void ResetEngineForTests() {
  // LinkBinding has no destructor, so the library handle must be released before its engine is
  // replaced. References from GetEngine() dangle afterwards.
  Instance()->frame.link.Unload();
  Instance() = std::make_unique<Engine>();
}

void NoteCaughtException(const char* where, const char* what) noexcept {
  // Building the text can itself throw, and an exception leaving a noexcept function would end the
  // process.
  try {
    GetEngine().error.SetText(std::string(where) + " : exception : " + what);
  } catch (...) {
  }
}

}  // namespace pb
