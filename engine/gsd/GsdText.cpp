#include "gsd/GsdText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace pb {

namespace {

bool IsHexDigit(char c) {
  return IsGsdDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (IsGsdDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// "%x": an optional 0x, then hex digits; no digits convert to 0. Saturates at 32 bits.
uint32_t ConvertHex(std::string_view token) {
  size_t i = 0;
  if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) i = 2;
  uint64_t v = 0;
  for (; i < token.size() && IsHexDigit(token[i]); ++i) {
    v = v * 16 + static_cast<uint64_t>(HexValue(token[i]));
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  return static_cast<uint32_t>(v);
}

// "%d" on a token of an optional "-" and digits; false for a lone "-". The
// magnitude saturates at 32 bits, negative values at the signed 32-bit minimum.
bool ConvertDecimal(std::string_view token, int64_t& value) {
  size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) i = 1;
  if (i >= token.size()) return false;
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    v = v * 10 + (token[i] - '0');
    if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;
  }
  value = negative ? std::max<int64_t>(-v, std::numeric_limits<int32_t>::min()) : v;
  return true;
}

}  // namespace

GsdTextFile::Identity GsdTextFile::IdentityOf(const struct stat& st) {
  Identity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return id;
}

bool GsdTextFile::StillAt(const std::string& path) const {
  struct stat st {};
  return identity_.size >= 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(st) == identity_;
}

bool GsdTextFile::Open(const std::string& path) {
  content_.clear();
  pos_ = 0;
  identity_ = Identity{};
  // Opened without blocking and checked on the open descriptor: a FIFO or a
  // device under a GSD name must neither block nor flood us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity_ = IdentityOf(st);
  const size_t want = std::min(static_cast<size_t>(st.st_size), kMaxFileBytes);
  content_.resize(want);
  size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, content_.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  content_.resize(got);
  return true;
}

bool GsdTextFile::ReadRawLine(std::string_view& line) {
  size_t semicolon = 0;
  return ReadRawLine(line, semicolon);
}

bool GsdTextFile::ReadRawLine(std::string_view& line, size_t& semicolon) {
  if (pos_ >= content_.size()) return false;
  // Lines are short: one pass over the bytes finds the line end (LF, CR LF or
  // a lone CR) and the comment start together.
  const char* begin = content_.data() + pos_;
  const char* end = content_.data() + content_.size();
  const char* p = begin;
  const char* comment = nullptr;
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\n' || c == '\r') break;
    if (c == ';' && comment == nullptr) comment = p;
  }
  const auto n = static_cast<size_t>(p - begin);
  line = std::string_view(begin, n);
  semicolon = comment ? static_cast<size_t>(comment - begin) : std::string_view::npos;
  pos_ += n;
  if (pos_ < content_.size()) {
    if (content_[pos_] == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return true;
}

bool GsdTextFile::ReadGsdLine(std::string& line) {
  std::string_view view;
  if (!NextGsdLine(view, line)) {
    line.clear();
    return false;
  }
  if (view.data() != line.data()) line.assign(view);
  return true;
}

bool GsdTextFile::NextGsdLine(std::string_view& line, std::string& scratch) {
  std::string_view raw;
  size_t semicolon = 0;
  if (!ReadRawLine(raw, semicolon)) return false;
  for (;;) {
    line = {};
    const std::string_view rest = Trim(raw.substr(0, semicolon));
    if (!rest.empty() && rest.back() != '\\') {
      line = rest;  // the common case: the line as it stands in the file
    } else if (!rest.empty()) {
      scratch.assign(rest);
      while (!scratch.empty() && scratch.back() == '\\') {
        scratch.pop_back();
        std::string_view next;
        bool more = false;
        while (ReadRawLine(next)) {
          if (!next.empty()) {
            more = true;
            break;
          }
        }
        if (!more) break;  // a continuation at the end of the file ends the join
        const std::string_view trimmed = Trim(next);
        scratch.append(TrimRight(trimmed.substr(0, trimmed.find(';'))));
      }
      scratch.resize(TrimRight(scratch).size());
      line = scratch;
    }
    if (!line.empty()) break;
    if (!ReadRawLine(raw, semicolon)) return false;
  }
  // Blanks before the first quote go ("Vendor_Name = "x"" reads as "Vendor_Name="x"").
  const size_t quote = line.find('"');
  if (quote == std::string_view::npos || quote == 0) return true;
  const std::string_view head = line.substr(0, quote);
  if (head.find_first_of(" \t") == std::string_view::npos) return true;
  if (line.data() != scratch.data()) scratch.assign(line);
  size_t out = 0;
  for (size_t i = 0; i < quote; ++i) {
    if (scratch[i] != ' ' && scratch[i] != '\t') scratch[out++] = scratch[i];
  }
  scratch.erase(out, quote - out);
  line = scratch;
  return true;
}

std::string_view TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsGsdSpace(text[i])) ++i;
  return text.substr(i);
}

std::string_view TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsGsdSpace(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string_view Trim(std::string_view text) {
  return TrimRight(TrimLeft(text));
}

std::string_view TextAfter(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

std::string_view QuotedText(std::string_view text) {
  const size_t open = text.find('"');
  if (open == std::string_view::npos) return {};
  const size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

bool ContainsNoCase(std::string_view text, std::string_view upperWord) {
  if (upperWord.empty()) return true;
  if (text.size() < upperWord.size()) return false;
  const char first = upperWord[0];
  for (size_t i = 0; i + upperWord.size() <= text.size(); ++i) {
    if (GsdUpper(text[i]) != first) continue;
    size_t k = 1;
    while (k < upperWord.size() && GsdUpper(text[i + k]) == upperWord[k]) ++k;
    if (k == upperWord.size()) return true;
  }
  return false;
}

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = GsdUpper(c);
  return out;
}

std::string_view HexToken(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (IsHexDigit(text[n]) || text[n] == 'x' || text[n] == 'X')) ++n;
  return text.substr(0, n);
}

std::string_view DecimalToken(std::string_view text) {
  size_t n = 0;
  if (!text.empty() && text[0] == '-') {
    if (text.size() == 1) return {};
    n = 1;
  }
  while (n < text.size() && IsGsdDigit(text[n])) ++n;
  return text.substr(0, n);
}

namespace {

// One number off the front of the text; `converted` tells whether `value` was
// written, `hex` whether the token was hexadecimal.
bool TakeNumber(std::string_view& text, int64_t& value, bool& converted, bool& hex) {
  converted = false;
  text = TrimLeft(text);
  hex = text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view token = hex ? HexToken(text) : DecimalToken(text);
  if (token.empty()) return false;
  if (hex) {
    value = ConvertHex(token);
    converted = true;
  } else {
    converted = ConvertDecimal(token, value);
  }
  text = TrimLeft(text.substr(token.size()));
  if (!text.empty() && !IsGsdDigit(text[0]) && text[0] != '"' && text[0] != '-') text = TrimLeft(text.substr(1));
  return true;
}

// The same as a signed 32-bit value: hex digits give the bit pattern, decimal
// values saturate.
bool TakeNumber(std::string_view& text, int32_t& value, bool& converted) {
  int64_t wide = 0;
  bool hex = false;
  if (!TakeNumber(text, wide, converted, hex)) return false;
  if (!converted) return true;
  if (hex)
    value = static_cast<int32_t>(static_cast<uint32_t>(wide));
  else
    value = static_cast<int32_t>(std::min<int64_t>(wide, std::numeric_limits<int32_t>::max()));
  return true;
}

}  // namespace

bool ParseGsdNumber(std::string_view& text, int32_t& value) {
  bool converted = false;
  return TakeNumber(text, value, converted);
}

bool ParseGsdValue(std::string_view& text, bool signedType, int64_t& value) {
  int64_t wide = 0;
  bool converted = false;
  bool hex = false;
  if (!TakeNumber(text, wide, converted, hex)) return false;
  if (!converted) return true;
  if (signedType) {
    int32_t narrow = 0;
    if (hex)
      narrow = static_cast<int32_t>(static_cast<uint32_t>(wide));
    else
      narrow = static_cast<int32_t>(std::min<int64_t>(wide, std::numeric_limits<int32_t>::max()));
    value = narrow;
  } else {
    // A negative value of an unsigned type stands for its bit pattern.
    value = wide < 0 ? wide + (int64_t{1} << 32) : wide;
  }
  return true;
}

bool ParseGsdByte(std::string_view& text, uint8_t& value) {
  int32_t v = 0;
  bool converted = false;
  if (!TakeNumber(text, v, converted)) return false;
  if (converted) value = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
  return true;
}

bool ParseGsdByteMagnitude(std::string_view& text, uint8_t& value) {
  int32_t v = 0;
  bool converted = false;
  if (!TakeNumber(text, v, converted)) return false;
  if (converted) {
    const uint32_t bits = static_cast<uint32_t>(v);
    value = static_cast<uint8_t>((v < 0 ? (0u - bits) : bits) & 0xFF);
  }
  return true;
}

std::string RemoveChar(std::string& text, char c) {
  size_t out = 0;
  for (char ch : text) {
    if (ch != c) text[out++] = ch;
  }
  text.resize(out);
  return text;
}

int16_t TextToNumber(std::string_view text, uint8_t mode) {
  if (text.empty()) return 0;
  switch (mode) {
    case 0: {
      std::string_view t = TrimLeft(text);
      bool negative = false;
      if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
      }
      int64_t v = 0;
      for (size_t i = 0; i < t.size() && IsGsdDigit(t[i]); ++i) {
        v = v * 10 + (t[i] - '0');
        if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
      }
      const int32_t n = static_cast<int32_t>(negative ? -v : v);
      return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(n) & 0xFFFF));
    }
    case 1: {
      auto digit = [](char c) -> int {
        if (IsGsdDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return static_cast<unsigned char>(c) - 55;
      };
      const int high = text.size() >= 2 ? digit(text[text.size() - 2]) : 0;
      const int low = digit(text[text.size() - 1]);
      return static_cast<int16_t>((high * 16 + low) & 0xFF);
    }
    case 2:
      return static_cast<int16_t>(static_cast<signed char>(text[0]));
    default:
      return 0;
  }
}

}  // namespace pb
