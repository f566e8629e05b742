/* Exports of the engine's online family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_ONLINE_H
#define PBCORE_EXPORTS_ONLINE_H

#define PBCORE_ONLINE_FUNCTIONS(X)

#endif
