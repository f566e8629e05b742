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
// for a next time that may never come.
void GiveFreedHeapBack();
