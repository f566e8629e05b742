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

void ReadUserPrmValueElement(ExtUserPrmDataValue& value, pugi::xml_node element, const ElementNotes& notes) {
  OnceEach once({"m_ExtUserPrmDataOffset", "m_ExtUserPrmDataRef", "Value"});
  TakeValueElements(element, once, notes);
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "ExtUserPrmDataObjectRef");
    const std::string_view name = child.name();
    if (!once.Take(child))
      NoteUnknownElement(child, notes);
    else if (name == "m_ExtUserPrmDataOffset")
      value.m_ExtUserPrmDataOffset = Int32Value(child);
    else if (name == "m_ExtUserPrmDataRef")
      value.m_ExtUserPrmDataRef = Int32Value(child);
    else if (name == "Value")
      value.Value = Int32Value(child);
  }
}

}  // namespace pb::projectfile
