#include "gsd/GsdNameCheck.h"

#include <array>
#include <string_view>

#include "gsd/GsdText.h"

namespace pb {

namespace {

// The keywords whose quoted text names something the catalog or a dialog shows.
constexpr std::array<std::string_view, 4> kNameKeywords = {"VENDOR_NAME", "MODEL_NAME", "MODULE",
                                                           "EXT_USER_PRM_DATA_DEF"};

bool IsNameKeyword(std::string_view keyword) {
  for (std::string_view name : kNameKeywords) {
    if (keyword.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = GsdUpper(keyword[i]) == name[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<CutName>> FindNamesCutAtSemicolon(const std::string& path) {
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
    const std::string_view keyword = Trim(kept.substr(0, kept.find_first_of("=(")));
    if (!IsNameKeyword(keyword)) continue;
    cut.push_back({number, std::string(keyword), std::string(line)});
  }
  return cut;
}

}  // namespace pb
