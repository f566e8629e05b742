/* qvmlink: the link to a master module. Plain C interface.
 *
 * Every function returns 0 on success or a status code: 1 other failure, 2 a
 * maker library could not be loaded or is incomplete, 1..12 router codes,
 * 0x1001 time-out / no mail, 0x1002 parameter refused, 0x1003 not supported,
 * anything else a driver code passed through.
 */
#ifndef QVMLINK_TYPES_H
#define QVMLINK_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVS_API __attribute__((visibility("default")))

#define QVS_STATUS_OK 0u
#define QVS_STATUS_FAILURE 1u
#define QVS_STATUS_LIBRARY 2u
#define QVS_STATUS_NOT_PARALLEL 0x1000u
#define QVS_STATUS_TIMEOUT 0x1001u
#define QVS_STATUS_REFUSED 0x1002u
#define QVS_STATUS_NOT_SUPPORTED 0x1003u

#define QVS_MAILBOX_SIZE 288
#define QVS_MAILBOX_DATA_SIZE 256

/* One mailbox message: a 32-byte header of 16-bit little-endian words and up to
 * 256 data bytes. Kept as raw bytes so the layout never depends on the compiler. */
typedef struct QvsMailbox {
  uint8_t bytes[QVS_MAILBOX_SIZE];
} QvsMailbox;

/* A provider command block: 32-bit word 0 carries the command and, on return,
 * the provider's answer; the rest is the command's own data. */
#define QVS_PROVIDER_COMMAND_SIZE 260
typedef struct QvsProviderCommand {
  uint8_t bytes[QVS_PROVIDER_COMMAND_SIZE];
} QvsProviderCommand;

/* An open path to a master module; opaque to the caller. */
typedef struct QvsLinkPath* QVS_PATH;

/* The six functions the engine binds by name. */
typedef uint32_t (*QVS_SelectPath_t)(int32_t pathId, QVS_PATH* path);
typedef uint32_t (*QVS_UserSelectPath_t)(int32_t* pathId, QVS_PATH* path);
typedef uint32_t (*QVS_DestroyPath_t)(QVS_PATH path);
typedef uint32_t (*QVS_SendMail_t)(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs);
typedef uint32_t (*QVS_ReceiveMail_t)(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs);
typedef uint32_t (*QVS_PathName_t)(QVS_PATH path, char* text, uint32_t capacity);

/* The optional identification hook of another maker's variant of the library. */
typedef int32_t (*Kestra_Identify_t)(int32_t mode, int32_t value, void* address);

#ifdef __cplusplus
}
#endif

#endif /* QVMLINK_TYPES_H */

/* The module driver exports functions of the same names with its own path
 * handle; its stand-in defines QVMLINK_TYPES_ONLY and sees the types only. */
#if !defined(QVMLINK_TYPES_ONLY) && !defined(QVMLINK_H)
#define QVMLINK_H

#ifdef __cplusplus
extern "C" {
#endif

QVS_API uint32_t QVS_SelectPath(int32_t pathId, QVS_PATH* path);
QVS_API uint32_t QVS_UserSelectPath(int32_t* pathId, QVS_PATH* path);
QVS_API uint32_t QVS_DestroyPath(QVS_PATH path);
/* On a serial path a data size above 256 is set to 256 in the caller's mail. */
QVS_API uint32_t QVS_SendMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs);
QVS_API uint32_t QVS_ReceiveMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs);
/* Writes at most capacity - 1 characters and a NUL. */
QVS_API uint32_t QVS_PathName(QVS_PATH path, char* text, uint32_t capacity);

/* The other exports. On a driver path each one is handed to the module driver
 * with the driver's own path handle; the offsets, lengths, area numbers and
 * time-outs mean what the driver makes of them. On a serial path only the
 * provider command and the LED command do anything; the rest answer
 * QVS_STATUS_NOT_SUPPORTED. */
QVS_API uint32_t QVS_ProviderSpecificCommand(QVS_PATH path, QvsProviderCommand* block);
QVS_API uint32_t QVS_SetApplicationLed(QVS_PATH path, uint32_t led, uint8_t state);
QVS_API uint32_t QVS_ModuleInfo(QVS_PATH path, void* buffer, uint16_t length);
QVS_API uint32_t QVS_ModuleStatus(QVS_PATH path, void* buffer, uint16_t length);
QVS_API uint32_t QVS_ParallelRead(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length);
QVS_API uint32_t QVS_ParallelWrite(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length);
QVS_API uint32_t QVS_ParallelVerifyRead(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                        uint16_t timeoutMs);
QVS_API uint32_t QVS_ParallelVerifyWrite(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                         uint16_t timeoutMs);
QVS_API uint32_t QVS_ReadControlArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs);
QVS_API uint32_t QVS_ReadFieldbusArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                      uint16_t timeoutMs);
QVS_API uint32_t QVS_ReadInArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs);
QVS_API uint32_t QVS_ReadOutArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs);
QVS_API uint32_t QVS_WriteControlArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                      uint16_t timeoutMs);
QVS_API uint32_t QVS_WriteFieldbusArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                       uint16_t timeoutMs);
QVS_API uint32_t QVS_WriteInArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs);
QVS_API uint32_t QVS_ReleaseArea(QVS_PATH path, uint8_t area, uint16_t timeoutMs);
QVS_API uint32_t QVS_RequestArea(QVS_PATH path, uint8_t area, uint16_t timeoutMs);
QVS_API uint32_t QVS_Reset(QVS_PATH path, uint8_t mode, uint16_t timeoutMs);
QVS_API uint32_t QVS_SetDpramSize(QVS_PATH path, uint16_t size);

#ifdef __cplusplus
}
#endif

#endif /* QVMLINK_H */
