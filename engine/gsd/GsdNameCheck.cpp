#include "gsd/GsdNameCheck.h"

#include <string_view>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdText.h"

namespace pb {

namespace {

// The keywords whose quoted text names something the catalog or a dialog shows.
bool IsNameKeyword(int32_t keyword) {
  return keyword == kw::VENDOR_NAME || keyword == kw::MODEL_NAME || keyword == kw::MODULE ||
         keyword == kw::EXTUSERPRMDATA;
}

}  // namespace

std::optional<std::vector<CutName>> FindNamesCutAtSemicolon(const std::string& path, const KeywordArray& keywords) {
  GsdTextFile file;
  if (!file.Open(path)) return std::nullopt;
  std::vector<CutName> cut;
  std::string_view line;
  for (int32_t number = 1; file.ReadRawLine(line); ++number) {
    const size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) continue;
    const std::string_view kept = line.substr(0, semicolon);
    const size_t open = kept.find('"');
    // A name closed before the ";" reads whole.
    if (open == std::string_view::npos || kept.find('"', open + 1) != std::string_view::npos) continue;
    // The line is classed as the reader classes it, so that only names the
    // reader takes are listed.
    const std::string_view start = TrimLeft(kept);
    const int32_t keyword = keywords.Match(start);
    if (!IsNameKeyword(keyword)) continue;
    cut.push_back(
        {number, std::string(start.substr(0, keywords[static_cast<size_t>(keyword)].size())), std::string(line)});
  }
  return cut;
}

}  // namespace pb
