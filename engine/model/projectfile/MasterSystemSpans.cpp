#include "model/projectfile/MasterSystemSpans.h"

#include <string.h>

#include <algorithm>
#include <cctype>

namespace pb::projectfile {

namespace {

constexpr std::string_view kMasterSystemName = "PROFIBUS";
constexpr std::string_view kMasterSystemEnd = "</PROFIBUS>";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// False when the parser would not read the file as UTF-8 (a byte order mark, a
// wide encoding, or another encoding named in the declaration): the master
// systems are parsed as UTF-8, each on its own.
bool ReadsAsUtf8(std::string_view file) {
  if (file.empty() || file[0] != '<') return false;
  if (file.substr(0, 4).find('\0') != std::string_view::npos) return false;
  if (file.substr(0, 4) != "<?xm") return true;
  const size_t end = file.find("?>");
  if (end == std::string_view::npos) return false;
  const std::string_view declaration = file.substr(0, end);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;
  at += 8;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return false;
  ++at;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return false;
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view name = declaration.substr(at + 1, close - at - 1);
  constexpr std::string_view kUtf8 = "utf-8";
  return name.size() == kUtf8.size() && std::equal(name.begin(), name.end(), kUtf8.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::optional<std::vector<ByteSpan>> FindMasterSystemSpans(std::string_view file) {
  if (!ReadsAsUtf8(file)) return std::nullopt;
  constexpr size_t npos = std::string_view::npos;
  std::vector<ByteSpan> spans;
  const size_t size = file.size();
  size_t pos = 0;
  size_t depth = 0;
  bool rootSeen = false;
  while (pos < size) {
    if (depth == 0) {
      // Outside the root only blanks, comments and processing instructions.
      while (pos < size && IsBlank(file[pos])) ++pos;
      if (pos == size) break;
      if (file[pos] != '<') return std::nullopt;
    } else {
      pos = file.find('<', pos);
      if (pos == npos) return std::nullopt;
    }
    if (pos + 1 >= size) return std::nullopt;
    const char kind = file[pos + 1];
    if (kind == '!') {
      size_t end = npos;
      if (file.compare(pos, 4, "<!--") == 0)
        end = file.find("-->", pos + 4);
      else if (depth > 0 && file.compare(pos, 9, "<![CDATA[") == 0)
        end = file.find("]]>", pos + 9);
      if (end == npos) return std::nullopt;  // a document type declaration included
      pos = end + 3;
      continue;
    }
    if (kind == '?') {
      const size_t end = file.find("?>", pos + 2);
      if (end == npos) return std::nullopt;
      pos = end + 2;
      continue;
    }
    if (kind == '/') {
      const size_t end = file.find('>', pos + 2);
      if (end == npos || depth == 0) return std::nullopt;
      --depth;
      pos = end + 1;
      continue;
    }
    size_t nameEnd = pos + 1;
    while (nameEnd < size && !IsBlank(file[nameEnd]) && file[nameEnd] != '/' && file[nameEnd] != '>') ++nameEnd;
    if (nameEnd == pos + 1) return std::nullopt;
    // The tag's end, past quoted attribute values (which may hold '>' and '/').
    size_t close = nameEnd;
    while (close < size && file[close] != '>') {
      if (file[close] == '"' || file[close] == '\'') {
        close = file.find(file[close], close + 1);
        if (close == npos) return std::nullopt;
      }
      ++close;
    }
    if (close >= size) return std::nullopt;
    const bool empty = file[close - 1] == '/';
    const std::string_view name = file.substr(pos + 1, nameEnd - pos - 1);
    if (depth == 0) {
      if (rootSeen || empty) return std::nullopt;
      rootSeen = true;
    } else if (depth == 1 && name == kMasterSystemName) {
      // The span is checked by parsing it on its own: whatever else "</PROFIBUS>"
      // might end here (a comment, a value, a nested element) leaves that parse
      // with markup left open or a second element.
      size_t end = close + 1;
      if (!empty) {
        // Most of a large file is inside its master systems: a plain search for
        // the end tag is many times faster than reading markup.
        const void* found = ::memmem(file.data() + end, size - end, kMasterSystemEnd.data(), kMasterSystemEnd.size());
        if (found == nullptr) return std::nullopt;
        end = static_cast<size_t>(static_cast<const char*>(found) - file.data()) + kMasterSystemEnd.size();
      }
      spans.push_back({pos, end});
      pos = end;
      continue;
    }
    if (!empty) ++depth;
    pos = close + 1;
  }
  if (!rootSeen || depth != 0 || spans.empty()) return std::nullopt;
  return spans;
}

}  // namespace pb::projectfile
