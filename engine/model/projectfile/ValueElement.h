// The building blocks every element of the project file uses: a single value is
// an element with one attribute "Value" followed by a line break in its parent,
// and readers take the text of a child's first attribute, whatever its name.
// Texts are Latin-1 in the engine and UTF-8 in the file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/Fields.h"
#include "model/projectfile/XmlOut.h"

namespace pb::projectfile {

// A project file whose content cannot be read safely (a value without its
// attribute, text where an element belongs, a number out of its range). The
// load ends with -1 and this text as the last error.
class MalformedProjectFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Latin1ToUtf8(std::string_view text);
// Valid UTF-8 sequences become their Latin-1 character ('?' beyond U+00FF,
// except U+E000 to U+E01F, the control characters 0 to 31 as the file keeps them);
// a byte that starts no valid sequence is taken as a Latin-1 character itself,
// so files written in a single-byte code page read as they were meant.
std::string Utf8ToLatin1(std::string_view text);

// Appends the value element and its line break to the element open in `out`.
void WriteIntValue(XmlOut& out, const char* name, int32_t value);
void WriteTextValue(XmlOut& out, const char* name, std::string_view latin1);
// An element with its "Value" attribute that holds a line break as its only child;
// no line break follows it in the parent.
void WriteValueHoldingBreak(XmlOut& out, const char* name, std::string_view latin1);

// The element's children must all be elements (text other than line breaks,
// CDATA and the like make the file malformed). Throws MalformedProjectFile.
void RequireElement(pugi::xml_node child, const char* where);

// The raw (UTF-8) text of the child's first attribute; throws when it has none.
const char* RawValue(pugi::xml_node child);
// The value as Latin-1 text.
std::string TextValue(pugi::xml_node child);
// The value read as a decimal prefix (blanks, sign, digits; no digits give 0);
// values beyond 32 bits saturate.
int32_t IntValue(pugi::xml_node child);

// A group mask as eight characters "0"/"1", bit 7 first.
std::string MaskText(uint8_t mask);
// The reading rule of a group mask: eight or more characters are bits (from the
// eighth character down to the first, stopping at the first character that is
// neither 0 nor 1); a shorter text is a decimal number, its low 8 bits.
uint8_t ParseMaskText(std::string_view text);

}  // namespace pb::projectfile
