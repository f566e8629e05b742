// A GSD file read once into its logical lines, each with the main keyword it
// starts with. The installation check and the reading of the details are two
// walks over the same parsed file, each with its own keyword handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdText.h"

namespace pb {

class ParsedGsd {
 public:
  ParsedGsd() = default;
  // Reads every logical line of `file` (see GsdTextFile::ReadGsdLine).
  ParsedGsd(GsdTextFile& file, const KeywordArray& mainKeywords);

  // Loads the file at `path` in place of the one held, reusing this object's
  // storage (installing a catalog parses one file after another); false when
  // it cannot be read. Parse then splits the loaded file into its lines.
  bool Open(const std::string& path);
  void Parse(const KeywordArray& mainKeywords);

  size_t LineCount() const { return lines_.size(); }
  std::string_view Line(size_t i) const {
    const LineRef& r = lines_[i];
    return std::string_view((r.joined ? joined_.data() : file_.Content().data()) + r.offset, r.length);
  }
  // The file as read (content and identity).
  const GsdTextFile& File() const { return file_; }
  // The index of the main keyword the line starts with; -1 for none.
  int32_t MainKeyword(size_t i) const { return lines_[i].keyword; }

 private:
  using LineRef = GsdLineRef;
  GsdTextFile file_;
  std::string joined_;
  std::vector<LineRef> lines_;
};

// Walks a parsed file the way every GSD reader does: lines before the first
// #PROFIBUS_DP belong to no section and are skipped.
class GsdLineCursor {
 public:
  explicit GsdLineCursor(const ParsedGsd& parsed, bool sectionSeen = false)
      : parsed_(parsed), sectionSeen_(sectionSeen) {}

  // The next logical line; false at the end of the file.
  bool NextLine(std::string_view& line);

  // Lines until one starts with a keyword of the main table inside the section:
  // the keyword's index (1 or more), 0 for a further #PROFIBUS_DP line, -1 at the
  // end of the file. `line` keeps the matched line.
  int32_t NextMainKeyword(std::string_view& line);
  // The same with the keywords of a block (`keywords` instead of the main table).
  int32_t NextKeyword(const KeywordArray& keywords, std::string_view& line);

 private:
  template <class MatchFn>
  int32_t NextMatch(MatchFn&& match, std::string_view& line);

  const ParsedGsd& parsed_;
  size_t next_ = 0;
  bool sectionSeen_;
};

}  // namespace pb
