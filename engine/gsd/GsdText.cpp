#include "gsd/GsdText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace pb {

GsdTextFile::Identity GsdTextFile::IdentityOf(const struct stat& st) {
  Identity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  id.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
  id.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
  return id;
}

bool GsdTextFile::StillAt(const std::string& path) const {
  struct stat st {};
  return identity_.size >= 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(st) == identity_;
}

bool GsdTextFile::Open(const std::string& path) {
  pos_ = 0;
  identity_ = Identity{};
  // Opened without blocking and checked on the open descriptor: a FIFO or a
  // device under a GSD name must neither block nor flood us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    content_.clear();
    return false;
  }
  identity_ = IdentityOf(st);
  const size_t want = std::min(static_cast<size_t>(st.st_size), kMaxFileBytes);
  char* const text = content_.Reserve(want);
  size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, text + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  content_.Shorten(got);
  return true;
}

bool GsdTextFile::ReadRawLine(std::string_view& line) {
  size_t semicolon = 0;
  size_t quote = 0;
  return ReadRawLine(line, semicolon, quote);
}

bool GsdTextFile::ReadRawLine(std::string_view& line, size_t& semicolon, size_t& quote) {
  if (pos_ >= content_.size()) return false;
  // One pass over the line finds its end (LF, CR LF or a lone CR), the comment
  // start and the first quote before it. Whole files are split by
  // ReadAllGsdLines; this reads the rare continued line and single lines.
  const char* begin = content_.data() + pos_;
  const char* end = content_.data() + content_.size();
  const char* comment = nullptr;
  const char* firstQuote = nullptr;
  const char* p = begin;
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\n' || c == '\r') break;
    if (comment == nullptr) {
      if (c == ';')
        comment = p;
      else if (c == '"' && firstQuote == nullptr)
        firstQuote = p;
    }
  }
  const auto n = static_cast<size_t>(p - begin);
  line = std::string_view(begin, n);
  semicolon = comment ? static_cast<size_t>(comment - begin) : std::string_view::npos;
  quote = firstQuote ? static_cast<size_t>(firstQuote - begin) : std::string_view::npos;
  pos_ += n;
  if (pos_ < content_.size()) {
    if (content_[pos_] == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return true;
}

namespace gsdscan {

namespace {

[[gnu::always_inline]] inline LineMasks ScanPortable(const char* p) {
  // Each test leaves the high bit of the bytes it holds for; a multiplication
  // gathers those eight bits into the top byte, in text order.
  auto gather = [](uint64_t high) { return ((high >> 7) * 0x0102040810204080ull) >> 56; };
  LineMasks m{};
  for (unsigned i = 0; i < 8; ++i) {
    const uint64_t w = Load8(p + 8 * i);
    const uint64_t before = Load8(p + 8 * i - 1);
    const uint64_t lineFeed = BytesEqual(w, '\n');
    const uint64_t start = BytesEqual(before, '\n') | (BytesEqual(before, '\r') & ~lineFeed);
    const unsigned shift = 8 * i;
    m.start |= gather(start) << shift;
    m.stop |= gather(lineFeed | BytesEqual(w, '\r') | BytesEqual(w, ';')) << shift;
    m.quote |= gather(BytesEqual(w, '"')) << shift;
    m.blank |= gather(BytesEqual(w, ' ') | BytesEqual(w, '\t')) << shift;
  }
  return m;
}

[[gnu::always_inline]] inline LineMasks Scan(const char* p) {
#if defined(__SSE2__)
  LineMasks m{};
  for (unsigned i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i - 1));
    auto equal = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
    auto bits = [i](__m128i x) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x))) << (16 * i);
    };
    const __m128i lineFeed = equal(v, '\n');
    m.start |= bits(_mm_or_si128(equal(before, '\n'), _mm_andnot_si128(lineFeed, equal(before, '\r'))));
    m.stop |= bits(_mm_or_si128(_mm_or_si128(lineFeed, equal(v, '\r')), equal(v, ';')));
    m.quote |= bits(equal(v, '"'));
    m.blank |= bits(_mm_or_si128(equal(v, ' '), equal(v, '\t')));
  }
  return m;
#else
  return ScanPortable(p);
#endif
}

}  // namespace

LineMasks ScanBlockPortable(const char* p) {
  return ScanPortable(p);
}
LineMasks ScanBlock(const char* p) {
  return Scan(p);
}

}  // namespace gsdscan

namespace {

using gsdscan::LineMasks;

// The first byte in [a, b) whose bit is set in the mask; b when none.
inline size_t FirstIn(const uint64_t* mask, size_t a, size_t b) {
  if (a >= b) return b;
  size_t k = a / 64;
  uint64_t m = mask[k] & (~uint64_t{0} << (a % 64));
  for (;;) {
    if (m != 0) {
      const size_t at = k * 64 + static_cast<size_t>(std::countr_zero(m));
      return at < b ? at : b;
    }
    if (++k * 64 >= b) return b;
    m = mask[k];
  }
}

// The bits of the mask from byte s of the text on, at least 57 of them (the
// word after s's must exist); no bits above those.
[[gnu::always_inline]] inline uint64_t Window(const uint64_t* mask, size_t s) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(mask) + s / 8, 8);
    return w >> (s % 8);
  } else {
    const size_t k = s / 64;
    const auto shift = static_cast<unsigned>(s % 64);
    return (mask[k] >> shift) | ((mask[k + 1] << 1) << (63 - shift));
  }
}

}  // namespace

void GsdTextFile::ReadAllGsdLines(std::vector<GsdLineRef>& lines, std::string& joined) {
  const size_t n = content_.size();
  if (pos_ >= n) return;
  const char* const text = content_.data();
  // First the masks of the whole text, 64 bytes at a time, and a word of no
  // bits after them.
  const size_t blocks = (n + 63) / 64;
  const size_t words = blocks + 1;
  masks_.resize(4 * words);
  uint64_t* const start = masks_.data();
  uint64_t *const stop = start + words, *const quote = start + 2 * words, *const blank = start + 3 * words;
  auto store = [&](size_t k, const LineMasks& m) {
    start[k] = m.start;
    stop[k] = m.stop;
    quote[k] = m.quote;
    blank[k] = m.blank;
  };
  // The first block and the last are scanned from a copy: the first has no
  // byte before it, the last is padded with zeros and its bits beyond the text
  // cleared.
  alignas(16) char copy[80] = {};
  auto scanCopy = [&](size_t k) {
    const size_t from = 64 * k;
    const size_t count = std::min<size_t>(64, n - from);
    std::memset(copy, 0, sizeof copy);
    if (from > 0) copy[15] = text[from - 1];
    std::memcpy(copy + 16, text + from, count);
    LineMasks m = gsdscan::Scan(copy + 16);
    const uint64_t valid = ~uint64_t{0} >> (64 - count);
    // A line start at the end of the text starts no line.
    m.start &= valid;
    m.stop &= valid;
    m.quote &= valid;
    m.blank &= valid;
    store(k, m);
  };
  scanCopy(0);
  for (size_t k = 1; k + 1 < blocks; ++k) store(k, gsdscan::Scan(text + 64 * k));
  if (blocks > 1) scanCopy(blocks - 1);
  store(blocks, LineMasks{});

  // Then the lines: the same logical lines NextGsdLine reads, which still
  // reads the rare continued line.
  std::string scratch;
  auto add = [&lines](size_t offset, size_t length, bool inJoined) {
    lines.push_back(GsdLineRef{static_cast<uint32_t>(offset), static_cast<uint32_t>(length), -1, inJoined});
  };
  // The line [left, right) with the blanks and tabs before its first quote
  // (at quoteAt, the first blank at blankAt) removed.
  auto addWithoutBlanks = [&](size_t left, size_t blankAt, size_t quoteAt, size_t right) {
    const size_t at = joined.size();
    joined.append(text + left, blankAt - left);
    for (size_t i = blankAt; i < quoteAt; ++i) {
      if (text[i] != ' ' && text[i] != '\t') joined.push_back(text[i]);
    }
    joined.append(text + quoteAt, right - quoteAt);
    add(at, joined.size() - at, true);
  };
  // Each line is read from where it starts, found in the masks: no line
  // waits for the end of the one before.
  size_t k = pos_ / 64;
  uint64_t starts = (start[k] | uint64_t{1} << (pos_ % 64)) & ~uint64_t{0} << (pos_ % 64);
  for (;;) {
    while (starts != 0) {
      const size_t s = 64 * k + static_cast<size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      // The line's text ends at its cut, the first line end or ";" (57 bytes
      // on at most are seen through one window of a mask; a longer line's cut
      // is searched for). Blanks around it are seldom: they are trimmed byte
      // by byte.
      const uint64_t stops = Window(stop, s);
      const size_t cut = stops != 0 ? s + static_cast<size_t>(std::countr_zero(stops)) : FirstIn(stop, s, n);
      size_t left = s;
      while (left < cut && IsGsdSpace(text[left])) ++left;
      if (left == cut) continue;
      size_t right = cut;
      while (IsGsdSpace(text[right - 1])) --right;
      // The first quote (right for none) and the first blank or tab from left
      // on before it (the quote for none).
      size_t quoteAt, blankAt;
      if (stops != 0) {
        const uint64_t inside = (stops & (~stops + 1)) - 1;
        const uint64_t quotes = Window(quote, s) & inside;
        const uint64_t blanks = Window(blank, s) & ((quotes & (~quotes + 1)) - 1) & (~uint64_t{0} << (left - s));
        quoteAt = quotes != 0 ? s + static_cast<size_t>(std::countr_zero(quotes)) : right;
        blankAt = quotes != 0 && blanks != 0 ? s + static_cast<size_t>(std::countr_zero(blanks)) : quoteAt;
      } else {
        quoteAt = FirstIn(quote, left, right);
        blankAt = quoteAt < right ? FirstIn(blank, left, quoteAt) : quoteAt;
      }
      if (text[right - 1] == '\\') {
        // A line continued on the next: NextGsdLine joins it, and the lines
        // it read are passed over.
        pos_ = s;
        std::string_view line;
        if (!NextGsdLine(line, scratch)) return;
        if (line.data() == scratch.data()) {
          add(joined.size(), line.size(), true);
          joined.append(line);
        } else {
          add(static_cast<size_t>(line.data() - text), line.size(), false);
        }
        if (pos_ >= n) return;
        k = pos_ / 64;
        starts = start[k] & ~uint64_t{0} << (pos_ % 64);
        continue;
      }
      if (blankAt < quoteAt)
        addWithoutBlanks(left, blankAt, quoteAt, right);
      else
        add(left, right - left, false);
    }
    if (++k >= blocks) break;
    starts = start[k];
  }
  pos_ = n;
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
  size_t quoteInRaw = 0;
  if (!ReadRawLine(raw, semicolon, quoteInRaw)) return false;
  size_t quote = std::string_view::npos;  // in `line`
  for (;;) {
    line = {};
    const std::string_view rest = Trim(raw.substr(0, semicolon));
    if (!rest.empty() && rest.back() != '\\') {
      line = rest;  // the common case: the line as it stands in the file
      // The quote the scan found lies inside the trimmed line (blanks are no quotes).
      if (quoteInRaw != std::string_view::npos) quote = quoteInRaw - static_cast<size_t>(rest.data() - raw.data());
      break;
    }
    if (!rest.empty()) {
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
      quote = line.find('"');
    }
    if (!line.empty()) break;
    if (!ReadRawLine(raw, semicolon, quoteInRaw)) return false;
  }
  // Blanks before the first quote go ("Vendor_Name = "x"" reads as "Vendor_Name="x"").
  if (quote == std::string_view::npos || quote == 0) return true;
  size_t blank = 0;
  while (blank < quote && line[blank] != ' ' && line[blank] != '\t') ++blank;
  if (blank == quote) return true;
  if (line.data() != scratch.data()) scratch.assign(line);
  size_t out = blank;
  for (size_t i = blank; i < quote; ++i) {
    if (scratch[i] != ' ' && scratch[i] != '\t') scratch[out++] = scratch[i];
  }
  scratch.erase(out, quote - out);
  line = scratch;
  return true;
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
  const size_t n = upperWord.size();
  if (text.size() < n) return false;
  const char first = upperWord[0];
  // No upper-cased character is a small letter.
  if (first >= 'a' && first <= 'z') return false;
  const char firstSmall = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
  auto matchesAt = [&](size_t i) {
    size_t k = 1;
    while (k < n && GsdUpper(text[i + k]) == upperWord[k]) ++k;
    return k == n;
  };
  // Where a line has the word, it mostly starts it (block ends, "Text(...)"
  // lines): that needs no search.
  if ((text[0] == first || text[0] == firstSmall) && matchesAt(0)) return true;
  const size_t starts = text.size() - n + 1;  // positions a match may start at
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen positions at a time: only those whose first two characters match
  // (in either case) are tried. The last block is moved back so that it ends
  // at the last character: no position is left to the slower loops below.
  if (n >= 2 && text.size() >= 17) {
    const char second = upperWord[1];
    const char secondSmall = second >= 'A' && second <= 'Z' ? static_cast<char>(second - 'A' + 'a') : second;
    const __m128i f1 = _mm_set1_epi8(first), f2 = _mm_set1_epi8(firstSmall);
    const __m128i s1 = _mm_set1_epi8(second), s2 = _mm_set1_epi8(secondSmall);
    const size_t lastBlock = text.size() - 17;
    for (;; i += 16) {
      if (i > lastBlock) i = lastBlock;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
      const __m128i hitA = _mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2));
      const __m128i hitB = _mm_or_si128(_mm_cmpeq_epi8(b, s1), _mm_cmpeq_epi8(b, s2));
      for (auto hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(hitA, hitB))); hits != 0;
           hits &= hits - 1) {
        const size_t at = i + static_cast<size_t>(std::countr_zero(hits));
        if (at >= starts) return false;
        if (matchesAt(at)) return true;
      }
      if (i == lastBlock) return false;
    }
  }
#endif
  // Eight positions at a time: only bytes equal to the first character are tried.
  for (; i + 8 <= text.size() && i < starts; i += 8) {
    const uint64_t w = gsdscan::Load8(text.data() + i);
    uint64_t hits = gsdscan::BytesEqual(w, first) | gsdscan::BytesEqual(w, firstSmall);
    while (hits != 0) {
      const size_t at = i + gsdscan::ByteIndex(hits);
      if (at >= starts) return false;
      if (matchesAt(at)) return true;
      hits &= hits - 1;
    }
  }
  for (; i < starts; ++i) {
    if ((text[i] == first || text[i] == firstSmall) && matchesAt(i)) return true;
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
  while (n < text.size() && (gsdnumber::HexValue(text[n]) >= 0 || text[n] == 'x' || text[n] == 'X')) ++n;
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
