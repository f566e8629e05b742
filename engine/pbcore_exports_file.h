/* Exports of the engine's file family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_FILE_H
#define PBCORE_EXPORTS_FILE_H

#define PBCORE_FILE_FUNCTIONS(X)

#endif
