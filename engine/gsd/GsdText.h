// Reading a GSD file as logical lines, and the small value parsers every GSD
// reader uses. GSD files come from device vendors: everything here must cope
// with any byte sequence without reading outside its text.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace pb {

// Where a logical line stands: in the file's text, or (joined) in a separate
// text of the lines that had to be rebuilt (continued or blanks removed).
struct GsdLineRef {
  uint32_t offset;
  uint32_t length;
  int16_t keyword;  // left -1 by the line reader, for whoever matches keywords
  bool joined;
};

namespace gsdscan {
// What a block of 64 bytes holds, one bit per byte, the first byte lowest:
// line starts (a byte after a line feed, or after a carriage return and no line
// feed itself), stops (line feeds, carriage returns, semicolons), double
// quotes and blanks (space, tab).
struct LineMasks {
  uint64_t start, stop, quote, blank;
};
// The masks of the 64 bytes at `p`, with SSE2 where the processor has it;
// the byte before `p` is read too (for the line starts).
LineMasks ScanBlock(const char* p);
// The same eight bytes at a time, for any processor.
LineMasks ScanBlockPortable(const char* p);
}  // namespace gsdscan

// A GSD file held in memory, read line by line.
class GsdTextFile {
 public:
  // Files larger than this are read only up to it: a real GSD file is a few
  // hundred kilobytes, and the cap bounds what a broken file can make us hold.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  GsdTextFile() = default;
  explicit GsdTextFile(std::string_view content) { content_.Assign(content); }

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
  // Every further logical line, as NextGsdLine reads them one after another,
  // appended to `lines`; the text of rebuilt lines is appended to `joined`.
  // Reads the rest of the file in one pass.
  void ReadAllGsdLines(std::vector<GsdLineRef>& lines, std::string& joined);

  std::string_view Content() const { return {content_.data(), content_.size()}; }

  // True when `path` still names the file Open read, unchanged since (same
  // device, inode, size, modification and status change time: a rewrite that
  // puts the former modification time back still changes the latter).
  bool StillAt(const std::string& path) const;

 private:
  // ReadRawLine that also finds the line's first ";" and the first double
  // quote before it (npos for none) on the way.
  bool ReadRawLine(std::string_view& line, size_t& semicolon, size_t& quote);

  struct Identity {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, modifiedSeconds = 0, modifiedNanoseconds = 0;
    int64_t changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const struct stat& st);

  // The text: storage kept from file to file (a catalog is read one file after
  // another), and filled by read() without being cleared first.
  class Text {
   public:
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    char operator[](size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }
    // Room for `n` bytes, their contents undefined until written.
    char* Reserve(size_t n) {
      if (n > capacity_) {
        data_.reset(new char[n]);
        capacity_ = n;
      }
      size_ = n;
      return data_.get();
    }
    void Shorten(size_t n) { size_ = std::min(n, size_); }
    void Assign(std::string_view text) {
      if (!text.empty()) std::memcpy(Reserve(text.size()), text.data(), text.size());
      size_ = text.size();
    }

   private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

  Text content_;
  size_t pos_ = 0;
  std::vector<uint64_t> masks_;  // ReadAllGsdLines' masks of the text, kept for the next file
  Identity identity_;  // of the file Open read; size -1 for none
};

// True for the white-space characters of the C locale.
inline bool IsGsdSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, line feed, vertical tab, form feed, carriage return
}
inline bool IsGsdDigit(char c) {
  return c >= '0' && c <= '9';
}
inline char GsdUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight bytes at a time: lines are scanned and keywords compared a word at a
// time rather than a byte at a time. A word holds the bytes in text order from
// its lowest byte up, whatever the machine's byte order.
namespace gsdscan {
inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr uint64_t kHigh = 0x8080808080808080ull;

inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
// The first `n` (at most 8) bytes at `p`, zeros after them.
inline uint64_t LoadPartial(const char* p, size_t n) {
  if (n >= 8) return Load8(p);
  uint64_t w = 0;
  for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return w;
}
// A word with the lowest `n` (at most 8) bytes set.
inline uint64_t ByteMask(size_t n) {
  return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
}
// The high bit of each byte of `w` that equals `c`, no other bits.
inline uint64_t BytesEqual(uint64_t w, char c) {
  const uint64_t t = w ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((t & kLow7) + kLow7) | t | kLow7);
}
// The lowest byte's bit of a BytesEqual mask, and that byte's position.
inline uint64_t LowestByte(uint64_t mask) {
  return mask & (~mask + 1);
}
inline size_t ByteIndex(uint64_t mask) {
  return static_cast<size_t>(std::countr_zero(mask)) / 8;
}
// GsdUpper on each byte.
inline uint64_t Upper(uint64_t w) {
  const uint64_t h = w & kLow7;
  const uint64_t atLeastA = h + kOnes * (0x80 - 'a');
  const uint64_t aboveZ = h + kOnes * (0x80 - 'z' - 1);
  return w ^ ((atLeastA & ~aboveZ & ~w & kHigh) >> 2);
}
}  // namespace gsdscan

inline std::string_view TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsGsdSpace(text[i])) ++i;
  return text.substr(i);
}
inline std::string_view TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsGsdSpace(text[n - 1])) --n;
  return text.substr(0, n);
}
inline std::string_view Trim(std::string_view text) {
  return TrimRight(TrimLeft(text));
}

// The text after the first `c`; the whole text when there is none.
inline std::string_view TextAfter(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}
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

// The number parsers are defined here rather than out of line: the readers
// call them for nearly every line.
namespace gsdnumber {

// The value of each hexadecimal digit, -1 for any other character.
inline constexpr std::array<int8_t, 256> kHexValue = [] {
  std::array<int8_t, 256> t{};
  t.fill(-1);
  for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<int8_t>(c);
  for (int c = 0; c < 6; ++c) t['a' + c] = t['A' + c] = static_cast<int8_t>(10 + c);
  return t;
}();

inline int HexValue(char c) {
  return kHexValue[static_cast<unsigned char>(c)];
}

// One number off the front of the text; `converted` tells whether `value` was
// written, `hex` whether the token was hexadecimal. The token is HexToken or
// DecimalToken, converted on the same pass that finds its end.
[[gnu::always_inline]] inline bool TakeNumber(std::string_view& text, int64_t& value, bool& converted, bool& hex) {
  converted = false;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && IsGsdSpace(*p)) ++p;
  hex = end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  const char* q = p;
  if (hex) {
    // The value: the hex digits after the "0x" up to a further x, saturating at 32 bits.
    uint64_t v = 0;
    bool digits = true;
    for (q = p + 2; q < end; ++q) {
      const char c = *q;
      if (const int d = HexValue(c); d >= 0) {
        if (digits) v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(d), 0xFFFFFFFFull);
      } else if (c == 'x' || c == 'X') {
        digits = false;
      } else {
        break;
      }
    }
    value = static_cast<int64_t>(v);
    converted = true;
  } else {
    const bool negative = q < end && *q == '-';
    if (negative) {
      if (end - q == 1) {
        text = std::string_view(p, 1);
        return false;
      }
      ++q;
    }
    const char* digits = q;
    int64_t v = 0;
    for (; q < end && IsGsdDigit(*q); ++q) v = std::min<int64_t>(v * 10 + (*q - '0'), 0xFFFFFFFFll);
    if (q == p) {
      text = std::string_view(p, static_cast<size_t>(end - p));
      return false;
    }
    // A lone "-" is a token that does not convert.
    if (q != digits) {
      value = negative ? std::max<int64_t>(-v, std::numeric_limits<int32_t>::min()) : v;
      converted = true;
    }
  }
  while (q < end && IsGsdSpace(*q)) ++q;
  if (q < end && !IsGsdDigit(*q) && *q != '"' && *q != '-') {
    ++q;
    while (q < end && IsGsdSpace(*q)) ++q;
  }
  text = std::string_view(q, static_cast<size_t>(end - q));
  return true;
}

// A token's value as a signed 32-bit number: hex digits give the bit pattern,
// decimal values saturate.
inline int32_t AsInt32(int64_t wide, bool hex) {
  return hex ? static_cast<int32_t>(static_cast<uint32_t>(wide))
             : static_cast<int32_t>(std::min<int64_t>(wide, std::numeric_limits<int32_t>::max()));
}
// A token's value for an unsigned 32-bit type: a negative value stands for its bit pattern.
inline int64_t AsUnsigned32(int64_t wide) {
  return wide < 0 ? wide + (int64_t{1} << 32) : wide;
}

// TakeNumber as a signed 32-bit value (AsInt32).
[[gnu::always_inline]] inline bool TakeNumber(std::string_view& text, int32_t& value, bool& converted) {
  int64_t wide = 0;
  bool hex = false;
  if (!TakeNumber(text, wide, converted, hex)) return false;
  if (converted) value = AsInt32(wide, hex);
  return true;
}

}  // namespace gsdnumber

// Takes one number off the front of `text` (see the GSD value rules): true when
// a number token was found; `value` is written only when the token converts.
// Values beyond 32 bits saturate.
[[gnu::always_inline]] inline bool ParseGsdNumber(std::string_view& text, int32_t& value) {
  bool converted = false;
  return gsdnumber::TakeNumber(text, value, converted);
}

// ParseGsdNumber for a parameter value of a signed or an unsigned type: a
// signed type reads as ParseGsdNumber does; an unsigned type keeps its whole
// 32-bit range (decimal values up to 4294967295 and hex digits as they stand,
// a negative value as its bit pattern).
inline bool ParseGsdValue(std::string_view& text, bool signedType, int64_t& value) {
  int64_t wide = 0;
  bool converted = false;
  bool hex = false;
  if (!gsdnumber::TakeNumber(text, wide, converted, hex)) return false;
  if (converted) value = signedType ? gsdnumber::AsInt32(wide, hex) : gsdnumber::AsUnsigned32(wide);
  return true;
}

// ParseGsdNumber and ParseGsdValue for an unsigned type on the same token, read
// once: `number` and `unsignedValue` are written only when the token converts.
inline bool ParseGsdNumberAndValue(std::string_view& text, int32_t& number, int64_t& unsignedValue) {
  int64_t wide = 0;
  bool converted = false;
  bool hex = false;
  if (!gsdnumber::TakeNumber(text, wide, converted, hex)) return false;
  if (!converted) return true;
  number = gsdnumber::AsInt32(wide, hex);
  unsignedValue = gsdnumber::AsUnsigned32(wide);
  return true;
}

// ParseGsdNumber, storing the low 8 bits.
inline bool ParseGsdByte(std::string_view& text, uint8_t& value) {
  int32_t v = 0;
  bool converted = false;
  if (!gsdnumber::TakeNumber(text, v, converted)) return false;
  if (converted) value = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
  return true;
}

// ParseGsdNumber, storing a negative value as its negation (the "-5" of "2-5").
inline bool ParseGsdByteMagnitude(std::string_view& text, uint8_t& value) {
  int32_t v = 0;
  bool converted = false;
  if (!gsdnumber::TakeNumber(text, v, converted)) return false;
  if (converted) {
    const uint32_t bits = static_cast<uint32_t>(v);
    value = static_cast<uint8_t>((v < 0 ? (0u - bits) : bits) & 0xFF);
  }
  return true;
}

// Removes every `c` from `text` and returns the result.
std::string RemoveChar(std::string& text, char c);

// Mode 0: decimal value of the leading digits; mode 1: the last two characters
// as two hexadecimal digits; mode 2: code of the first character, sign-extended.
int16_t TextToNumber(std::string_view text, uint8_t mode);

}  // namespace pb
