#include "core/Text.h"

#include <algorithm>
#include <cstring>

namespace pb {

namespace {
size_t Capacity(const PbcoreText* text) {
  return text->capacity > 0 ? static_cast<size_t>(text->capacity) : 0;
}

// Where the running export keeps an answer that does not fit: the engine's
// KeptAnswer while an AnswerScope is open, else nothing. The exports write
// their answers in many places; this one pointer spares each of them from
// passing the engine down to WriteText. Scopes are opened only under the
// engine lock, which one thread holds at a time, and only the exports write
// answers, so the thread that reads it is always the one that set it.
KeptAnswer* runningCallAnswer = nullptr;
}  // namespace

std::string ReadText(const PbcoreText* text) {
  if (text == nullptr || text->data == nullptr || text->length <= 0) return {};
  const size_t n = std::min(static_cast<size_t>(text->length), Capacity(text));
  const char* end = static_cast<const char*>(std::memchr(text->data, '\0', n));
  return std::string(text->data, end ? static_cast<size_t>(end - text->data) : n);
}

std::string ReadTextToNul(const PbcoreText* text) {
  if (text == nullptr || text->data == nullptr) return {};
  const size_t n = Capacity(text);
  const char* end = static_cast<const char*>(std::memchr(text->data, '\0', n));
  return std::string(text->data, end ? static_cast<size_t>(end - text->data) : n);
}

int32_t WriteText(PbcoreText* text, std::string_view answer) {
  if (text == nullptr) return 0;
  if (text->data == nullptr || text->capacity < 0) {
    text->length = 0;
    return 0;
  }
  const size_t n = std::min(answer.size(), Capacity(text));
  if (n < answer.size() && runningCallAnswer != nullptr) {
    // Kept before the buffer is written: the answer may be a view of it.
    runningCallAnswer->text.assign(answer);
    runningCallAnswer->kept = true;
  }
  if (n > 0) std::memmove(text->data, answer.data(), n);
  text->data[n] = '\0';
  text->length = static_cast<int32_t>(n);
  return text->length;
}

AnswerScope::AnswerScope(KeptAnswer& answer) noexcept : previous_(runningCallAnswer) {
  if (answer.kept) {
    // A long answer's memory goes with it.
    std::string().swap(answer.text);
    answer.kept = false;
  }
  answer.caller = std::this_thread::get_id();
  runningCallAnswer = &answer;
}

AnswerScope::~AnswerScope() {
  runningCallAnswer = previous_;
}

int32_t WriteKeptAnswer(const KeptAnswer& answer, PbcoreText* text) {
  if (answer.caller != std::thread::id() && answer.caller != std::this_thread::get_id()) return -1;
  if (!answer.kept) return 0;
  const size_t n = std::min(answer.text.size(), Capacity(text));
  std::memcpy(text->data, answer.text.data(), n);
  text->data[n] = '\0';
  text->length = static_cast<int32_t>(n);
  // Lengths of texts are 32-bit on both sides of the interface.
  return static_cast<int32_t>(std::min<size_t>(answer.text.size(), INT32_MAX));
}

}  // namespace pb
