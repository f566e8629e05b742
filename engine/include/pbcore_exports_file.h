/* Exports of the engine's file family: the XML project file. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_FILE_H
#define PBCORE_EXPORTS_FILE_H

#define PBCORE_FILE_FUNCTIONS(X)                     \
  X(PBCORE_SaveXML, (PbcoreText * text))             \
  X(PBCORE_LoadXML_GSDPath, (PbcoreText * text))     \
  X(PBCORE_LoadXML, (PbcoreText * text))             \
  X(PBCORE_LoadXML_GetLoadInfo, (PbcoreText * text)) \
  X(PBCORE_Project_Changed, (void))

#endif
