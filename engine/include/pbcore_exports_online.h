/* Exports of the engine's online family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_ONLINE_H
#define PBCORE_EXPORTS_ONLINE_H

/* While PBCORE_InitMaster waits for the module it keeps the program responsive
 * by calling this function of the program about every 100 ms. It handles the
 * program's pending events and returns non-zero when the program was asked to
 * quit. Without one registered the engine just waits. */
typedef int32_t (*PbcoreMessagePump)(void* context);

/* Mode bits of PBCORE_MonitorModify: bit 0 enters (1) or leaves (0) monitor
 * mode, bit 1 keeps the module's operation mode. Other values are refused. */
enum { PBCORE_MONITOR_LEAVE = 0, PBCORE_MONITOR_ENTER = 1, PBCORE_MONITOR_KEEP_OPERATION_MODE = 2 };

/* Value formats of process data and DP-V1 texts. */
enum {
  PBCORE_VALUE_HEX = 0,   /* "0x12;0x34" */
  PBCORE_VALUE_BIN = 1,   /* "00010010;00110100" */
  PBCORE_VALUE_BOOL = 2,  /* "True ;False" */
  PBCORE_VALUE_DEC = 3,   /* "18;52" */
  PBCORE_VALUE_REAL = 4,  /* "%10.4f" per four bytes, least significant byte first */
  PBCORE_VALUE_STRING = 5 /* the bytes as characters */
};

/* PBCORE_GetSlaveDiag: the mode goes in through the pointer, the state comes out. */
enum { PBCORE_SLAVE_DIAG_DETAILED = 0, PBCORE_SLAVE_DIAG_STATE_ONLY = 1, PBCORE_SLAVE_DIAG_SUMMARY = 2 };
enum {
  PBCORE_SLAVE_STATE_FAULT = 0,  /* faulty, not reachable, exchanging no data, or the master is not operating */
  PBCORE_SLAVE_STATE_OK = 1,     /* exchanging data, no diagnosis */
  PBCORE_SLAVE_STATE_DIAG = 2,   /* reports diagnosis */
  PBCORE_SLAVE_STATE_NO_DATA = 3 /* no data yet, or configured inactive */
};

/* Monitor mode, process data, slave diagnosis, live list, slave address, DP-V1
 * and the master module's identity. PBCORE_GetMonitorCycle gives the number of
 * whole monitor cycles (every answer of the module taken) since monitor mode
 * was entered: the images and diagnosis copies are fresh only while it moves. */
#define PBCORE_MONITOR_FUNCTIONS(X)                                                                                 \
  X(PBCORE_MonitorModify, (int32_t mode, int32_t masterNo))                                                         \
  X(PBCORE_GetModuleIOInStr,                                                                                        \
    (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, int32_t * slaveState, PbcoreText * text))       \
  X(PBCORE_GetModuleIOOutStr,                                                                                       \
    (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, int32_t * slaveState, PbcoreText * text))       \
  X(PBCORE_SetModuleIOOutStr, (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, PbcoreText * text))   \
  X(PBCORE_GetDPRAddressData,                                                                                       \
    (int32_t dprAddress, int32_t length, int32_t isOutput, int32_t valueFormat, PbcoreText * text))                 \
  X(PBCORE_SetDPRAddressData, (int32_t dprAddress, int32_t length, int32_t valueFormat, PbcoreText * text))         \
  X(PBCORE_GetSlaveDiag, (int32_t stationAddress, int32_t * modeState, PbcoreText * text))                          \
  X(PBCORE_GetFirstLLModuleInfo, (PbcoreText * text))                                                               \
  X(PBCORE_GetNextLLModuleInfo, (PbcoreText * text))                                                                \
  X(PBCORE_SetSlaveAddress,                                                                                         \
    (int32_t currentAddress, int32_t newAddress, int32_t noAddressChange, PbcoreText * gsdFileName))                \
  X(PBCORE_DPV1ReadData, (int32_t stationAddress, int32_t slot, int32_t index, int32_t length, PbcoreText * text))  \
  X(PBCORE_DPV1WriteData, (int32_t stationAddress, int32_t slot, int32_t index, int32_t length, PbcoreText * text)) \
  X(PBCORE_DPV1Start, (void))                                                                                       \
  X(PBCORE_DPV1Stop, (void))                                                                                        \
  X(PBCORE_GetModuleSpecVerInfo, (int32_t infoId, PbcoreText * text))                                               \
  X(PBCORE_GetMonitorCycle, (int32_t * completedCycles))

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
  X(PBCORE_SetMessagePump, (PbcoreMessagePump pump, void* context))           \
  PBCORE_MONITOR_FUNCTIONS(X)

#endif
