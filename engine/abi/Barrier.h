// The frame every export goes through: one caller at a time, texts checked
// before use, and nothing thrown inside the engine ever reaches the caller (it
// becomes the engine code -25; a mail the mail gate refused, -10).
#pragma once

#include <cstdint>
#include <exception>
#include <mutex>

#include "core/Text.h"
#include "online/MailGate.h"
#include "pbcore.h"

namespace pb {

void NoteCaughtException(const char* where, const char* what) noexcept;

// How many last-error texts have been set so far.
uint64_t ErrorTextSerial() noexcept;
// Every refusal leaves a reason of its own: a call that failed without setting
// one (its last-error serial still `serialBefore`) gets one naming the call and
// its code, never the reason of an earlier call left standing.
void NoteRefusal(const char* where, int32_t result, uint64_t serialBefore) noexcept;
// -1 for a text argument the engine cannot use, with the reason.
int32_t RefuseUnusableText(const char* where) noexcept;

// Held by every export for its whole run, so that calls from several host
// threads are carried out one after the other. Re-entrant: the message pump
// that PBCORE_InitMaster calls while it waits may call the engine again on the
// same thread. The engine's own threads never take it, so no export that waits
// for one of them can wait on itself.
std::recursive_mutex& EngineCallLock() noexcept;

// The whole answer of the last call that did not fit its caller's buffer.
KeptAnswer& EngineKeptAnswer() noexcept;

// A text argument the engine can use: a buffer with room for at least one
// character and a length inside it.
inline bool UsableText(const PbcoreText* text) noexcept {
  return text != nullptr && text->data != nullptr && text->capacity >= 1 && text->length >= 0 &&
         text->length <= text->capacity;
}

template <class... Texts>
bool UsableTexts(const Texts*... texts) noexcept {
  return (UsableText(texts) && ...);
}

// A call of its own, or the fetch of the previous call's whole answer, which
// must leave that answer kept.
// What every call ends with, whatever it answered: with the check of kept
// answers on, the tag name index is held to the project (TagNameIndex.h).
void EndEngineCall() noexcept;
struct EngineCallEnd {
  EngineCallEnd() = default;
  EngineCallEnd(const EngineCallEnd&) = delete;
  EngineCallEnd& operator=(const EngineCallEnd&) = delete;
  ~EngineCallEnd() { EndEngineCall(); }
};

enum class CallKind { Call, AnswerFetch };

// What every call begins with: one that may change the project moves the
// count of changes the change test's reference goes by (ChangeReference.h);
// one that only reads it, or says itself whether it changes it (a GET or a
// SET by its argument, a catalog change, a load), leaves it.
void BeginEngineCall(const char* where);

template <class F>
int32_t Guarded(const char* where, F&& body, CallKind kind = CallKind::Call) noexcept {
  try {
    std::lock_guard lock(EngineCallLock());
    const EngineCallEnd end;
    if (kind == CallKind::AnswerFetch) return static_cast<int32_t>(body());
    // Each call sends for the current master system unless it names its
    // own, also one made from inside another (the message pump).
    const online::SendingFor sending;
    AnswerScope answer(EngineKeptAnswer());
    const uint64_t serial = ErrorTextSerial();
    BeginEngineCall(where);
    const auto result = static_cast<int32_t>(body());
    if (result < 0) NoteRefusal(where, result, serial);
    return result;
  } catch (const online::MailRefused&) {
    // The mail gate refused a mail of this call: nothing was sent, and the
    // last error names the open path and whose it is.
    return PBCORE_ERR_NO_PATH;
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

// The same for a function with text arguments (`texts`, in parentheses): a
// missing text or one without room is refused with -1 before the body runs.
#define PBCORE_EXPORT_TEXTS(name, params, texts, body)                      \
  extern "C" PBCORE_API int32_t name params {                               \
    return ::pb::Guarded(#name, [&]() -> int32_t {                          \
      if (!::pb::UsableTexts texts) return ::pb::RefuseUnusableText(#name); \
      return [&]() -> int32_t body();                                       \
    });                                                                     \
  }
