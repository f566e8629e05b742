// How the program's heap treats memory it has freed.
#pragma once

// Keeps freed heap memory for the next use instead of handing it back to the
// system at once. Opening a large project parses it in pieces, each of which
// takes and frees megabytes; handed back and taken again, every page of them
// is fresh memory again, which on some (virtual) machines costs more than the
// parse itself. Called once, before anything is loaded.
void KeepFreedHeapForReuse();

// Hands the heap memory that is free now back to the system, from every
// thread's arena: after a long piece of work on worker threads (the layout
// of a report) that the user ended or that is done, its memory is not kept
// for a next time that may never come. Includes GiveThreadHeapBack for the
// calling thread.
void GiveFreedHeapBack();

// Hands back the free memory at the top of the calling thread's own arena.
// The C library gives that back only from a free() into the arena, and not
// while KeepFreedHeapForReuse keeps it; a trim from another thread leaves it.
// Each worker thread calls it as its work ends: what its work freed would
// otherwise stay with its arena after the thread has gone.
void GiveThreadHeapBack();

// While one lives, what is freed goes back to the system as it is freed,
// from every thread's arena, and the free pages of every arena when it ends:
// the release of a large piece of work whose memory worker threads took (the
// text of a report, made on a thread that has ended), which no thread of
// those arenas is left to hand back.
class HeapGivenBackAsFreed {
 public:
  HeapGivenBackAsFreed();
  ~HeapGivenBackAsFreed();
  HeapGivenBackAsFreed(const HeapGivenBackAsFreed&) = delete;
  HeapGivenBackAsFreed& operator=(const HeapGivenBackAsFreed&) = delete;
};
