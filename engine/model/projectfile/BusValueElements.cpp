// The values a MultiMasterDP bus has once (its profile, rate, HSA and
// Delta_TTR), as a load reads them: a master system of the bus whose element
// for one of them is missing takes the bus's, which another master system of
// the bus holds, with a note. Values the master systems hold differently are
// the project's rule to mark (BusRules.h): nobody knows which one was meant.
#include <array>
#include <string>

#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/MasterRecord.h"
#include "model/ProjectRules.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/ProjectFileState.h"

namespace pb::projectfile {

namespace {

struct BusElement {
  const char* name;
  int64_t (*get)(const MasterRecord&);
  void (*set)(MasterRecord&, int64_t);
};

const std::array<BusElement, kBusElementCount> kBusElements = {{
    {"Profile", [](const MasterRecord& m) -> int64_t { return m.Profile; },
     [](MasterRecord& m, int64_t v) { m.Profile = static_cast<uint32_t>(v); }},
    {"mRecord_Data_rate", [](const MasterRecord& m) -> int64_t { return m.Block.BaudRate; },
     [](MasterRecord& m, int64_t v) { m.Block.BaudRate = static_cast<uint8_t>(v); }},
    {"mRecord_HSA", [](const MasterRecord& m) -> int64_t { return m.Block.HSA; },
     [](MasterRecord& m, int64_t v) { m.Block.HSA = static_cast<uint8_t>(v); }},
    {"mRecord_Delta_TTR", [](const MasterRecord& m) -> int64_t { return m.Block.Delta_TTR; },
     [](MasterRecord& m, int64_t v) { m.Block.Delta_TTR = static_cast<uint32_t>(v); }},
}};

}  // namespace

uint8_t MissingBusElements(pugi::xml_node master) {
  uint8_t missing = 0;
  for (size_t i = 0; i < kBusElements.size(); ++i)
    if (!master.child(kBusElements[i].name)) missing = static_cast<uint8_t>(missing | (1u << i));
  return missing;
}

void ReadMissingBusValues(const std::array<MasterRecord*, 16>& slots, const std::array<bool, 16>& loaded,
                          const std::array<uint8_t, 16>& missing, LoadInfoList& loadInfo) {
  const auto used = [&](size_t i) { return slots[i] != nullptr && slots[i]->IsUsed(); };
  // A master system holds an element it read, or keeps from before the load.
  const auto holds = [&](size_t i, size_t element) {
    return used(i) && (!loaded[i] || (missing[i] & (1u << element)) == 0);
  };
  bool bus = false;
  for (size_t i = 0; i < slots.size(); ++i) bus = bus || (holds(i, 0) && slots[i]->Profile == kProfileMultiMasterDp);
  // The elements each master system read takes from its bus.
  std::array<uint8_t, 16> taken{};
  for (size_t i = 0; bus && i < slots.size(); ++i) {
    if (!used(i) || !loaded[i] || missing[i] == 0) continue;
    for (size_t e = 0; e < kBusElements.size(); ++e) {
      if ((missing[i] & (1u << e)) == 0) continue;
      // The first master system of the bus that holds it: master system 1
      // whenever it does, as a master added to the bus takes them.
      size_t from = 0;
      while (from < slots.size() && !(holds(from, e) && (e == 0 || slots[from]->Profile == kProfileMultiMasterDp)))
        ++from;
      if (from == slots.size()) continue;
      const BusElement& element = kBusElements[e];
      const int64_t value = element.get(*slots[from]);
      element.set(*slots[i], value);
      taken[i] = static_cast<uint8_t>(taken[i] | (1u << e));
      loadInfo.lines.push_back(MasterSystemText(i) + ", master: " + element.name + " is missing; it is read as " +
                               std::to_string(value) + ", what " + MasterSystemText(from) +
                               " holds for the bus they share under the bus profile " +
                               ProfileText(kProfileMultiMasterDp));
    }
  }
  // A profile or a rate no master system of the bus gives is what a master
  // system just added has, and said so, as every value a missing element
  // stands for is.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!used(i) || !loaded[i]) continue;
    const MasterRecord& master = *slots[i];
    if ((missing[i] & 1u) != 0 && (taken[i] & 1u) == 0)
      loadInfo.lines.push_back(MasterSystemText(i) + ", master: Profile is missing; it is read as " +
                               std::to_string(master.Profile) + " (" + ProfileText(master.Profile) + ")");
    if ((missing[i] & 2u) != 0 && (taken[i] & 2u) == 0)
      loadInfo.lines.push_back(MasterSystemText(i) + ", master: mRecord_Data_rate is missing; it is read as " +
                               std::to_string(master.Block.BaudRate) + " (" + RateText(master.Block.BaudRate) + ")");
  }
  // An HSA no master system of the bus gives is what the master system's
  // profile gives it (DP/FMS its table's), else the least its stations allow,
  // as a master system just added has: the record's own default, 0, is no
  // HSA, and would stand. (The single master's bus times give it the highest
  // station address as well: it is read as that, and said so, as every HSA
  // missing is, rather than as a 0 the bus times then change.)
  constexpr size_t kHsa = 2;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!used(i) || !loaded[i] || (missing[i] & (1u << kHsa)) == 0 || (taken[i] & (1u << kHsa)) != 0) continue;
    MasterRecord& master = *slots[i];
    const bool table = master.Profile == kProfileDpFmsMaster && master.Block.BaudRate < DPFMSMasterBusParameters.size();
    master.Block.HSA = table ? DPFMSMasterBusParameters[master.Block.BaudRate].HSA : master.GetHighestAddress();
    loadInfo.lines.push_back(MasterSystemText(i) + ", master: mRecord_HSA is missing; it is read as " +
                             std::to_string(master.Block.HSA) + ", " +
                             (table ? "the HSA of the bus profile " + ProfileText(kProfileDpFmsMaster)
                                    : std::string("the highest station address of the master system")));
  }
}

}  // namespace pb::projectfile
