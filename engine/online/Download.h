// The configuration download: sends the database records of a master
// (model/ConfigDatabase.h) to the module on a worker thread, or only answers
// their checksum, or files them as a download database (".ddb").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ConfigDatabase.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// The three modes of the download routine.
enum class DownloadMode : int32_t {
  Checksum = 0,      // build the records and answer the checksum
  Download = 1,      // send them to the module
  DatabaseFile = 2,  // write them into the ".ddb" file
};

// The download routine on the current master. Mode 0 answers the checksum
// (as its bit pattern), mode 1 runs the download (1, -1 or -8), mode 2 writes
// the database file for `fileName` (1 or -1).
int32_t DownloadThread(OnlineEngine& engine, DownloadMode mode, const std::string& fileName = {});

// The start sequence of a download on the open path: operation mode, STOP
// when running, start of database download, delete database, one step less.
// 0, or -8 (handled).
int32_t RunStartSequence(OnlineEngine& engine);

// PBCORE_CfgDownload: opens the path and starts the download thread. The
// number of steps, -20, -1 (a download runs already) or the result of
// opening the path.
int32_t StartDownload(OnlineEngine& engine, int32_t masterNo);

// PBCORE_GetDownloadProgress: the steps still to do and the result.
int32_t GetDownloadProgress(OnlineEngine& engine, int32_t& remainingSteps);

// Waits for a download thread and joins it (also a finished one).
void JoinDownloadThread(OnlineEngine& engine);

}  // namespace pb::online
