#include "services/HeapTuning.h"

#include <cstdlib>  // names the C library (__GLIBC__) before it is asked for

#if defined(__GLIBC__)
#include <malloc.h>

#include <mutex>
#endif

#if defined(__GLIBC__)
namespace {

// The C library trims an arena's top, when a free() reaches it, down to its
// threshold: KeepFreedHeapForReuse raises that for the whole program, and
// the hand-backs lower it for as long as they run.
struct Threshold {
  std::mutex mutex;
  int kept = 0;     // KeepFreedHeapForReuse's; 0 while the heap is not tuned
  int lowered = 0;  // hand-backs running
};

Threshold& TheThreshold() {
  static Threshold threshold;
  return threshold;
}

// What an arena keeps at its top while it is handed back: the C library's
// own default.
constexpr int kTrimmedTop = 128 << 10;

void Lower() {
  Threshold& t = TheThreshold();
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (t.lowered++ == 0 && t.kept > 0) mallopt(M_TRIM_THRESHOLD, kTrimmedTop);
}

void Restore() {
  Threshold& t = TheThreshold();
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (--t.lowered == 0 && t.kept > 0) mallopt(M_TRIM_THRESHOLD, t.kept);
}

// A block from the calling thread's arena (below the mapping threshold),
// large enough that its free() has the arena trimmed. Taken and freed through
// volatile pointers: the compiler may not drop a block it sees unused.
constexpr size_t kNudgeBytes = 256 << 10;
void* (*volatile g_allocate)(size_t) = std::malloc;
void (*volatile g_release)(void*) = std::free;

void TrimThreadArena() {
  // Freed, the block joins the free memory at the arena's top, and the arena
  // gives back what lies above the lowered threshold.
  g_release(g_allocate(kNudgeBytes));
}

}  // namespace
#endif

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
  // The pieces of a project file are parsed one after another into about as
  // much memory each: the heap keeps that much at its top, and blocks up to
  // the size of a piece come from the heap rather than from a mapping of
  // their own, which would be fresh memory on every use.
  constexpr int kKeptAtTop = 64 << 20;
  constexpr int kMappedFrom = 32 << 20;
  Threshold& t = TheThreshold();
  const std::lock_guard<std::mutex> lock(t.mutex);
  t.kept = kKeptAtTop;
  if (t.lowered == 0) mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
#endif
}

void GiveThreadHeapBack() {
#if defined(__GLIBC__)
  Lower();
  TrimThreadArena();
  Restore();
#endif
}

void GiveFreedHeapBack() {
#if defined(__GLIBC__)
  // Threads that end their work together (the report's writer and its layout
  // threads) hand back one after another: the C library sets its heap up on
  // the first trim where nothing has taken memory through it yet (a sanitizer
  // build), and two first trims at once walk a list of arenas not yet made.
  static std::mutex trimming;
  Lower();
  TrimThreadArena();
  {
    const std::lock_guard<std::mutex> lock(trimming);
    // The free pages inside every arena, and the top of the main one.
    malloc_trim(0);
  }
  Restore();
#endif
}

HeapGivenBackAsFreed::HeapGivenBackAsFreed() {
#if defined(__GLIBC__)
  Lower();
#endif
}

HeapGivenBackAsFreed::~HeapGivenBackAsFreed() {
#if defined(__GLIBC__)
  GiveFreedHeapBack();
  Restore();
#endif
}
