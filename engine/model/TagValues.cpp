#include "model/TagValues.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/RealText.h"
#include "gsd/TagRecord.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

enum class Method { Bool, Bits8, Bits16, Bits32, Dt, Real, String, None };

Method MethodOf(uint32_t type) {
  switch (type) {
    case kTagBool:
      return Method::Bool;
    case kTagByte:
    case kTagEbool:
      return Method::Bits8;
    case kTagInt:
    case kTagUint:
    case kTagWord:
    case kTagTime:  // a TIME tag holds 16 bits (TagTypeTable)
      return Method::Bits16;
    case kTagDint:
    case kTagDword:
    case kTagUdint:
    case kTagDate:
    case kTagTod:
      return Method::Bits32;
    case kTagDt:
      return Method::Dt;
    case kTagReal:
      return Method::Real;
    case kTagString:
      return Method::String;
    default:
      return Method::None;
  }
}

bool InsideModule(const TagRecord& tag, size_t size) {
  return tag.FirstByte >= 0 && tag.BitLength > 0 && tag.LastByte >= tag.FirstByte &&
         static_cast<size_t>(tag.LastByte) < size;
}

// n bytes from the tag's first byte, shifted down by its start bit; bytes past the
// module read as 0.
std::array<uint8_t, 8> StreamBytes(const TagRecord& tag, const std::vector<uint8_t>& m, size_t n) {
  auto at = [&](int64_t i) -> uint32_t {
    return i >= 0 && static_cast<size_t>(i) < m.size() ? m[static_cast<size_t>(i)] : 0;
  };
  std::array<uint8_t, 8> s{};
  const int b = tag.StartBit;
  for (size_t k = 0; k < n && k < s.size(); ++k) {
    const int64_t i = int64_t{tag.FirstByte} + static_cast<int64_t>(k);
    s[k] = static_cast<uint8_t>(b == 0 ? at(i) : ((at(i) >> b) | (at(i + 1) << (8 - b))));
  }
  return s;
}

uint32_t MaskToLength(uint32_t v, int32_t length, int width) {
  return length >= width ? v : v & ((1u << length) - 1u);
}

// The byte order of a tag, one rule for reading and for writing: where each
// byte of the value lies among the tag's bytes (counted from its first byte,
// after the shift by its start bit), least significant byte first.
// - 32 bits (DINT, DWORD, UDINT, DATE, TOD, REAL): 0 Intel, 1 Motorola,
//   2 the two 16-bit halves exchanged (bytes 2 3 0 1), 3 the bytes swapped
//   within each half (bytes 1 0 3 2); a format above 3 counts as 3.
// - 16 bits (INT, UINT, WORD, TIME) are one such half: Intel in 0 and 2,
//   Motorola in 1 and 3 (and above).
// - 8 bits (BYTE, EBOOL) have one byte to place, whatever the format.
// - DT: Intel in 0, the eight bytes reversed in every other format.
struct ByteOrder {
  std::array<uint8_t, 8> place{};
  size_t count = 0;
};

ByteOrder ByteOrderOf(Method method, uint8_t format) {
  switch (method) {
    case Method::Bits8:
      return {{0}, 1};
    case Method::Bits16:
      return format == 0 || format == 2 ? ByteOrder{{0, 1}, 2} : ByteOrder{{1, 0}, 2};
    case Method::Bits32:
    case Method::Real:
      switch (format) {
        case 0:
          return {{0, 1, 2, 3}, 4};
        case 1:
          return {{3, 2, 1, 0}, 4};
        case 2:
          return {{2, 3, 0, 1}, 4};
        default:
          return {{1, 0, 3, 2}, 4};
      }
    case Method::Dt:
      return format == 0 ? ByteOrder{{0, 1, 2, 3, 4, 5, 6, 7}, 8} : ByteOrder{{7, 6, 5, 4, 3, 2, 1, 0}, 8};
    default:
      return {};
  }
}

// The value the stream bytes hold in the tag's byte order.
uint64_t ValueOfStream(const std::array<uint8_t, 8>& s, const ByteOrder& order) {
  uint64_t v = 0;
  for (size_t k = 0; k < order.count; ++k) v |= uint64_t{s[order.place[k]]} << (8 * k);
  return v;
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// The stream bytes of a value in the tag's byte order: the reverse of ValueOfStream.
std::array<uint8_t, 8> StreamOfValue(uint64_t v, const ByteOrder& order) {
  std::array<uint8_t, 8> s{};
  for (size_t k = 0; k < order.count; ++k) s[order.place[k]] = static_cast<uint8_t>(v >> (8 * k));
  return s;
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// DATE, TOD and DT hold decimal digits, one in each four bits (BCD), from the
// value's most significant bits down: a DATE all its 32 bits, a TOD and a DT
// all but their last byte, which is 0. Their text is those digits in the form
// the type is shown in, one rule for reading and writing, so a text written
// reads back as written; each 'd' of the form stands for one digit.
struct DigitForm {
  std::string_view form;
  int width = 0;           // the value's bits
  std::string_view takes;  // what a refusal says the type takes
};

std::optional<DigitForm> DigitFormOf(uint32_t type) {
  switch (type) {
    case kTagDate:
      return DigitForm{"dddd-dd-dd", 32, "a date yyyy-mm-dd, each place a decimal digit"};
    case kTagTod:
      return DigitForm{"dd:dd:dd", 32, "a time of day hh:mm:ss, each place a decimal digit"};
    case kTagDt:
      return DigitForm{"dddd-dd-dd-dd:dd:dd", 64, "a date and time yyyy-mm-dd-hh:mm:ss, each place a decimal digit"};
    default:
      return std::nullopt;
  }
}

// The value's digits in the type's form. A place whose four bits hold more
// than 9 (bytes no text put there) shows as that number, 10 to 15.
std::string DigitsShown(uint64_t v, const DigitForm& f) {
  std::string out;
  int shift = f.width;
  for (const char c : f.form) {
    if (c != 'd') {
      out += c;
      continue;
    }
    shift -= 4;
    out += std::to_string((v >> shift) & 0xF);
  }
  return out;
}

// The value a text in the type's form gives; nothing for any other text. The
// form holds every digit the value has room for, so no text is cut to fit.
std::optional<uint64_t> DigitsOfText(std::string_view text, const DigitForm& f) {
  text = TrimBlanks(text);
  if (text.size() != f.form.size()) return std::nullopt;
  uint64_t v = 0;
  int shift = f.width;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (f.form[i] != 'd') {
      if (c != f.form[i]) return std::nullopt;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = (v << 4) | static_cast<uint64_t>(c - '0');
    shift -= 4;
  }
  return v << shift;
}

// Why a text in a DATE, TOD or DT form names no day or time there is: a
// month past 12, a day its month has not (29 February outside a leap year),
// an hour past 23, a minute or second past 59. Empty for a real one. The
// module would be sent digits that no clock or calendar reads.
std::string CalendarRefusal(std::string_view text, const DigitForm& f) {
  text = TrimBlanks(text);
  const auto number = [&](size_t at, size_t digits) {
    int v = 0;
    for (size_t i = at; i < at + digits; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const auto outside = [](int v, const char* what, int first, int last) {
    return v >= first && v <= last ? std::string()
                                   : std::to_string(v) + " is no " + what + " (" + std::to_string(first) + ".." +
                                         std::to_string(last) + ")";
  };
  // DATE is yyyy-mm-dd, TOD hh:mm:ss, DT the two joined by "-".
  const bool date = f.form.size() >= 10;
  const bool time = f.form.size() != 10;
  const size_t hours = date ? 11 : 0;
  std::string why;
  if (date) {
    const int year = number(0, 4);
    const int month = number(5, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    why = outside(month, "month", 1, 12);
    if (why.empty()) {
      const int days = kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
      why = outside(number(8, 2), ("day of " + std::string(text.substr(0, 7))).c_str(), 1, days);
    }
  }
  if (why.empty() && time) {
    why = outside(number(hours, 2), "hour", 0, 23);
    if (why.empty()) why = outside(number(hours + 3, 2), "minute", 0, 59);
    if (why.empty()) why = outside(number(hours + 6, 2), "second", 0, 59);
  }
  return why;
}

// The value of a BOOL text: true or false in any letter case, 1 or 0; nothing
// for any other text.
std::optional<bool> BoolOfText(std::string_view text) {
  text = TrimBlanks(text);
  auto is = [&](std::string_view word) {
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  if (is("true") || text == "1") return true;
  if (is("false") || text == "0") return false;
  return std::nullopt;
}

// The number an integer tag's text gives, when the whole text is a number of
// the type and the number fits it; nothing otherwise. Unsigned types read a
// base prefix ("0x" hexadecimal, a leading 0 octal), signed types decimal.
std::optional<uint32_t> IntegerOfText(uint32_t type, std::string_view text) {
  const std::string value(TrimBlanks(text));
  const bool isSigned = type == kTagInt || type == kTagDint;
  const size_t digitAt = !value.empty() && (value[0] == '+' || (isSigned && value[0] == '-')) ? 1 : 0;
  if (digitAt >= value.size() || !std::isdigit(static_cast<unsigned char>(value[digitAt]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  if (isSigned) {
    const long long v = std::strtoll(value.c_str(), &end, 10);
    const long long low = type == kTagInt ? INT16_MIN : INT32_MIN;
    const long long high = type == kTagInt ? INT16_MAX : INT32_MAX;
    if (errno != 0 || *end != '\0' || v < low || v > high) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  const unsigned long long v = std::strtoull(value.c_str(), &end, 0);
  // As many bits as the type's value holds (a TIME holds 16).
  const Method method = MethodOf(type);
  const unsigned long long high = method == Method::Bits8    ? UINT8_MAX
                                  : method == Method::Bits16 ? UINT16_MAX
                                                             : UINT32_MAX;
  if (errno != 0 || *end != '\0' || v > high) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::string_view TypeName(uint32_t type) {
  return type < TagTypeTable.size() ? TagTypeTable[type].name : std::string_view("tag type");
}

// What an integer type takes, for a reason.
std::string IntegerRule(uint32_t type) {
  switch (type) {
    case kTagInt:
      return "a whole decimal number -32768..32767";
    case kTagDint:
      return "a whole decimal number -2147483648..2147483647";
    case kTagByte:
    case kTagEbool:
      return "a whole number 0..255, \"0x\" hexadecimal, a leading 0 octal, else decimal";
    case kTagWord:
    case kTagUint:
    case kTagTime:
      return "a whole number 0..65535, \"0x\" hexadecimal, a leading 0 octal, else decimal";
    default:
      return "a whole number 0..4294967295, \"0x\" hexadecimal, a leading 0 octal, else decimal";
  }
}

// A value as a reason quotes it: its first 40 characters.
std::string ShownValue(const std::string& value) {
  constexpr size_t kShown = 40;
  return value.size() > kShown ? value.substr(0, kShown) + "..." : value;
}

}  // namespace

int32_t FormatTagValue(const TagRecord& tag, const std::vector<uint8_t>& moduleBytes, std::string& text) {
  text.clear();
  if (!InsideModule(tag, moduleBytes.size())) return -17;
  const Method method = MethodOf(tag.Type);
  const ByteOrder order = ByteOrderOf(method, tag.Format);
  // The value of the tag's first n bytes in its byte order.
  const auto valueOf = [&](size_t n) { return ValueOfStream(StreamBytes(tag, moduleBytes, n), order); };
  const int32_t length = tag.BitLength;
  switch (method) {
    case Method::Bool:
      text = ((moduleBytes[static_cast<size_t>(tag.FirstByte)] >> tag.StartBit) & 1) ? "TRUE" : "FALSE";
      break;
    case Method::Bits8: {
      const uint32_t v = MaskToLength(static_cast<uint32_t>(valueOf(1)), length, 8);
      text = Hex(v);
      break;
    }
    case Method::Bits16: {
      const uint32_t v = MaskToLength(static_cast<uint32_t>(valueOf(2)), length, 16);
      if (tag.Type == kTagInt)
        text = std::to_string(static_cast<int16_t>(v));
      else if (tag.Type == kTagUint || tag.Type == kTagTime)
        text = std::to_string(v);
      else
        text = Hex(v);
      break;
    }
    case Method::Bits32: {
      const uint32_t v = MaskToLength(static_cast<uint32_t>(valueOf(4)), length, 32);
      if (tag.Type == kTagDint)
        text = std::to_string(static_cast<int32_t>(v));
      else if (tag.Type == kTagDword)
        text = Hex(v);
      else if (const std::optional<DigitForm> digits = DigitFormOf(tag.Type))
        text = DigitsShown(v, *digits);
      else
        text = std::to_string(v);
      break;
    }
    case Method::Dt: {
      text = DigitsShown(valueOf(8), *DigitFormOf(kTagDt));
      break;
    }
    case Method::Real: {
      // At most the first four bytes of the tag.
      const size_t n = std::min<size_t>(4, static_cast<size_t>(tag.LastByte - tag.FirstByte + 1));
      const auto bits = static_cast<uint32_t>(valueOf(n));
      float f = 0;
      std::memcpy(&f, &bits, sizeof f);
      text = FormatReal(static_cast<double>(f));
      break;
    }
    case Method::String:
      for (int32_t i = tag.FirstByte; i <= tag.LastByte; ++i) {
        const auto c = static_cast<char>(moduleBytes[static_cast<size_t>(i)]);
        if (c == '\0') break;
        text += c;
      }
      break;
    case Method::None:
      text = "Not supported!";
      break;
  }
  return 0;
}

int32_t WriteTagValue(const TagRecord& tag, std::string_view text, std::vector<uint8_t>& moduleBytes,
                      std::string* why) {
  const auto refuse = [&](int32_t code, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return code;
  };
  if (!InsideModule(tag, moduleBytes.size()))
    return refuse(-17, "the tag's bytes " + std::to_string(tag.FirstByte) + ".." + std::to_string(tag.LastByte) +
                           " lie past the module's " + std::to_string(moduleBytes.size()) + " bytes");
  const Method method = MethodOf(tag.Type);
  const auto first = static_cast<size_t>(tag.FirstByte);
  const auto last = static_cast<size_t>(tag.LastByte);
  const std::string value(text);
  const auto notOfType = [&](const std::string& takes) {
    return refuse(-1,
                  "\"" + ShownValue(value) + "\" is no " + std::string(TypeName(tag.Type)) + " value (" + takes + ")");
  };

  if (method == Method::Bool) {
    const std::optional<bool> on = BoolOfText(value);
    if (!on) return notOfType("true, false, 1 or 0");
    const auto bit = static_cast<uint8_t>(1u << tag.StartBit);
    moduleBytes[first] =
        *on ? static_cast<uint8_t>(moduleBytes[first] | bit) : static_cast<uint8_t>(moduleBytes[first] & ~bit);
    return 0;
  }
  if (method == Method::String) {
    // A text longer than the tag would be cut to its bytes: the output would
    // carry a text nobody typed.
    const size_t room = last - first + 1;
    if (text.size() > room)
      return refuse(-1, "\"" + ShownValue(value) + "\" does not fit the tag: it holds " + std::to_string(room) +
                            (room == 1 ? " byte" : " bytes") + ", not " + std::to_string(text.size()));
    for (size_t i = first; i <= last; ++i) {
      const size_t k = i - first;
      moduleBytes[i] = k < text.size() ? static_cast<uint8_t>(text[k]) : 0;
    }
    return 0;
  }
  if (method == Method::None) return 0;

  uint64_t v = 0;
  switch (tag.Type) {
    case kTagReal: {
      const std::optional<float> f = RealOfText(value);
      if (!f) return notOfType(kRealTextRule);
      uint32_t bits = 0;
      std::memcpy(&bits, &*f, sizeof bits);
      v = bits;
      break;
    }
    case kTagDate:
    case kTagTod:
    case kTagDt: {
      // Only the form the value is shown in: any other text (a number such as
      // 0x11223344, a digit too many) would lose digits on the way in and
      // read back as something else.
      const DigitForm digits = *DigitFormOf(tag.Type);
      const std::optional<uint64_t> number = DigitsOfText(value, digits);
      if (!number) return notOfType(std::string(digits.takes));
      if (const std::string why = CalendarRefusal(value, digits); !why.empty())
        return notOfType(std::string(digits.takes) + ": " + why);
      // A tag of fewer bits would keep only part of the digits.
      if (tag.BitLength < digits.width)
        return refuse(-1, "\"" + ShownValue(value) + "\" does not fit the tag's " + std::to_string(tag.BitLength) +
                              " bits: " + WithArticle(TypeName(tag.Type)) + " takes " + std::to_string(digits.width));
      v = *number;
      break;
    }
    default: {
      // A number the type cannot hold is refused, never cut to the tag's bits:
      // the output would carry a value nobody typed.
      const std::optional<uint32_t> number = IntegerOfText(tag.Type, value);
      if (!number) return notOfType(IntegerRule(tag.Type));
      v = *number;
      break;
    }
  }
  const int width = method == Method::Bits8 ? 8 : method == Method::Bits16 ? 16 : 32;
  if (method == Method::Bits8 || method == Method::Bits16 || method == Method::Bits32)
    v = MaskToLength(static_cast<uint32_t>(v), tag.BitLength, width);
  const std::array<uint8_t, 8> s = StreamOfValue(v, ByteOrderOf(method, tag.Format));

  // Shift the storage bytes up by the start bit and put them into the tag's bits only.
  const int b = tag.StartBit;
  for (size_t i = first; i <= last; ++i) {
    const size_t k = i - first;
    const uint32_t low = k < s.size() ? s[k] : 0;
    const uint32_t below = k >= 1 && k - 1 < s.size() ? s[k - 1] : 0;
    const auto shifted = static_cast<uint8_t>(b == 0 ? low : ((low << b) | (below >> (8 - b))));
    uint8_t tagBits = 0xFF;
    if (i == first)
      tagBits = static_cast<uint8_t>(~tag.FirstByteKeepMask);
    else if (i == last)
      tagBits = static_cast<uint8_t>(~tag.LastByteKeepMask);
    if (i == first && i == last) tagBits = static_cast<uint8_t>(~tag.FirstByteKeepMask);
    moduleBytes[i] = static_cast<uint8_t>((moduleBytes[i] & ~tagBits) | (shifted & tagBits));
  }
  return 0;
}

}  // namespace pb
