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
// they were; its own parameter bytes, each module's parameter bytes and its
// tags are answered apart, each asked again when what it reads changed (and
// a module found clean answers for one of the same content elsewhere); the
// memory places per master system with the places and lengths of its modules. The
// master's own rules and those between master systems are found afresh each
// time (they read a few fields of each master). A rule added to a station
// reads only the station, its entry and the master's block, or it goes with
// the master's rules; one that reads more must be added to what the kept
// answer is checked against (KeptStation in ProjectRules.cpp).
std::vector<RuleBreak> KeptMasterSystemRuleBreaks(ModelEngine& engine, size_t slot);

// The part of KeptMasterSystemRuleBreaks that the slaves at `positions` (in
// the master's Slaves; those past its end left out) answer, with the
// master's own rules, those between master systems and (with `places`) the
// modules' places, in the same order: all that a change of those slaves
// alone can break anew. The other stations' answers read only themselves,
// their GSD files and the master's parameter block.
std::vector<RuleBreak> KeptStationRuleBreaks(ModelEngine& engine, size_t slot, std::vector<size_t> positions,
                                             bool places);

// Whether the kept answers of every master system equal those found afresh.
bool KeptRuleBreaksAreFresh(ModelEngine& engine);

// With `on`, every kept answer is compared with the fresh one, and every
// change held to the rules of the stations it touched is judged again by all
// the rules of its master systems; a difference ends the process.
void CheckKeptRuleBreaks(ModelEngine& engine, bool on);

}  // namespace pb
