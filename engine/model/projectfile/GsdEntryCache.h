// The GSD library entries a load has looked up, by the file name as the project
// file spells it: a large project has many slaves of few types, and the library
// may hold thousands of entries. The library does not change during a load.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "gsd/GsdState.h"

namespace pb::projectfile {

class GsdEntryCache {
 public:
  explicit GsdEntryCache(GsdState& gsd) : gsd_(gsd) {}

  // The entry of that file name (letter case ignored), nullptr when it is not installed.
  GsdLibraryEntry* Find(const std::string& fileName) {
    auto [it, added] = indexes_.try_emplace(fileName, -1);
    if (added) it->second = gsd_.FindGsdLibraryEntry(fileName);
    return gsd_.EntryAt(it->second);
  }

 private:
  GsdState& gsd_;
  std::unordered_map<std::string, int32_t> indexes_;
};

}  // namespace pb::projectfile
