#include "core/Format.h"

#include <cstdio>

namespace pb {

std::string FormattedText(const char* format, va_list args) {
  // Most texts are short lines: one pass on the stack, a second only for a
  // longer one.
  char line[512];
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(line, sizeof line, format, args);
  if (needed < 0) {
    va_end(again);
    return {};
  }
  if (static_cast<size_t>(needed) < sizeof line) {
    va_end(again);
    return std::string(line, static_cast<size_t>(needed));
  }
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(needed));
  return text;
}

}  // namespace pb
