#include "model/GsdConformance.h"

#include <string>

#include "gsd/GsdLibraryEntry.h"
#include "model/SlaveRecord.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb {

void AppendGsdConformanceBreaks(ModelEngine& /*engine*/, size_t slot, const SlaveRecord& slave,
                                GsdLibraryEntry& /*entry*/, std::vector<RuleBreak>& out) {
  const auto station = static_cast<int32_t>(slave.Address);
  for (size_t i = 0; i < slave.Modules.size(); ++i) {
    const ModuleRecord& module = slave.Modules[i];
    // A named module sends its configuration bytes; without them the station
    // is configured with fewer identifiers than its module list shows.
    if (!module.Name.empty() && module.CfgData.empty())
      out.push_back({static_cast<int32_t>(slot), station, static_cast<int32_t>(i + 1), "cfg", PBCORE_ERR_GENERAL,
                     StationText(station) + ", module " + std::to_string(i + 1) + " \"" + ValueAsGiven(module.Name) +
                         "\": CfgData is empty: a module sends at least one configuration byte"});
  }
}

}  // namespace pb
