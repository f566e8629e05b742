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

struct Engine;
struct GsdLibraryEntry;

struct GsdAnswer {
  int32_t result = 0;
  std::optional<std::string> text;
};

// Installs the GSD file at `path` (a full path or a bare file name).
GsdAnswer InstallGsd(Engine& engine, std::string_view path);
// Removes the first entry of that file name: 1, -1 not found, -9 in use.
int32_t DeInstallGsd(Engine& engine, std::string_view fileName);
// Removes every entry, used or not.
int32_t DeInstallAllGsd(Engine& engine);
// Walks the entries the project uses: "name@bitmap", result 1; 0 at the end.
GsdAnswer FirstProjectGsdName(Engine& engine);
GsdAnswer NextProjectGsdName(Engine& engine);
// Makes the named entry current: its station type and catalog path; -1 when not installed.
GsdAnswer SetCurrentGsdGetTreeViewPath(Engine& engine, std::string_view fileName);

// The answer text of keyword property `id` of the current GSD.
GsdAnswer GetGsdProperty(Engine& engine, int32_t id);
// The module definitions of the current GSD, made the current module list.
GsdAnswer GetGsdFirstModuleName(Engine& engine, bool withCfgData);
GsdAnswer GetGsdNextModuleName(Engine& engine, bool withCfgData);
// The installed files with that ident number, "@"-separated; result count - 1.
// `request` is the caller's text: a leading double quote names a preferred file.
GsdAnswer SearchGsdIdx(Engine& engine, int32_t identNumber, std::string_view request);

// Reads the details of the entry at `index` if they are not read yet; nullptr
// when the index names no entry.
GsdLibraryEntry* ReadGsdEntry(Engine& engine, int32_t index);

}  // namespace pb
