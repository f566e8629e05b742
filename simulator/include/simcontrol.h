/* The control interface of the simulator's stand-in libraries (router and
 * driver). Tests and curious users reach it by opening the same library file
 * that the link library loaded and looking these names up. */
#ifndef SIMCONTROL_H
#define SIMCONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SIM_API __attribute__((visibility("default")))

/* What can go wrong on purpose. Each fault applies to its next `count`
 * occasions on the path `pathId` (0: any path) and is then used up. */
enum SimFaultKind {
  /* The function named in `function` returns `value` without doing anything. */
  SIM_FAULT_STATUS = 1,
  /* The module refuses the request: fault bit set, aiExtended[7] = value. */
  SIM_FAULT_REFUSE = 2,
  /* The module gives no answer at all. */
  SIM_FAULT_NO_ANSWER = 3,
  /* The answer is ready `value` ms later than usual. */
  SIM_FAULT_DELAY = 4,
  /* Serial line: the answer frame's CRC is wrong. */
  SIM_FAULT_SERIAL_BAD_CRC = 10,
  /* Serial line: the answer carries a sequence byte the request did not have. */
  SIM_FAULT_SERIAL_WRONG_SEQUENCE = 11,
  /* Serial line: the answer carries the previous request's sequence byte. */
  SIM_FAULT_SERIAL_OLD_SEQUENCE = 12,
  /* Serial line: the module executes the request but its answer is lost. */
  SIM_FAULT_SERIAL_DROP = 13,
  /* Serial line: the answer arrives one byte at a time, `value` microseconds
   * apart. */
  SIM_FAULT_SERIAL_BYTEWISE = 14,
  /* Serial line: the answer announces and carries `value` data bytes (over 256). */
  SIM_FAULT_SERIAL_OVERSIZE = 15,
  /* Serial line: the last `value` bytes of the answer frame are lost. */
  SIM_FAULT_SERIAL_TRUNCATE = 16,
  /* Router: the next selection reports the path type `value`. */
  SIM_FAULT_PATH_TYPE = 20,
  /* Router and driver: the next provider command is answered with `value`. */
  SIM_FAULT_PROVIDER_ANSWER = 21
};

typedef struct SimFault {
  int32_t kind;
  int32_t count;
  uint32_t value;
  int32_t pathId;
  const char* function; /* SIM_FAULT_STATUS only */
} SimFault;

/* Memory areas of a simulated module, for SIM_ModuleRead. */
enum SimArea { SIM_AREA_CONTROL = 0, SIM_AREA_FIELDBUS = 1, SIM_AREA_INPUT = 2, SIM_AREA_OUTPUT = 3 };

typedef int32_t (*SIM_InjectFault_t)(const SimFault* fault);
typedef void (*SIM_ClearFaults_t)(void);
typedef void (*SIM_ResetModules_t)(void);
typedef int32_t (*SIM_CallCount_t)(const char* function);
typedef int32_t (*SIM_ModuleLed_t)(int32_t pathId, uint32_t led);
typedef int32_t (*SIM_ModuleRead_t)(int32_t pathId, int32_t area, uint32_t offset, void* buffer, uint32_t length);

/* 0 when the fault was taken, -1 when it makes no sense. */
SIM_API int32_t SIM_InjectFault(const SimFault* fault);
SIM_API void SIM_ClearFaults(void);
/* Forgets every simulated module; the next path opening starts a fresh one. */
SIM_API void SIM_ResetModules(void);
/* How often the named maker function was called since loading or the last reset. */
SIM_API int32_t SIM_CallCount(const char* function);
/* The state of an application LED of the module behind a path, -1 when there
 * is no such module or LED. */
SIM_API int32_t SIM_ModuleLed(int32_t pathId, uint32_t led);
/* Copies bytes of a module's memory area; 0 or -1. */
SIM_API int32_t SIM_ModuleRead(int32_t pathId, int32_t area, uint32_t offset, void* buffer, uint32_t length);

/* The configuration database a module received, for tests: whether a download
 * ended it, the checksum the end mail carried (8 hex digits), the checksum the
 * module recomputed over what it received, the master record and how many
 * slave records it holds. */
typedef struct SimDatabase {
  int32_t complete;
  int32_t initialised;
  char checksumText[9];
  uint32_t recomputedChecksum;
  uint8_t masterRecord[96];
  int32_t slaveCount;
} SimDatabase;

typedef int32_t (*SIM_ModuleDatabase_t)(int32_t pathId, SimDatabase* out);
typedef int32_t (*SIM_ModuleSlaveRecord_t)(int32_t pathId, int32_t index, uint8_t* address, void* buffer,
                                           uint32_t capacity);

/* 0, or -1 when there is no such module. */
SIM_API int32_t SIM_ModuleDatabase(int32_t pathId, SimDatabase* out);
/* The slave record at `index` (in the order received): its station address and
 * bytes; the record's length, or -1 when there is none or it does not fit. */
SIM_API int32_t SIM_ModuleSlaveRecord(int32_t pathId, int32_t index, uint8_t* address, void* buffer, uint32_t capacity);

/* The bus of a module, for monitor tests and users trying things out. Each
 * returns 0, or -1 when there is no such module or station. */
typedef int32_t (*SIM_SetSlaveDiagnosis_t)(int32_t pathId, int32_t address, const uint8_t* bytes, uint32_t length);
typedef int32_t (*SIM_SetSlavePresent_t)(int32_t pathId, int32_t address, int32_t present);
typedef int32_t (*SIM_SetOperationMode_t)(int32_t pathId, uint8_t modeByte);
typedef int32_t (*SIM_SetImageSizes_t)(int32_t pathId, uint16_t inputSize, uint16_t outputSize);
typedef int32_t (*SIM_AddBusMaster_t)(int32_t pathId, int32_t address, uint16_t identNumber);
typedef int32_t (*SIM_ModuleWrite_t)(int32_t pathId, int32_t area, uint32_t offset, const void* buffer,
                                     uint32_t length);

/* The station raises the extended diagnosis `bytes` (device-, identifier- or
 * channel-related blocks); a length of 0 clears its diagnosis. */
SIM_API int32_t SIM_SetSlaveDiagnosis(int32_t pathId, int32_t address, const uint8_t* bytes, uint32_t length);
/* The station answers on the bus (1) or has gone (0). */
SIM_API int32_t SIM_SetSlavePresent(int32_t pathId, int32_t address, int32_t present);
/* Puts the master's operation-mode byte (0x40 STOP, 0x80 CLEAR, 0xC0 OPERATE). */
SIM_API int32_t SIM_SetOperationMode(int32_t pathId, uint8_t modeByte);
/* Gives the module data areas of other sizes (at most 8192); the memory
 * starts as after switching on, the database and start-up stay. */
SIM_API int32_t SIM_SetImageSizes(int32_t pathId, uint16_t inputSize, uint16_t outputSize);
/* Another master on the bus of a module, at a free address. */
SIM_API int32_t SIM_AddBusMaster(int32_t pathId, int32_t address, uint16_t identNumber);
/* Writes bytes into a module's memory area, as the bus would. */
SIM_API int32_t SIM_ModuleWrite(int32_t pathId, int32_t area, uint32_t offset, const void* buffer, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* SIMCONTROL_H */
