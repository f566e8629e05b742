/* Exports of the engine's model family. Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_MODEL_H
#define PBCORE_EXPORTS_MODEL_H

#define PBCORE_MODEL_FUNCTIONS(X)

#endif
