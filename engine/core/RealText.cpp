#include "core/RealText.h"

#include <cctype>
#include <charconv>

namespace pb {

std::string FormatReal(double value) {
  char digits[512];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  std::string text = ec == std::errc() ? std::string(digits, end) : std::string("0.0000");
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return text;
}

double ParseReal(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // A sign of its own, then from_chars without one (it takes no '+').
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (ec == std::errc::invalid_argument) return 0.0;
  (void)ptr;
  return negative ? -value : value;
}

}  // namespace pb
