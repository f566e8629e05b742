#include "model/projectfile/NulCharacter.h"

#include <cstring>

namespace pb::projectfile {

namespace {

// Whether the file's second character, in units of `width` bytes, is one
// of the ASCII characters a document's markup begins with ("?", "!" or a
// name's first letter, what follows its opening "<"), as its first is. A file
// guessed wide by how its first "<" is spelled alone (no byte order mark) is
// one only then: a NUL byte in front of or just after the "<" of a
// single-byte file ("\0<?xml", "<\0?xml") spells the "<" as a wide one would,
// and is a NUL all the same.
bool SecondCharacterIsAscii(std::string_view file, size_t width) {
  if (file.size() < 2 * width) return false;
  const std::string_view first = file.substr(0, width);
  const std::string_view second = file.substr(width, width);
  const size_t at = first.find('<');
  for (size_t i = 0; i < width; ++i)
    if ((i == at) != (second[i] != '\0')) return false;
  return true;
}

// The width in bytes of the parser's units for the file: 4 for UTF-32, 2 for
// UTF-16, 1 else. A file of fewer than four bytes is read byte by byte.
size_t UnitWidth(std::string_view file) {
  if (file.size() < 4) return 1;
  const auto starts = [&file](std::string_view bytes) { return file.substr(0, bytes.size()) == bytes; };
  using namespace std::string_view_literals;
  if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv)) return 4;
  if ((starts("\x00\x00\x00<"sv) || starts("<\x00\x00\x00"sv)) && SecondCharacterIsAscii(file, 4)) return 4;
  if (starts("\xFE\xFF"sv) || starts("\xFF\xFE"sv)) return 2;
  if ((starts("\x00<"sv) || starts("<\x00"sv)) && SecondCharacterIsAscii(file, 2)) return 2;
  return 1;
}

}  // namespace

std::optional<size_t> FirstNulCharacter(std::string_view file) {
  const size_t width = UnitWidth(file);
  if (width == 1) {
    const void* found = std::memchr(file.data(), 0, file.size());
    if (found == nullptr) return std::nullopt;
    return static_cast<size_t>(static_cast<const char*>(found) - file.data());
  }
  // A last unit cut short is no character: the parser leaves it out.
  for (size_t at = 0; at + width <= file.size(); at += width)
    if (file.substr(at, width).find_first_not_of('\0') == std::string_view::npos) return at;
  return std::nullopt;
}

}  // namespace pb::projectfile
