// The rules' answers as the changes held to them ask them: found again only
// for what changed since they were last asked.
#pragma once

#include <cstddef>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

// The same answer as MasterSystemRuleBreaks, found again only for what
// changed since it was last asked: each station's answer is kept with the
// station as it stood, its GSD file's entry (and the library's changes) and
// the master's parameter block, and given again while all of them are as
// they were; a module's parameter bytes are kept per module; the memory
// places per master system with the places and lengths of its modules. The
// master's own rules and those between master systems are found afresh each
// time (they read a few fields of each master). A rule added to a station
// reads only the station, its entry and the master's block, or it goes with
// the master's rules; one that reads more must be added to what the kept
// answer is checked against (KeptStation in ProjectRules.cpp).
std::vector<RuleBreak> KeptMasterSystemRuleBreaks(ModelEngine& engine, size_t slot);

// Whether the kept answers of every master system equal those found afresh.
bool KeptRuleBreaksAreFresh(ModelEngine& engine);

// With `on`, every kept answer is compared with the fresh one, and a
// difference ends the process.
void CheckKeptRuleBreaks(bool on);

}  // namespace pb
