#include "model/projectfile/NulCharacter.h"

#include <cstring>

namespace pb::projectfile {

namespace {

// The width in bytes of the parser's units for the file: 4 for UTF-32, 2 for
// UTF-16, 1 else. A file of fewer than four bytes is read byte by byte.
size_t UnitWidth(std::string_view file) {
  if (file.size() < 4) return 1;
  const auto starts = [&file](std::string_view bytes) { return file.substr(0, bytes.size()) == bytes; };
  using namespace std::string_view_literals;
  if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv) || starts("\x00\x00\x00<"sv) ||
      starts("<\x00\x00\x00"sv))
    return 4;
  if (starts("\xFE\xFF"sv) || starts("\xFF\xFE"sv) || starts("\x00<"sv) || starts("<\x00"sv)) return 2;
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
