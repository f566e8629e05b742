/* Exports of the engine's file family: the XML project file. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_FILE_H
#define PBCORE_EXPORTS_FILE_H

/* Told by PBCORE_LoadXML, on the calling thread, how far the load has come in
   thousandths, rising; 1000 once the load is over, whatever its answer. It
   must not call the engine. */
typedef void (*PbcoreLoadProgress)(void* context, int32_t permille);

#define PBCORE_FILE_FUNCTIONS(X)                     \
  X(PBCORE_SaveXML, (PbcoreText * text))             \
  X(PBCORE_LoadXML_GSDPath, (PbcoreText * text))     \
  X(PBCORE_LoadXML, (PbcoreText * text))             \
  X(PBCORE_LoadXML_GetLoadInfo, (PbcoreText * text)) \
  X(PBCORE_Project_Changed, (void))                  \
  X(PBCORE_ProjectFileChanged, (PbcoreText * text))  \
  X(PBCORE_SetLoadProgress, (PbcoreLoadProgress progress, void* context))

#endif
