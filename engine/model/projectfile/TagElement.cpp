#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "gsd/TagRecord.h"
#include "model/ValueChecks.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {

void WriteTagElement(const TagRecord& tag, XmlOut& element) {
  WriteTextValue(element, "Name", tag.Name);
  WriteTextValue(element, "typeName", TagTypeName(tag.Type));
  WriteIntValue(element, "StartPos", tag.StartPos);
  WriteIntValue(element, "EndPos", tag.EndPos);
  WriteIntValue(element, "Format", tag.Format);
}

namespace {

// The line of a legacy type code keeps the form earlier versions gave it.
// It follows the place of the tag (master system, station, module, tag) as
// every other note of the station does, where the reader of the station
// takes the notes; a tag element read on its own has no place to name.
void ReadLegacyVariantType(TagRecord& tag, int32_t code, LoadInfoList& loadInfo, const ElementNotes& notes) {
  const std::string number = std::to_string(code);
  std::string line;
  if (code >= 0 && code < 20) {
    tag.Type = kLegacyVariantTypeMap[code];
    line = "Tag: " + tag.Name + " VariantType: " + number + " -> DataType: " + std::string(TagTypeTable[tag.Type].name);
  } else {
    // An unknown code keeps the type; the line says so in its own form.
    line = "Tag: " + tag.Name + " VariantType " + number + " -> DataType: EMPTY";
  }
  if (notes.Taken())
    notes.Add(line);
  else
    loadInfo.lines.push_back(std::move(line));
}

// A tag position, byte * 10 + bit, held to the checks of the tag calls' byte and bit fields.
int32_t BitPosition(pugi::xml_node child, const char* which) {
  const auto position = static_cast<int32_t>(NumberValue(child, 0, std::numeric_limits<int32_t>::max()));
  Require(child, TagFieldRefusal(std::string(which) + " bit", position % 10));
  Require(child, TagFieldRefusal(std::string(which) + " byte", position / 10));
  return position;
}

}  // namespace

void ReadTagElement(TagRecord& tag, pugi::xml_node element, LoadInfoList& loadInfo, const ElementNotes& notes) {
  // "hbf" is an earlier name of the format, "VariantTyp" of the type; "SignFlag"
  // an earlier element that nothing reads any more.
  OnceEach once({"Name", "VariantTyp", "typeName", "StartPos", "EndPos", "Format", "hbf", "SignFlag"});
  TakeValueElements(element, once, notes);
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "m_InputTagList/m_OutputTagList");
    const std::string_view name = child.name();
    if (!once.Take(child)) {
      NoteUnknownElement(child, notes);
    } else if (name == "Name") {
      tag.Name = TextValue(child, notes);
      Require(child, TagNameRefusal(tag.Name));
    } else if (name == "VariantTyp") {
      ReadLegacyVariantType(tag,
                            static_cast<int32_t>(NumberValue(child, std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max())),
                            loadInfo, notes);
    } else if (name == "typeName") {
      const std::string text = TextValue(child);
      const auto type =
          std::find_if(TagTypeTable.begin(), TagTypeTable.end(), [&](const TagType& t) { return t.name == text; });
      if (type == TagTypeTable.end())
        throw MalformedProjectFile("typeName \"" + Beginning(text) + "\" names no tag type");
      // EMPTY is what a tag without a type is written as: it sets nothing.
      if (type != TagTypeTable.begin()) tag.Type = static_cast<uint32_t>(type - TagTypeTable.begin());
    } else if (name == "StartPos") {
      tag.StartPos = BitPosition(child, "first");
    } else if (name == "EndPos") {
      tag.EndPos = BitPosition(child, "last");
    } else if (name == "hbf" || name == "Format") {
      // Named with the format's own range, whatever the number.
      tag.Format = static_cast<uint8_t>(NumberValue(child, TagField("format").first, TagField("format").last));
    } else {
      // SignFlag: nothing is read from it; its Value held twice is refused as anywhere.
      ValueOnce(child);
    }
  }
  // A tag without a name is named as the record names one, and said so, as
  // a second such tag is when it is named anew.
  if (!once.Seen("Name")) notes.Add("no Name element; the tag is named \"" + tag.Name + "\"");
  // What else it lacks is read as a tag just added has it, and said so.
  if (!once.Seen("typeName") && !once.Seen("VariantTyp"))
    notes.Add("typeName is missing; it is read as " + std::string(TagTypeTable[tag.Type].name) + ", no type");
  for (const auto& [position, value] : {std::pair{"StartPos", tag.StartPos}, std::pair{"EndPos", tag.EndPos}})
    if (!once.Seen(position)) notes.Add(std::string(position) + " is missing; it is read as " + std::to_string(value));
  if (!once.Seen("Format") && !once.Seen("hbf"))
    notes.Add("Format is missing; it is read as " + std::to_string(tag.Format));
  tag.ComputeBitPositions();
}

}  // namespace pb::projectfile
