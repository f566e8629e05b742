/* Exports of the engine's gsd family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_GSD_H
#define PBCORE_EXPORTS_GSD_H

/* Lists the engine's calls on GSD files as X(name, parameter list) entries, which PBCORE_FUNCTIONS
   pastes into its own list, so an entry added here is also declared by pbcore.h.
   PBCORE_GetGSDProperty names no file and so depends on a selection made earlier. The First calls
   start a walk that the matching Next calls continue. */
#define PBCORE_GSD_FUNCTIONS(X)                                             \
  X(PBCORE_Install, (PbcoreText * text))                                    \
  X(PBCORE_DeInstall, (PbcoreText * text))                                  \
  X(PBCORE_DeInstallAll, (void))                                            \
  X(PBCORE_GetFirstProjectGSDName, (PbcoreText * text))                     \
  X(PBCORE_GetNextProjectGSDName, (PbcoreText * text))                      \
  X(PBCORE_SetCurrentGSD_GetTreeViewPath, (PbcoreText * text))              \
  X(PBCORE_GetGSDProperty, (int32_t propertyId, PbcoreText * text))         \
  X(PBCORE_GetGSDFirstModuleName, (int32_t withCfgData, PbcoreText * text)) \
  X(PBCORE_GetGSDNextModuleName, (int32_t withCfgData, PbcoreText * text))  \
  X(PBCORE_SearchGSDIdx, (int32_t identNumber, PbcoreText * text))          \
  X(PBCORE_GetGSDCutNames, (PbcoreText * text))

#endif
