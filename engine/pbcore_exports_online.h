/* Exports of the engine's online family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_ONLINE_H
#define PBCORE_EXPORTS_ONLINE_H

/* While PBCORE_InitMaster waits for the module it keeps the program responsive
 * by calling this function of the program about every 100 ms. It handles the
 * program's pending events and returns non-zero when the program was asked to
 * quit. Without one registered the engine just waits. */
typedef int32_t (*PbcoreMessagePump)(void* context);

#define PBCORE_ONLINE_FUNCTIONS(X)                                            \
  X(PBCORE_GetPathSelection, (int32_t masterNo, PbcoreText * guiVersion))     \
  X(PBCORE_HWSel, (int32_t masterNo))                                         \
  X(PBCORE_EndInit, (void))                                                   \
  X(PBCORE_CfgDownload, (int32_t masterNo))                                   \
  X(PBCORE_GetDownloadProgress, (int32_t * remainingSteps))                   \
  X(PBCORE_InitMaster, (int32_t mode, int32_t masterAddress, int32_t option)) \
  X(PBCORE_IsMasterInitialized, (int32_t masterAddress))                      \
  X(PBCORE_RestartMaster, (void))                                             \
  X(PBCORE_GetConfigData, (int32_t stationAddress, PbcoreText * text))        \
  X(PBCORE_SetMessagePump, (PbcoreMessagePump pump, void* context))

#endif
