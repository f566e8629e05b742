// Symbol visibility of the station picture library. The whole tree builds with hidden visibility; only what
// carries this mark is part of libnodeglyph.so's interface.
#pragma once

#define NODEGLYPH_EXPORT __attribute__((visibility("default")))
