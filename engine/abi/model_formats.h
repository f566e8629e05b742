// The text forms of the model family's exports, one place per format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Delimiters of the fields of property SET texts.
inline constexpr std::string_view kPropertyFieldDelimiters = " ,;@\t\n";

// The fields of a SET text (runs of delimiters give no empty field).
std::vector<std::string> PropertyFields(std::string_view text);
// The same fields read as decimal integer prefixes.
std::vector<int32_t> PropertyNumbers(std::string_view text);
// The same fields as 64-bit numbers, for fields whose range is checked: a number
// past 32 bits must reach the check as it was typed, not capped to a value that passes.
std::vector<int64_t> PropertyWideNumbers(std::string_view text);
// The first eight fields as numbers; missing ones read 0.
std::array<int32_t, 8> GroupFields(std::string_view text);

// Eight "0"/"1" fields for groups 1 to 8 joined by "@".
std::string GroupFlagsString(uint8_t mask);
// Numbers joined by "@".
std::string JoinNumbers(const std::vector<int64_t>& values);
// A list whose items each end in a separator crosses without the last one.
std::string WithoutLastSeparator(std::string text);
// Two texts joined by "@": MasterInfoString and SlaveListString.
std::string NamePairString(std::string_view name, std::string_view gsdFileName);

}  // namespace pb
