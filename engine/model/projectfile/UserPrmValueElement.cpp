#include <cstring>

#include "model/ExtUserPrmDataValue.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {

void WriteUserPrmValueElement(const ExtUserPrmDataValue& value, XmlOut& element) {
  WriteIntValue(element, "m_ExtUserPrmDataOffset", value.m_ExtUserPrmDataOffset);
  WriteIntValue(element, "m_ExtUserPrmDataRef", value.m_ExtUserPrmDataRef);
  WriteIntValue(element, "Value", value.Value);
}

void ReadUserPrmValueElement(ExtUserPrmDataValue& value, pugi::xml_node element) {
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "ExtUserPrmDataObjectRef");
    const char* name = child.name();
    if (std::strcmp(name, "m_ExtUserPrmDataOffset") == 0)
      value.m_ExtUserPrmDataOffset = IntValue(child);
    else if (std::strcmp(name, "m_ExtUserPrmDataRef") == 0)
      value.m_ExtUserPrmDataRef = IntValue(child);
    else if (std::strcmp(name, "Value") == 0)
      value.Value = IntValue(child);
  }
}

}  // namespace pb::projectfile
