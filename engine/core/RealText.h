// Floating-point numbers as the monitor shows and reads them: always with a
// decimal point, whatever locale the hosting program has set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pb {

// "%10.4f" of a value, with a point in any locale.
std::string FormatReal(double value);

// The leading floating-point number of a text (blanks skipped); 0 when there is none.
double ParseReal(std::string_view text);

// A REAL as a client writes it: the whole text, blanks around it aside, one
// plain decimal number with or without a sign, a decimal point and an
// exponent ("2", "-0.5", ".5", "1e3", "2.5E-3"), that a 32-bit REAL holds
// (rounded to its precision; nothing past its largest value). Nothing for any
// other text: letters, "nan", "inf", hexadecimal, a decimal comma, two numbers.
std::optional<float> RealOfText(std::string_view text);

// What RealOfText takes, for the reason of a refusal.
inline constexpr const char* kRealTextRule = "a plain number such as 2, -0.5 or 1e3, within the range of a 32-bit REAL";

}  // namespace pb
