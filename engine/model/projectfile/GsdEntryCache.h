// The GSD library entries a load has looked up, by the file name as the project
// file spells it: a large project has many slaves of few types, and the library
// may hold thousands of entries. The library does not change during a load.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "gsd/GsdLibraryEntry.h"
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
  // The entry of a master's or of a station's own file: nullptr where the
  // file of that name is of the other kind too (GsdAccess.h, FindMasterEntry).
  GsdLibraryEntry* FindMaster(const std::string& fileName) { return OfKind(Find(fileName), true); }
  GsdLibraryEntry* FindStation(const std::string& fileName) { return OfKind(Find(fileName), false); }

 private:
  static GsdLibraryEntry* OfKind(GsdLibraryEntry* entry, bool master) {
    return entry != nullptr && (entry->STATION_TYPE != 0) == master ? entry : nullptr;
  }

  GsdState& gsd_;
  std::unordered_map<std::string, int32_t> indexes_;
};

}  // namespace pb::projectfile
