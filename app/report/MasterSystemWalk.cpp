#include "report/MasterSystemWalk.h"

#include <string.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kMasterSystemName = "PROFIBUS";
constexpr std::string_view kMasterSystemEnd = "</PROFIBUS>";
constexpr size_t npos = std::string_view::npos;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// False when the parser would not read the file as UTF-8 (a byte order mark, a
// wide encoding, or another encoding named in the declaration): the master
// systems are parsed as UTF-8, each on its own.
bool ReadsAsUtf8(std::string_view file) {
  if (file.empty() || file[0] != '<') return false;
  if (file.substr(0, 4).find('\0') != npos) return false;
  if (file.substr(0, 4) != "<?xm") return true;
  const size_t end = file.find("?>");
  if (end == npos) return false;
  const std::string_view declaration = file.substr(0, end);
  size_t at = declaration.find("encoding");
  if (at == npos) return true;
  at += 8;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return false;
  ++at;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return false;
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == npos) return false;
  const std::string_view name = declaration.substr(at + 1, close - at - 1);
  constexpr std::string_view kUtf8 = "utf-8";
  return name.size() == kUtf8.size() && std::equal(name.begin(), name.end(), kUtf8.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

MasterSystemWalk::MasterSystemWalk(std::string_view file) : file_(file) {}

MasterSystemWalk::Step MasterSystemWalk::Next() {
  if (done_ != Step::kMasterSystem) return done_;
  if (!started_) {
    started_ = true;
    if (!ReadsAsUtf8(file_)) return NotPlain();
  }
  const std::string_view file = file_;
  const size_t size = file.size();
  const size_t from = pos_;
  while (pos_ < size) {
    if (depth_ == 0) {
      // Outside the root only blanks, comments and processing instructions.
      while (pos_ < size && IsBlank(file[pos_])) ++pos_;
      if (pos_ == size) break;
      if (file[pos_] != '<') return NotPlain();
    } else {
      pos_ = file.find('<', pos_);
      if (pos_ == npos) return NotPlain();
    }
    if (pos_ + 1 >= size) return NotPlain();
    const char kind = file[pos_ + 1];
    if (kind == '!') {
      size_t end = npos;
      if (file.compare(pos_, 4, "<!--") == 0)
        end = file.find("-->", pos_ + 4);
      else if (depth_ > 0 && file.compare(pos_, 9, "<![CDATA[") == 0)
        end = file.find("]]>", pos_ + 9);
      if (end == npos) return NotPlain();  // a document type declaration included
      pos_ = end + 3;
      continue;
    }
    if (kind == '?') {
      const size_t end = file.find("?>", pos_ + 2);
      if (end == npos) return NotPlain();
      pos_ = end + 2;
      continue;
    }
    if (kind == '/') {
      const size_t end = file.find('>', pos_ + 2);
      if (end == npos || depth_ == 0) return NotPlain();
      --depth_;
      pos_ = end + 1;
      continue;
    }
    size_t nameEnd = pos_ + 1;
    while (nameEnd < size && !IsBlank(file[nameEnd]) && file[nameEnd] != '/' && file[nameEnd] != '>') ++nameEnd;
    if (nameEnd == pos_ + 1) return NotPlain();
    // The tag's end, past quoted attribute values (which may hold '>' and '/').
    size_t close = nameEnd;
    while (close < size && file[close] != '>') {
      if (file[close] == '"' || file[close] == '\'') {
        close = file.find(file[close], close + 1);
        if (close == npos) return NotPlain();
      }
      ++close;
    }
    if (close >= size) return NotPlain();
    const bool empty = file[close - 1] == '/';
    const std::string_view name = file.substr(pos_ + 1, nameEnd - pos_ - 1);
    if (depth_ == 0) {
      if (rootSeen_ || empty) return NotPlain();
      rootSeen_ = true;
      rootName_ = name;
    } else if (depth_ == 1 && name == kMasterSystemName) {
      // Whatever else "</PROFIBUS>" might end here (a comment, a value, a
      // nested element) leaves the span's own parse with markup left open or
      // a second element.
      size_t end = close + 1;
      if (!empty) {
        // Most of a large file is inside its master systems: a plain search for
        // the end tag is many times faster than reading markup.
        const void* found = ::memmem(file.data() + end, size - end, kMasterSystemEnd.data(), kMasterSystemEnd.size());
        if (found == nullptr) return NotPlain();
        end = static_cast<size_t>(static_cast<const char*>(found) - file.data()) + kMasterSystemEnd.size();
      }
      outside_.append(file.substr(from, pos_ - from));
      span_ = {pos_, end};
      pos_ = end;
      return Step::kMasterSystem;
    }
    if (!empty) ++depth_;
    pos_ = close + 1;
  }
  if (!rootSeen_ || depth_ != 0) return NotPlain();
  outside_.append(file.substr(from));
  return done_ = Step::kEnd;
}
