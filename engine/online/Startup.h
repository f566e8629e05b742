// Module start-up and initialisation: the start-up sequence of four mails,
// PBCORE_InitMaster with its wait until the module is ready, and the small
// online requests of database state, restart and a live slave's configuration.
#pragma once

#include <cstdint>
#include <vector>

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// START_INIT, FB_INIT, FERRIX_INIT, END_INIT. 0 or -8.
int32_t RunModuleStartup(OnlineEngine& engine, uint32_t dualPortRamType, bool fullInit);

// The data bytes of FB_INIT and FERRIX_INIT.
std::vector<uint8_t> FbInitData(uint32_t dualPortRamType, bool fullInit);
std::vector<uint8_t> FerrixInitData(uint32_t dualPortRamType);

// PBCORE_InitMaster: mode 1 downloads the master record and starts the
// module, mode 0 with option -1 answers the master record's checksum; any
// other option only waits for the module and starts it.
int32_t InitMaster(OnlineEngine& engine, int32_t mode, int32_t masterAddress, int32_t option);

// 1 initialised, 0 busy, -1 no database, -8.
int32_t IsMasterInitialized(OnlineEngine& engine, int32_t masterAddress);

// 1 or -8.
int32_t RestartMaster(OnlineEngine& engine);

// 1 with the live slave's configuration bytes, or -8.
int32_t GetConfigData(OnlineEngine& engine, int32_t stationAddress, std::vector<uint8_t>& bytes);

}  // namespace pb::online
