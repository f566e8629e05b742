#include "abi/model_formats.h"

#include "core/Fields.h"

namespace pb {

std::vector<std::string> PropertyFields(std::string_view text) {
  return SplitFields(text, kPropertyFieldDelimiters);
}

std::vector<int32_t> PropertyNumbers(std::string_view text) {
  std::vector<int32_t> numbers;
  for (const std::string& field : PropertyFields(text)) numbers.push_back(ParseIntPrefix(field));
  return numbers;
}

std::vector<int64_t> PropertyWideNumbers(std::string_view text) {
  std::vector<int64_t> numbers;
  for (const std::string& field : PropertyFields(text)) numbers.push_back(ParseInt64Prefix(field));
  return numbers;
}

std::array<int32_t, 8> GroupFields(std::string_view text) {
  std::array<int32_t, 8> groups{};
  const std::vector<int32_t> numbers = PropertyNumbers(text);
  for (size_t i = 0; i < groups.size() && i < numbers.size(); ++i) groups[i] = numbers[i];
  return groups;
}

std::string GroupFlagsString(uint8_t mask) {
  std::string out;
  for (int g = 0; g < 8; ++g) {
    if (g) out += '@';
    out += (mask & (1u << g)) ? '1' : '0';
  }
  return out;
}

std::string JoinNumbers(const std::vector<int64_t>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += '@';
    out += std::to_string(values[i]);
  }
  return out;
}

std::string WithoutLastSeparator(std::string text) {
  if (!text.empty()) text.pop_back();
  return text;
}

std::string NamePairString(std::string_view name, std::string_view gsdFileName) {
  std::string out(name);
  out += '@';
  out += gsdFileName;
  return out;
}

}  // namespace pb
