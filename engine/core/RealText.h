// Floating-point numbers as the monitor shows and reads them: always with a
// decimal point, whatever locale the hosting program has set.
#pragma once

#include <string>
#include <string_view>

namespace pb {

// "%10.4f" of a value, with a point in any locale.
std::string FormatReal(double value);

// The leading floating-point number of a text (blanks skipped); 0 when there is none.
double ParseReal(std::string_view text);

}  // namespace pb
