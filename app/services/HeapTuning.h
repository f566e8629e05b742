// How the program's heap treats memory it has freed.
#pragma once

// Keeps freed heap memory for the next use instead of handing it back to the
// system at once. Opening a large project parses it in pieces, each of which
// takes and frees megabytes; handed back and taken again, every page of them
// is fresh memory again, which on some (virtual) machines costs more than the
// parse itself. Called once, before anything is loaded.
void KeepFreedHeapForReuse();
