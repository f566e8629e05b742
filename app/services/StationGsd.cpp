#include "services/StationGsd.h"

#include "services/PbCore.h"

int32_t SetCurrentStationGsd(StationKind kind, const QString& file, QString* path) {
  PbCore& core = PbCore::Instance();
  const int32_t type = core.PBCORE_SetCurrentGSD_GetTreeViewPath(file);
  if (type < 0) return type;
  if (type != static_cast<int32_t>(kind)) {
    // As for a file not installed, no file is current: what a caller reads
    // of the current file after a refusal is nothing, never the other
    // file's keywords.
    const int32_t none = core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString());
    return none == PBCORE_ERR_ENGINE_EXCEPTION ? none : PBCORE_ERR_GENERAL;
  }
  if (path != nullptr) *path = core.TransferText();
  return type;
}

bool GsdOfOtherKind(StationKind kind, const QString& file) {
  const int32_t type = PbCore::Instance().PBCORE_SetCurrentGSD_GetTreeViewPath(file);
  return type >= 0 && type != static_cast<int32_t>(kind);
}
