// The stations that answer on the bus of the current master (the network
// scan), and giving a slave a new station address over the bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gsd/ModuleRecord.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

struct LiveListEntry {
  uint8_t StationAddress = 0;
  uint8_t StationType = 0;  // 0 slave, 1 to 3 master
  int32_t IdentNumber = -1;
  int32_t InProject = 0;
  int32_t HolderAddress = 254;
  ModuleRecord Module;  // slaves: the actual configuration bytes
};

struct LiveListState {
  std::vector<LiveListEntry> entries;
  size_t cursor = 0;
};

// "address@Slave|Master@0x%04X|------[@in@out or @@]@holder" (a master has no byte counts).
std::string LiveListRecordString(const LiveListEntry& entry);

// PBCORE_GetFirstLLModuleInfo: the number of stations (the first one's
// record in `record`), -1, -8, -10.
int32_t GetFirstLiveListEntry(OnlineEngine& engine, std::string& record);
// PBCORE_GetNextLLModuleInfo: the 1-based position of the delivered station, 0 after the last.
int32_t GetNextLiveListEntry(OnlineEngine& engine, std::string& record);

// PBCORE_SetSlaveAddress: 1 done; 2, 3, 9, 15 or another refusal code of the
// bus service; -1, -5 (GSD file not installed), -8, -10.
int32_t SetSlaveAddress(OnlineEngine& engine, int32_t currentAddress, int32_t newAddress, int32_t noAddressChange,
                        const std::string* gsdFileName);

}  // namespace pb::online
