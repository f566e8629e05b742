// The text forms of process data (IoValueString): bytes as hexadecimal,
// binary, boolean, decimal, 32-bit floating-point values or plain characters,
// and back. Numbers are written and read with a point whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb::online {

enum ValueFormat : int32_t {
  VTYPE_HEX = 0,
  VTYPE_BIN = 1,
  VTYPE_BOOL = 2,
  VTYPE_DEZ = 3,
  VTYPE_REAL = 4,
  VTYPE_STR = 5,
};

// The bytes as text. Formats 0 to 4 leave out the last ";"; format 5 is the
// bytes themselves. Empty for no bytes or an unknown format.
std::string BytesToText(std::span<const uint8_t> bytes, int32_t format);

// Parses a text into bytes, appended to `out`. The number of values stored
// (floats for format 4, characters for format 5); 0 for an unknown format.
int32_t TextToBytes(std::string_view text, int32_t format, std::vector<uint8_t>& out);

// Formats 0 to 5.
bool KnownValueFormat(int32_t format);

// The values a client writes: every field must be a whole value of the format
// (a byte of 0 to 255, or -128 to -1 for its two's complement; a REAL as four
// bytes). Nothing for an unknown format or a field that does not parse; no
// bytes for a text without values.
std::optional<std::vector<uint8_t>> ParseValues(std::string_view text, int32_t format);

// The same, with the reason of a refusal: the unknown format, or the first
// value that does not parse, by its place and text.
struct ParsedValues {
  std::optional<std::vector<uint8_t>> bytes;
  std::string reason;  // when there are no bytes
};
ParsedValues ParseValuesWithReason(std::string_view text, int32_t format);

}  // namespace pb::online
