/*
 * Writes a parameter value as three whole-number elements and reads it back in two ways. The quick
 * reading accepts plain elements only; on anything else it answers false with the value unchanged,
 * so the full reading can still take the same element, noting what it passes over and throwing on
 * what it refuses.
 */
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "gsd/ExtUserPrmDataValue.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {

void WriteUserPrmValueElement(const ExtUserPrmDataValue& value, XmlOut& element) {
  WriteIntValue(element, "m_ExtUserPrmDataOffset", value.m_ExtUserPrmDataOffset);
  WriteIntValue(element, "m_ExtUserPrmDataRef", value.m_ExtUserPrmDataRef);
  WriteIntValue(element, "Value", value.Value);
}

namespace {

// The value elements of a parameter value, in the order a save writes them.
constexpr std::string_view kOffset = "m_ExtUserPrmDataOffset";
constexpr std::string_view kReference = "m_ExtUserPrmDataRef";
constexpr std::string_view kValue = "Value";

}  // namespace

bool ReadUserPrmValueAsWritten(ExtUserPrmDataValue& value, pugi::xml_node element) {
  if (element.first_attribute()) return false;
  ExtUserPrmDataValue read = value;
  int32_t* const fields[] = {&read.m_ExtUserPrmDataOffset, &read.m_ExtUserPrmDataRef, &read.Value};
  // Keeps the order of the pointers above, since one index picks the name, its seen flag and the
  // field.
  constexpr std::string_view kNames[] = {kOffset, kReference, kValue};
  bool seen[std::size(kNames)] = {};
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    // Text or CDATA has no name: the full reading refuses it.
    const std::string_view name = child.name();
    size_t i = 0;
    while (i < std::size(kNames) && name != kNames[i]) ++i;
    if (i == std::size(kNames) || seen[i]) return false;
    seen[i] = true;
    // Both 2147483648, past the range, and "+7", not plain digits, give none here.
    const std::optional<int64_t> number =
        PlainNumberValue(child, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!number) return false;
    *fields[i] = static_cast<int32_t>(*number);
  }
  // Copied only at the end, so a failure at the third element changes nothing; a field without an
  // element keeps its number.
  value = read;
  return true;
}

void ReadUserPrmValueElement(ExtUserPrmDataValue& value, pugi::xml_node element, const ElementNotes& notes) {
  OnceEach once({kOffset, kReference, kValue});
  // Has to precede the loop: it removes a known child lacking Value, on which Int32Value would
  // throw.
  TakeValueElements(element, once, notes);
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "ExtUserPrmDataObjectRef");
    const std::string_view name = child.name();
    if (!once.Take(child))
      NoteUnknownElement(child, notes);
    else if (name == kOffset)
      value.m_ExtUserPrmDataOffset = Int32Value(child);
    else if (name == kReference)
      value.m_ExtUserPrmDataRef = Int32Value(child);
    else if (name == kValue)
      value.Value = Int32Value(child);
  }
}

}  // namespace pb::projectfile
