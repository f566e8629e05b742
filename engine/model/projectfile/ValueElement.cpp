#include "model/projectfile/ValueElement.h"

#include <cctype>
#include <limits>

#include "core/Fields.h"

namespace pb::projectfile {

namespace {
// Where the project file keeps the control characters that XML cannot hold
// (XmlOut writes them there).
constexpr uint32_t kControlCharacterBase = 0xE000;
}  // namespace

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

std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto cont = [&](size_t i) { return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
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
      if (!cont(i + k))
        valid = false;
      else
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (valid && ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))) valid = false;
    if (!valid) {
      out.push_back(text[i]);  // a single-byte character of an older file
      ++i;
      continue;
    }
    if (code >= kControlCharacterBase && code < kControlCharacterBase + 0x20)
      out.push_back(static_cast<char>(code - kControlCharacterBase));  // a control character of the text
    else
      out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    i += extra + 1;
  }
  return out;
}

void WriteIntValue(XmlOut& out, const char* name, int32_t value) {
  out.Begin(name);
  out.Attribute("Value", value);
  out.End();
  out.Break();
}

void WriteTextValue(XmlOut& out, const char* name, std::string_view latin1) {
  out.Begin(name);
  out.Attribute("Value", latin1);
  out.End();
  out.Break();
}

void WriteValueHoldingBreak(XmlOut& out, const char* name, std::string_view latin1) {
  out.Begin(name);
  out.Attribute("Value", latin1);
  out.Break();
  out.End();
}

void RequireElement(pugi::xml_node child, const char* where) {
  if (child.type() != pugi::node_element)
    throw MalformedProjectFile(std::string("unexpected content in element ") + where);
}

const char* RawValue(pugi::xml_node child) {
  const pugi::xml_attribute first = child.first_attribute();
  if (!first) throw MalformedProjectFile(std::string("element ") + child.name() + " has no value");
  return first.value();
}

std::string TextValue(pugi::xml_node child) {
  return Utf8ToLatin1(RawValue(child));
}

int32_t IntValue(pugi::xml_node child) {
  return ParseIntPrefix(RawValue(child));
}

std::string MaskText(uint8_t mask) {
  std::string text(8, '0');
  for (int bit = 7; bit >= 0; --bit)
    if (mask & (1u << bit)) text[static_cast<size_t>(7 - bit)] = '1';
  return text;
}

uint8_t ParseMaskText(std::string_view text) {
  if (text.size() < 8) return static_cast<uint8_t>(ParseIntPrefix(text) & 0xFF);
  uint8_t mask = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const char c = text[static_cast<size_t>(7 - bit)];
    if (c == '1')
      mask = static_cast<uint8_t>(mask | (1u << bit));
    else if (c != '0')
      break;
  }
  return mask;
}

}  // namespace pb::projectfile
