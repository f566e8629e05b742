// The exception barrier every export goes through: nothing thrown inside the
// engine ever reaches the caller; it becomes the engine code -25.
#pragma once

#include <cstdint>
#include <exception>

#include "pbcore.h"

namespace pb {

void NoteCaughtException(const char* where, const char* what) noexcept;

template <class F>
int32_t Guarded(const char* where, F&& body) noexcept {
  try {
    return static_cast<int32_t>(body());
  } catch (const std::exception& e) {
    NoteCaughtException(where, e.what());
  } catch (...) {
    NoteCaughtException(where, "unknown exception");
  }
  return PBCORE_ERR_ENGINE_EXCEPTION;
}

}  // namespace pb

// Defines an exported function whose body runs behind the barrier.
#define PBCORE_EXPORT_GUARDED(name, params, body)       \
  extern "C" PBCORE_API int32_t name params {           \
    return ::pb::Guarded(#name, [&]() -> int32_t body); \
  }
