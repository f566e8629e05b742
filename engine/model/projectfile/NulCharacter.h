// A NUL character, which no XML document may hold: the parser takes one for
// the end of its text and reads no further, so that what it answers for a
// file that holds one depends on where it is asked to stop (a whole file
// ending in other bytes than a part of it). The load refuses such a file
// before it parses anything, whichever way it reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pb::projectfile {

// The byte offset of the file's first NUL character, in the encoding the
// parser reads the file in (guessed as it guesses it: UTF-32 or UTF-16 by a
// byte order mark or by how the first "<" is spelled, a single-byte encoding
// otherwise); nothing when it holds none. A NUL byte inside a character of a
// wide encoding is none. A file whose "<" alone is spelled as a wide one
// would, its next character not, is a single-byte file with a NUL byte at its
// start: the NUL is named where it stands, as anywhere else.
std::optional<size_t> FirstNulCharacter(std::string_view file);

}  // namespace pb::projectfile
