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

// Whether the file may reference no character: the character 0 (a reference
// "&#0;", "&#x00;", or one whose number the parser takes modulo 2^32 to 0),
// which XML allows no more than the character itself, and which the parser
// decodes to the NUL that ends the value, so that the rest of the text is
// lost without a word; or a number past U+10FFFF, the last character
// ("&#x110000;"), which the parser decodes to bytes that read as other
// characters. A look at the bytes that finds none in a single-byte file
// settles it; a wide file always may.
bool MayReferenceNoCharacter(std::string_view file);
// Where the file references no character first, in an attribute or a text
// (in a comment or a CDATA section it is no reference), named as the load
// names where a fault stands (the master system, station, module, tag or
// parameter, then the element, its attribute, and the reference as written:
// `master system 1 (BusNo 0), station 3: Name holds "&#0;", a reference to
// the character 0, which no XML document may hold`, `... holds "&#x110000;",
// a reference past the last character (U+10FFFF), which ...`); nothing where
// it references none, or is no well-formed document (the load says so).
std::optional<std::string> FirstReferenceToNoCharacter(std::string_view file);

}  // namespace pb::projectfile
