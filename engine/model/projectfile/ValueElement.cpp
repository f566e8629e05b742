#include "model/projectfile/ValueElement.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Fields.h"

namespace pb::projectfile {

namespace {
// Where the project file keeps the control characters that XML cannot hold
// (XmlOut writes them there).
constexpr uint32_t kControlCharacterBase = 0xE000;
}  // namespace

MalformedProjectFile::MalformedProjectFile(std::string detail) : detail_(std::move(detail)), text_(detail_) {}

void MalformedProjectFile::Within(const std::string& owner) {
  where_ = where_.empty() ? owner : owner + ", " + where_;
  text_ = where_ + ": " + detail_;
}

std::string Beginning(std::string_view text) {
  return ValueAsGiven(text);
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view text, bool* replaced) {
  // Every sequence and every byte taken as it is gives one character, so the
  // answer is never longer than the text. Long texts (comments) are mostly
  // ASCII: its runs are found eight bytes at a time and copied whole.
  std::string out;
  out.reserve(text.size());
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = at + text.size();
  const auto cont = [end](const unsigned char* p) { return p < end && (*p & 0xC0) == 0x80; };
  while (at < end) {
    const unsigned char* const run = at;
    while (end - at >= 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      at += 8;
    }
    while (at < end && *at < 0x80) ++at;
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(at - run));
    if (at == end) break;
    const unsigned char c = *at;
    size_t extra = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    }
    bool valid = extra > 0;
    for (size_t k = 1; valid && k <= extra; ++k) {
      if (!cont(at + k))
        valid = false;
      else
        code = (code << 6) | (at[k] & 0x3F);
    }
    if (valid && ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))) valid = false;
    if (!valid) {
      out.push_back(static_cast<char>(c));  // a single-byte character of an older file
      ++at;
      continue;
    }
    if (code >= kControlCharacterBase && code < kControlCharacterBase + 0x20)
      out.push_back(static_cast<char>(code - kControlCharacterBase));  // a control character of the text
    else if (code <= 0xFF)
      out.push_back(static_cast<char>(code));
    else {
      out.push_back('?');
      if (replaced != nullptr) *replaced = true;
    }
    at += extra + 1;
  }
  return out;
}

void WriteIntValue(XmlOut& out, std::string_view name, int64_t value) {
  out.ValueElement(name, "Value", value);
}

void WriteTextValue(XmlOut& out, std::string_view name, std::string_view latin1) {
  out.ValueElement(name, "Value", latin1);
}

void WriteValueHoldingBreak(XmlOut& out, std::string_view name, std::string_view latin1) {
  out.Begin(name);
  out.Attribute("Value", latin1);
  out.Break();
  out.End();
}

void RequireElement(pugi::xml_node child, const char* where) {
  if (child.type() != pugi::node_element)
    throw MalformedProjectFile(std::string("unexpected content in element ") + where);
}

namespace {

// Told in place: a value element's attribute is asked this once or twice.
inline bool IsValueName(const char* name) {
  return name[0] == 'V' && name[1] == 'a' && name[2] == 'l' && name[3] == 'u' && name[4] == 'e' && name[5] == '\0';
}

// The attribute Value where it is the element's only attribute, as every
// file we write holds it (settled at one look); none otherwise (an
// attribute's name is empty where there is none).
[[gnu::always_inline]] inline pugi::xml_attribute ValueAlone(pugi::xml_node child) {
  const pugi::xml_attribute first = child.first_attribute();
  if (IsValueName(first.name()) && !first.next_attribute()) return first;
  return {};
}

// The attributes of `element` but `kept`, each as `name="value"` (their
// readable beginnings).
std::vector<std::string> OtherAttributes(pugi::xml_node element, const char* kept) {
  std::vector<std::string> others;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (kept == nullptr || std::strcmp(a.name(), kept) != 0)
      others.push_back(Beginning(Utf8ToLatin1(a.name())) + "=\"" + Beginning(Utf8ToLatin1(a.value())) + "\"");
  return others;
}

std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The value element `child` read as its reader reads it: true where it holds
// Value (a note names what else it holds); false, with a note, where it holds
// none and is to be read as missing; refused where it is `required`.
bool TakeValueElement(pugi::xml_node child, const ElementNotes& notes, bool required) {
  size_t values = 0;
  for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) values += IsValueName(a.name());
  // Two are refused as the reader reads it (RawValue), where it stands among the others.
  if (values > 1) return true;
  const std::string name = child.name();
  if (values == 1) {
    if (const std::string note = PassedOverAttributesNote(child, "Value", name); !note.empty())
      notes.Add(note + " (a value is read from Value alone)");
    return true;
  }
  const std::vector<std::string> others = OtherAttributes(child, nullptr);
  const std::string only = others.empty() ? std::string()
                                          : ", only " + Listed(others) +
                                                (others.size() == 1 ? ", which is" : ", which are") + " passed over";
  if (required)
    throw MalformedProjectFile(name + " has no Value attribute" + only + ", and a " + child.parent().name() +
                               " element is not read without its " + name);
  notes.Add(name + " has no Value attribute" + only + "; it is read as missing");
  return false;
}

// A number written as a save writes it: an optional "-" and 1 to 18 digits,
// nothing around them (what NumberTextRefusal reads as the same number);
// none for any other text, which the full reading judges.
std::optional<int64_t> PlainNumber(const char* text) {
  const bool negative = *text == '-';
  const char* at = text + (negative ? 1 : 0);
  int64_t value = 0;
  int digits = 0;
  for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
    if (digits == 18) return std::nullopt;
    value = value * 10 + (*at - '0');
  }
  if (digits == 0 || *at != '\0') return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

pugi::xml_attribute ValueOnce(pugi::xml_node element) {
  if (const pugi::xml_attribute alone = ValueAlone(element)) return alone;
  pugi::xml_attribute value;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (!IsValueName(a.name())) continue;
    // The parser takes an attribute twice; well-formed XML does not, and one
    // of the two would be lost without a word.
    if (value)
      throw MalformedProjectFile(std::string("element ") + element.name() +
                                 " holds its Value attribute twice, which is not well-formed XML");
    value = a;
  }
  return value;
}

const char* RawValue(pugi::xml_node child) {
  if (const pugi::xml_attribute alone = ValueAlone(child)) return alone.value();
  const pugi::xml_attribute value = ValueOnce(child);
  if (!value) throw MalformedProjectFile(std::string("element ") + child.name() + " has no Value attribute");
  return value.value();
}

std::string PassedOverAttributesNote(pugi::xml_node element, const char* kept, const std::string& of) {
  const std::vector<std::string> others = OtherAttributes(element, kept);
  if (others.empty()) return {};
  const bool one = others.size() == 1;
  return std::string(one ? "the attribute " : "the attributes ") + Listed(others) + " of " + of +
         (one ? " is passed over, and a save leaves it out" : " are passed over, and a save leaves them out");
}

void TakeValueElements(pugi::xml_node element, const OnceEach& once, const ElementNotes& notes,
                       std::initializer_list<std::string_view> containers,
                       std::initializer_list<std::string_view> required) {
  if (element.first_attribute())
    notes.Add(PassedOverAttributesNote(element, nullptr, "the " + std::string(element.name()) + " element"));
  for (pugi::xml_node child = element.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    // Every file we write holds Value alone: settled at one look.
    if (!ValueAlone(child) && child.type() == pugi::node_element) {
      const std::string_view name = child.name();
      if (once.HoldsOnce(name) && std::find(containers.begin(), containers.end(), name) == containers.end() &&
          !TakeValueElement(child, notes, std::find(required.begin(), required.end(), name) != required.end()))
        element.remove_child(child);
    }
    child = next;
  }
}

std::optional<std::string> DocumentTextValue(pugi::xml_node element, const ElementNotes& notes) {
  if (!TakeValueElement(element, notes, false)) return std::nullopt;
  return TextValue(element);
}

std::string TextValue(pugi::xml_node child) {
  return Utf8ToLatin1(RawValue(child));
}

std::optional<int64_t> PlainNumberValue(pugi::xml_node child, int64_t first, int64_t last) {
  const pugi::xml_attribute value = ValueAlone(child);
  if (!value) return std::nullopt;
  const std::optional<int64_t> plain = PlainNumber(value.value());
  if (!plain || *plain < first || *plain > last) return std::nullopt;
  return plain;
}

int64_t NumberValue(pugi::xml_node child, int64_t first, int64_t last) {
  const char* raw = RawValue(child);
  // Digits alone, as every file we write holds a number: read as they stand.
  if (const std::optional<int64_t> plain = PlainNumber(raw); plain && *plain >= first && *plain <= last) return *plain;
  int64_t value = 0;
  const std::string why = NumberTextRefusal(Utf8ToLatin1(raw), {child.name(), first, last}, value);
  if (!why.empty()) throw MalformedProjectFile(why);
  return value;
}

int64_t StoredNumber(pugi::xml_node child, int64_t first, int64_t last, int64_t storageFirst, int64_t storageLast) {
  const char* raw = RawValue(child);
  if (const std::optional<int64_t> plain = PlainNumber(raw); plain && *plain >= storageFirst && *plain <= storageLast)
    return *plain;
  const std::string given = Utf8ToLatin1(raw);
  int64_t value = 0;
  const std::string why = NumberTextRefusal(given, {child.name(), storageFirst, storageLast}, value);
  if (why.empty()) return value;
  // Named with the range the load takes, which is what refused it: a value
  // past the field's own range but inside that one opens, marked.
  const bool number = !why.ends_with("is not a whole number");
  if (!number || (first == storageFirst && last == storageLast)) throw MalformedProjectFile(why);
  throw MalformedProjectFile(why + ", what a project can hold of it (the field takes " + std::to_string(first) + ".." +
                             std::to_string(last) + ")");
}

int32_t Int32Value(pugi::xml_node child) {
  return static_cast<int32_t>(
      NumberValue(child, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool OnceEach::Take(pugi::xml_node child) {
  const std::string_view name = child.name();
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != name) continue;
    if (seen_[i])
      throw MalformedProjectFile("a second " + std::string(name) + " element: the " + child.parent().name() +
                                 " element holds one");
    seen_[i] = true;
    return true;
  }
  return std::find(many_.begin(), many_.end(), name) != many_.end();
}

bool OnceEach::HoldsOnce(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool OnceEach::Seen(std::string_view name) const {
  const auto at = std::find(names_.begin(), names_.end(), name);
  return at != names_.end() && seen_[static_cast<size_t>(at - names_.begin())];
}

ElementNotes ElementNotes::Inside(const std::string& place) const {
  ElementNotes inside(lines_, owner_);
  inside.place_ = place_ + ", " + place;
  return inside;
}

void ElementNotes::Add(const std::string& note) const {
  if (lines_ != nullptr) lines_->push_back(owner_ + place_ + ": " + note);
}

void NoteUnknownElement(pugi::xml_node child, const ElementNotes& notes) {
  notes.Add("element " + Beginning(Utf8ToLatin1(child.name())) + " is not one a " + child.parent().name() +
            " element holds; nothing is read from it, and a save leaves it out");
}

std::string TextValue(pugi::xml_node child, const ElementNotes& notes) {
  const char* raw = RawValue(child);
  bool replaced = false;
  std::string text = Utf8ToLatin1(raw, &replaced);
  if (replaced)
    notes.Add(std::string(child.name()) +
              " holds characters outside Latin-1, which a text of a project cannot hold; each is read as \"?\": \"" +
              Beginning(text) + "\"");
  return text;
}

void Require(pugi::xml_node child, const std::string& refusal) {
  if (!refusal.empty()) throw MalformedProjectFile(std::string(child.name()) + ": " + refusal);
}

std::string MaskText(uint8_t mask) {
  std::string text(8, '0');
  for (int bit = 7; bit >= 0; --bit)
    if (mask & (1u << bit)) text[static_cast<size_t>(7 - bit)] = '1';
  return text;
}

std::optional<uint8_t> ParseMaskText(std::string_view text) {
  if (text.size() > 8) return std::nullopt;
  if (text.size() < 8) {
    const std::optional<int64_t> value = WholeNumber(text);
    if (!value || *value < 0 || *value > 0xFF) return std::nullopt;
    return static_cast<uint8_t>(*value);
  }
  uint8_t mask = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const char c = text[static_cast<size_t>(7 - bit)];
    if (c == '1')
      mask = static_cast<uint8_t>(mask | (1u << bit));
    else if (c != '0')
      return std::nullopt;
  }
  return mask;
}

uint8_t MaskValue(pugi::xml_node child) {
  const char* raw = RawValue(child);
  const std::optional<uint8_t> mask = ParseMaskText(raw);
  if (!mask)
    throw MalformedProjectFile(std::string(child.name()) + " \"" + Beginning(Utf8ToLatin1(raw)) +
                               "\" is no group mask (eight digits 0 or 1, bit 7 first)");
  return *mask;
}

}  // namespace pb::projectfile
