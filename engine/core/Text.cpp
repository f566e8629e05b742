#include "core/Text.h"

#include <algorithm>
#include <cstring>

namespace pb {

namespace {
size_t Capacity(const PbcoreText* text) { return text->capacity > 0 ? static_cast<size_t>(text->capacity) : 0; }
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
  if (n > 0) std::memmove(text->data, answer.data(), n);
  text->data[n] = '\0';
  text->length = static_cast<int32_t>(n);
  return text->length;
}

}  // namespace pb
