/*
 * Turns process data bytes into text and text back into bytes, one ValueFormat at a time. There
 * are two ways in: ParseValuesWithReason refuses the whole text at the first bad field and says
 * why, while TextToBytes takes what it can read from each field and returns a count. Both split
 * the text with Fields and share HexField and BinField, which the strict readers call only after
 * checking the field. BytesToText ends its items with ";", which Fields takes as a separator.
 */
#include "online/ValueText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/Fields.h"
#include "core/RealText.h"
#include "model/DprAllocation.h"

namespace pb::online {

namespace {

// The comma is among them, so "2,5" splits into two fields; for REAL values the strict parser
// looks for a decimal comma before it splits.
constexpr std::string_view kSeparators = "@ ,;\t\n";
constexpr size_t kMaxInputText = 8191;

// Only `text` is lowered, so `prefix` must be given in lower case. The cast matters because
// std::tolower is undefined for a negative char.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// A run of separators counts as one, so "1;;2" gives two fields and no field is empty. The views
// point into `text` and are valid only as long as its characters are.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(kSeparators, at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(kSeparators, start);
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    at = end;
  }
  return fields;
}

// Keeps only the low byte of the number and checks no digits; StrictHex does that before it calls
// here.
uint8_t HexField(std::string_view field) {
  if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) field.remove_prefix(2);
  return static_cast<uint8_t>(HexTextToNumber(field) & 0xFF);
}

// Reads from the right, so the last digit is bit 0: "101" gives 5. It stops after eight digits or
// at the first other character and keeps the bits found so far: "1x11" gives 3.
uint8_t BinField(std::string_view field) {
  uint8_t value = 0;
  int bit = 0;
  for (size_t i = field.size(); i > 0 && bit < 8; --i, ++bit) {
    const char ch = field[i - 1];
    if (ch == '1')
      value = static_cast<uint8_t>(value | (1u << bit));
    else if (ch != '0')
      break;
  }
  return value;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The prefix goes before the length is checked, so "0x1F" passes with two digits and a bare "0x"
// is refused as empty.
std::optional<uint8_t> StrictHex(std::string_view field) {
  if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) field.remove_prefix(2);
  if (field.empty() || field.size() > 2 || !std::all_of(field.begin(), field.end(), IsHexDigit)) return std::nullopt;
  return HexField(field);
}

// The limit of eight is needed because BinField would silently drop the digits further left.
std::optional<uint8_t> StrictBin(std::string_view field) {
  if (field.empty() || field.size() > 8 || field.find_first_not_of("01") != std::string_view::npos) return std::nullopt;
  return BinField(field);
}

// The exact length turns the prefix test into a whole-word test: "trues" is refused here, though
// TextToBytes takes it as true.
std::optional<uint8_t> StrictBool(std::string_view field) {
  if (field.size() == 4 && StartsWithNoCase(field, "true")) return 1;
  if (field.size() == 5 && StartsWithNoCase(field, "false")) return 0;
  return std::nullopt;
}

// std::from_chars accepts no leading "+", so it is removed first. The check of `end` refuses
// trailing characters such as in "12x". Negative numbers become their two's complement: -1 is
// stored as 255, and -56 gives the same byte as 200.
std::optional<uint8_t> StrictDec(std::string_view field) {
  int value = 0;
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size() || value < -128 || value > 255)
    return std::nullopt;
  return static_cast<uint8_t>(value & 0xFF);
}

// A REAL is read as everywhere a REAL is written (a tag's value too).
bool StrictReal(std::string_view field, std::vector<uint8_t>& out) {
  const std::optional<float> single = RealOfText(field);
  if (!single) return false;
  uint32_t bits = 0;
  std::memcpy(&bits, &*single, sizeof bits);
  // Shifting puts the low byte first whatever the byte order of the machine: 1.0, bits 0x3F800000,
  // becomes 00 00 80 3F.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return true;
}

}  // namespace

// Relies on the ValueFormat numbers running without a gap from VTYPE_HEX to VTYPE_STR.
bool KnownValueFormat(int32_t format) {
  return format >= VTYPE_HEX && format <= VTYPE_STR;
}

namespace {

// What a field of the format must be, for the reason of a refusal.
std::string FormatRule(int32_t format) {
  switch (format) {
    case VTYPE_HEX:
      return "no hexadecimal byte (one or two hex digits, with or without \"0x\")";
    case VTYPE_BIN:
      return "no binary byte (one to eight digits 0 or 1)";
    case VTYPE_BOOL:
      return "neither true nor false";
    case VTYPE_DEZ:
      return "no decimal byte (a whole number -128..255)";
    // Only VTYPE_REAL gets here: the caller has already refused unknown formats and returned for
    // VTYPE_STR.
    default:
      return std::string("no REAL number (") + kRealTextRule + ")";
  }
}

// Where a REAL text holds a decimal comma: a comma between two digits
// ("2,5"). A REAL is written with a decimal point everywhere; read as a
// separator, the comma would write 2 and 5 where the user meant 2.5.
std::optional<size_t> DecimalComma(std::string_view text) {
  const auto digit = [&text](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // The bounds keep both neighbours inside the text, and `i + 1 < size` cannot wrap for an empty
  // one. In "2, 5" a blank follows the comma, so it stays a separator.
  for (size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == ',' && digit(i - 1) && digit(i + 1)) return i;
  return std::nullopt;
}

}  // namespace

ParsedValues ParseValuesWithReason(std::string_view text, int32_t format) {
  ParsedValues parsed;
  if (!KnownValueFormat(format)) {
    parsed.reason = "value format " + std::to_string(format) + " is unknown (0..5)";
    return parsed;
  }
  std::vector<uint8_t> bytes;
  // Characters are taken whole, separators included, so this comes before any splitting.
  if (format == VTYPE_STR) {
    parsed.bytes.emplace(text.begin(), text.end());
    return parsed;
  }
  if (const std::optional<size_t> comma = format == VTYPE_REAL ? DecimalComma(text) : std::nullopt) {
    // The comma has a digit before it, so `*comma - 1` cannot wrap. The search forward leaves out
    // the comma, so the message quotes the whole group: "1;2,5,7" shows "2,5,7".
    const size_t from = text.find_last_of(kSeparators, *comma - 1);
    const size_t begin = from == std::string_view::npos ? 0 : from + 1;
    const size_t end = std::min(text.find_first_of(" ;@\t\n", *comma), text.size());
    parsed.reason = "\"" + std::string(text.substr(begin, std::min<size_t>(end - begin, 40))) +
                    "\" holds a decimal comma: a REAL takes a decimal point (2.5), and values are separated by "
                    "\";\" or a blank";
    return parsed;
  }
  size_t place = 0;
  for (std::string_view field : Fields(text)) {
    ++place;
    std::optional<uint8_t> byte;
    switch (format) {
      case VTYPE_HEX:
        byte = StrictHex(field);
        break;
      case VTYPE_BIN:
        byte = StrictBin(field);
        break;
      case VTYPE_BOOL:
        byte = StrictBool(field);
        break;
      case VTYPE_DEZ:
        byte = StrictDec(field);
        break;
      case VTYPE_REAL:
        // StrictReal has already appended its four bytes, so the single-byte push below is
        // skipped. On failure `byte` stays empty and the refusal follows.
        if (StrictReal(field, bytes)) continue;
        break;
    }
    if (!byte) {
      constexpr size_t kShown = 40;
      parsed.reason = "value " + std::to_string(place) + " \"" + std::string(field.substr(0, kShown)) +
                      (field.size() > kShown ? "...\"" : "\"") + " is " + FormatRule(format);
      return parsed;
    }
    bytes.push_back(*byte);
  }
  // Set even when there were no fields: an empty vector means a text without values, no vector
  // means a refusal.
  parsed.bytes = std::move(bytes);
  return parsed;
}

std::optional<std::vector<uint8_t>> ParseValues(std::string_view text, int32_t format) {
  return ParseValuesWithReason(text, format).bytes;
}

std::string BytesToText(std::span<const uint8_t> bytes, int32_t format) {
  // Also guarantees that the pop_back at the end has a ";" to remove.
  if (bytes.empty()) return {};
  std::string text;
  char item[32];
  switch (format) {
    case VTYPE_HEX:
      for (uint8_t b : bytes) {
        std::snprintf(item, sizeof item, "0x%02X;", b);
        text += item;
      }
      break;
    case VTYPE_BIN:
      for (uint8_t b : bytes) {
        for (int bit = 7; bit >= 0; --bit) text += ((b >> bit) & 1) ? '1' : '0';
        text += ';';
      }
      break;
    case VTYPE_BOOL:
      // Both words fill the same width. The blank after "True" stays when the last ";" is removed,
      // and Fields skips it on reading. Any byte other than 0 becomes True, so a 2 reads back as
      // 1.
      for (uint8_t b : bytes) text += b != 0 ? "True ;" : "False;";
      break;
    case VTYPE_DEZ:
      for (uint8_t b : bytes) {
        std::snprintf(item, sizeof item, "%d;", b);
        text += item;
      }
      break;
    case VTYPE_REAL:
      for (size_t at = 0; at < bytes.size(); at += 4) {
        // The zeros complete a last group of fewer than four bytes: five bytes give two values,
        // the second with only its low byte from the data.
        uint8_t raw[4] = {0, 0, 0, 0};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::min<size_t>(4, bytes.size() - at), raw);
        const uint32_t bits =
            uint32_t{raw[0]} | (uint32_t{raw[1]} << 8) | (uint32_t{raw[2]} << 16) | (uint32_t{raw[3]} << 24);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        text += FormatReal(value);
        text += ';';
      }
      break;
    case VTYPE_STR:
      return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    default:
      return {};
  }
  text.pop_back();
  return text;
}

// Returns values, not bytes: two REAL fields return 2 and append 8 bytes. What `out` already holds
// is kept.
int32_t TextToBytes(std::string_view text, int32_t format, std::vector<uint8_t>& out) {
  // Characters beyond the limit are dropped without being reported.
  if (text.size() > kMaxInputText) text = text.substr(0, kMaxInputText);
  if (text.empty()) return 0;
  if (format == VTYPE_STR) {
    out.insert(out.end(), text.begin(), text.end());
    return static_cast<int32_t>(text.size());
  }
  if (format < VTYPE_HEX || format > VTYPE_REAL) return 0;
  int32_t count = 0;
  for (std::string_view field : Fields(text)) {
    switch (format) {
      case VTYPE_HEX:
        out.push_back(HexField(field));
        break;
      case VTYPE_BIN:
        out.push_back(BinField(field));
        break;
      case VTYPE_BOOL:
        if (StartsWithNoCase(field, "true")) {
          out.push_back(1);
        } else if (StartsWithNoCase(field, "false")) {
          out.push_back(0);
        } else {
          // An unknown word ends the reading but keeps what came before: "true;x;false" returns 1
          // with one byte appended.
          return count;
        }
        break;
      case VTYPE_DEZ:
        // Only the low byte is stored, so a value of 300 becomes 44, where StrictDec would refuse
        // it.
        out.push_back(static_cast<uint8_t>(ParseIntPrefix(field) & 0xFF));
        break;
      case VTYPE_REAL: {
        const auto value = static_cast<float>(ParseReal(field));
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        break;
      }
    }
    ++count;
  }
  return count;
}

}  // namespace pb::online
