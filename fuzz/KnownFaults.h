// Faults of the engine that the call sequences find on their newer roads
// and that are being mended elsewhere: until those mends are merged, a
// sequence that fails with one of them is counted under its name rather than
// failed, by the interface test and the fuzz target alike. Each entry is as
// narrow as the fault: its kind of fault, what the fault's details name, and
// the road that reached it. Remove an entry when its mend is in (the test
// then fails where the mend falls short); TRELLAN_CALLS_KNOWN=fail turns
// the whole list off.
#pragma once

#include "CallSequences.h"

namespace calls {

// The name of the known fault `run` ended with; nullptr for none (or a fault
// no entry covers, or the list turned off).
const char* KnownUntilMerged(const Run& run);

}  // namespace calls
