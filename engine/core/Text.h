// Reading and writing the caller's text buffers of the exported interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pbcore.h"

namespace pb {

// The input text: at most `length` characters (never more than the stated
// capacity), cut at the first NUL.
std::string ReadText(const PbcoreText* text);

// The input text read up to its terminating NUL, whatever the length says
// (still bounded by the capacity).
std::string ReadTextToNul(const PbcoreText* text);

// Writes the answer from the start of the buffer, truncated to the capacity,
// terminates it and stores its length. Returns the length written.
int32_t WriteText(PbcoreText* text, std::string_view answer);

}  // namespace pb
