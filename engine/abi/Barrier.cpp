#include "abi/Barrier.h"

#include <string>

#include "state/Engine.h"

namespace pb {

std::recursive_mutex& EngineCallLock() noexcept {
  static std::recursive_mutex lock;
  return lock;
}

KeptAnswer& EngineKeptAnswer() noexcept {
  return GetEngine().answer;
}

void NoteCaughtException(const char* where, const char* what) noexcept {
  try {
    GetEngine().error.SetText(std::string(where) + " : exception : " + what);
  } catch (...) {
  }
}

}  // namespace pb
