// How the project model reaches the GSD library entries of its masters and slaves.
#pragma once

#include <cstdint>
#include <string_view>

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;

// The installed entry with that file name (letter case ignored), or nullptr.
GsdLibraryEntry* FindEntryByName(ModelEngine& engine, std::string_view fileName);

// The current GSD entry, or nullptr.
GsdLibraryEntry* CurrentEntry(ModelEngine& engine);

// Makes the entry with that file name the current GSD; none when it is not installed.
void MakeEntryCurrent(ModelEngine& engine, std::string_view fileName);

// Whether the entry's file supports the rate of that baud-rate code: a rate
// it names as supported, not merely one below its highest. Reads the file's
// details first, which a master loaded from a project file has not needed yet.
bool EntrySupportsBaudCode(ModelEngine& engine, GsdLibraryEntry& entry, uint32_t code);

// Lowers the entry's project use count by one when it is installed and counted.
void ReleaseEntryUse(ModelEngine& engine, std::string_view fileName);

}  // namespace pb
