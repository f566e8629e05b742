// Reading and writing the caller's text buffers of the exported interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "pbcore.h"

namespace pb {

// The input text: at most `length` characters (never more than the stated
// capacity), cut at the first NUL.
std::string ReadText(const PbcoreText* text);

// The input text read up to its terminating NUL, whatever the length says
// (still bounded by the capacity).
std::string ReadTextToNul(const PbcoreText* text);

// Writes the answer from the start of the buffer, truncated to the capacity,
// terminates it and stores its length. Returns the length written. While an
// export runs (an AnswerScope is open), an answer that does not fit is also
// kept whole, so that the caller can fetch it (PBCORE_GetWholeAnswer) instead
// of asking again: asking again would run the call's work a second time.
int32_t WriteText(PbcoreText* text, std::string_view answer);

// The whole answer of the last call when it did not fit the caller's buffer.
struct KeptAnswer {
  std::string text;
  bool kept = false;
  // The thread that made the last call: only it may fetch the answer.
  std::thread::id caller;
};

// One export's run: it forgets what the previous call kept and lets WriteText
// keep this call's answer. Scopes nest (the calls the message pump makes while
// PBCORE_InitMaster waits) and are opened only under the engine lock.
class AnswerScope {
 public:
  explicit AnswerScope(KeptAnswer& answer) noexcept;
  ~AnswerScope();
  AnswerScope(const AnswerScope&) = delete;
  AnswerScope& operator=(const AnswerScope&) = delete;

 private:
  KeptAnswer* previous_;
};

// Hands the kept answer to the caller's buffer, as much of it as fits:
// returns its whole length, 0 when the last call's answer fitted (the buffer
// is left as it was), -1 when the last call was another thread's.
int32_t WriteKeptAnswer(const KeptAnswer& answer, PbcoreText* text);

}  // namespace pb
