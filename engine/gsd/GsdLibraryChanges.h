// A count of the changes of the GSD library (an entry installed, removed, the
// library emptied): what was found of an entry stays true while it is the same.
#pragma once

#include <cstdint>

namespace pb {

uint64_t GsdLibraryChangeCount();
void NoteGsdLibraryChange();

}  // namespace pb
