#include "model/projectfile/NulCharacter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "model/ProjectRules.h"
#include "model/projectfile/ValueElement.h"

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

// A character reference that names no character: XML allows neither.
enum class NoCharacter {
  kNul,       // the character 0, as the parser decodes the number
  kPastLast,  // a number past U+10FFFF, the last character, as written
};

// The last character there is.
constexpr uint64_t kLastCharacter = 0x10FFFF;

// The length of the reference at `at` of `text` (its "&#") where it names no
// character, and which (`kind`); else 0. The parser takes decimal digits, or
// "x" and hex digits, up to a ";", and adds the number up in 32 bits: to 0
// for "&#4294967296;", which cuts the text as the character 0 does; to
// another character for "&#x100000041;", and to bytes that spell none past
// that ("&#x110000;" reads as four Latin-1 characters).
size_t NoCharacterReferenceLength(std::string_view text, size_t at, NoCharacter& kind) {
  size_t i = at + 2;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const size_t digits = i;
  uint32_t code = 0;
  uint64_t written = 0;  // the number as written, held once it is past the last character
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const char lower = static_cast<char>(c | ' ');
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (hex && lower >= 'a' && lower <= 'f')
      digit = static_cast<uint32_t>(lower - 'a' + 10);
    else
      break;
    code = code * (hex ? 16u : 10u) + digit;
    if (written <= kLastCharacter) written = written * (hex ? 16u : 10u) + digit;
  }
  if (i == digits || i == text.size() || text[i] != ';') return 0;
  if (code == 0)
    kind = NoCharacter::kNul;
  else if (written > kLastCharacter)
    kind = NoCharacter::kPastLast;
  else
    return 0;
  return i + 1 - at;
}

// The first reference to no character in `text`, as written, and which;
// empty where none.
std::string_view NoCharacterReferenceIn(std::string_view text, NoCharacter& kind) {
  for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1))
    if (const size_t length = NoCharacterReferenceLength(text, at, kind); length > 0) return text.substr(at, length);
  return {};
}

// How a fault's place names the element `e` that holds the element it stands
// in, as the readers name it: empty for one that names no place.
std::string PlaceOf(pugi::xml_node e) {
  const std::string_view name = e.name();
  const auto number = [&e] {
    size_t n = 1;
    for (pugi::xml_node before = e.previous_sibling(e.name()); before; before = before.previous_sibling(e.name())) ++n;
    return std::to_string(n);
  };
  if (name == "PROFIBUS") {
    const std::optional<int64_t> busNo = WholeNumber(e.attribute("BusNo").value());
    return busNo && *busNo >= 0 && *busNo < 16 ? MasterSystemText(static_cast<size_t>(*busNo))
                                               : std::string("PROFIBUS element");
  }
  if (name == "Master") return "master";
  if (name == "Slave") {
    const std::optional<int64_t> address = WholeNumber(e.child("Address").attribute("Value").value());
    return address && *address >= 0 && *address <= 126 ? "station " + std::to_string(*address)
                                                       : "Slave element " + number();
  }
  if (name == "GlobalModule") return "the station's own parameters";
  if (name == "Module") return "module " + number();
  if (name == "ExtUserPrmDataObjectRef") return "parameter " + number();
  if (name == "m_InputTagList") return "input tag " + number();
  if (name == "m_OutputTagList") return "output tag " + number();
  // The root names no place.
  if (e.parent().type() == pugi::node_document) return {};
  return Beginning(Utf8ToLatin1(name));
}

// Whether `e` holds value elements of a reader, and names a place (the
// master system aside: its number may be what is at fault).
bool NamesAPlace(pugi::xml_node e) {
  static constexpr std::string_view kHolders[] = {
      "Master", "Slave", "GlobalModule", "Module", "ExtUserPrmDataObjectRef", "m_InputTagList", "m_OutputTagList"};
  return std::find(std::begin(kHolders), std::end(kHolders), std::string_view(e.name())) != std::end(kHolders);
}

// The places `element` stands in, from the master system down: those of the
// elements that hold it, and its own where it is one that holds values.
std::string PlacesOf(pugi::xml_node element) {
  std::vector<std::string> places;
  for (pugi::xml_node e = NamesAPlace(element) ? element : element.parent(); e && e.type() == pugi::node_element;
       e = e.parent())
    if (std::string place = PlaceOf(e); !place.empty()) places.insert(places.begin(), std::move(place));
  // The master's own values are named by "master", those of its stations by the station.
  for (size_t i = 0; i + 1 < places.size(); ++i)
    if (places[i] == "master") places.erase(places.begin() + static_cast<std::ptrdiff_t>(i));
  std::string text;
  for (const std::string& place : places) text += (text.empty() ? "" : ", ") + place;
  return text;
}

// How a fault names `element`: a value element by its name, one that holds
// others as "the Slave element".
std::string ElementText(pugi::xml_node element) {
  const std::string name = Beginning(Utf8ToLatin1(element.name()));
  const bool holder = NamesAPlace(element) || name == "PROFIBUS" || element.parent().type() == pugi::node_document;
  return holder ? "the " + name + " element" : name;
}

// Finds the first reference to no character in an attribute or a text.
class NoCharacterReferenceFinder : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    NoCharacter kind{};
    if (node.type() == pugi::node_element) {
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view reference = NoCharacterReferenceIn(a.value(), kind);
        if (reference.empty()) continue;
        const bool value = std::strcmp(a.name(), "Value") == 0 && !NamesAPlace(node);
        Found(node,
              value ? ElementText(node)
                    : "the attribute " + Beginning(Utf8ToLatin1(a.name())) + " of " + ElementText(node),
              reference, kind);
        return false;
      }
    } else if (node.type() == pugi::node_pcdata) {
      const std::string_view reference = NoCharacterReferenceIn(node.value(), kind);
      if (!reference.empty()) {
        Found(node.parent(), "the text in " + ElementText(node.parent()), reference, kind);
        return false;
      }
    }
    return true;
  }

  std::optional<std::string> found;

 private:
  void Found(pugi::xml_node element, const std::string& what, std::string_view reference, NoCharacter kind) {
    const std::string places = PlacesOf(element);
    found = (places.empty() ? std::string() : places + ": ") + what + " holds \"" + Beginning(Utf8ToLatin1(reference)) +
            (kind == NoCharacter::kNul ? "\", a reference to the character 0"
                                       : "\", a reference past the last character (U+10FFFF)") +
            ", which no XML document may hold";
  }
};

}  // namespace

bool MayReferenceNoCharacter(std::string_view file) {
  if (UnitWidth(file) != 1) return true;
  NoCharacter kind{};
  for (size_t at = file.find("&#"); at != std::string_view::npos; at = file.find("&#", at + 1))
    if (NoCharacterReferenceLength(file, at, kind) > 0) return true;
  return false;
}

std::optional<std::string> FirstReferenceToNoCharacter(std::string_view file) {
  if (!MayReferenceNoCharacter(file)) return std::nullopt;
  // Parsed once more without decoding the references (rare: only a file that
  // may hold one), so that each is seen where it stands.
  pugi::xml_document document;
  if (!document.load_buffer(file.data(), file.size(), pugi::parse_cdata, pugi::encoding_auto)) return std::nullopt;
  NoCharacterReferenceFinder finder;
  document.traverse(finder);
  return finder.found;
}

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
