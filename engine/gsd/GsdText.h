// Reading a GSD file as logical lines, and the small value parsers every GSD
// reader uses. GSD files come from device vendors: everything here must cope
// with any byte sequence without reading outside its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace pb {

// A GSD file held in memory, read line by line.
class GsdTextFile {
 public:
  // Files larger than this are read only up to it: a real GSD file is a few
  // hundred kilobytes, and the cap bounds what a broken file can make us hold.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  GsdTextFile() = default;
  explicit GsdTextFile(std::string content) : content_(std::move(content)) {}

  // Loads the file at `path` (a regular file only). False when it cannot be read.
  bool Open(const std::string& path);

  // The next raw line without its line end (CR LF, LF or a lone CR). False at the end.
  bool ReadRawLine(std::string_view& line);

  // The next logical line: comments cut, continuation lines joined, trimmed.
  // False at the end of the file.
  bool ReadGsdLine(std::string& line);
  // The same without a copy where the line stands in the file as it is: `line`
  // views the file's text, or `scratch` when lines were joined or blanks removed.
  bool NextGsdLine(std::string_view& line, std::string& scratch);

  const std::string& Content() const { return content_; }

  // True when `path` still names the file Open read, unchanged since (same
  // device, inode, size and modification time).
  bool StillAt(const std::string& path) const;

 private:
  // ReadRawLine that also finds the line's first ";" (npos for none) on the way.
  bool ReadRawLine(std::string_view& line, size_t& semicolon);

  struct Identity {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const struct stat& st);

  std::string content_;
  size_t pos_ = 0;
  Identity identity_;  // of the file Open read; size -1 for none
};

// True for the white-space characters of the C locale.
inline bool IsGsdSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
inline bool IsGsdDigit(char c) {
  return c >= '0' && c <= '9';
}
inline char GsdUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

// The text after the first `c`; the whole text when there is none.
std::string_view TextAfter(std::string_view text, char c);
// The text between the first two double quotes; empty when either is missing.
std::string_view QuotedText(std::string_view text);
// True when `text` contains `word` (upper case) without regard to letter case.
bool ContainsNoCase(std::string_view text, std::string_view upperWord);
// Upper-cases a to z only (GSD files are single-byte text).
std::string UpperCopy(std::string_view text);

// The token ParseGsdNumber would convert: "0x..." hex digits, or an optional
// "-" followed by decimal digits.
std::string_view HexToken(std::string_view text);
std::string_view DecimalToken(std::string_view text);

// Takes one number off the front of `text` (see the GSD value rules): true when
// a number token was found; `value` is written only when the token converts.
// Values beyond 32 bits saturate.
bool ParseGsdNumber(std::string_view& text, int32_t& value);
// ParseGsdNumber for a parameter value of a signed or an unsigned type: a
// signed type reads as ParseGsdNumber does; an unsigned type keeps its whole
// 32-bit range (decimal values up to 4294967295 and hex digits as they stand,
// a negative value as its bit pattern).
bool ParseGsdValue(std::string_view& text, bool signedType, int64_t& value);
// ParseGsdNumber, storing the low 8 bits.
bool ParseGsdByte(std::string_view& text, uint8_t& value);
// ParseGsdNumber, storing a negative value as its negation (the "-5" of "2-5").
bool ParseGsdByteMagnitude(std::string_view& text, uint8_t& value);

// Removes every `c` from `text` and returns the result.
std::string RemoveChar(std::string& text, char c);

// Mode 0: decimal value of the leading digits; mode 1: the last two characters
// as two hexadecimal digits; mode 2: code of the first character, sign-extended.
int16_t TextToNumber(std::string_view text, uint8_t mode);

}  // namespace pb
