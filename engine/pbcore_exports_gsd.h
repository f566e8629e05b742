/* Exports of the engine's gsd family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_GSD_H
#define PBCORE_EXPORTS_GSD_H

#define PBCORE_GSD_FUNCTIONS(X)

#endif
