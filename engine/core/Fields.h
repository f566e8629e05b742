// Splitting and number reading shared by the engine's text formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Splits like a stateful tokenizer over the delimiter set: leading, trailing
// and runs of delimiters give no empty field.
std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiters);

// SplitFields, except that an empty field between two equal delimiters reads as "0".
std::vector<std::string> SplitFieldsKeepEmpty(std::string_view text, std::string_view delimiters);

// A decimal integer prefix: leading blanks skipped, optional sign, digits up to
// the first other character; no digits give 0. Out-of-range values saturate.
int64_t ParseInt64Prefix(std::string_view text);
// The same prefix saturated to 32 bits.
int32_t ParseIntPrefix(std::string_view text);

}  // namespace pb
