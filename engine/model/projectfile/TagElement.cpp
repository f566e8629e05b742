#include <string>
#include <string_view>

#include "gsd/TagRecord.h"
#include "model/DprOccupancyMap.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {

void WriteTagElement(const TagRecord& tag, XmlOut& element) {
  WriteTextValue(element, "Name", tag.Name);
  const std::string_view type = tag.Type < TagTypeTable.size() ? TagTypeTable[tag.Type].name : TagTypeTable[0].name;
  WriteTextValue(element, "typeName", type);
  WriteIntValue(element, "StartPos", tag.StartPos);
  WriteIntValue(element, "EndPos", tag.EndPos);
  WriteIntValue(element, "Format", tag.Format);
}

namespace {

void ReadLegacyVariantType(TagRecord& tag, int32_t code, LoadInfoList& loadInfo) {
  const std::string number = std::to_string(code);
  if (code >= 0 && code < 20) {
    tag.Type = kLegacyVariantTypeMap[code];
    loadInfo.lines.push_back("Tag: " + tag.Name + " VariantType: " + number +
                             " -> DataType: " + std::string(TagTypeTable[tag.Type].name));
  } else {
    // An unknown code keeps the type; the line says so in its own form.
    loadInfo.lines.push_back("Tag: " + tag.Name + " VariantType " + number + " -> DataType: EMPTY");
  }
}

// A tag position (byte * 10 + bit) must lie in the memory area; the bit
// arithmetic on it is not made for values beyond.
int32_t BitPosition(pugi::xml_node child) {
  const int32_t position = IntValue(child);
  if (position < 0 || position >= static_cast<int32_t>(kDprAreaSize) * 10)
    throw MalformedProjectFile("tag position out of range: " + std::to_string(position));
  return position;
}

}  // namespace

void ReadTagElement(TagRecord& tag, pugi::xml_node element, LoadInfoList& loadInfo) {
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "m_InputTagList/m_OutputTagList");
    const std::string_view name = child.name();
    if (name == "Name") {
      tag.Name = TextValue(child);
    } else if (name == "VariantTyp") {
      ReadLegacyVariantType(tag, IntValue(child), loadInfo);
    } else if (name == "typeName") {
      const std::string text = TextValue(child);
      for (uint32_t i = 1; i < TagTypeTable.size(); ++i)
        if (text == TagTypeTable[i].name) tag.Type = i;
    } else if (name == "StartPos") {
      tag.StartPos = BitPosition(child);
    } else if (name == "EndPos") {
      tag.EndPos = BitPosition(child);
    } else if (name == "hbf" || name == "Format") {
      tag.Format = static_cast<uint8_t>(IntValue(child) & 0xFF);
    }
    // SignFlag and unknown names: nothing.
  }
  tag.ComputeBitPositions();
}

}  // namespace pb::projectfile
