// A station held to its installed GSD file as the file stands now: the
// modules it defines, their configuration bytes, the parameter bytes the
// station sends and the values they hold. A project outlives the GSD files
// it was made with; a station the file no longer describes is marked here.
#pragma once

#include <cstddef>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

// The rules `slave` of master system `slot` breaks against `entry` (its
// details read), appended to `out`.
void AppendGsdConformanceBreaks(ModelEngine& engine, size_t slot, const SlaveRecord& slave, GsdLibraryEntry& entry,
                                std::vector<RuleBreak>& out);

}  // namespace pb
