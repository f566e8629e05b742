/*
 * Splits a loaded GSD text into logical lines, tags each with the main keyword it matches, and
 * lets cursors walk the result. A reused ParsedGsd needs Open and then Parse, because Open drops
 * the old lines along with the text they refer to. Cursors hand out views into that storage, so
 * neither may be used past the next Open or Parse.
 */
#include "gsd/GsdParse.h"

#include <utility>

namespace pb {

// The caller's file is moved from and gives up its content here.
ParsedGsd::ParsedGsd(GsdTextFile& file, const KeywordArray& mainKeywords) : file_(std::move(file)) {
  Parse(mainKeywords);
}

bool ParsedGsd::Open(const std::string& path) {
  lines_.clear();
  joined_.clear();
  return file_.Open(path);
}

void ParsedGsd::Parse(const KeywordArray& mainKeywords) {
  lines_.clear();
  joined_.clear();
  // Lines of a GSD file are some 30 bytes long; growing the list as we go would
  // copy it over and over.
  lines_.reserve(file_.Content().size() / 24 + 16);
  file_.ReadAllGsdLines(lines_, joined_);
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i].keyword = static_cast<int16_t>(mainKeywords.Match(Line(i)));
}

bool GsdLineCursor::NextLine(std::string_view& line) {
  if (next_ >= parsed_.LineCount()) return false;
  line = parsed_.Line(next_++);
  return true;
}

template <class MatchFn>
int32_t GsdLineCursor::NextMatch(MatchFn&& match, std::string_view& line) {
  while (next_ < parsed_.LineCount()) {
    const size_t i = next_++;
    const int32_t index = match(i);
    if (index < 0) continue;
    // Index 0 is the section keyword: the first one only opens the section, a later one is
    // returned.
    if (index == 0) {
      if (!sectionSeen_) {
        sectionSeen_ = true;
        continue;
      }
      line = parsed_.Line(i);
      return 0;
    }
    if (sectionSeen_) {
      line = parsed_.Line(i);
      return index;
    }
  }
  return -1;
}

int32_t GsdLineCursor::NextMainKeyword(std::string_view& line) {
  return NextMatch([this](size_t i) { return parsed_.MainKeyword(i); }, line);
}

int32_t GsdLineCursor::NextKeyword(const KeywordArray& keywords, std::string_view& line) {
  return NextMatch([&](size_t i) { return keywords.MatchGiven(parsed_.MainKeyword(i), parsed_.Line(i)); }, line);
}

}  // namespace pb
