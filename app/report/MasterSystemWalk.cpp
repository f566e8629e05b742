#include "report/MasterSystemWalk.h"

#include <string.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr std::string_view kMasterSystemName = "PROFIBUS";
constexpr std::string_view kMasterSystemEnd = "</PROFIBUS>";
constexpr size_t npos = std::string_view::npos;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// False when an XML declaration (up to its "?>") names another encoding than
// UTF-8, or names one the way the parser would not read.
bool DeclaresUtf8(std::string_view declaration) {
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

MasterSystemWalk::MasterSystemWalk(Reader read, size_t piece)
    : read_(std::move(read)), piece_(std::max<size_t>(piece, 1)) {}

bool MasterSystemWalk::ReadPiece() {
  if (atEnd_) return false;
  // What is no longer needed goes once it is half the window or more, so
  // that moving what stays costs no more than reading it did.
  const size_t drop = std::min(keep_, base_ + window_.size()) - base_;
  if (drop > 0 && drop >= window_.size() / 2) {
    window_.erase(0, drop);
    base_ += drop;
  }
  const size_t old = window_.size();
  window_.resize(old + piece_);
  const size_t got = read_(base_ + old, window_.data() + old, piece_);
  window_.resize(old + std::min(got, piece_));
  if (got == 0) atEnd_ = true;
  return got > 0;
}

bool MasterSystemWalk::Has(size_t pos) {
  while (pos >= base_ + window_.size()) {
    if (!ReadPiece()) return false;
  }
  return true;
}

bool MasterSystemWalk::Matches(size_t pos, std::string_view text) {
  return Has(pos + text.size() - 1) && Bytes(pos, pos + text.size()) == text;
}

size_t MasterSystemWalk::Find(std::string_view text, size_t from, bool letGo) {
  size_t at = from;
  for (;;) {
    const size_t end = base_ + window_.size();
    if (at + text.size() <= end) {
      const void* found = ::memmem(window_.data() + (at - base_), end - at, text.data(), text.size());
      if (found != nullptr) return base_ + static_cast<size_t>(static_cast<const char*>(found) - window_.data());
      // The last bytes may begin the text that the next piece completes.
      at = end - text.size() + 1;
    }
    if (letGo) keep_ = at;
    if (!ReadPiece()) return npos;
  }
}

// False when the parser would not read the file as UTF-8 (a byte order mark, a
// wide encoding, or another encoding named in the declaration): the master
// systems are parsed as UTF-8, each on its own.
bool MasterSystemWalk::ReadsAsUtf8() {
  if (!Has(0) || At(0) != '<') return false;
  for (size_t i = 1; i < 4 && Has(i); ++i) {
    if (At(i) == '\0') return false;
  }
  if (!Matches(0, "<?xm")) return true;
  const size_t end = Find("?>", 0);
  return end != npos && DeclaresUtf8(Bytes(0, end));
}

MasterSystemWalk::Step MasterSystemWalk::Next() {
  if (done_ != Step::kMasterSystem) return done_;
  const size_t from = pos_;
  keep_ = from;
  if (!started_) {
    started_ = true;
    if (!ReadsAsUtf8()) return NotPlain();
  }
  while (Has(pos_)) {
    if (depth_ == 0) {
      // Outside the root only blanks, comments and processing instructions.
      while (Has(pos_) && IsBlank(At(pos_))) ++pos_;
      if (!Has(pos_)) break;
      if (At(pos_) != '<') return NotPlain();
    } else {
      pos_ = Find("<", pos_);
      if (pos_ == npos) return NotPlain();
    }
    if (!Has(pos_ + 1)) return NotPlain();
    const char kind = At(pos_ + 1);
    if (kind == '!') {
      size_t end = npos;
      if (Matches(pos_, "<!--"))
        end = Find("-->", pos_ + 4);
      else if (depth_ > 0 && Matches(pos_, "<![CDATA["))
        end = Find("]]>", pos_ + 9);
      if (end == npos) return NotPlain();  // a document type declaration included
      pos_ = end + 3;
      continue;
    }
    if (kind == '?') {
      const size_t end = Find("?>", pos_ + 2);
      if (end == npos) return NotPlain();
      pos_ = end + 2;
      continue;
    }
    if (kind == '/') {
      const size_t end = Find(">", pos_ + 2);
      if (end == npos || depth_ == 0) return NotPlain();
      --depth_;
      pos_ = end + 1;
      continue;
    }
    size_t nameEnd = pos_ + 1;
    while (Has(nameEnd) && !IsBlank(At(nameEnd)) && At(nameEnd) != '/' && At(nameEnd) != '>') ++nameEnd;
    if (nameEnd == pos_ + 1) return NotPlain();
    // The tag's end, past quoted attribute values (which may hold '>' and '/').
    size_t close = nameEnd;
    while (Has(close) && At(close) != '>') {
      if (const char quote = At(close); quote == '"' || quote == '\'') {
        close = Find(std::string_view(&quote, 1), close + 1);
        if (close == npos) return NotPlain();
      }
      ++close;
    }
    if (!Has(close)) return NotPlain();
    const bool empty = At(close - 1) == '/';
    const std::string_view name = Bytes(pos_ + 1, nameEnd);
    if (depth_ == 0) {
      if (rootSeen_ || empty) return NotPlain();
      rootSeen_ = true;
      rootName_ = name;
    } else if (depth_ == 1 && name == kMasterSystemName) {
      // Whatever else "</PROFIBUS>" might end here (a comment, a value, a
      // nested element) leaves the span's own parse with markup left open or
      // a second element.
      outside_.append(Bytes(from, pos_));
      const size_t begin = pos_;
      size_t end = close + 1;
      if (!empty) {
        // Most of a large file is inside its master systems: a plain search for
        // the end tag is many times faster than reading markup, and what it
        // has passed is let go at once.
        const size_t found = Find(kMasterSystemEnd, end, true);
        if (found == npos) return NotPlain();
        end = found + kMasterSystemEnd.size();
      }
      span_ = {begin, end};
      pos_ = end;
      return Step::kMasterSystem;
    }
    if (!empty) ++depth_;
    pos_ = close + 1;
  }
  if (!rootSeen_ || depth_ != 0) return NotPlain();
  outside_.append(Bytes(from, pos_));
  return done_ = Step::kEnd;
}
