// The GSD library's part of the engine state: the keyword arrays, the installed
// entries, the current GSD and the enumeration positions of the GSD exports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdParse.h"

namespace pb {

struct GsdState {
  GsdKeywordArrays keywords;  // filled by engine set-up; empty before
  std::vector<GsdLibraryEntry> GsdLibrary;
  // A count of the library's changes (an entry installed, removed, the
  // library emptied): what was found of an entry stays true while it is the same.
  uint64_t libraryChanges = 0;

  // Index of the current GSD, -1 for none. Removing entries keeps it on the same
  // entry (or -1 when that entry goes), so it never names a different file.
  int32_t CurrentGsdIndex = -1;
  // Index of the last entry delivered by the project GSD name enumeration.
  int32_t ProjectGsdEnumerator = -1;
  std::string GsdFolder;
  std::string GsdBaseFolder;

  // The GSD module list the module queries selected: the entry's index (kept on
  // its entry like CurrentGsdIndex, -1 when none or removed) and the position of
  // the definition delivered last.
  int32_t ModuleListGsdIndex = -1;
  int32_t GsdModuleEnumerator = 0;

  // The parse of the file installed last, kept until the next install or until
  // that file's details are read: a read soon after the install (a file just
  // added to the catalog and opened) then needs no second pass over the file.
  // lastParsedPath names that file, empty when there is no such parse; the
  // storage itself stays for the next install.
  std::unique_ptr<ParsedGsd> lastParsed;
  std::string lastParsedPath;

  // Set on the engine of the process as the process ends: the installed
  // entries then stay unfreed (see ~GsdState).
  bool keepLibraryAtExit = false;

  GsdState() = default;
  GsdState(const GsdState&) = delete;
  GsdState& operator=(const GsdState&) = delete;
  ~GsdState();

  // Set by the engine's exit, cleared by its set-up: after PBCORE_Exit no GSD
  // file is installed any more (the entries installed stay).
  bool exited = false;

  bool SetupDone() const { return !keywords.main.Empty() && !exited; }

  // The current entry, or nullptr when there is none.
  GsdLibraryEntry* CurrentGsd();
  const GsdLibraryEntry* CurrentGsd() const;
  // The entry at `index`, or nullptr when the index is outside the library.
  GsdLibraryEntry* EntryAt(int32_t index);

  // Index of the first entry with that file name (letter case ignored), -1 for none.
  int32_t FindGsdLibraryEntry(std::string_view fileName) const;

  // The module definitions the GSD module queries selected as the current module
  // list; nullptr when that entry is gone. ReadGsdFile has run on it.
  std::vector<ModuleRecord>* SelectedGsdModules();
};

}  // namespace pb
