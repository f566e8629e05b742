// The building blocks every element of the project file uses: a single value is
// an element with one attribute "Value" followed by a line break in its parent,
// and readers take the text of that attribute, by its name (TakeValueElements
// says what becomes of others). Texts are Latin-1 in the engine and UTF-8 in
// the file.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/Fields.h"
#include "model/ValueChecks.h"
#include "model/projectfile/XmlOut.h"

namespace pb::projectfile {

// A project file whose content cannot be read safely (a value without its
// attribute, text where an element belongs) or that holds what the calls
// setting the same value would refuse. The load ends with -1 and this text as
// the last error: where the fault stands, from the master system down to the
// element, then what is wrong ("master system 1 (BusNo 0), station 5, module 2:
// InputDPRAddress ...").
class MalformedProjectFile : public std::exception {
 public:
  explicit MalformedProjectFile(std::string detail);
  // Names the owner the fault stands in, in front of those named so far.
  void Within(const std::string& owner);
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string where_;
  std::string detail_;
  std::string text_;
};

// The readable beginning of a text for a reason or a note (ValueAsGiven): a text
// may be megabytes.
std::string Beginning(std::string_view text);

std::string Latin1ToUtf8(std::string_view text);
// Valid UTF-8 sequences become their Latin-1 character ('?' beyond U+00FF,
// except U+E000 to U+E01F, the control characters 0 to 31 as the file keeps them);
// a byte that starts no valid sequence is taken as a Latin-1 character itself,
// so files written in a single-byte code page read as they were meant.
// `replaced` (when given) is set when a character beyond U+00FF became '?'.
std::string Utf8ToLatin1(std::string_view text, bool* replaced = nullptr);

// Appends the value element and its line break to the element open in `out`.
// A number is written as the value it is, whatever the width and sign of its
// field (a uint32_t 3000000000 as "3000000000"): each reader takes the range
// of its field's storage, so the load reads back what the save wrote. Only
// the 32-bit fields that files have always held signed, and whose readers
// take both forms (Bits32), pass their bits as int32_t.
void WriteIntValue(XmlOut& out, std::string_view name, int64_t value);
void WriteTextValue(XmlOut& out, std::string_view name, std::string_view latin1);
// An element with its "Value" attribute that holds a line break as its only child;
// no line break follows it in the parent.
void WriteValueHoldingBreak(XmlOut& out, std::string_view name, std::string_view latin1);

// The element's children must all be elements (text other than line breaks,
// CDATA and the like make the file malformed). Throws MalformedProjectFile.
void RequireElement(pugi::xml_node child, const char* where);

// The raw (UTF-8) text of the child's attribute Value; throws when it has
// none, or holds it twice.
const char* RawValue(pugi::xml_node child);
// The element's attribute Value, none where it has none; throws where it
// holds it twice, as RawValue does (for an element nothing is read from).
pugi::xml_attribute ValueOnce(pugi::xml_node element);
// The value as Latin-1 text.
std::string TextValue(pugi::xml_node child);
// The value as a whole decimal number: blanks around it, an optional sign and
// digits, nothing else. Throws naming the element when it is none, or when it
// lies outside first..last.
int64_t NumberValue(pugi::xml_node child, int64_t first, int64_t last);
// A number the model stores in storageFirst..storageLast for a field that
// takes first..last: one past the field that the storage holds is read (the
// project's rules mark it); one it cannot hold, or no whole number, is refused
// naming the storage's range, the field's beside it.
int64_t StoredNumber(pugi::xml_node child, int64_t first, int64_t last, int64_t storageFirst, int64_t storageLast);
// The number of a value element as every file we write holds it (Value its
// only attribute, decimal digits alone) where it lies within first..last:
// what NumberValue reads, told at one look. None for any other element,
// which NumberValue judges.
std::optional<int64_t> PlainNumberValue(pugi::xml_node child, int64_t first, int64_t last);
// NumberValue over the signed 32-bit range, as the file writes a 32-bit field.
int32_t Int32Value(pugi::xml_node child);
// A value of the element held to a check of the model: throws "<element>: <refusal>"
// when the check gave a refusal.
void Require(pugi::xml_node child, const std::string& refusal);

// The child elements an element knows: those it holds once each (of two, one
// would be lost without a word, so a second is refused naming it) and those it
// may hold any number of times (a master's slaves, a module's tags).
class OnceEach {
 public:
  explicit OnceEach(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> many = {})
      : names_(names), many_(many) {}
  // Throws for the second of a name held once; false for a name the element
  // does not know (the reader leaves it out with a note).
  bool Take(pugi::xml_node child);
  // Whether a child of that name (one held once) was taken: what the element
  // lacks is known without walking its children again.
  bool Seen(std::string_view name) const;
  // Whether the element holds a child of that name once.
  bool HoldsOnce(std::string_view name) const;

 private:
  std::vector<std::string_view> names_;
  std::vector<std::string_view> many_;
  std::vector<bool> seen_ = std::vector<bool>(names_.size(), false);
};

// Where a reader's notes go: each line is `owner`, the place of the element
// inside it (", module 2, input tag 1") and ": " and the note. An empty owner
// leaves it to the reader of the whole to put its own in front (a station's
// address is known once it is read). Without lines the notes are not taken (a
// second read of the same element).
class ElementNotes {
 public:
  ElementNotes() = default;
  ElementNotes(std::vector<std::string>* lines, std::string owner) : lines_(lines), owner_(std::move(owner)) {}
  // The notes of an element inside this one, at `place` ("module 2").
  ElementNotes Inside(const std::string& place) const;
  void Add(const std::string& note) const;
  // Whether the notes are taken (a reader of the whole names the place).
  bool Taken() const { return lines_ != nullptr; }

 private:
  std::vector<std::string>* lines_ = nullptr;
  std::string owner_;
  std::string place_;
};

// What `element` and its value elements hold beside their values, before a
// reader reads them: a value element holds its value in its attribute Value
// (exactly so named), whatever else it holds. Every other attribute, of the
// element itself as well, is passed over with a note naming it (a save leaves
// it out). A value element without Value is taken out of `element`, so that
// the reader reads it as missing wherever it looks, with that element's note
// where its absence has one, after a note that says so; one of `required`,
// without which the reader refuses the element, is refused as its absence
// is. (A Value attribute held twice is the reader's to refuse, RawValue.) The value
// elements are the children `once` holds once, `containers` (elements of
// their own reader) aside; a child of another name is the reader's to note.
void TakeValueElements(pugi::xml_node element, const OnceEach& once, const ElementNotes& notes,
                       std::initializer_list<std::string_view> containers = {},
                       std::initializer_list<std::string_view> required = {});
// The text of a value element the load looks up in the whole document (the
// GSD folder, the version that saved the file), its other attributes passed
// over with a note; none (with a note) where it has no Value, as where the
// element is missing.
std::optional<std::string> DocumentTextValue(pugi::xml_node element, const ElementNotes& notes);
// The note that the attributes of `element` but `kept` (all of them where it
// is null) are passed over, naming them and `of`, the element as the note
// names it: `the attribute Lang="de" of Name is passed over, and a save leaves
// it out`; empty where it holds none.
std::string PassedOverAttributesNote(pugi::xml_node element, const char* kept, const std::string& of);

// The note of a child whose name its element does not know ("Grous_Ident"):
// nothing is read from it, and a save does not write it.
void NoteUnknownElement(pugi::xml_node child, const ElementNotes& notes);
// TextValue, with a note when the text holds characters outside Latin-1,
// which it reads as "?".
std::string TextValue(pugi::xml_node child, const ElementNotes& notes);

// A group mask as eight characters "0"/"1", bit 7 first.
std::string MaskText(uint8_t mask);
// A group mask as a file holds it: eight characters "0"/"1", bit 7 first, or
// (older files) a decimal number 0 to 255 of fewer characters. None for any
// other text.
std::optional<uint8_t> ParseMaskText(std::string_view text);
// The element's group mask; throws naming the element when it is none.
uint8_t MaskValue(pugi::xml_node child);

}  // namespace pb::projectfile
