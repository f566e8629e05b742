// How the project model reaches the GSD library entries of its masters and slaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;
struct GsdState;
struct SlaveRecord;

// The installed entry with that file name (letter case ignored), or nullptr.
GsdLibraryEntry* FindEntryByName(ModelEngine& engine, std::string_view fileName);

// A record is made only from a GSD file of its kind: a master from a master
// module's file, a station from a slave's. A project that names a file of
// the other kind (an edited file, or a file installed over the name since)
// has no file for that record: it keeps what the project holds and is
// marked, as where no file of the name is installed. These are the lookups
// of a master's and of a station's own file: nullptr where no file of that
// name (letter case ignored) is installed or where it is of the other kind.
GsdLibraryEntry* FindMasterEntry(ModelEngine& engine, std::string_view fileName);
GsdLibraryEntry* FindStationEntry(ModelEngine& engine, std::string_view fileName);
// The index of a station's own file in the library, -1 as FindStationEntry answers nullptr.
int32_t StationEntryIndex(const GsdState& gsd, std::string_view fileName);
// Whether the entry describes a master module (else a slave).
bool DescribesMaster(const GsdLibraryEntry& entry);

// "" when the current file `entry` is of the kind the call makes (`master`:
// a master module's file); else its refusal, which names what the file
// describes, ending with `consequence`.
std::string OtherKindRefusal(const GsdLibraryEntry& entry, bool master, std::string_view consequence);

// The current GSD entry, or nullptr.
GsdLibraryEntry* CurrentEntry(ModelEngine& engine);

// Makes a station's file the current GSD; none when it is not installed or
// describes a master module (a station naming one is one without its file:
// nothing may read a master's keywords as the station's).
void MakeStationEntryCurrent(ModelEngine& engine, std::string_view fileName);

// Whether the entry's file supports the rate of that baud-rate code: a rate
// it names as supported, not merely one below its highest. Reads the file's
// details first, which a master loaded from a project file has not needed yet.
bool EntrySupportsBaudCode(ModelEngine& engine, GsdLibraryEntry& entry, uint32_t code);

// A station whose GSD file is not installed keeps what the project file holds
// for it and is marked; what needs the file (its modules, parameter
// definitions, slots, modes) is refused with this reason until the file is
// installed or the station is replaced. A station that names no file (an
// edited project file) has only the replacement.
// `InstallOnly` names installing the file as the one way: where the module
// is compared with the project as it stands (monitor mode), another station
// in its place is no way on.
enum class WaysOn { InstallOrReplace, InstallOnly };
std::string GsdNotInstalledText(std::string_view fileName, WaysOn ways = WaysOn::InstallOrReplace);
// The same for the station's file as the library holds it now: where the
// file of that name describes a master module, the text says so.
std::string StationFileMissingText(ModelEngine& engine, std::string_view fileName,
                                   WaysOn ways = WaysOn::InstallOrReplace);

// The entry of the slave's own GSD file, its details read; nullptr when it is
// not installed (or describes a master), with StationFileMissingText as the error text (the caller
// answers PBCORE_ERR_GSD_NOT_INSTALLED).
GsdLibraryEntry* SlaveEntryOrRefusal(ModelEngine& engine, const SlaveRecord& slave);

// After the file `fileName` was installed: the project's masters and stations
// that name it count as its entry's uses, and its rules hold from now on. (What they take from it is
// the catalog step's: BringIntoLineWithCatalog.)
void AdoptInstalledGsd(ModelEngine& engine, std::string_view fileName);

// Lowers the entry's project use count by one when it is installed and counted.
void ReleaseEntryUse(ModelEngine& engine, std::string_view fileName);
// Raises it by one when it is installed.
void TakeEntryUse(ModelEngine& engine, std::string_view fileName);

}  // namespace pb
