#include <string_view>

#include "core/Fields.h"
#include "gsd/ModuleRecord.h"
#include "model/projectfile/Elements.h"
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
  std::string text;
  text.reserve(bytes.size() * 5);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text += "0x";
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::vector<uint8_t> ParseByteListText(std::string_view text) {
  if (text.size() > kMaxByteListText) throw MalformedProjectFile("byte list longer than 8191 characters");
  std::vector<uint8_t> bytes;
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
  }
  return bytes;
}

std::string RangeText(int32_t start, uint32_t count) {
  if (count == 0) return "-";
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + ".." + std::to_string(int64_t{start} + count - 1);
}

int32_t ParseRangeText(std::string_view text) {
  if (text == "-") return 0;
  return ParseIntPrefix(text.substr(0, text.find('.')));
}

void WriteModuleElement(ModuleRecord& module, XmlOut& element) {
  WriteTextValue(element, "Name", module.Name);
  WriteTextValue(element, "CfgData", ByteListText(module.CfgData));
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
  WriteTextValue(element, "InputDPRAddress", RangeText(module.InputDPRAddress, module.InputBytes));
  WriteTextValue(element, "OutputDPRAddress", RangeText(module.OutputDPRAddress, module.OutputBytes));
}

void ReadModuleElement(ModuleRecord& module, pugi::xml_node element, LoadInfoList& loadInfo) {
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, element.name());
    const std::string_view name = child.name();
    if (name == "Name") {
      module.Name = TextValue(child);
    } else if (name == "CfgData") {
      module.CfgData = ParseByteListText(RawValue(child));
      module.AnalyzeCfgData();
    } else if (name == "m_ExtUserPrmData") {
      module.m_ExtUserPrmData = ParseByteListText(RawValue(child));
    } else if (name == "m_ExtUserPrmDataConst") {
      module.m_ExtUserPrmDataConst = ParseByteListText(RawValue(child));
    } else if (name == "ExtUserPrmDataObjectRef") {
      ExtUserPrmDataValue value;
      ReadUserPrmValueElement(value, child);
      module.ExtUserPrmDataObjectRef.push_back(value);
    } else if (name == "m_FinalUserPrmData") {
      module.m_FinalUserPrmData = ParseByteListText(RawValue(child));
    } else if (name == "m_InputTagList") {
      TagRecord tag;
      ReadTagElement(tag, child, loadInfo);
      module.m_InputTagList.push_back(std::move(tag));
    } else if (name == "m_OutputTagList") {
      TagRecord tag;
      ReadTagElement(tag, child, loadInfo);
      module.m_OutputTagList.push_back(std::move(tag));
    } else if (name == "InputDPRAddress") {
      module.InputDPRAddress = ParseRangeText(RawValue(child));
    } else if (name == "OutputDPRAddress") {
      module.OutputDPRAddress = ParseRangeText(RawValue(child));
    }
  }
}

}  // namespace pb::projectfile
