#include "model/BusRules.h"

#include <string>

#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "pbcore.h"

namespace pb {

namespace {

std::string ClashText(int32_t address, const BusAddresses& others) {
  return "station address " + std::to_string(address) + " is held in " +
         MasterSystemName(*others.engine, static_cast<size_t>(others.owner[static_cast<size_t>(address)])) +
         " too, and the master systems share one bus under the bus profile Multi-master DP";
}

// The element the clash reads, which the load note names after the reason.
constexpr const char* kClashElements = "Profile 2";

}  // namespace

BusAddresses OtherBusAddresses(const ModelEngine& engine, size_t slot) {
  BusAddresses others;
  others.engine = &engine;
  const ProjectState& project = engine.project;
  if (!AnyMultiMaster(project)) return others;
  for (size_t i = 0; i < project.Masters.size(); ++i) {
    const MasterRecord& master = project.Masters[i];
    if (i == slot || !master.IsUsed()) continue;
    const auto take = [&](uint32_t address) {
      if (address >= others.taken.size() || others.taken[address]) return;
      others.taken[address] = true;
      others.owner[address] = static_cast<int8_t>(i);
    };
    take(master.Block.StationAddress);
    for (const SlaveRecord& slave : master.Slaves) take(slave.Address);
  }
  return others;
}

void AppendMasterBusBreaks(size_t slot, const MasterRecord& master, const BusAddresses& others,
                           std::vector<RuleBreak>& out) {
  const auto at = static_cast<int32_t>(slot);
  const uint32_t address = master.Block.StationAddress;
  if (address < others.taken.size() && others.taken[address]) {
    out.push_back({at, kMasterStation, 0, "bus-address", PBCORE_ERR_ADDRESS_USED,
                   "master: " + ClashText(static_cast<int32_t>(address), others)});
    out.back().elements = kClashElements;
  }
  const int64_t total = int64_t{master.Block.Delta_TTR} + int64_t{master.Block.TTR};
  if (total > kTotalTtrLast) {
    out.push_back({at, kMasterStation, 0, "total-ttr", PBCORE_ERR_GENERAL,
                   "master: Delta Ttr " + std::to_string(master.Block.Delta_TTR) + " and Ttr " +
                       std::to_string(master.Block.TTR) + " make a total Ttr of " + std::to_string(total) +
                       " bit times, past the " + std::to_string(kTotalTtrLast) + " a master's record holds"});
    out.back().elements = "mRecord_Delta_TTR, mRecord_TTR";
  }
}

void AppendStationBusBreaks(size_t slot, const SlaveRecord& slave, const BusAddresses& others,
                            std::vector<RuleBreak>& out) {
  const uint32_t address = slave.Address;
  if (address >= others.taken.size() || !others.taken[address]) return;
  const auto station = static_cast<int32_t>(address);
  out.push_back({static_cast<int32_t>(slot), station, 0, "bus-address", PBCORE_ERR_ADDRESS_USED,
                 StationText(station) + ": " + ClashText(station, others)});
  out.back().elements = kClashElements;
}

}  // namespace pb
