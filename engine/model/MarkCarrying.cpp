#include "model/MarkCarrying.h"

#include <algorithm>

#include "gsd/GsdLibrary.h"
#include "model/GsdAccess.h"
#include "model/KeptRules.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"

namespace pb {

std::vector<RuleBreak> CarriedStationBreaks(ModelEngine& engine, size_t judgedIn, const SlaveRecord& slave,
                                            size_t toSlot, uint32_t toAddress, bool sameMaster) {
  std::vector<RuleBreak> breaks;
  if (judgedIn >= engine.project.Masters.size()) return breaks;
  GsdLibraryEntry* entry = FindEntryByName(engine, slave.GSDFileName);
  if (entry == nullptr) return breaks;
  ReadGsdDetails(engine, *entry);
  AppendSlaveRuleBreaks(engine, judgedIn, engine.project.Masters[judgedIn], slave, *entry, breaks);
  std::erase_if(breaks, [&](const RuleBreak& b) {
    return b.station != static_cast<int32_t>(slave.Address) || (!sameMaster && (b.rule == "rate" || b.rule == "group"));
  });
  for (RuleBreak& b : breaks) {
    b.slot = static_cast<int32_t>(toSlot);
    b.station = static_cast<int32_t>(toAddress);
  }
  return breaks;
}

std::vector<RuleBreak> CarriedModuleBreaks(ModelEngine& engine, size_t slot, size_t position,
                                           const std::vector<int32_t>& positions) {
  if (slot >= engine.project.Masters.size() || position >= engine.project.Masters[slot].Slaves.size()) return {};
  const auto station = static_cast<int32_t>(engine.project.Masters[slot].Slaves[position].Address);
  std::vector<RuleBreak> breaks = KeptStationRuleBreaks(engine, slot, {position}, true);
  std::erase_if(breaks, [&](const RuleBreak& b) {
    return b.slot != static_cast<int32_t>(slot) || b.station != station || b.module < 1 ||
           static_cast<size_t>(b.module) > positions.size();
  });
  for (RuleBreak& b : breaks) b.module = positions[static_cast<size_t>(b.module - 1)];
  return breaks;
}

}  // namespace pb
