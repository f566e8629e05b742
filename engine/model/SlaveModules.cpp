#include "model/SlaveModules.h"

#include <algorithm>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/DprAllocation.h"
#include "model/GsdAccess.h"
#include "model/ModelEngine.h"
#include "model/Slaves.h"
#include "model/Tags.h"
#include "model/UserPrmData.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

constexpr const char* kEntryNotFound = "GSD entry not found";

std::string ModuleAnswer(const ModuleRecord& module, bool withCfgData) {
  return withCfgData ? ByteListString(module.CfgData) + module.Name : module.Name;
}

// -16, leaving which limit of the slave's GSD file a copied module would exceed.
int32_t DataTooLong(ModelEngine& engine, const char* what, uint64_t bytes, const GsdLibraryEntry& entry,
                    uint64_t limit) {
  engine.error.SetText("the slave would have " + std::to_string(bytes) + " " + what + " bytes, more than the " +
                       std::to_string(limit) + " that the GSD file " + entry.FileName + " allows");
  return PBCORE_ERR_MODULE_LIMITS;
}

bool ValidPosition(const SlaveRecord& slave, int32_t moduleNo) {
  return moduleNo >= 1 && static_cast<size_t>(moduleNo) <= slave.Modules.size();
}

// A position a module can be put at: 1 up to the most a list holds, while the
// list has room for one more.
bool InsertPosition(const SlaveRecord& slave, int32_t moduleNo) {
  return moduleNo >= 1 && static_cast<size_t>(moduleNo) <= kMaxSlaveModules && slave.Modules.size() < kMaxSlaveModules;
}

// Whether InsertModule fills position moduleNo in place: a free slot. A
// nameless module of no bytes that holds tags or parameter bytes is a module,
// which a new one goes in front of, not over.
bool FilledInPlace(const SlaveRecord& slave, int32_t moduleNo) {
  const size_t index = static_cast<size_t>(moduleNo - 1);
  return index < slave.Modules.size() && IsFreeSlot(slave.Modules[index]);
}

// Puts a module at a position. A free slot there is filled in
// place: the modules of a slotted device sit in fixed slots, and pushing the later
// ones on would download a configuration whose modules changed slots. A position
// that holds a module takes the new one in front of it; one beyond the end first
// fills the gap with empty modules, so that a slave whose first slots are free
// keeps its slot numbers. True when later modules moved one position on.
bool InsertModule(SlaveRecord& slave, int32_t moduleNo, const ModuleRecord& module) {
  const size_t index = static_cast<size_t>(moduleNo - 1);
  if (FilledInPlace(slave, moduleNo)) {
    slave.Modules[index] = module;
    return false;
  }
  const bool shifts = index < slave.Modules.size();
  if (index > slave.Modules.size()) slave.Modules.resize(index);
  slave.Modules.insert(slave.Modules.begin() + static_cast<std::ptrdiff_t>(index), module);
  return shifts;
}

// After an insertion in front of occupied positions: every module behind the new
// one stands one position further on, and its "[SlotNumber]" says so. `entry` is
// the slave's GSD entry.
void RenumberSlotsAfter(const GsdLibraryEntry* entry, SlaveRecord& slave, int32_t moduleNo) {
  for (size_t index = static_cast<size_t>(moduleNo); index < slave.Modules.size(); ++index) {
    ModuleRecord& module = slave.Modules[index];
    if (!module.IsEmpty()) SetSlotNumberParameter(entry, module, static_cast<int32_t>(index));
  }
}

// Takes a position out of the list the way removal does: the last entry goes,
// any other becomes an empty slot so that later positions stay.
void VacatePosition(SlaveRecord& slave, int32_t moduleNo) {
  if (static_cast<size_t>(moduleNo) == slave.Modules.size())
    slave.Modules.pop_back();
  else
    slave.Modules[static_cast<size_t>(moduleNo - 1)].Reset();
}

// Whether the slave's modules stand in slots of its station once `module` is put at
// moduleNo as InsertModule puts it (and, for a move, position `vacated` is given
// up as VacatePosition does); -16 with the reason otherwise.
int32_t CheckPlacement(ModelEngine& engine, const GsdLibraryEntry& entry, const SlaveRecord& slave, int32_t moduleNo,
                       const ModuleRecord& module, int32_t vacated = 0) {
  SlaveRecord trial;
  trial.Modules = slave.Modules;
  const bool shifted = InsertModule(trial, moduleNo, module);
  if (vacated > 0) VacatePosition(trial, shifted && moduleNo <= vacated ? vacated + 1 : vacated);
  // What the change breaks anew: the module put in a slot the station lacks,
  // or more modules outside their slots than before (one pushed out of the
  // last slot). A module outside its slots already stops no other change.
  const auto outside = [&entry](const std::vector<ModuleRecord>& modules, std::string& last) {
    size_t count = 0;
    for (size_t i = 0; i < modules.size(); ++i)
      if (!modules[i].IsEmpty())
        if (std::string why = ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), modules[i].Name); !why.empty()) {
          ++count;
          last = std::move(why);
        }
    return count;
  };
  // A nameless module of no bytes sends nothing to a slot: the slot rule does
  // not read it (a file of an earlier version keeps its tags in one), so it
  // moves wherever the others leave room, its tags' marks going along.
  std::string why = module.IsEmpty() ? std::string() : ModuleSlotRefusal(entry, moduleNo, module.Name);
  std::string lastBefore;
  std::string lastAfter;
  if (why.empty() && outside(trial.Modules, lastAfter) > outside(slave.Modules, lastBefore)) why = lastAfter;
  if (!why.empty()) {
    engine.error.SetText(why);
    return PBCORE_ERR_MODULE_LIMITS;
  }
  return 0;
}

// Whether the slave's I/O and parameter bytes stay within its GSD file once
// `added` takes the place of `removed` (an empty module for an addition):
// -16 or -28 with the reason, 0 when they do. A station past a limit already
// (its file revised since) takes a change that adds nothing to what is past
// it; a station without modules yet (a compact one being added) is judged
// whole.
int32_t CheckBytesOfChange(ModelEngine& engine, const GsdLibraryEntry& entry, const SlaveRecord& slave,
                           const ModuleRecord& added, const ModuleRecord& removed) {
  const int64_t in = slave.NrInputBytes;
  const int64_t out = slave.NrOutputBytes;
  const int64_t prm = static_cast<int64_t>(SlaveParameterBytes(slave));
  const int64_t i = int64_t{added.InputBytes} - removed.InputBytes;
  const int64_t o = int64_t{added.OutputBytes} - removed.OutputBytes;
  const int64_t p =
      static_cast<int64_t>(ModuleParameterBytes(added)) - static_cast<int64_t>(ModuleParameterBytes(removed));
  std::string why;
  ByteLimit limit = ByteLimit::kNone;
  const int32_t limits = CheckModuleByteLimits(entry, in + i, out + o, prm + p, why, &limit);
  std::string whyBefore;
  const bool pastBefore = !slave.Modules.empty() && CheckModuleByteLimits(entry, in, out, prm, whyBefore) != 1;
  const bool adds = limit == ByteLimit::kParameters ? p > 0
                    : limit == ByteLimit::kInputs   ? i > 0
                    : limit == ByteLimit::kOutputs  ? o > 0
                                                    : i + o > 0;
  if (limits != 1 && (!pastBefore || adds)) {
    engine.error.SetText(why);
    return limits;
  }
  return 0;
}

void AfterModuleChange(ModelEngine& engine, bool limitSwitchover) {
  FollowStationChange(engine);
  if (limitSwitchover) LimitSwitchoverTime(engine);
}

}  // namespace

std::vector<ModuleRecord>* CurrentModuleListRecords(ModelEngine& engine) {
  if (engine.project.CurrentModuleList == ModuleListKind::GsdModules) return engine.gsd.SelectedGsdModules();
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  return slave ? &slave->Modules : nullptr;
}

void SetSlotNumberParameter(const GsdLibraryEntry* entry, ModuleRecord& module, int32_t slotNumber) {
  if (!entry) return;
  for (ExtUserPrmDataValue& value : module.ExtUserPrmDataObjectRef) {
    const ExtUserPrmData* def = entry->FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
    if (def && def->Name == "[SlotNumber]") {
      value.Value = slotNumber;
      module.BuildFinalUserPrmData(*entry, false);
      return;
    }
  }
}

int32_t AddSlaveModule(ModelEngine& engine, int32_t moduleNo, int32_t gsdModuleNo) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  // A module call works on the slave's own list from here on: a tag or
  // parameter call that follows must find the slave's module, not a GSD
  // file's definition listed before.
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  const GsdLibraryEntry* own = SlaveEntryOrRefusal(engine, *slave);
  if (!own) return PBCORE_ERR_GSD_NOT_INSTALLED;
  // The station's own file, whatever letter case the project spells its name in.
  GsdLibraryEntry* entry = CurrentEntry(engine);
  if (entry != own) {
    engine.error.SetText("GSD - definition don't fit with slave GSD definition");
    return -1;
  }
  ReadGsdDetails(engine, *entry);
  if (gsdModuleNo < 1 || static_cast<size_t>(gsdModuleNo) > entry->Modules.size()) {
    engine.error.SetText("GSD Module entry not found");
    return -1;
  }
  if (!InsertPosition(*slave, moduleNo)) return -5;
  ModuleRecord& definition = entry->Modules[static_cast<size_t>(gsdModuleNo - 1)];
  if (const int32_t placed = CheckPlacement(engine, *entry, *slave, moduleNo, definition); placed < 0) return placed;

  definition.BuildFinalUserPrmData(*entry, true);
  const uint32_t i = definition.InputBytes;
  const uint32_t o = definition.OutputBytes;
  if (const int32_t limits = CheckBytesOfChange(engine, *entry, *slave, definition, ModuleRecord{}); limits < 0)
    return limits;

  MasterRecord& master = engine.project.CurrentMasterRecord();
  ModuleRecord module = definition;
  module.InputDPRAddress = 0;
  module.OutputDPRAddress = 0;
  if (!AllocModuleDpr(master, module, true)) return NoDprSpace(engine);

  const bool shifted = InsertModule(*slave, moduleNo, module);
  slave->NrInputBytes += i;
  slave->NrOutputBytes += o;
  ModuleRecord& inserted = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  AllocModuleDpr(master, inserted, false);
  SetSlotNumberParameter(entry, inserted, moduleNo - 1);
  if (shifted) RenumberSlotsAfter(entry, *slave, moduleNo);
  DropFreeSlotsAtTheEnd(*slave);
  AfterModuleChange(engine, true);
  return static_cast<int32_t>(slave->Modules.size());
}

int32_t RemSlaveModule(ModelEngine& engine, int32_t moduleNo) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (!ValidPosition(*slave, moduleNo)) return -5;
  const ModuleRecord& module = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  slave->NrInputBytes -= std::min(slave->NrInputBytes, module.InputBytes);
  slave->NrOutputBytes -= std::min(slave->NrOutputBytes, module.OutputBytes);
  FreeModuleDpr(engine.project.CurrentMasterRecord(), module);
  VacatePosition(*slave, moduleNo);
  DropFreeSlotsAtTheEnd(*slave);
  AfterModuleChange(engine, false);
  return 1;
}

int32_t MoveSlaveModule(ModelEngine& engine, int32_t newModuleNo, int32_t moduleNo) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (!ValidPosition(*slave, moduleNo)) return -5;
  if (!InsertPosition(*slave, newModuleNo)) return -5;
  // Onto its own place: inserting and vacating would push the later modules one slot on.
  if (newModuleNo == moduleNo) return 1;
  // The slave's own file, found by name: the current GSD file (a catalog
  // selection, say) stays what it was. Its slots are the file's.
  const GsdLibraryEntry* entry = SlaveEntryOrRefusal(engine, *slave);
  if (!entry) return PBCORE_ERR_GSD_NOT_INSTALLED;
  ModuleRecord moved = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  if (const int32_t placed = CheckPlacement(engine, *entry, *slave, newModuleNo, moved, moduleNo); placed < 0)
    return placed;
  SetSlotNumberParameter(entry, moved, newModuleNo - 1);
  // The copy keeps the module's addresses, so its cells stay taken.
  const bool shifted = InsertModule(*slave, newModuleNo, moved);
  VacatePosition(*slave, shifted && newModuleNo <= moduleNo ? moduleNo + 1 : moduleNo);
  if (entry) slave->Modules[static_cast<size_t>(newModuleNo - 1)].BuildFinalUserPrmData(*entry, false);
  if (shifted) RenumberSlotsAfter(entry, *slave, newModuleNo);
  // A free slot moved or copied past the last module, or the last module moved
  // in front of free slots, leaves free slots at the end.
  DropFreeSlotsAtTheEnd(*slave);
  return 1;
}

std::vector<int32_t> ModulePositionsAfterInsert(const SlaveRecord& slave, int32_t moduleNo, int32_t movedFrom) {
  std::vector<int32_t> positions(slave.Modules.size());
  // As InsertModule puts the module: a free position is filled in place, any
  // other takes it in front of what stands there, which moves one on.
  const bool shifts = !FilledInPlace(slave, moduleNo) && static_cast<size_t>(moduleNo) <= slave.Modules.size();
  for (size_t i = 0; i < positions.size(); ++i) {
    const auto position = static_cast<int32_t>(i + 1);
    positions[i] = position == movedFrom ? moduleNo : shifts && position >= moduleNo ? position + 1 : position;
  }
  return positions;
}

int32_t CopySlaveModule(ModelEngine& engine, int32_t newModuleNo, int32_t moduleNo) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (!ValidPosition(*slave, moduleNo)) return -5;
  if (!InsertPosition(*slave, newModuleNo)) return -5;
  const GsdLibraryEntry* entry = SlaveEntryOrRefusal(engine, *slave);
  if (!entry) return PBCORE_ERR_GSD_NOT_INSTALLED;
  ModuleRecord copy = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  if (const int32_t placed = CheckPlacement(engine, *entry, *slave, newModuleNo, copy); placed < 0) return placed;
  const uint32_t in = slave->NrInputBytes;
  const uint32_t out = slave->NrOutputBytes;
  const uint32_t i = copy.InputBytes;
  const uint32_t o = copy.OutputBytes;
  // The limits count here even when they are 0.
  if (i > 0 && in + i > entry->MAX_INPUT_LEN) return DataTooLong(engine, "input", in + i, *entry, entry->MAX_INPUT_LEN);
  if (o > 0 && out + o > entry->MAX_OUTPUT_LEN)
    return DataTooLong(engine, "output", out + o, *entry, entry->MAX_OUTPUT_LEN);
  if (i > 0 && in + out + i > entry->MAX_DATA_LEN)
    return DataTooLong(engine, "input and output", in + out + i, *entry, entry->MAX_DATA_LEN);
  if (o > 0 && in + out + o > entry->MAX_DATA_LEN)
    return DataTooLong(engine, "input and output", in + out + o, *entry, entry->MAX_DATA_LEN);
  // A copy that adds no parameter bytes adds nothing to a station past its limit already.
  if (const size_t prm = SlaveParameterBytes(*slave) + ModuleParameterBytes(copy);
      ModuleParameterBytes(copy) > 0 && static_cast<int64_t>(prm) > entry->MAX_USER_PRM_DATA_LEN) {
    engine.error.SetText("the slave would have " + std::to_string(prm) + " parameter bytes, more than the " +
                         std::to_string(entry->MAX_USER_PRM_DATA_LEN) + " that the GSD file " + entry->FileName +
                         " allows");
    return PBCORE_ERR_USER_PRM_TOO_LONG;
  }

  MasterRecord& master = engine.project.CurrentMasterRecord();
  copy.InputDPRAddress = 0;
  copy.OutputDPRAddress = 0;
  if (!AllocModuleDpr(master, copy, true)) return NoDprSpace(engine);
  NameCopiedTags(engine, std::span(&copy, 1), newModuleNo);
  const bool shifted = InsertModule(*slave, newModuleNo, copy);
  slave->NrInputBytes += i;
  slave->NrOutputBytes += o;
  ModuleRecord& inserted = slave->Modules[static_cast<size_t>(newModuleNo - 1)];
  AllocModuleDpr(master, inserted, false);
  SetSlotNumberParameter(entry, inserted, newModuleNo - 1);
  if (shifted) RenumberSlotsAfter(entry, *slave, newModuleNo);
  DropFreeSlotsAtTheEnd(*slave);
  AfterModuleChange(engine, false);
  return 1;
}

int32_t ReplaceSlaveModule(ModelEngine& engine, int32_t moduleNo, int32_t gsdModuleNo, bool test, std::string& dropped,
                           bool defaults) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  // A free slot has nothing to replace; a nameless module that holds tags or
  // parameter bytes (a file of an earlier version) is replaced like any other.
  if (!ValidPosition(*slave, moduleNo) || IsFreeSlot(slave->Modules[static_cast<size_t>(moduleNo - 1)])) return -5;
  GsdLibraryEntry* entry = SlaveEntryOrRefusal(engine, *slave);
  if (!entry) return PBCORE_ERR_GSD_NOT_INSTALLED;
  ReadGsdDetails(engine, *entry);
  if (gsdModuleNo < 1 || static_cast<size_t>(gsdModuleNo) > entry->Modules.size()) {
    engine.error.SetText("GSD Module entry not found");
    return -1;
  }
  const ModuleRecord& old = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  ModuleRecord definition = entry->Modules[static_cast<size_t>(gsdModuleNo - 1)];
  definition.BuildFinalUserPrmData(*entry, true);
  // The slot is judged free: the new module fills it in place.
  SlaveRecord vacated;
  vacated.Modules = slave->Modules;
  vacated.Modules[static_cast<size_t>(moduleNo - 1)].Reset();
  if (const int32_t placed = CheckPlacement(engine, *entry, vacated, moduleNo, definition); placed < 0) return placed;
  if (const int32_t limits = CheckBytesOfChange(engine, *entry, *slave, definition, old); limits < 0) return limits;

  // The old module with the new one's identity: its tags, addresses and the
  // parameter values the definition takes stay.
  ModuleRecord module = old;
  if (defaults)
    TakeDefinitionDefaults(*entry, definition, module);
  else
    TakeDefinitionParameters(*entry, definition, module);
  module.Name = definition.Name;
  module.CfgData = definition.CfgData;
  module.InputBytes = definition.InputBytes;
  module.OutputBytes = definition.OutputBytes;
  dropped.clear();
  // The file's defaults replace every value: none is dropped by the change.
  for (const ExtUserPrmDataValue& held : old.ExtUserPrmDataObjectRef) {
    if (defaults) break;
    const ExtUserPrmData* def = entry->FindExtUserPrmData(static_cast<uint32_t>(held.m_ExtUserPrmDataRef));
    const auto kept = std::find_if(module.ExtUserPrmDataObjectRef.begin(), module.ExtUserPrmDataObjectRef.end(),
                                   [&held](const ExtUserPrmDataValue& v) {
                                     return v.m_ExtUserPrmDataRef == held.m_ExtUserPrmDataRef && v.Value == held.Value;
                                   });
    if (def != nullptr && kept == module.ExtUserPrmDataObjectRef.end()) dropped += "parameter " + def->Name + "\n";
  }
  for (int direction : {0, 1}) {
    std::erase_if(direction == 0 ? module.m_InputTagList : module.m_OutputTagList, [&](const TagRecord& tag) {
      if (TagPlacementRefusal(tag, module, direction).empty()) return false;
      dropped += "tag " + tag.Name + "\n";
      return true;
    });
  }
  MasterRecord& master = engine.project.CurrentMasterRecord();
  MasterRecord trial = master;
  FreeModuleDpr(trial, old);
  if (!AllocModuleDpr(trial, module, true)) return NoDprSpace(engine);
  if (test) return 1;

  slave->NrInputBytes = slave->NrInputBytes - std::min(slave->NrInputBytes, old.InputBytes) + module.InputBytes;
  slave->NrOutputBytes = slave->NrOutputBytes - std::min(slave->NrOutputBytes, old.OutputBytes) + module.OutputBytes;
  FreeModuleDpr(master, old);
  AllocModuleDpr(master, module, false);
  SetSlotNumberParameter(entry, module, moduleNo - 1);
  slave->Modules[static_cast<size_t>(moduleNo - 1)] = std::move(module);
  AfterModuleChange(engine, true);
  return 1;
}

bool IsFreeSlot(const ModuleRecord& module) {
  return module.Name.empty() && module.IsEmpty() && module.m_FinalUserPrmData.empty() &&
         module.m_InputTagList.empty() && module.m_OutputTagList.empty();
}

void DropFreeSlotsAtTheEnd(SlaveRecord& slave) {
  while (!slave.Modules.empty() && IsFreeSlot(slave.Modules.back())) slave.Modules.pop_back();
}

// A read: the list ends with a module (DropFreeSlotsAtTheEnd), so every
// position counts, a nameless module that holds anything among them.
int32_t GetSlaveModuleCnt(ModelEngine& engine) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  return static_cast<int32_t>(slave->Modules.size());
}

int32_t GetSlaveModuleName(ModelEngine& engine, int32_t moduleNo, std::string& name) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return 0;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (!ValidPosition(*slave, moduleNo)) return 0;
  name = slave->Modules[static_cast<size_t>(moduleNo - 1)].Name;
  return moduleNo;
}

int32_t GetModuleCfgData(ModelEngine& engine, int32_t moduleNo, std::vector<uint8_t>& bytes) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (moduleNo == 0) return -1;
  if (!ValidPosition(*slave, moduleNo)) return -5;
  bytes = slave->Modules[static_cast<size_t>(moduleNo - 1)].CfgData;
  return static_cast<int32_t>(bytes.size());
}

ModuleConsistency ConsistencyOf(const std::vector<uint8_t>& cfg) {
  auto code = [](uint8_t b) { return (b & 0x80) ? 3 : (b & 0x40) ? 2 : 1; };
  ModuleConsistency c;
  size_t i = 0;
  while (i < cfg.size() && (c.input == 0 || c.output == 0)) {
    const uint8_t id = cfg[i++];
    const uint8_t kind = (id >> 4) & 0x03;
    if (kind != 0) {
      if (kind & 0x01) c.input = code(id);
      if (kind & 0x02) c.output = code(id);
      continue;
    }
    const uint8_t lengths = id >> 6;  // 01 input, 10 output, 11 output then input
    if ((lengths == 2 || lengths == 3) && i < cfg.size()) c.output = code(cfg[i++]);
    if ((lengths == 1 || lengths == 3) && i < cfg.size()) c.input = code(cfg[i++]);
    const uint8_t manufacturerBytes = id & 0x0F;
    if (manufacturerBytes >= 1 && manufacturerBytes <= 14) i += manufacturerBytes;
  }
  return c;
}

int32_t GetModuleConsistency(ModelEngine& engine, int32_t moduleNo, ModuleConsistency& codes) {
  std::vector<uint8_t> cfg;
  const int32_t result = GetModuleCfgData(engine, moduleNo, cfg);
  if (result < 0) return result;
  codes = ConsistencyOf(cfg);
  return 1;
}

int32_t AnalyzeModuleCfgData(ModelEngine& engine, int32_t moduleNo, uint32_t& inputBytes, uint32_t& outputBytes) {
  inputBytes = 0;
  outputBytes = 0;
  std::vector<ModuleRecord>* list = CurrentModuleListRecords(engine);
  if (!list || moduleNo < 1 || static_cast<size_t>(moduleNo) > list->size()) return -5;
  const ModuleRecord& module = (*list)[static_cast<size_t>(moduleNo - 1)];
  inputBytes = module.InputBytes;
  outputBytes = module.OutputBytes;
  return 1;
}

GsdAnswer GetGsdFirstModuleName(ModelEngine& engine, bool withCfgData) {
  GsdState& gsd = engine.gsd;
  const GsdLibraryEntry* entry = ReadGsdEntry(engine, gsd.CurrentGsdIndex);
  if (entry == nullptr) {
    engine.error.SetText(kEntryNotFound);
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  gsd.GsdModuleEnumerator = 0;
  gsd.ModuleListGsdIndex = gsd.CurrentGsdIndex;
  engine.project.CurrentModuleList = ModuleListKind::GsdModules;
  if (entry->Modules.empty()) return {0, std::nullopt};
  return {static_cast<int32_t>(entry->Modules.size()), ModuleAnswer(entry->Modules.front(), withCfgData)};
}

GsdAnswer GetGsdNextModuleName(ModelEngine& engine, bool withCfgData) {
  GsdState& gsd = engine.gsd;
  // The walk goes on over the definitions the first query listed, whatever
  // module list a call in between selected: a slave's module count read inside
  // the walk does not end it, nor make it list the slave's modules.
  const std::vector<ModuleRecord>* modules = gsd.SelectedGsdModules();
  if (modules == nullptr) {
    engine.error.SetText(kEntryNotFound);
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  if (gsd.GsdModuleEnumerator < 0 || static_cast<size_t>(gsd.GsdModuleEnumerator) >= modules->size()) {
    return {0, std::nullopt};
  }
  ++gsd.GsdModuleEnumerator;
  if (static_cast<size_t>(gsd.GsdModuleEnumerator) >= modules->size()) return {0, std::nullopt};
  return {gsd.GsdModuleEnumerator + 1,
          ModuleAnswer((*modules)[static_cast<size_t>(gsd.GsdModuleEnumerator)], withCfgData)};
}

}  // namespace pb
