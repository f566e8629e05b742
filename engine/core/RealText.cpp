/*
 * Writes a double as right-aligned text with four decimals and reads numbers back in two ways.
 * ParseReal takes a leading number and falls back to 0, while RealOfText takes the whole text or
 * nothing. All three use to_chars or from_chars, which ignore the locale, so the point stays a
 * point.
 */
#include "core/RealText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace pb {

std::string FormatReal(double value) {
  char digits[512];
  // The largest double has 309 digits before the point, so 512 characters hold any value with its
  // sign and four decimals.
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
  // A number out of range, such as 1e999, is a different error that leaves value at its initial
  // 0.0.
  if (ec == std::errc::invalid_argument) return 0.0;
  (void)ptr;
  return negative ? -value : value;
}

std::optional<float> RealOfText(std::string_view text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return std::nullopt;
  text = text.substr(from, text.find_last_not_of(" \t") - from + 1);
  // from_chars takes a '-' but no '+'.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  // A digit or a point and a digit must begin the number: from_chars would
  // take "inf" and "nan" too.
  const size_t digit = !text.empty() && text.front() == '-' ? 1 : 0;
  const auto isDigit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (!isDigit(digit) && !(digit < text.size() && text[digit] == '.' && isDigit(digit + 1))) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The number must end where the text ends: "1,5" stops at the comma and "0x10" at the x, so both
  // give nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Checked as a double before the cast, because converting 1e39 to a float that cannot hold it is
  // undefined.
  if (!std::isfinite(value) || std::fabs(value) > double{std::numeric_limits<float>::max()}) return std::nullopt;
  return static_cast<float>(value);
}

}  // namespace pb
