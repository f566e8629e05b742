/*
 * Turns SET texts into numbers and flags, and builds the "@"-joined texts that go back. Both Take
 * functions split with PropertyFields, check one field after another and stop at the first
 * refusal, whose reason lands in `why`. The string builders keep no state and check nothing.
 */
#include "abi/model_formats.h"

#include "core/Fields.h"

namespace pb {

std::vector<std::string> PropertyFields(std::string_view text) {
  return SplitFields(text, kPropertyFieldDelimiters);
}

bool TakePropertyNumbers(std::string_view text, size_t most, NumberField (*field)(size_t), std::vector<int64_t>& out,
                         std::string& why) {
  const std::vector<std::string> fields = PropertyFields(text);
  if (fields.empty()) {
    why = std::string(field(0).name) + ": no value given";
    return false;
  }
  // Cleared only once a field exists, so an empty text leaves `out` as it was. A refusal further
  // on leaves the values read before it: on false, `out` is not to be used.
  out.clear();
  for (size_t i = 0; i < fields.size() && i < most; ++i) {
    int64_t value = 0;
    if (why = NumberTextRefusal(fields[i], field(i), value); !why.empty()) return false;
    out.push_back(value);
  }
  return true;
}

bool TakeGroupFlags(std::string_view text, std::string_view what, std::array<int32_t, 8>& groups, std::string& why) {
  const std::vector<std::string> fields = PropertyFields(text);
  if (fields.empty() || fields.size() > groups.size()) {
    why = std::string(what) + ": " + std::to_string(fields.size()) + " fields given, groups 1..8 take 1 to 8";
    return false;
  }
  // Fields not given stay 0: "1,0,1" gives 1,0,1,0,0,0,0,0.
  groups.fill(0);
  for (size_t i = 0; i < fields.size(); ++i) {
    bool member = false;
    if (why = FlagTextRefusal(fields[i], std::string(what) + " " + std::to_string(i + 1), member); !why.empty())
      return false;
    groups[i] = member ? 1 : 0;
  }
  return true;
}

std::string GroupFlagsString(uint8_t mask) {
  std::string out;
  for (int g = 0; g < 8; ++g) {
    if (g) out += '@';
    // Group 1 is bit 0, so mask 5 gives "1@0@1@0@0@0@0@0".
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
