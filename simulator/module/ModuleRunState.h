#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// The configuration database a module keeps: the master record, each slave's
// record reassembled from its frames, and the checksum the download ended with.
struct ModuleDatabase {
  std::vector<uint8_t> masterRecord;
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> slaves;  // station address, record; in arrival order
  std::string checksumText;                                      // the 8 hex digits of the end mail
  bool complete = false;

  // The checksum of what arrived, chained the way the module checks it:
  // CRC-32/BZIP2 over the master record, then over each slave record and its
  // station address, each time continuing from the previous result.
  uint32_t Recompute() const;
};

// The start-up state of a module: whether it went through its initialisation,
// whether a database download is open, and how long it stays busy after a
// restart or a new database.
struct ModuleRunState {
  bool initialised = false;
  int initStep = 0;  // 0 idle, 1 START_INIT seen, 2 FERRIX_INIT seen
  bool fieldbusInitialised = false;
  bool downloading = false;
  // The master diagnosis answers "busy" this many more times.
  int busyAnswers = 0;
  ModuleDatabase database;
  // The slave record being received: its station address, frames expected,
  // frames so far and bytes.
  uint8_t pendingAddress = 0;
  uint16_t pendingFrames = 0;
  uint16_t pendingReceived = 0;
  std::vector<uint8_t> pendingBytes;
};

// How many master diagnosis requests a module refuses as busy after it was
// restarted or received a new database.
constexpr int kBusyAnswersAfterRestart = 3;

}  // namespace sim
