// The configuration database of a master: the master record and every slave
// record a download sends, with their checksum. A project save stores the
// checksum and files the records beside the project (".ddb"); the download
// sends them to the module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/DownloadRecords.h"
#include "model/MasterParameterBlock.h"

namespace pb {

struct ModelEngine;
class MasterRecord;

// The records of one master as built for a download.
struct DownloadDatabase {
  std::array<uint8_t, kMasterParameterBlockSize> masterRecord{};
  std::vector<std::pair<uint8_t, SlaveDownloadRecord>> slaves;  // station address, record; by address
  uint32_t checksum = 0;
};

struct ConfigChecksumResult {
  int32_t result = 0;     // 1, or -1 (no master, GSD file missing, record too long; LastErrorText says which)
  uint32_t checksum = 0;  // valid when result is 1
};

// The configuration checksum of master slot `masterIndex` (0 to 15), as a
// project save stores it in UINT32ChkSum. Like every mode of the download it
// refreshes the master's bus parameters, sorts its slaves by address and
// keeps each slave's record. The cursor is left as it was.
ConfigChecksumResult ComputeConfigChecksum(ModelEngine& engine, int32_t masterIndex);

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

// Steps 1 and 3 to 9 of the download routine: the current master's working
// block, bus parameters and every record with the checksum. 1 or -1.
int32_t BuildDownloadDatabase(ModelEngine& engine, DownloadDatabase& database);

// The working copy of the current master's block before the records are
// built: poll time-out from the master's GSD file and the largest minimum
// slave interval of the slaves' GSD files. `fromOne` starts the interval at 1
// instead of the stored value. The master keeps its own.
MasterParameterBlock PrepareWorkingBlock(ModelEngine& engine, bool fromOne);

// Bus parameters by profile, bus times, data control time put into the
// working copy `working`, and the master record made of it. The master keeps the block it holds: building the record (a
// checksum request, a download, a save's checksum) changes nothing a GET, the
// next record or a save reads. -1 without a valid bus rate.
int32_t BuildMasterRecord(ModelEngine& engine, MasterParameterBlock& working,
                          std::array<uint8_t, kMasterParameterBlockSize>& record);

}  // namespace pb
