#include "core/Fields.h"

#include <cctype>
#include <limits>

namespace pb {

std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) != std::string_view::npos) {
      if (!current.empty()) fields.push_back(std::move(current));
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
    if (isDelimiter(text[i]) && i + 1 < text.size() && text[i + 1] == text[i]) work.push_back('0');
  }
  return SplitFields(work, delimiters);
}

int32_t ParseIntPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace pb
