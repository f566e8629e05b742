/*
 * Judges a slave by the station rules of one master system and readdresses the breaks found to its
 * new place; without a master slot or a GSD entry to judge by, the answer is empty.
 */
#include "model/MarkCarrying.h"

#include <algorithm>

#include "gsd/GsdLibrary.h"
#include "model/GsdAccess.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"

namespace pb {

std::vector<RuleBreak> CarriedStationBreaks(ModelEngine& engine, size_t judgedIn, const SlaveRecord& slave,
                                            size_t toSlot, uint32_t toAddress, bool sameMaster) {
  std::vector<RuleBreak> breaks;
  if (judgedIn >= engine.project.Masters.size()) return breaks;
  GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
  if (entry == nullptr) return breaks;
  ReadGsdDetails(engine, *entry);
  AppendSlaveRuleBreaks(engine, judgedIn, engine.project.Masters[judgedIn], slave, *entry, breaks);
  // Must run before the loop below: it compares with the slave's old address, which the loop
  // overwrites.
  std::erase_if(breaks, [&](const RuleBreak& b) {
    return b.station != static_cast<int32_t>(slave.Address) || (!sameMaster && (b.rule == "rate" || b.rule == "group"));
  });
  for (RuleBreak& b : breaks) {
    b.slot = static_cast<int32_t>(toSlot);
    b.station = static_cast<int32_t>(toAddress);
  }
  return breaks;
}

}  // namespace pb
