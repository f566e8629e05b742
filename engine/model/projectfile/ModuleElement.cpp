#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/Fields.h"
#include "gsd/ModuleRecord.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {

namespace {

// The longest byte-list text a project file may hold (1,638 bytes).
constexpr size_t kMaxByteListText = 8191;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsByteListSeparator(char c) {
  return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\n';
}

}  // namespace

std::string ByteListText(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (bytes.empty()) return {};
  // "0xAB" for each byte, a blank between: laid out in place, as every
  // module's parameter bytes are written at each save and change test.
  std::string text(bytes.size() * 5 - 1, ' ');
  char* at = text.data();
  for (const uint8_t byte : bytes) {
    at[0] = '0';
    at[1] = 'x';
    at[2] = kHex[byte >> 4];
    at[3] = kHex[byte & 0x0F];
    at += 5;
  }
  return text;
}

std::vector<uint8_t> ParseByteListText(std::string_view text, std::vector<std::string>* loose) {
  if (text.size() > kMaxByteListText) throw MalformedProjectFile("byte list longer than 8191 characters");
  std::vector<uint8_t> bytes;
  // The form a save writes ("0x0A 0xFF"), read in one pass; any other form
  // token by token below.
  if (text.size() % 5 == 4) {
    bytes.resize(text.size() / 5 + 1);
    bool written = true;
    for (size_t at = 0, k = 0; written && at < text.size(); at += 5, ++k) {
      const int high = HexDigit(text[at + 2]);
      const int low = HexDigit(text[at + 3]);
      written = text[at] == '0' && text[at + 1] == 'x' && high >= 0 && low >= 0 &&
                (at + 4 == text.size() || text[at + 4] == ' ');
      bytes[k] = static_cast<uint8_t>(high * 16 + low);
    }
    if (written) return bytes;
    bytes.clear();
  }
  bytes.reserve(text.size() / 5 + 1);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsByteListSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsByteListSeparator(text[i])) ++i;
    if (i == start) break;
    const std::string_view token = text.substr(start, i - start);
    const int low = HexDigit(token.back());
    const int high = token.size() >= 2 ? HexDigit(token[token.size() - 2]) : 0;
    if (low < 0 || high < 0)
      throw MalformedProjectFile("byte list holds a token that is no hex byte: " + std::string(token));
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    // "0x7F", "7F" and "F" are what files hold; anything else before the last
    // two digits ("0z61", "8x7F", "123") is passed over.
    const std::string_view head = token.substr(0, token.size() - std::min<size_t>(token.size(), 2));
    if (loose != nullptr && !head.empty() && head != "0x" && head != "0X") loose->emplace_back(token);
  }
  return bytes;
}

std::string RangeText(int32_t start, uint32_t count) {
  if (count == 0) return "-";
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + ".." + std::to_string(int64_t{start} + count - 1);
}

std::optional<int32_t> ParseRangeText(std::string_view text) {
  if (text == "-") return 0;
  // The end of a range is the start plus the byte count, which the
  // configuration bytes give: only its form is looked at.
  const size_t dots = text.find("..");
  if (dots != std::string_view::npos && !WholeNumber(text.substr(dots + 2))) return std::nullopt;
  const std::optional<int64_t> start = WholeNumber(text.substr(0, dots));
  if (!start || *start < std::numeric_limits<int32_t>::min() || *start > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*start);
}

void WriteModuleElement(ModuleRecord& module, XmlOut& element) {
  WriteTextValue(element, "Name", module.Name);
  // Bytes the station's GSD file is still to give are left out, as the file
  // that was read left them out.
  if (!module.CfgDataMissing) WriteTextValue(element, "CfgData", ByteListText(module.CfgData));
  WriteTextValue(element, "m_ExtUserPrmData", ByteListText(module.m_ExtUserPrmData));
  WriteTextValue(element, "m_ExtUserPrmDataConst", ByteListText(module.m_ExtUserPrmDataConst));
  for (const ExtUserPrmDataValue& value : module.ExtUserPrmDataObjectRef) {
    element.Break();
    element.Begin("ExtUserPrmDataObjectRef");
    WriteUserPrmValueElement(value, element);
    element.End();
    element.Break();
  }
  element.Begin("m_FinalUserPrmData");
  element.Attribute("Value", ByteListText(module.m_FinalUserPrmData));
  element.End();
  for (const TagRecord& tag : module.m_InputTagList) {
    element.Begin("m_InputTagList");
    WriteTagElement(tag, element);
    element.End();
  }
  element.Break();
  for (const TagRecord& tag : module.m_OutputTagList) {
    element.Begin("m_OutputTagList");
    WriteTagElement(tag, element);
    element.End();
  }
  element.Break();
  module.AnalyzeCfgData();
  // Without its bytes a module's places are written as they were read (their
  // ends wait for the bytes), where they start there still.
  const auto place = [&module](size_t i, int32_t start, uint32_t count) {
    if (!module.CfgDataMissing) return RangeText(start, count);
    const std::string read = module.DPRAddressTextsRead ? (*module.DPRAddressTextsRead)[i] : std::string();
    return !read.empty() && ParseRangeText(read) == start ? read : RangeText(start, 1);
  };
  WriteTextValue(element, "InputDPRAddress", place(0, module.InputDPRAddress, module.InputBytes));
  WriteTextValue(element, "OutputDPRAddress", place(1, module.OutputDPRAddress, module.OutputBytes));
}

namespace {

int32_t RangeStart(pugi::xml_node child) {
  const char* raw = RawValue(child);
  const std::optional<int32_t> start = ParseRangeText(raw);
  if (!start)
    throw MalformedProjectFile(std::string(child.name()) + " \"" + Beginning(Utf8ToLatin1(raw)) +
                               "\" is no address range (-, a start address, or start..end)");
  return *start;
}

void ReadTagInto(std::vector<TagRecord>& list, pugi::xml_node child, LoadInfoList& loadInfo, const char* direction,
                 const ElementNotes& notes) {
  TagRecord tag;
  const std::string place = std::string(direction) + " tag " + std::to_string(list.size() + 1);
  try {
    ReadTagElement(tag, child, loadInfo, notes.Inside(place));
  } catch (MalformedProjectFile& e) {
    e.Within(place);
    throw;
  }
  list.push_back(std::move(tag));
}

// The bytes of a byte list, with a note naming the tokens read by their last
// two digits alone.
std::vector<uint8_t> ByteListValue(pugi::xml_node child, const ElementNotes& notes) {
  std::vector<std::string> loose;
  std::vector<uint8_t> bytes = ParseByteListText(RawValue(child), &loose);
  if (loose.empty()) return bytes;
  constexpr size_t kNamed = 4;
  std::string tokens;
  for (size_t i = 0; i < loose.size() && i < kNamed; ++i) {
    const std::string& token = loose[i];
    tokens +=
        (i == 0 ? "" : ", ") + ("\"" + Beginning(Utf8ToLatin1(token)) + "\" as 0x" + token.substr(token.size() - 2));
  }
  if (loose.size() > kNamed) tokens += " and " + std::to_string(loose.size() - kNamed) + " more";
  notes.Add(std::string(child.name()) +
            " holds tokens that are no hex bytes (0x and two digits); each is read by "
            "its last two digits: " +
            tokens);
  return bytes;
}

}  // namespace

bool ReadModuleElement(ModuleRecord& module, pugi::xml_node element, LoadInfoList& loadInfo,
                       const ElementNotes& notes) {
  bool cfgData = false;
  OnceEach once({"Name", "CfgData", "m_ExtUserPrmData", "m_ExtUserPrmDataConst", "m_FinalUserPrmData",
                 "InputDPRAddress", "OutputDPRAddress"},
                {"ExtUserPrmDataObjectRef", "m_InputTagList", "m_OutputTagList"});
  std::array<pugi::xml_node, 2> places;  // InputDPRAddress, OutputDPRAddress
  TakeValueElements(element, once, notes);
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, element.name());
    const std::string_view name = child.name();
    if (!once.Take(child)) {
      NoteUnknownElement(child, notes);
    } else if (name == "Name") {
      module.Name = TextValue(child, notes);
    } else if (name == "CfgData") {
      cfgData = true;
      module.CfgData = ByteListValue(child, notes);
      module.AnalyzeCfgData();
    } else if (name == "m_ExtUserPrmData") {
      module.m_ExtUserPrmData = ByteListValue(child, notes);
    } else if (name == "m_ExtUserPrmDataConst") {
      module.m_ExtUserPrmDataConst = ByteListValue(child, notes);
    } else if (name == "ExtUserPrmDataObjectRef") {
      ExtUserPrmDataValue value;
      // Most of a large file: one as we write it is read at one look, any
      // other with its notes and refusals, named.
      if (!ReadUserPrmValueAsWritten(value, child)) {
        const std::string place = "parameter " + std::to_string(module.ExtUserPrmDataObjectRef.size() + 1);
        try {
          ReadUserPrmValueElement(value, child, notes.Inside(place));
        } catch (MalformedProjectFile& e) {
          e.Within(place);
          throw;
        }
      }
      module.ExtUserPrmDataObjectRef.push_back(value);
    } else if (name == "m_FinalUserPrmData") {
      module.m_FinalUserPrmData = ByteListValue(child, notes);
    } else if (name == "m_InputTagList") {
      ReadTagInto(module.m_InputTagList, child, loadInfo, "input", notes);
    } else if (name == "m_OutputTagList") {
      ReadTagInto(module.m_OutputTagList, child, loadInfo, "output", notes);
    } else if (name == "InputDPRAddress") {
      module.InputDPRAddress = RangeStart(child);
      places[0] = child;
    } else if (name == "OutputDPRAddress") {
      module.OutputDPRAddress = RangeStart(child);
      places[1] = child;
    }
  }
  // Without its bytes the places are kept as read: a save writes them again
  // while the bytes that give their ends wait for the GSD file.
  if (!cfgData) {
    module.DPRAddressTextsRead = std::make_unique<std::array<std::string, 2>>();
    for (size_t i = 0; i < places.size(); ++i)
      if (places[i]) (*module.DPRAddressTextsRead)[i] = Utf8ToLatin1(RawValue(places[i]));
    return cfgData;
  }
  // A range's end follows from the configuration bytes, which a save writes it
  // by: a range they no longer give ("1..4" of a module whose CfgData is
  // empty) changes at the next save.
  for (const auto& [child, range, start, count] :
       {std::tuple{places[0], "InputDPRAddress", module.InputDPRAddress, module.InputBytes},
        std::tuple{places[1], "OutputDPRAddress", module.OutputDPRAddress, module.OutputBytes}}) {
    if (!child) continue;
    const std::string read = Utf8ToLatin1(RawValue(child));
    const std::string written = RangeText(start, count);
    if (read != written)
      notes.Add(std::string(range) + " \"" + Beginning(read) + "\" is written \"" + written +
                "\" by a save: CfgData gives the module " + std::to_string(count) + " " +
                (range[0] == 'I' ? "input" : "output") + " bytes");
  }
  // Every module element we write holds its configuration bytes (a free
  // slot's are empty); without them the reader of the station takes them
  // from its GSD file's module of that name.
  return cfgData;
}

}  // namespace pb::projectfile
