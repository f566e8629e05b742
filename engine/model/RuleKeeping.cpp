#include "model/RuleKeeping.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gsd/GsdLibraryEntry.h"
#include "model/BusTimes.h"
#include "model/KeptRules.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"

namespace pb {

// The user parameters' undo copy, moved out of an edit state and back, so
// that the rest of the edit is copied without it.
struct UserPrmUndoCopy {
  explicit UserPrmUndoCopy(UserPrmEditState& edit)
      : module(std::move(edit.UserPrmUndoModule)),
        slave(std::move(edit.UserPrmUndoSlave)),
        breaks(std::move(edit.undoBreaks)) {}
  void PutBack(UserPrmEditState& edit) {
    edit.UserPrmUndoModule = std::move(module);
    edit.UserPrmUndoSlave = std::move(slave);
    edit.undoBreaks = std::move(breaks);
  }
  ModuleRecord module;
  SlaveRecord slave;
  std::vector<RuleBreak> breaks;
};

struct SnapshotState {
  struct Master {
    // Its fields but the slaves (the memory maps only with `maps`), for a slot kept.
    std::unique_ptr<MasterRecord> head;
    bool maps = true;
    // What goes with the checksum, which a copy of the head does not carry:
    // the checksum, its source, the files' values it was counted with and
    // its wait for a missing file. A change that is refused (one that takes
    // the slot anew, say) leaves the checksum's trust as it was.
    uint32_t checksum = 0;
    ChecksumBasis basis;
    std::optional<RecordsStandIn> records;
    bool kept = false;                               // a slot neither in use nor named is not
    std::optional<std::vector<SlaveRecord>> slaves;  // of the master systems named
    // A slot the change only appends slaves to: both states share the first
    // `prefix` slaves, and the other state's slaves after them are `tail`.
    bool appendOnly = false;
    size_t prefix = 0;
    std::vector<SlaveRecord> tail;
  };
  using ModuleTags = std::pair<std::vector<TagRecord>, std::vector<TagRecord>>;
  std::vector<OneSlave> only;
  SlavePart part = SlavePart::Whole;
  // Whole (Whole): the first `onlySlavesUsed`, as onlyFields.
  std::vector<SlaveRecord> onlySlaves;
  size_t onlySlavesUsed = 0;
  // Their own fields (OwnFields): the first `onlyFieldsUsed`; those after
  // them are kept from an earlier change, to be filled again.
  std::vector<SlaveFields> onlyFields;
  size_t onlyFieldsUsed = 0;
  std::vector<std::vector<ModuleTags>> onlyTags;  // each module's tags (Tags)
  // The one module (OneModule): the first `onlyModulesUsed`, as onlyFields.
  size_t module = 0;
  std::vector<ModuleRecord> onlyModules;
  size_t onlyModulesUsed = 0;
  std::vector<Master> masters;
  // The load notes then: a count of the bus times without a missing file
  // notes it (BusTimes.h), and a change undone took nothing.
  size_t loadNotes = 0;
  std::optional<SlaveRecord> clipboardSlave;  // kept by a change of whole master systems alone
  bool clipboardFilled = false;
  GroupSnapshot groups;  // kept by a change of whole master systems alone
  bool groupsKept = false;
  int32_t currentMaster = 0;
  int32_t currentSlave = 0;
  int32_t slaveWalkMaster = 0;
  int32_t slaveWalkPos = 0;
  ModuleListKind currentModuleList = ModuleListKind::SlaveModules;
  // The edits in progress a change may alter, each kept in a record filled
  // again from one change to the next; the parameters' undo copy only by a
  // change that takes it anew.
  UserPrmEditState userPrm;
  bool userPrmKept = false;
  bool userPrmUndoKept = false;
  TagCursor tags;
  bool tagsKept = false;
  std::vector<uint32_t> useCounts;
  int32_t currentGsd = -1;
  int32_t moduleListGsd = -1;
  int32_t gsdModuleEnumerator = 0;

  // Lets go of what a change kept; the records to be filled again stay.
  void Clear() {
    only.clear();
    part = SlavePart::Whole;
    onlySlavesUsed = 0;
    onlyFieldsUsed = 0;
    onlyModulesUsed = 0;
    onlyTags.clear();
    for (Master& master : masters) {
      master.kept = false;
      master.maps = true;
      master.checksum = 0;
      master.slaves.reset();
      master.appendOnly = false;
      master.prefix = 0;
      master.tail.clear();
    }
    clipboardSlave.reset();
    clipboardFilled = false;
    groupsKept = false;
    userPrmKept = false;
    userPrmUndoKept = false;
    tagsKept = false;
    useCounts.clear();
  }
};

void SnapshotStateDeleter::operator()(SnapshotState* state) const {
  delete state;
}

using State = SnapshotState;

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

ModelSnapshot::ModelSnapshot(ModelEngine& engine, const std::vector<size_t>& slots, const TouchedSlaves& touched)
    : engine_(engine), state_(std::move(engine.rules.spareSnapshot)) {
  if (!state_) state_.reset(new SnapshotState);
  ProjectState& project = engine.project;
  State& s = *state_;
  const std::vector<size_t>& appends = touched.appendsTo;
  for (const OneSlave& slave : touched.slaves)
    if (slave.slot < project.Masters.size() && slave.position < project.Masters[slave.slot].Slaves.size() &&
        std::find(s.only.begin(), s.only.end(), slave) == s.only.end())
      s.only.push_back(slave);
  const auto holdsOnly = [&s](size_t slot) {
    return std::any_of(s.only.begin(), s.only.end(), [slot](const OneSlave& o) { return o.slot == slot; });
  };
  const bool scoped = !s.only.empty() || !appends.empty();
  const bool sharedBus = AnyMultiMaster(project);
  s.masters.resize(project.Masters.size());
  for (size_t i = 0; i < project.Masters.size(); ++i) {
    MasterRecord& master = project.Masters[i];
    const bool named = std::find(slots.begin(), slots.end(), i) != slots.end();
    const bool appended = std::find(appends.begin(), appends.end(), i) != appends.end();
    if (!named && !appended && !master.IsUsed()) continue;
    // A change of named slaves touches no other master system, but for the
    // bus times a multi-master bus works out anew for every master on it.
    if (!s.only.empty() && !holdsOnly(i) && !sharedBus) continue;
    State::Master& kept = s.masters[i];
    // The memory maps change with the modules of the master's own slaves alone.
    kept.maps = !scoped || (touched.movesModules && (appended || holdsOnly(i)));
    if (!kept.head) kept.head = std::make_unique<MasterRecord>();
    kept.head->CopyHeadFrom(master, kept.maps);
    kept.checksum = master.UINT32ChkSum;
    kept.basis = master.Basis;
    kept.records = master.Wait.records;
    kept.kept = true;
    // A change that names its slaves or appends them leaves the others alone.
    if (appended) {
      kept.appendOnly = true;
      kept.prefix = master.Slaves.size();
    } else if (!scoped && named) {
      kept.slaves = master.Slaves;
    }
  }
  s.part = touched.part;
  s.module = touched.module;
  for (const OneSlave& o : s.only) {
    SlaveRecord& slave = project.Masters[o.slot].Slaves[o.position];
    switch (s.part) {
      case SlavePart::Whole:
        if (s.onlySlavesUsed < s.onlySlaves.size())
          s.onlySlaves[s.onlySlavesUsed] = slave;
        else
          s.onlySlaves.push_back(slave);
        ++s.onlySlavesUsed;
        break;
      case SlavePart::OwnFields:
        if (s.onlyFieldsUsed < s.onlyFields.size())
          s.onlyFields[s.onlyFieldsUsed] = slave;
        else
          s.onlyFields.push_back(slave);
        ++s.onlyFieldsUsed;
        break;
      case SlavePart::OneModule:
        if (s.module >= slave.Modules.size()) Broken("a change of one module names a module the slave does not have");
        if (s.onlyModulesUsed < s.onlyModules.size())
          s.onlyModules[s.onlyModulesUsed] = slave.Modules[s.module];
        else
          s.onlyModules.push_back(slave.Modules[s.module]);
        ++s.onlyModulesUsed;
        break;
      case SlavePart::Tags: {
        std::vector<State::ModuleTags>& tags = s.onlyTags.emplace_back();
        tags.reserve(slave.Modules.size());
        for (const ModuleRecord& module : slave.Modules)
          tags.emplace_back(module.m_InputTagList, module.m_OutputTagList);
        break;
      }
    }
  }
  // A change of named or appended slaves leaves the clipboard alone, and the
  // edits in progress but those it names.
  if (!scoped) {
    s.clipboardSlave = project.ClipboardSlave;
    s.clipboardFilled = project.ClipboardFilled;
  }
  if (!scoped || touched.touchesPrmEdit) {
    s.userPrmKept = true;
    s.userPrmUndoKept = !scoped || touched.touchesPrmUndo;
    if (s.userPrmUndoKept) {
      s.userPrm = project.userPrm;
    } else {
      UserPrmUndoCopy undo(project.userPrm);
      s.userPrm = project.userPrm;
      undo.PutBack(project.userPrm);
    }
  }
  if (!scoped || touched.touchesTagCursor) {
    s.tags = project.tags;
    s.tagsKept = true;
  }
  // Only the overview's opening, which no change is, takes the group snapshot.
  if (!scoped) {
    s.groups = project.Groups;
    s.groupsKept = true;
  }
  s.loadNotes = project.file.loadInfo.lines.size();
  s.currentMaster = project.CurrentMaster;
  s.currentSlave = project.CurrentSlave;
  s.slaveWalkMaster = project.SlaveWalkMaster;
  s.slaveWalkPos = project.SlaveWalkPos;
  s.currentModuleList = project.CurrentModuleList;
  s.useCounts.reserve(engine.gsd.GsdLibrary.size());
  for (const GsdLibraryEntry& entry : engine.gsd.GsdLibrary) s.useCounts.push_back(entry.ProjectUseCount);
  s.currentGsd = engine.gsd.CurrentGsdIndex;
  s.moduleListGsd = engine.gsd.ModuleListGsdIndex;
  s.gsdModuleEnumerator = engine.gsd.GsdModuleEnumerator;
}

ModelSnapshot::~ModelSnapshot() {
  // The records serve the next change.
  state_->Clear();
  if (!engine_.rules.spareSnapshot) engine_.rules.spareSnapshot = std::move(state_);
}

void ModelSnapshot::Restore() {
  // What the master systems held since the snapshot goes with the snapshot.
  SwapMasters();
  ProjectState& project = engine_.project;
  State& s = *state_;
  if (s.clipboardSlave) {
    project.ClipboardSlave = std::move(*s.clipboardSlave);
    project.ClipboardFilled = s.clipboardFilled;
  }
  if (s.groupsKept) project.Groups = std::move(s.groups);
  if (project.file.loadInfo.lines.size() > s.loadNotes) project.file.loadInfo.lines.resize(s.loadNotes);
  project.CurrentMaster = s.currentMaster;
  project.CurrentSlave = s.currentSlave;
  project.SlaveWalkMaster = s.slaveWalkMaster;
  project.SlaveWalkPos = s.slaveWalkPos;
  project.CurrentModuleList = s.currentModuleList;
  if (s.userPrmKept) {
    if (s.userPrmUndoKept) {
      project.userPrm = std::move(s.userPrm);
    } else {
      UserPrmUndoCopy undo(project.userPrm);
      project.userPrm = std::move(s.userPrm);
      undo.PutBack(project.userPrm);
    }
  }
  if (s.tagsKept) project.tags = std::move(s.tags);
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
    kept.head->SwapHead(master, kept.maps);
    std::swap(kept.checksum, master.UINT32ChkSum);
    std::swap(kept.basis, master.Basis);
    std::swap(kept.records, master.Wait.records);
    if (kept.appendOnly) {
      // A change that appends slaves keeps those before.
      if (master.Slaves.size() < kept.prefix) Broken("a change that appends slaves took some away");
      std::vector<SlaveRecord> tail(
          std::make_move_iterator(master.Slaves.begin() + static_cast<std::ptrdiff_t>(kept.prefix)),
          std::make_move_iterator(master.Slaves.end()));
      master.Slaves.resize(kept.prefix);
      master.Slaves.insert(master.Slaves.end(), std::make_move_iterator(kept.tail.begin()),
                           std::make_move_iterator(kept.tail.end()));
      kept.tail = std::move(tail);
    }
    if (kept.slaves) std::swap(*kept.slaves, master.Slaves);
  }
  // A change of named slaves adds and removes none.
  for (size_t k = 0; k < s.only.size(); ++k) {
    std::vector<SlaveRecord>& slaves = project.Masters[s.only[k].slot].Slaves;
    if (s.only[k].position >= slaves.size()) Broken("a change of named slaves changed the number of slaves");
    SlaveRecord& slave = slaves[s.only[k].position];
    switch (s.part) {
      case SlavePart::Whole:
        std::swap(slave, s.onlySlaves[k]);
        break;
      case SlavePart::OwnFields:
        // The record without its modules, which stay where they are.
        std::swap(static_cast<SlaveFields&>(slave), s.onlyFields[k]);
        break;
      case SlavePart::OneModule:
        if (s.module >= slave.Modules.size()) Broken("a change of one module changed the slave's modules");
        std::swap(slave.Modules[s.module], s.onlyModules[k]);
        break;
      case SlavePart::Tags: {
        std::vector<State::ModuleTags>& tags = s.onlyTags[k];
        if (tags.size() != slave.Modules.size()) Broken("a change of a slave's tags changed its modules");
        for (size_t m = 0; m < tags.size(); ++m) {
          std::swap(slave.Modules[m].m_InputTagList, tags[m].first);
          std::swap(slave.Modules[m].m_OutputTagList, tags[m].second);
        }
        break;
      }
    }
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

TouchedSlaves AppendedSlaves(size_t slot) {
  TouchedSlaves touched;
  touched.appendsTo.push_back(slot);
  touched.movesModules = true;
  return touched;
}

TouchedSlaves CursorSlaves(const ModelEngine& engine, std::initializer_list<std::pair<int32_t, int32_t>> others,
                           bool movesModules) {
  TouchedSlaves touched;
  touched.movesModules = movesModules;
  const auto& masters = engine.project.Masters;
  const auto exists = [&masters](int32_t slot, int32_t position) {
    return slot >= 0 && static_cast<size_t>(slot) < masters.size() && position >= 0 &&
           static_cast<size_t>(position) < masters[static_cast<size_t>(slot)].Slaves.size();
  };
  const int32_t current = engine.project.CurrentMaster;
  if (!exists(current, engine.project.CurrentSlave)) return touched;
  touched.slaves.push_back({static_cast<size_t>(current), static_cast<size_t>(engine.project.CurrentSlave)});
  for (const auto& [slot, position] : others) {
    const OneSlave slave{static_cast<size_t>(slot), static_cast<size_t>(position)};
    if (exists(slot, position) &&
        std::find(touched.slaves.begin(), touched.slaves.end(), slave) == touched.slaves.end())
      touched.slaves.push_back(slave);
  }
  return touched;
}

void NoRuleReadsBroken(const ModelEngine& engine) {
  Broken(("a change no rule reads was refused by the rules: " + engine.error.Snapshot().lastErrorText).c_str());
}

void SetRulesAsideForMeasurement(ModelEngine& engine, bool aside) {
  engine.rules.aside = aside;
}

struct RuleKeeper::Untouched {
  TouchedSlaves touched;
  std::vector<SlaveRecord> slaves;                                      // the named slaves as they were, whole
  std::vector<std::pair<size_t, std::array<DprOccupancyMap, 2>>> maps;  // of the slots whose maps are not kept
  bool clipboardFilled = false;
  SlaveRecord clipboard;
  UserPrmEditState prm;
  TagCursor tags;
};

namespace {

bool SameTagNames(const std::vector<TagRecord>& a, const std::vector<TagRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TagRecord& x, const TagRecord& y) { return x.Name == y.Name && x.Type == y.Type; });
}

bool SameEdit(const UserPrmEditState& a, const UserPrmEditState& b) {
  return a.undoTaken == b.undoTaken && a.undoMaster == b.undoMaster && a.undoSlave == b.undoSlave &&
         a.undoModuleNo == b.undoModuleNo && a.workTaken == b.workTaken && a.workMaster == b.workMaster &&
         a.workSlave == b.workSlave && a.workModuleNo == b.workModuleNo &&
         a.UserPrmWorkModule.m_FinalUserPrmData == b.UserPrmWorkModule.m_FinalUserPrmData &&
         a.UserPrmUndoModule.m_FinalUserPrmData == b.UserPrmUndoModule.m_FinalUserPrmData &&
         a.UserPrmUndoSlave.GlobalModule.m_FinalUserPrmData == b.UserPrmUndoSlave.GlobalModule.m_FinalUserPrmData;
}

bool SameTagCursor(const TagCursor& a, const TagCursor& b) {
  return a.valid == b.valid && a.master == b.master && a.slave == b.slave && a.moduleNo == b.moduleNo &&
         SameTagNames(a.SavedInputTags, b.SavedInputTags) && SameTagNames(a.SavedOutputTags, b.SavedOutputTags);
}

}  // namespace

std::vector<RuleBreak> UndoPointBreaks(ModelEngine& engine) {
  std::vector<RuleBreak> out;
  if (engine.rules.aside) return out;
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot) {
    if (!engine.project.Masters[slot].IsUsed()) continue;
    std::vector<RuleBreak> breaks = KeptMasterSystemRuleBreaks(engine, slot);
    out.insert(out.end(), std::make_move_iterator(breaks.begin()), std::make_move_iterator(breaks.end()));
  }
  return out;
}

std::vector<RuleBreak> UndoPointBreaks(ModelEngine& engine, size_t slot, size_t position) {
  if (engine.rules.aside) return {};
  return KeptStationRuleBreaks(engine, slot, {position}, false);
}

void RuleKeeper::CheckUntouched() const {
  const Untouched& u = *untouched_;
  const ProjectState& project = engine_.project;
  const auto fail = [](const std::string& what) {
    Broken(("a change of named slaves altered what its snapshot does not keep: " + what).c_str());
  };
  for (size_t k = 0; k < only_.slaves.size(); ++k) {
    const OneSlave& o = only_.slaves[k];
    const std::vector<SlaveRecord>& slaves = project.Masters[o.slot].Slaves;
    if (o.position >= slaves.size()) fail("the number of slaves");
    const SlaveRecord& before = u.slaves[k];
    const SlaveRecord& after = slaves[o.position];
    if (u.touched.part != SlavePart::Whole && before.DownloadRecord != after.DownloadRecord)
      fail("the download record of " + StationText(static_cast<int32_t>(after.Address)));
    if (u.touched.part == SlavePart::OwnFields && !SameSlaveForRules(before, after, false, true, true))
      fail("the modules of " + StationText(static_cast<int32_t>(after.Address)));
    if (u.touched.part == SlavePart::OneModule) {
      const bool othersSame =
          before.Modules.size() == after.Modules.size() && u.touched.module < after.Modules.size() && [&] {
            for (size_t m = 0; m < after.Modules.size(); ++m)
              if (m != u.touched.module && !SameModuleForRules(before.Modules[m], after.Modules[m], true, true))
                return false;
            return true;
          }();
      if (!othersSame || !SameSlaveForRules(before, after, true, false, false) || before.Name != after.Name ||
          before.Comment != after.Comment)
        fail("more than module " + std::to_string(u.touched.module + 1) + " of " +
             StationText(static_cast<int32_t>(after.Address)));
    }
    if (u.touched.part == SlavePart::Tags && (!SameSlaveForRules(before, after, true, true, false) ||
                                              before.Name != after.Name || before.Comment != after.Comment))
      fail("more than the tags of " + StationText(static_cast<int32_t>(after.Address)));
  }
  for (const auto& [slot, maps] : u.maps)
    if (!(project.Masters[slot].InputMap == maps[0]) || !(project.Masters[slot].OutputMap == maps[1]))
      fail("the memory maps of " + MasterSystemText(slot));
  if (project.ClipboardFilled != u.clipboardFilled ||
      (u.clipboardFilled && (!SameSlaveForRules(u.clipboard, project.ClipboardSlave, true, true, true) ||
                             u.clipboard.Name != project.ClipboardSlave.Name)))
    fail("the clipboard");
  if (!u.touched.touchesPrmEdit && !SameEdit(u.prm, project.userPrm)) fail("the user parameters' edit");
  if (!u.touched.touchesPrmUndo &&
      (!SameSlaveForRules(u.prm.UserPrmUndoSlave, project.userPrm.UserPrmUndoSlave, true, true, true) ||
       !(u.prm.UserPrmUndoModule.m_FinalUserPrmData == project.userPrm.UserPrmUndoModule.m_FinalUserPrmData) ||
       !(u.prm.UserPrmUndoModule.ExtUserPrmDataObjectRef ==
         project.userPrm.UserPrmUndoModule.ExtUserPrmDataObjectRef) ||
       u.prm.undoBreaks.size() != project.userPrm.undoBreaks.size()))
    fail("the user parameters' undo copy");
  if (!u.touched.touchesTagCursor && !SameTagCursor(u.tags, project.tags)) fail("the tag cursor");
}

RuleKeeper::RuleKeeper(ModelEngine& engine, std::vector<size_t> slots, TouchedSlaves only)
    : engine_(engine), slots_(std::move(slots)), only_(std::move(only)) {
  const auto& masters = engine.project.Masters;
  // A slave that does not exist is none the change can touch.
  std::erase_if(only_.slaves, [&masters](const OneSlave& o) {
    return o.slot >= masters.size() || o.position >= masters[o.slot].Slaves.size();
  });
  std::erase_if(only_.appendsTo, [&masters](size_t slot) { return slot >= masters.size(); });
  for (const size_t slot : only_.appendsTo) appendedFrom_.push_back(masters[slot].Slaves.size());
  tagNames_.emplace(engine, TagScope());
  if (engine.rules.aside) return;
  snapshot_.emplace(engine, slots_, only_);
  if (!engine.rules.checkKept || only_.Empty()) return;
  auto untouched = std::make_shared<Untouched>();
  untouched->touched = only_;
  for (const OneSlave& o : only_.slaves) untouched->slaves.push_back(masters[o.slot].Slaves[o.position]);
  for (size_t slot = 0; slot < masters.size(); ++slot) {
    if (!masters[slot].IsUsed()) continue;
    const bool own =
        std::any_of(only_.slaves.begin(), only_.slaves.end(), [slot](const OneSlave& o) { return o.slot == slot; }) ||
        std::find(only_.appendsTo.begin(), only_.appendsTo.end(), slot) != only_.appendsTo.end();
    if (!(only_.movesModules && own))
      untouched->maps.push_back({slot, {masters[slot].InputMap, masters[slot].OutputMap}});
  }
  untouched->clipboardFilled = engine.project.ClipboardFilled;
  if (untouched->clipboardFilled) untouched->clipboard = engine.project.ClipboardSlave;
  untouched->prm = engine.project.userPrm;
  untouched->tags = engine.project.tags;
  untouched_ = std::move(untouched);
}

TagNameScope RuleKeeper::TagScope() const {
  TagNameScope scope;
  const auto& masters = engine_.project.Masters;
  if (only_.Empty()) {
    // A change of whole master systems may also bring one back into a slot
    // not in use (an undo): those hold no slaves, and cost nothing to read.
    scope.slots = slots_;
    for (size_t slot = 0; slot < masters.size(); ++slot)
      if (!masters[slot].IsUsed() && std::find(slots_.begin(), slots_.end(), slot) == slots_.end())
        scope.slots.push_back(slot);
    return scope;
  }
  // A change of the slaves' own fields leaves their modules and tags.
  if (only_.part != SlavePart::OwnFields)
    for (const OneSlave& o : only_.slaves) scope.slaves.emplace_back(o.slot, o.position);
  for (size_t k = 0; k < only_.appendsTo.size(); ++k) scope.appended.emplace_back(only_.appendsTo[k], appendedFrom_[k]);
  return scope;
}

std::vector<RuleBreak> RuleKeeper::BreaksNow(bool scoped) const {
  std::vector<RuleBreak> out;
  const auto append = [&out](std::vector<RuleBreak> breaks) {
    out.insert(out.end(), std::make_move_iterator(breaks.begin()), std::make_move_iterator(breaks.end()));
  };
  if (!scoped) {
    for (const size_t slot : slots_) append(KeptMasterSystemRuleBreaks(engine_, slot));
    return out;
  }
  std::vector<size_t> slots;
  for (const OneSlave& o : only_.slaves)
    if (std::find(slots.begin(), slots.end(), o.slot) == slots.end()) slots.push_back(o.slot);
  for (const size_t slot : only_.appendsTo)
    if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
  for (const size_t slot : slots) {
    std::vector<size_t> positions;
    for (const OneSlave& o : only_.slaves)
      if (o.slot == slot) positions.push_back(o.position);
    for (size_t k = 0; k < only_.appendsTo.size(); ++k)
      if (only_.appendsTo[k] == slot)
        for (size_t p = appendedFrom_[k]; p < engine_.project.Masters[slot].Slaves.size(); ++p) positions.push_back(p);
    append(KeptStationRuleBreaks(engine_, slot, std::move(positions), only_.movesModules));
  }
  return out;
}

std::optional<RuleBreak> RuleKeeper::FirstNewBreak(bool scoped) {
  std::vector<RuleBreak> after = BreaksNow(scoped);
  // What was broken before is asked only when something is broken now: a
  // project that keeps its rules (the most) pays for one look.
  if (after.empty()) return std::nullopt;
  snapshot_->SwapMasters();
  std::vector<RuleBreak> before = BreaksNow(scoped);
  snapshot_->SwapMasters();
  if (renumbered_)
    for (RuleBreak& b : before)
      if (b.slot == static_cast<int32_t>(renumbered_->slot) && b.station == renumbered_->station && b.module >= 1 &&
          static_cast<size_t>(b.module) <= renumbered_->positions.size())
        b.module = renumbered_->positions[static_cast<size_t>(b.module - 1)];
  before.insert(before.end(), carried_.begin(), carried_.end());
  for (RuleBreak& broken : after) {
    if (broken.rule == kGsdNotInstalledRule) continue;  // the library's doing, not the change's
    if (!RefusesChange(broken)) continue;               // a station not complete yet: marked, not refused
    // A rule broken before is no new break while the change leaves it broken
    // no further (fewer modules, bytes or groups past it, or as many).
    if (std::any_of(before.begin(), before.end(),
                    [&](const RuleBreak& b) { return b.SameRule(broken) && !broken.WorseThan(b); }))
      continue;
    return std::move(broken);
  }
  return std::nullopt;
}

void RuleKeeper::BringChangedBusTimesInLine() {
  // A module's parameter values and tags are no part of the bus times.
  if (!only_.Empty() && (only_.part == SlavePart::Tags || only_.part == SlavePart::OneModule)) return;
  std::vector<size_t> slots = slots_;
  const auto add = [&slots](size_t slot) {
    if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
  };
  for (const OneSlave& o : only_.slaves) add(o.slot);
  for (const size_t slot : only_.appendsTo) add(slot);
  BringBusTimesInLine(engine_, slots);
}

int32_t RuleKeeper::Finish(int32_t result, bool trial) {
  // A call's own refusal is its own: it stored nothing, and moved the cursors
  // it names (the reference's cursor table).
  if (untouched_) CheckUntouched();
  if (result >= 0) BringChangedBusTimesInLine();
  if (result < 0 || !snapshot_) return result;
  const bool scoped = !only_.Empty();
  std::optional<RuleBreak> broken = FirstNewBreak(scoped);
  if (scoped && engine_.rules.checkKept) {
    // The same change judged by every rule of the master systems it named.
    for (const OneSlave& o : only_.slaves)
      if (std::find(slots_.begin(), slots_.end(), o.slot) == slots_.end()) slots_.push_back(o.slot);
    for (const size_t slot : only_.appendsTo)
      if (std::find(slots_.begin(), slots_.end(), slot) == slots_.end()) slots_.push_back(slot);
    const std::optional<RuleBreak> whole = FirstNewBreak(false);
    if (broken.has_value() != whole.has_value() ||
        (broken && (!broken->SameRule(*whole) || broken->code != whole->code || broken->reason != whole->reason))) {
      std::fprintf(stderr, "a change of named slaves was judged otherwise than by its master systems' rules: %s\n",
                   broken ? broken->reason.c_str() : whole->reason.c_str());
      std::abort();
    }
  }
  if (broken) {
    snapshot_->Restore();
    engine_.error.SetText(MasterSystemName(engine_, static_cast<size_t>(broken->slot)) + ", " + broken->reason);
    return broken->code;
  }
  if (trial) {
    snapshot_->Restore();
    return result;
  }
  // Freeing a module that shared its bytes with another freed the other's
  // too. A change of slaves' properties, parameters or tags moves no module.
  if (!scoped) {
    for (const size_t slot : slots_) RebuildDprMaps(engine_.project.Masters[slot]);
  } else if (only_.movesModules && !only_.slaves.empty()) {
    // Appending slaves frees nothing: only a change of named slaves' modules may.
    std::vector<size_t> rebuilt;
    for (const OneSlave& o : only_.slaves)
      if (std::find(rebuilt.begin(), rebuilt.end(), o.slot) == rebuilt.end()) {
        RebuildDprMaps(engine_.project.Masters[o.slot]);
        rebuilt.push_back(o.slot);
      }
  }
  return result;
}

}  // namespace pb
