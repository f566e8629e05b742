/* A stand-in link library for the engine's set-up tests. Which functions it
 * exports depends on the variant it is built as. */
#include <string.h>

#include "qvmlink.h"

QVS_API uint32_t QVS_SelectPath(int32_t pathId, QVS_PATH* path) {
  (void)pathId;
  if (path) *path = 0;
  return QVS_STATUS_NOT_SUPPORTED;
}
QVS_API uint32_t QVS_UserSelectPath(int32_t* pathId, QVS_PATH* path) {
  (void)pathId;
  if (path) *path = 0;
  return QVS_STATUS_NOT_SUPPORTED;
}
QVS_API uint32_t QVS_DestroyPath(QVS_PATH path) {
  (void)path;
  return 0;
}
QVS_API uint32_t QVS_SendMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs) {
  (void)path, (void)mail, (void)timeoutMs;
  return QVS_STATUS_NOT_SUPPORTED;
}
QVS_API uint32_t QVS_ReceiveMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs) {
  (void)path, (void)mail, (void)timeoutMs;
  return QVS_STATUS_TIMEOUT;
}

#ifndef FAKELINK_NO_PATHNAME
QVS_API uint32_t QVS_PathName(QVS_PATH path, char* text, uint32_t capacity) {
  (void)path;
  if (text && capacity > 0) text[0] = '\0';
  return 0;
}
#endif

#ifdef FAKELINK_KESTRA
/* Remembers the last identification call so the test can read it back. */
QVS_API int32_t FakeLink_KestraMode = -1;
QVS_API int32_t FakeLink_KestraValue = -1;
QVS_API char FakeLink_KestraText[256];

QVS_API int32_t Kestra_Identify(int32_t mode, int32_t value, void* address) {
  FakeLink_KestraMode = mode;
  FakeLink_KestraValue = value;
  if (address) {
    strncpy(FakeLink_KestraText, (const char*)address, sizeof FakeLink_KestraText - 1);
  }
  return 0;
}
#endif
