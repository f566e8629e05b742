// The configuration database of a master: the master record and every slave
// record a download sends, with their checksum. A project save stores the
// checksum and files the records beside the project (".ddb"); the download
// sends them to the module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/DownloadRecords.h"
#include "model/MasterParameterBlock.h"

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;
class MasterRecord;

// The records of one master as built for a download.
struct DownloadDatabase {
  std::array<uint8_t, kMasterParameterBlockSize> masterRecord{};
  std::vector<std::pair<uint8_t, SlaveDownloadRecord>> slaves;  // station address, record; by address
  uint32_t checksum = 0;
  // What each GSD file gives the records: GsdFileShares.
  std::vector<std::optional<uint32_t>> fileShares;
  // The GSD file each of fileShares is of, as the walk that counts them
  // names it: the master's, then the stations' as their shares go.
  std::vector<std::string> shareFiles;
  // Of a stand-in built past the room: why a download cannot send the
  // records (the first slave record past its room); empty where it can.
  std::string pastTheRoom;
  // The watchdog count the slave records were built with (0 without slaves).
  uint32_t watchdogCount = 0;
};

struct ConfigChecksumResult {
  int32_t result = 0;     // 1, or -1 (no master, GSD file missing, record too long; LastErrorText says which)
  uint32_t checksum = 0;  // valid when result is 1
  // Where the checksum was counted of the records with every file: what
  // each file gave them (GsdFileShares), and the watchdog count their slave
  // records hold. Empty where the checksum held stands.
  std::vector<std::optional<uint32_t>> fileShares;
  uint32_t watchdogCount = 0;
};

// The configuration checksum of master slot `masterIndex` (0 to 15), as a
// project save stores it in UINT32ChkSum and monitor mode compares it with
// the module's: built of the records, where the master system's GSD files
// are all there (each slave keeps its record); while one is missing, the
// checksum the project file holds where it stands for the records as they
// are (GsdWaits.h), else -1 naming the file. The cursor is left as it was.
ConfigChecksumResult ComputeConfigChecksum(ModelEngine& engine, int32_t masterIndex);

// The CRC of the download records of master slot `slot` built with each
// missing GSD file's values as a fresh entry has them: the records' stand-in
// (GsdWaits.h); with every file installed, the checksum of the records
// themselves. A slave record past its room is built whole for it: what the
// records hold is told whether a download can send it or not. None where
// the master record cannot be built. Changes nothing, the last error text
// included.
std::optional<uint32_t> RecordsStandInCrc(ModelEngine& engine, size_t slot);
// Those records themselves, with the files' shares (GsdFileShares), the
// slaves' records not kept. None where they cannot be built. Changes nothing.
// With `watchdogCount`, the slave records hold that count in place of the
// one the bus times give: what the files' shares are where the bus times are
// as they were.
std::optional<DownloadDatabase> BuildRecordsStandIn(ModelEngine& engine, size_t slot,
                                                    std::optional<uint32_t> watchdogCount = std::nullopt);
// Why those records cannot be built (what BuildDownloadDatabase refused
// them with); empty where they can. Changes nothing, the last error text
// included.
std::string RecordsStandInRefusal(ModelEngine& engine, size_t slot);

// What each GSD file gives what a download of master slot `slot` sends,
// one CRC for each file's share: the master's file first (the master record
// of a master that holds only what it takes from the file), then each
// station's in address order (the station's record as the download builds
// it, of its record as the catalog step brought it in line and the file's
// values as they stand, with the timing the bus times count of the file),
// and under MultiMasterDP each station's of the bus's other master systems,
// by slot and address (the station delay the token time counts of it:
// ForEachStationOfTheBus). So every value a file gives that reaches the
// module is in its share, and no value that reaches nothing. None for a file that is not installed (or
// not one of its kind); empty where the records cannot be built. A checksum
// counted with every file holds while the shares are what they were.
// Changes nothing, the last error text included.
std::vector<std::optional<uint32_t>> GsdFileShares(ModelEngine& engine, size_t slot);

// Writes the download database file of master slot `masterIndex` beside the
// project: `projectPath` + "_" + the bus title (stripped of path separators,
// ".." and control characters) + ".ddb". 1; -1 when the records cannot be
// built or the file cannot be written (LastErrorText says which).
int32_t WriteDatabaseFile(ModelEngine& engine, int32_t masterIndex, const std::string& projectPath);
// The same into the database file `ddbPath` (a name DatabaseFileNames gave).
int32_t WriteDatabaseFileAs(ModelEngine& engine, int32_t masterIndex, const std::string& ddbPath);

// The content of the database file of master slot `masterIndex` (what
// WriteDatabaseFileAs writes): 1, or -1 when the records cannot be built
// (LastErrorText says why). The cursor is left as it was.
int32_t BuildDatabaseFileContent(ModelEngine& engine, int32_t masterIndex, std::string& content);

// The database file of the current master for the project file `fileName`: 1 or -1.
int32_t WriteCurrentDatabaseFile(ModelEngine& engine, const std::string& fileName);

// 1 when the GSD files of the master and of every slave are installed; else -1
// with "GSD entry not found" as the last error.
int32_t CheckGsdEntries(ModelEngine& engine, const MasterRecord& master);

// Which records a build makes: the download's (every GSD file installed,
// each slave keeping its record), or the stand-in of a master system waiting
// for a file (RecordsStandInCrc): its checksum alone, the slaves' records
// not kept in the database.
// `StandInPastTheRoom`: the stand-in with each slave record past its room
// built whole for the CRC alone (DownloadDatabase::pastTheRoom says which).
enum class RecordsOf { Download, StandIn, StandInPastTheRoom };

// Steps 1 and 3 to 9 of the download routine: the current master's working
// block, bus parameters and every record with the checksum. 1 or -1.
// A stand-in may be built with `watchdogCount` in the slave records in place
// of the count of the bus times (BuildRecordsStandIn).
int32_t BuildDownloadDatabase(ModelEngine& engine, DownloadDatabase& database, RecordsOf of = RecordsOf::Download,
                              std::optional<uint32_t> watchdogCount = std::nullopt);

// What the master's GSD file `entry` (none: not installed) gives the working
// copy of a master's block: its poll time-out.
void TakeMasterFileTiming(const GsdLibraryEntry* entry, MasterParameterBlock& working);
// The working copy of the current master's block before the records are
// built: poll time-out from the master's GSD file and the largest minimum
// slave interval of the slaves' GSD files. `fromOne` starts the interval at 1
// instead of the stored value. The master keeps its own.
MasterParameterBlock PrepareWorkingBlock(ModelEngine& engine, bool fromOne);

// Bus parameters by profile, bus times as they stand, data control time put
// into the working copy `working`, and the master record made of it.
// Building the record (a checksum request, a download, a save's checksum)
// changes nothing of the master. -1 without a valid bus rate.
int32_t BuildMasterRecord(ModelEngine& engine, MasterParameterBlock& working,
                          std::array<uint8_t, kMasterParameterBlockSize>& record);

}  // namespace pb
