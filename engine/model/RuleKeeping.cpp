#include "model/RuleKeeping.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "gsd/GsdLibraryEntry.h"
#include "model/MasterRecord.h"
#include "model/KeptRules.h"
#include "model/ModelEngine.h"

namespace pb {

struct ModelSnapshot::State {
  struct Master {
    MasterRecord head;  // without its slaves
    uint32_t checksum = 0;
    bool kept = false;  // a slot neither in use nor named is not
    std::optional<std::vector<SlaveRecord>> slaves;  // of the master systems named
  };
  std::optional<OneSlave> only;
  SlaveRecord onlySlave;
  std::vector<Master> masters;
  SlaveRecord clipboardSlave;
  bool clipboardFilled = false;
  GroupSnapshot groups;
  int32_t currentMaster = 0;
  int32_t currentSlave = 0;
  int32_t slaveWalkMaster = 0;
  int32_t slaveWalkPos = 0;
  ModuleListKind currentModuleList = ModuleListKind::SlaveModules;
  UserPrmEditState userPrm;
  TagCursor tags;
  std::vector<uint32_t> useCounts;
  int32_t currentGsd = -1;
  int32_t moduleListGsd = -1;
  int32_t gsdModuleEnumerator = 0;
};

namespace {

// A copy of the master without its slaves, which stay where they are.
MasterRecord HeadOf(MasterRecord& master) {
  std::vector<SlaveRecord> slaves;
  std::swap(slaves, master.Slaves);
  MasterRecord head = master;
  std::swap(slaves, master.Slaves);
  return head;
}

}  // namespace

ModelSnapshot::ModelSnapshot(ModelEngine& engine, const std::vector<size_t>& slots, std::optional<OneSlave> only)
    : engine_(engine), state_(std::make_unique<State>()) {
  ProjectState& project = engine.project;
  State& s = *state_;
  if (only && (only->slot >= project.Masters.size() || only->position >= project.Masters[only->slot].Slaves.size()))
    only.reset();
  s.only = only;
  s.masters.resize(project.Masters.size());
  for (size_t i = 0; i < project.Masters.size(); ++i) {
    MasterRecord& master = project.Masters[i];
    const bool named = std::find(slots.begin(), slots.end(), i) != slots.end();
    if (!named && !master.IsUsed()) continue;
    // A change of one slave's properties touches no other master system.
    if (only && only->slot != i) continue;
    State::Master& kept = s.masters[i];
    kept.head = HeadOf(master);
    kept.checksum = master.UINT32ChkSum;
    kept.kept = true;
    if (only && only->slot == i)
      s.onlySlave = master.Slaves[only->position];
    else if (named)
      kept.slaves = master.Slaves;
  }
  s.clipboardSlave = project.ClipboardSlave;
  s.clipboardFilled = project.ClipboardFilled;
  s.groups = project.Groups;
  s.currentMaster = project.CurrentMaster;
  s.currentSlave = project.CurrentSlave;
  s.slaveWalkMaster = project.SlaveWalkMaster;
  s.slaveWalkPos = project.SlaveWalkPos;
  s.currentModuleList = project.CurrentModuleList;
  s.userPrm = project.userPrm;
  s.tags = project.tags;
  s.useCounts.reserve(engine.gsd.GsdLibrary.size());
  for (const GsdLibraryEntry& entry : engine.gsd.GsdLibrary) s.useCounts.push_back(entry.ProjectUseCount);
  s.currentGsd = engine.gsd.CurrentGsdIndex;
  s.moduleListGsd = engine.gsd.ModuleListGsdIndex;
  s.gsdModuleEnumerator = engine.gsd.GsdModuleEnumerator;
}

ModelSnapshot::~ModelSnapshot() = default;

void ModelSnapshot::Restore() {
  // What the master systems held since the snapshot goes with the snapshot.
  SwapMasters();
  ProjectState& project = engine_.project;
  State& s = *state_;
  project.ClipboardSlave = std::move(s.clipboardSlave);
  project.ClipboardFilled = s.clipboardFilled;
  project.Groups = std::move(s.groups);
  project.CurrentMaster = s.currentMaster;
  project.CurrentSlave = s.currentSlave;
  project.SlaveWalkMaster = s.slaveWalkMaster;
  project.SlaveWalkPos = s.slaveWalkPos;
  project.CurrentModuleList = s.currentModuleList;
  project.userPrm = std::move(s.userPrm);
  project.tags = std::move(s.tags);
  // The library itself is not changed by a change of the project.
  std::vector<GsdLibraryEntry>& library = engine_.gsd.GsdLibrary;
  for (size_t i = 0; i < library.size() && i < s.useCounts.size(); ++i) library[i].ProjectUseCount = s.useCounts[i];
  engine_.gsd.CurrentGsdIndex = s.currentGsd;
  engine_.gsd.ModuleListGsdIndex = s.moduleListGsd;
  engine_.gsd.GsdModuleEnumerator = s.gsdModuleEnumerator;
}

void ModelSnapshot::SwapMasters() {
  ProjectState& project = engine_.project;
  State& s = *state_;
  for (size_t i = 0; i < s.masters.size(); ++i) {
    State::Master& kept = s.masters[i];
    if (!kept.kept) continue;
    MasterRecord& master = project.Masters[i];
    State::Master live{HeadOf(master), master.UINT32ChkSum, true, std::nullopt};
    if (kept.slaves) live.slaves = std::move(master.Slaves);
    std::vector<SlaveRecord> slaves = kept.slaves ? std::move(*kept.slaves) : std::move(master.Slaves);
    master = std::move(kept.head);
    master.UINT32ChkSum = kept.checksum;
    master.Slaves = std::move(slaves);
    kept = std::move(live);
  }
  if (s.only) {
    // A change of one slave's properties adds and removes none.
    std::vector<SlaveRecord>& slaves = project.Masters[s.only->slot].Slaves;
    if (s.only->position >= slaves.size()) {
      std::fprintf(stderr, "a change of one slave changed the number of slaves\n");
      std::abort();
    }
    std::swap(slaves[s.only->position], s.onlySlave);
  }
}

std::vector<size_t> ChangedSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers) {
  std::vector<size_t> slots;
  const auto add = [&slots](int64_t slot) {
    if (slot < 0 || slot >= int64_t{kMasterSlotCount}) return;
    if (std::find(slots.begin(), slots.end(), static_cast<size_t>(slot)) == slots.end())
      slots.push_back(static_cast<size_t>(slot));
  };
  for (const int32_t number : numbers) add(int64_t{number} - 1);
  add(engine.project.CurrentMaster);
  return slots;
}

std::vector<size_t> BusSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers, bool profileChange) {
  std::vector<size_t> slots = ChangedSlots(engine, numbers);
  const auto& masters = engine.project.Masters;
  const bool shared = profileChange || std::any_of(masters.begin(), masters.end(), [](const MasterRecord& m) {
                        return m.IsUsed() && m.Profile == kProfileMultiMasterDp;
                      });
  if (!shared) return slots;
  for (size_t i = 0; i < masters.size(); ++i)
    if (masters[i].IsUsed() && std::find(slots.begin(), slots.end(), i) == slots.end()) slots.push_back(i);
  return slots;
}

namespace {

bool g_rulesAside = false;

}  // namespace

void SetRulesAsideForMeasurement(bool aside) { g_rulesAside = aside; }

RuleKeeper::RuleKeeper(ModelEngine& engine, std::vector<size_t> slots, std::optional<OneSlave> only)
    : engine_(engine), slots_(std::move(slots)), only_(only) {
  if (!g_rulesAside) snapshot_.emplace(engine, slots_, only);
}

int32_t RuleKeeper::Finish(int32_t result, bool trial) {
  // A call's own refusal is its own: it stored nothing, and moved the cursors
  // it names (the reference's cursor table).
  if (result < 0 || !snapshot_) return result;
  std::vector<RuleBreak> after;
  for (const size_t slot : slots_) {
    std::vector<RuleBreak> breaks = KeptMasterSystemRuleBreaks(engine_, slot);
    after.insert(after.end(), std::make_move_iterator(breaks.begin()), std::make_move_iterator(breaks.end()));
  }
  // What was broken before is asked only when something is broken now: a
  // project that keeps its rules (the most) pays for one look.
  if (!after.empty()) {
    std::vector<RuleBreak> before;
    snapshot_->SwapMasters();
    for (const size_t slot : slots_) {
      std::vector<RuleBreak> breaks = KeptMasterSystemRuleBreaks(engine_, slot);
      before.insert(before.end(), std::make_move_iterator(breaks.begin()), std::make_move_iterator(breaks.end()));
    }
    snapshot_->SwapMasters();
    before.insert(before.end(), carried_.begin(), carried_.end());
    for (const RuleBreak& broken : after) {
      if (broken.rule == kGsdNotInstalledRule) continue;  // the library's doing, not the change's
      if (std::any_of(before.begin(), before.end(), [&](const RuleBreak& b) { return b.SameRule(broken); }))
        continue;
      snapshot_->Restore();
      engine_.error.SetText(MasterSystemText(static_cast<size_t>(broken.slot)) + ", " + broken.reason);
      return broken.code;
    }
  }
  if (trial) {
    snapshot_->Restore();
    return result;
  }
  // Freeing a module that shared its bytes with another freed the other's
  // too. A change of one slave's properties moves no module.
  if (!only_)
    for (const size_t slot : slots_) RebuildDprMaps(engine_.project.Masters[slot]);
  return result;
}

}  // namespace pb
