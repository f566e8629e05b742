// The rules of a master system's bus: the station addresses the master
// systems of one MultiMasterDP bus share, and the total token rotation time
// the master's record holds. Held like the other rules of ProjectRules.h.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

class MasterRecord;

// The total of mRecord_Delta_TTR and mRecord_TTR a master's record can send.
inline constexpr int64_t kTotalTtrLast = 16776960;

// The station addresses (masters' and slaves') of the used master systems
// other than `slot` that share its bus: all of them while a master system has
// the MultiMasterDP profile, none otherwise. `owner[a]` is the first master
// system (0..15) holding address a, `engine` the one they were read from
// (a reason names the owner as the program does).
struct BusAddresses {
  std::bitset<128> taken;
  std::vector<int8_t> owner = std::vector<int8_t>(128, -1);
  const ModelEngine* engine = nullptr;
};
BusAddresses OtherBusAddresses(const ModelEngine& engine, size_t slot);

// The master's rules of its bus, appended to `out`: its own address taken by
// another master system of its bus, and a total TTR past kTotalTtrLast.
void AppendMasterBusBreaks(size_t slot, const MasterRecord& master, const BusAddresses& others,
                           std::vector<RuleBreak>& out);

// A slave at an address another master system of its bus holds.
void AppendStationBusBreaks(size_t slot, const SlaveRecord& slave, const BusAddresses& others,
                            std::vector<RuleBreak>& out);

}  // namespace pb
