#include "services/HeapTuning.h"

#include <cstdlib>  // names the C library (__GLIBC__) before it is asked for

#if defined(__GLIBC__)
#include <malloc.h>

#include <mutex>
#endif

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
  // The pieces of a project file are parsed one after another into about as
  // much memory each: the heap keeps that much at its top, and blocks up to
  // the size of a piece come from the heap rather than from a mapping of
  // their own, which would be fresh memory on every use.
  constexpr int kKeptAtTop = 64 << 20;
  constexpr int kMappedFrom = 32 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
#endif
}

void GiveFreedHeapBack() {
#if defined(__GLIBC__)
  // Threads that end their work together (the report's writer and its layout
  // threads) hand back one after another: the C library sets its heap up on
  // the first trim where nothing has taken memory through it yet (a sanitizer
  // build), and two first trims at once walk a list of arenas not yet made.
  static std::mutex trimming;
  const std::lock_guard<std::mutex> lock(trimming);
  malloc_trim(0);
#endif
}
