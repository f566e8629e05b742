// The typed core of the GSD library's exports: installing, removing,
// enumerating and selecting GSD files, and the queries on the current GSD.
// Each returns the export's result and, where the export answers a text, that
// text; no text means the caller's buffer stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

struct GsdEngine;
struct GsdLibraryEntry;

struct GsdAnswer {
  int32_t result = 0;
  std::optional<std::string> text;
};

// Installs the GSD file at `path` (a full path or a bare file name): 1, with the
// file's name. A file of a name installed already (letter case ignored) takes
// that entry's place, its project use count starting again from none. A slave file is read whole at once: one whose own
// parameter bytes (with its one module, for a compact station) exceed its Max_User_Prm_Data_Len is installed with
// PBCORE_INSTALLED_WITH_WARNING and the warning left as the error text.
GsdAnswer InstallGsd(GsdEngine& engine, std::string_view path);

// Whether a read slave entry's user parameter data fit its Max_User_Prm_Data_Len:
// the station's own bytes, with its one module for a compact station, which
// every slave of the file downloads. False with the reason otherwise.
bool CheckGsdUserPrmLength(const GsdLibraryEntry& entry, std::string& why);
// Removes the entry of that file name: 1, -1 not found, -9 in use.
int32_t DeInstallGsd(GsdEngine& engine, std::string_view fileName);
// Removes every entry, used or not.
int32_t DeInstallAllGsd(GsdEngine& engine);
// Walks the entries the project uses: "name@bitmap", result 1; 0 at the end.
GsdAnswer FirstProjectGsdName(GsdEngine& engine);
GsdAnswer NextProjectGsdName(GsdEngine& engine);
// Makes the named entry current: its station type and catalog path; -1 when not installed.
GsdAnswer SetCurrentGsdGetTreeViewPath(GsdEngine& engine, std::string_view fileName);

// The answer text of keyword property `id` of the current GSD.
GsdAnswer GetGsdProperty(GsdEngine& engine, int32_t id);
// The installed files with that ident number, "@"-separated; result count - 1.
// `request` is the caller's text: a leading double quote names a preferred file.
GsdAnswer SearchGsdIdx(GsdEngine& engine, int32_t identNumber, std::string_view request);

// The one way to an entry's details: reads them when they are not read yet.
GsdLibraryEntry& ReadGsdDetails(GsdEngine& engine, GsdLibraryEntry& entry);
// The entry at `index` with its details read; nullptr when the index names no entry.
GsdLibraryEntry* ReadGsdEntry(GsdEngine& engine, int32_t index);

}  // namespace pb
