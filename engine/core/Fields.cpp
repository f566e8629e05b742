/*
 * Cuts text into fields and reads decimal numbers from their start. SplitFieldsKeepEmpty only
 * prepares its input and leaves the cutting to SplitFields, and ParseIntPrefix narrows what
 * ParseInt64Prefix returns. No function here reports an error: bad input gives 0 or a limit value.
 */
#include "core/Fields.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace pb {

std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) != std::string_view::npos) {
      if (!current.empty()) fields.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before reuse.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) fields.push_back(std::move(current));
  return fields;
}

std::vector<std::string> SplitFieldsKeepEmpty(std::string_view text, std::string_view delimiters) {
  auto isDelimiter = [&](char c) { return delimiters.find(c) != std::string_view::npos; };

  // A delimiter directly followed by the same character gets a "0" between
  // the two, so the empty field survives the tokenizer.
  std::string work;
  work.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    work.push_back(text[i]);
    // "a;;b" becomes "a;0;b" and gives a, 0, b; ";;;" gives two zeros. Two different delimiters
    // side by side get nothing inserted, nor does a single one at either end.
    if (isDelimiter(text[i]) && i + 1 < text.size() && text[i + 1] == text[i]) work.push_back('0');
  }
  return SplitFields(work, delimiters);
}

int64_t ParseInt64Prefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // 2^63, the magnitude of the smallest int64_t, so one limit serves both signs.
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
  uint64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying, so the value cannot wrap; once at kLimit it stays there for all
    // further digits.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  // The minimum is returned directly because its magnitude does not fit a positive int64_t.
  if (negative) return value >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
  return value >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(value);
}

int32_t ParseIntPrefix(std::string_view text) {
  // Clamped before the cast: 4294967297 gives 2147483647, where a bare cast would give 1.
  return static_cast<int32_t>(std::clamp<int64_t>(ParseInt64Prefix(text), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace pb
