// printf-style formatting into a text of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace pb {

// The whole formatted text, however long the texts put into it (names and
// comments of the project have no length limit).
std::string FormattedText(const char* format, va_list args);

}  // namespace pb
