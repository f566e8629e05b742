/* Engine frame: set-up, exit, error state, version texts and the whole text of
 * an answer that did not fit. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_FRAME_H
#define PBCORE_EXPORTS_FRAME_H

#define PBCORE_FRAME_FUNCTIONS(X)                                                                  \
  X(PBCORE_Setup, (PbcoreText * text))                                                             \
  X(PBCORE_Exit, (void))                                                                           \
  X(PBCORE_GetExtErrorInfo, (int32_t * commLogWritten, int32_t * extErrorCode, PbcoreText * text)) \
  X(PBCORE_GetVersionInfoForDLL, (PbcoreText * text))                                              \
  X(PBCORE_GetWholeAnswer, (PbcoreText * text))

#endif
