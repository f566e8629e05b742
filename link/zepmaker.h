/* The module maker's two libraries as qvmlink calls them: the transport-provider
 * router (libzeptprtr.so) and the module driver (libzepqvs.so). Both are loaded
 * at run time; these lists are what the binding looks up and what a stand-in
 * must export. */
#ifndef ZEPMAKER_H
#define ZEPMAKER_H

#include <stdint.h>

#ifndef QVMLINK_TYPES_ONLY
#define QVMLINK_TYPES_ONLY
#define ZEPMAKER_SET_TYPES_ONLY
#endif
#include "qvmlink.h"
#ifdef ZEPMAKER_SET_TYPES_ONLY
#undef QVMLINK_TYPES_ONLY
#undef ZEPMAKER_SET_TYPES_ONLY
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The router's handle of one provider path, and the driver's handle of one
 * open module. Both are pointer-sized and opaque. */
typedef void* TpHandle;
typedef void* ZepDriverPath;

/* Path types the router reports. TP_UserSelectPath takes TP_PATH_ANY on entry. */
#define TP_PATH_SERIAL 1u
#define TP_PATH_DRIVER 2u
#define TP_PATH_ANY 3u

/* The router's status codes. */
#define TP_ERR_OTHER 1u
#define TP_ERR_WINFAIL 2u
#define TP_ERR_MEMALLOC 3u
#define TP_ERR_CONFIG 4u
#define TP_ERR_ABORTED 5u
#define TP_ERR_MEMSIZE 6u
#define TP_ERR_OPEN 7u
#define TP_ERR_NOHW 8u
#define TP_ERR_VERIFY 9u
#define TP_ERR_NOTOPEN 10u
#define TP_ERR_INVALIDPATHID 11u
#define TP_ERR_NULLFUNCTION 12u

/* The serial line settings qvmlink opens with. */
#define TP_SERIAL_BAUD 19200u
#define TP_SERIAL_DATA_BITS 8u

/* The LED provider command: word 0 = TP_COMMAND_LED, byte 4 = TP_LED_SUBCOMMAND,
 * byte 5 the LED number, byte 6 its state. The provider answers in word 0. */
#define TP_COMMAND_LED 3u
#define TP_LED_SUBCOMMAND 2u
#define TP_ANSWER_OK 0u
#define TP_ANSWER_NOT_SUPPORTED 1u
#define TP_ANSWER_REFUSED 4u

/* Router functions in the order they are bound. The last one is optional. */
#define ZEP_ROUTER_FUNCTIONS(X)                                                                             \
  X(TP_DestroyPath, (TpHandle handle))                                                                      \
  X(TP_ParallelClose, (TpHandle handle))                                                                    \
  X(TP_ParallelOpen, (TpHandle handle))                                                                     \
  X(TP_ParallelRead, (TpHandle handle, uint16_t offset, void* buffer, uint16_t* count))                     \
  X(TP_ParallelVerifyRead, (TpHandle handle, uint16_t offset, void* buffer, uint16_t* count))               \
  X(TP_ParallelVerifyWrite, (TpHandle handle, uint16_t offset, void* buffer, uint16_t* count))              \
  X(TP_ParallelWrite, (TpHandle handle, uint16_t offset, void* buffer, uint16_t* count))                    \
  X(TP_PathName, (TpHandle handle, char* text, uint32_t capacity))                                          \
  X(TP_ProviderSpecificCommand, (TpHandle handle, QvsProviderCommand * block))                              \
  X(TP_SelectPath, (uint32_t * type, int32_t pathId, TpHandle * handle))                                    \
  X(TP_SerialClose, (TpHandle handle))                                                                      \
  X(TP_SerialGetInAmount, (TpHandle handle, uint16_t * count))                                              \
  X(TP_SerialGetOutAmount, (TpHandle handle, uint16_t * count))                                             \
  X(TP_SerialOpen, (TpHandle handle, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits)) \
  X(TP_SerialRead, (TpHandle handle, uint8_t * buffer, uint16_t * count, uint32_t waitMs))                  \
  X(TP_SerialWrite, (TpHandle handle, const uint8_t* bytes, uint16_t* count, uint32_t waitMs))              \
  X(TP_UserSelectPath, (uint32_t * type, int32_t * pathId, TpHandle * handle))                              \
  X(TP_GetProviderHandleAndPath, (TpHandle * handle, int32_t * pathId))

#define ZEP_ROUTER_OPTIONAL_FUNCTION "TP_GetProviderHandleAndPath"

/* Driver functions in alphabetical order; every one is required. */
#define ZEP_DRIVER_FUNCTIONS(X)                                                                                \
  X(QVS_DestroyPath, (ZepDriverPath path))                                                                     \
  X(QVS_ModuleInfo, (ZepDriverPath path, void* buffer, uint16_t length))                                       \
  X(QVS_ModuleStatus, (ZepDriverPath path, void* buffer, uint16_t length))                                     \
  X(QVS_ParallelRead, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length))                    \
  X(QVS_ParallelVerifyRead, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))  \
  X(QVS_ParallelVerifyWrite, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t)) \
  X(QVS_ParallelWrite, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length))                   \
  X(QVS_PathName, (ZepDriverPath path, char* text, uint32_t capacity))                                         \
  X(QVS_ProviderSpecificCommand, (ZepDriverPath path, QvsProviderCommand * block))                             \
  X(QVS_ReadControlArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))     \
  X(QVS_ReadFieldbusArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))    \
  X(QVS_ReadInArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))          \
  X(QVS_ReadOutArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))         \
  X(QVS_ReceiveMail, (ZepDriverPath path, QvsMailbox * mail, uint16_t timeoutMs))                              \
  X(QVS_ReleaseArea, (ZepDriverPath path, uint8_t area, uint16_t t))                                           \
  X(QVS_RequestArea, (ZepDriverPath path, uint8_t area, uint16_t t))                                           \
  X(QVS_Reset, (ZepDriverPath path, uint8_t mode, uint16_t t))                                                 \
  X(QVS_SelectPath, (int32_t pathId, ZepDriverPath * path))                                                    \
  X(QVS_SendMail, (ZepDriverPath path, const QvsMailbox* mail, uint16_t timeoutMs))                            \
  X(QVS_SetApplicationLed, (ZepDriverPath path, uint32_t led, uint8_t state))                                  \
  X(QVS_SetDpramSize, (ZepDriverPath path, uint16_t size))                                                     \
  X(QVS_UserSelectPath, (int32_t * pathId, ZepDriverPath * path))                                              \
  X(QVS_WriteControlArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))    \
  X(QVS_WriteFieldbusArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))   \
  X(QVS_WriteInArea, (ZepDriverPath path, uint16_t offset, void* buffer, uint16_t length, uint16_t t))

/* File names of the two libraries, looked for in qvmlink's own folder. */
#define ZEP_ROUTER_LIBRARY "libzeptprtr.so"
#define ZEP_DRIVER_LIBRARY "libzepqvs.so"

#ifdef __cplusplus
}
#endif

#endif /* ZEPMAKER_H */
