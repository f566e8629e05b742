// The configuration download: builds the database records of a master from
// the project and sends them to the module (worker thread), or only answers
// their checksum, or files them as a download database (".ddb").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/MasterParameterBlock.h"
#include "online/DownloadRecords.h"

namespace pb {
struct Engine;
}

namespace pb::online {

// The three modes of the download routine.
enum class DownloadMode : int32_t {
  Checksum = 0,      // build the records and answer the checksum
  Download = 1,      // send them to the module
  DatabaseFile = 2,  // write them into the ".ddb" file
};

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
ConfigChecksumResult ComputeConfigChecksum(Engine& engine, int32_t masterIndex);

// Writes the download database file of master slot `masterIndex` beside the
// project: `projectPath` + "_" + the bus title (stripped of path separators,
// ".." and control characters) + ".ddb". 1; -1 when the records cannot be
// built or the file cannot be written (LastErrorText says which).
int32_t WriteDatabaseFile(Engine& engine, int32_t masterIndex, const std::string& projectPath);

// The download routine on the current master. Mode 0 answers the checksum
// (as its bit pattern), mode 1 runs the download (1, -1 or -8), mode 2 writes
// the database file for `fileName` (1 or -1).
int32_t DownloadThread(Engine& engine, DownloadMode mode, const std::string& fileName = {});

// Steps 1 and 3 to 9 of the routine: the master's working block, bus
// parameters and every record with the checksum. 1 or -1.
int32_t BuildDownloadDatabase(Engine& engine, DownloadDatabase& database);

// The working copy of the current master's block before the records are
// built: poll time-out from the master's GSD file and the largest minimum
// slave interval of the slaves' GSD files (also raised in the master).
// `fromOne` starts the interval at 1 instead of the stored value.
MasterParameterBlock PrepareWorkingBlock(Engine& engine, bool fromOne);

// Bus parameters by profile, bus times, data control time: stores the block as
// the master's and answers the master record. -1 without a valid bus rate.
int32_t BuildMasterRecord(Engine& engine, MasterParameterBlock working,
                          std::array<uint8_t, kMasterParameterBlockSize>& record);

// The start sequence of a download on the open path: operation mode, STOP
// when running, start of database download, delete database, one step less.
// 0, or -8 (handled).
int32_t RunStartSequence(Engine& engine);

// PBCORE_CfgDownload: opens the path and starts the download thread. The
// number of steps, -20, -1 (a download runs already) or the result of
// opening the path.
int32_t StartDownload(Engine& engine, int32_t masterNo);

// PBCORE_GetDownloadProgress: the steps still to do and the result.
int32_t GetDownloadProgress(Engine& engine, int32_t& remainingSteps);

// Waits for a download thread and joins it (also a finished one).
void JoinDownloadThread(Engine& engine);

}  // namespace pb::online
