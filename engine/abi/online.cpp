// Exports of the online family: path selection, download, module start-up.
#include <cstdio>
#include <string>
#include <vector>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "online/Startup.h"
#include "state/Engine.h"

namespace {

// Online calls are refused while a download or a module initialisation runs.
int32_t Enter(pb::Engine& engine) {
  return pb::online::RefuseWhileBusy(engine);
}

}  // namespace

PBCORE_EXPORT_TEXTS(PBCORE_GetPathSelection, (int32_t masterNo, PbcoreText* guiVersion), (guiVersion), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::GetPathSelection(engine, masterNo, pb::ReadText(guiVersion));
})

PBCORE_EXPORT_GUARDED(PBCORE_HWSel, (int32_t masterNo), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::SelectHardware(engine, masterNo);
})

PBCORE_EXPORT_GUARDED(PBCORE_EndInit, (void), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::EndInit(engine);
})

PBCORE_EXPORT_GUARDED(PBCORE_CfgDownload, (int32_t masterNo), {
  pb::Engine& engine = pb::GetEngine();
  if (engine.online.initMasterWaiting) return pb::online::RefuseWhileBusy(engine);
  return pb::online::StartDownload(engine, masterNo);
})

PBCORE_EXPORT_GUARDED(PBCORE_GetDownloadProgress, (int32_t * remainingSteps), {
  int32_t remaining = 0;
  const int32_t result = pb::online::GetDownloadProgress(pb::GetEngine(), remaining);
  if (remainingSteps != nullptr) *remainingSteps = remaining;
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_InitMaster, (int32_t mode, int32_t masterAddress, int32_t option), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::InitMaster(engine, mode, masterAddress, option);
})

PBCORE_EXPORT_GUARDED(PBCORE_IsMasterInitialized, (int32_t masterAddress), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::IsMasterInitialized(engine, masterAddress);
})

PBCORE_EXPORT_GUARDED(PBCORE_RestartMaster, (void), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::RestartMaster(engine);
})

PBCORE_EXPORT_TEXTS(PBCORE_GetConfigData, (int32_t stationAddress, PbcoreText* text), (text), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  std::vector<uint8_t> bytes;
  const int32_t result = pb::online::GetConfigData(engine, stationAddress, bytes);
  if (result < 0) return result;
  std::string answer;
  char field[8];
  for (uint8_t b : bytes) {
    std::snprintf(field, sizeof field, "%03d@", b);
    answer += field;
  }
  pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetMessagePump, (PbcoreMessagePump pump, void* context), {
  pb::Engine& engine = pb::GetEngine();
  engine.online.messagePump = pump;
  engine.online.messagePumpContext = context;
  return 1;
})
