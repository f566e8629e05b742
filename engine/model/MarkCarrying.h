// A station moved or pasted carries its own marks: the rules it broke where it
// stood are not broken anew by the move, so that a marked station can be
// taken to a master system where it can be mended (away from a master system
// without its master's GSD file, say). Only what the move itself breaks (the
// target's rate or groups, a place in its memory, an address of its bus) is
// new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

// The rules `slave`, judged in master system `judgedIn` (0..15), breaks that
// it carries to master system `toSlot` at station address `toAddress`, placed
// there. Unless `sameMaster` (a station moved within its master system), the
// rules its master judges (the rate, the groups) are left out: the target
// judges them anew.
std::vector<RuleBreak> CarriedStationBreaks(ModelEngine& engine, size_t judgedIn, const SlaveRecord& slave,
                                            size_t toSlot, uint32_t toAddress, bool sameMaster);

}  // namespace pb
