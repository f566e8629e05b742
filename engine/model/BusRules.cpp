#include "model/BusRules.h"

#include <array>
#include <string>

#include "model/BaudRates.h"
#include "model/MasterProperties.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/ValueChecks.h"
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

// The values a MultiMasterDP bus has once, as the master's GETs answer them:
// every master system of the bus runs it with them, so a master system that
// holds another (a file edited by hand) leaves the user to say which is meant.
struct BusValue {
  const char* element;  // the project file's element
  const char* what;     // the master dialog's word
  int64_t (*value)(const MasterRecord&);
  std::string (*text)(int64_t);
  bool followsProfile;
};

std::string NumberText(int64_t value) {
  return std::to_string(value);
}

std::string ListedOrNumber(const std::string& listed, int64_t value) {
  return listed.empty() ? std::to_string(value) : listed;
}

const std::array<BusValue, 4> kBusValues = {{
    {"Profile", "bus profile", [](const MasterRecord& m) -> int64_t { return m.Profile; },
     [](int64_t v) { return ListedOrNumber(ProfileText(static_cast<uint32_t>(v)), v); }, false},
    {"mRecord_Data_rate", "baud rate", [](const MasterRecord& m) -> int64_t { return m.Block.BaudRate; },
     [](int64_t v) { return ListedOrNumber(RateText(static_cast<uint32_t>(v)), v); }, false},
    {"mRecord_HSA", "HSA", [](const MasterRecord& m) -> int64_t { return GetMasterBusParameters(m)[kHsaField]; },
     NumberText, true},
    {"mRecord_Delta_TTR", "Delta Ttr", [](const MasterRecord& m) -> int64_t { return GetMasterBusParameters(m)[8]; },
     NumberText, true},
}};

// The bus values of `master` that another master system of its bus holds
// otherwise: one mark on each master system of the bus, naming the values
// and the master systems that hold the others. One SET under the profile
// MultiMasterDP (rate, HSA, bus parameters, the profile) sets it for all.
void AppendBusValueBreaks(const ModelEngine& engine, size_t slot, const MasterRecord& master,
                          std::vector<RuleBreak>& out) {
  const auto& masters = engine.project.Masters;
  std::string differ;
  std::string elements;
  uint64_t members = 0;
  for (size_t v = 0; v < kBusValues.size(); ++v) {
    const BusValue& value = kBusValues[v];
    const int64_t mine = value.value(master);
    std::string others;
    for (size_t j = 0; j < masters.size(); ++j) {
      if (j == slot || !masters[j].IsUsed()) continue;
      // Beside another profile the HSA and Delta Ttr follow the profile (its
      // stations, its rate's row): the profile is what differs.
      if (value.followsProfile && masters[j].Profile != master.Profile) continue;
      const int64_t theirs = value.value(masters[j]);
      if (theirs == mine) continue;
      members |= uint64_t{1} << (v * kMasterSlotCount + j);
      others += ", " + value.text(theirs) + " in " + MasterSystemName(engine, j);
    }
    if (others.empty()) continue;
    differ += std::string(differ.empty() ? "" : "; ") + value.what + " " + value.text(mine) + " here" + others;
    elements += std::string(elements.empty() ? "" : ", ") + value.element;
  }
  if (differ.empty()) return;
  out.push_back({static_cast<int32_t>(slot), kMasterStation, 0, "bus-values", PBCORE_ERR_GENERAL,
                 "master: the master systems share one bus under the bus profile " +
                     ProfileText(kProfileMultiMasterDp) + ", which has one value of each, and hold different ones: " +
                     differ + "; a SET of the value under that profile sets it for every master system"});
  out.back().elements = elements;
  out.back().measure.members = members;
}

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
  if (others.engine != nullptr && AnyMultiMaster(others.engine->project))
    AppendBusValueBreaks(*others.engine, slot, master, out);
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
