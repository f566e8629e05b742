// A station made through the engine's calls, completed as a user completes a
// modular station dropped from the catalog: a station without input or
// output data is marked and not downloaded, so a test project that is to
// save without a warning and download gives each such station a module.
#pragma once

#include <QString>

#include "services/PbCore.h"

// Gives the station at `address` of master system pbNo, of the GSD file
// `gsdFile`, that file's first module in its first slot; a station that holds
// a module already (a compact one comes with its one) is left as it is.
// False when the engine refused.
inline bool AddFirstModule(int32_t pbNo, int32_t address, const QString& gsdFile) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsdFile) < 0) return false;
  const int32_t firstSlot = core.PBCORE_GetGSDProperty(6, QString()) == 1 ? core.TransferText().toInt() : 0;
  if (core.PBCORE_SetActiveSlave(pbNo, address) < 0) return false;
  if (core.PBCORE_GetSlaveModuleCnt() != 0) return true;
  return core.PBCORE_AddSlaveModule(firstSlot + 1, 1) >= 1;
}
