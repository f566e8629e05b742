// The text forms of the model family's exports, one place per format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ValueChecks.h"

namespace pb {

// Delimiters of the fields of property SET texts.
inline constexpr std::string_view kPropertyFieldDelimiters = " ,;@\t\n";

// The fields of a SET text (runs of delimiters give no empty field).
std::vector<std::string> PropertyFields(std::string_view text);
// The fields of a SET text as whole numbers, field i of `field(i)`: at least one,
// fields past `most` not read. False, with `why`, for a field that is not a whole
// number of its field or a text without any.
bool TakePropertyNumbers(std::string_view text, size_t most, NumberField (*field)(size_t), std::vector<int64_t>& out,
                         std::string& why);
// Eight group flags ("0" or "1", missing ones read 0) for groups 1 to 8; at least one.
bool TakeGroupFlags(std::string_view text, std::string_view what, std::array<int32_t, 8>& groups, std::string& why);

// Eight "0"/"1" fields for groups 1 to 8 joined by "@".
std::string GroupFlagsString(uint8_t mask);
// Numbers joined by "@".
std::string JoinNumbers(const std::vector<int64_t>& values);
// A list whose items each end in a separator crosses without the last one.
std::string WithoutLastSeparator(std::string text);
// Two texts joined by "@": MasterInfoString and SlaveListString.
std::string NamePairString(std::string_view name, std::string_view gsdFileName);

}  // namespace pb
