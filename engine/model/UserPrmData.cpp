#include "model/UserPrmData.h"

#include <algorithm>
#include <span>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibrary.h"
#include "model/GsdAccess.h"
#include "model/GsdConformance.h"
#include "model/ModelEngine.h"
#include "model/RuleKeeping.h"
#include "model/SlaveModules.h"
#include "model/Slaves.h"
#include "model/Tags.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

constexpr std::array<uint32_t, 8> kAlarmSequenceCounts = {0, 2, 4, 8, 12, 16, 24, 32};

std::string HexByte(uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 0x0F];
}

// The record a module number names: the slave's own for 0, else a module of its list.
ModuleRecord* TargetModule(SlaveRecord& slave, int32_t moduleNo) {
  if (moduleNo == 0) return &slave.GlobalModule;
  if (moduleNo < 0 || static_cast<size_t>(moduleNo) > slave.Modules.size()) return nullptr;
  return &slave.Modules[static_cast<size_t>(moduleNo - 1)];
}

// The definitions of a slave's parameters come from its own GSD file, found by
// name: whichever file the current GSD names (a catalog selection, say) has no say.
const GsdLibraryEntry* DefinitionEntry(ModelEngine& engine, const SlaveRecord* slave) {
  return slave ? FindStationEntry(engine, slave->GSDFileName) : nullptr;
}

// The slave whose module the parameter walk read, while it is still there.
SlaveRecord* WorkSlave(ModelEngine& engine) {
  const UserPrmEditState& edit = engine.project.userPrm;
  if (!edit.workTaken || edit.workMaster < 0 || edit.workMaster >= kMasterSlotCount) return nullptr;
  MasterRecord& master = engine.project.Masters[static_cast<size_t>(edit.workMaster)];
  if (edit.workSlave < 0 || static_cast<size_t>(edit.workSlave) >= master.Slaves.size()) return nullptr;
  return &master.Slaves[static_cast<size_t>(edit.workSlave)];
}

// The GSD entry of the walked module's slave.
const GsdLibraryEntry* WorkEntry(ModelEngine& engine) {
  return DefinitionEntry(engine, WorkSlave(engine));
}

const ExtUserPrmData* DefinitionOf(ModelEngine& engine, const ExtUserPrmDataValue& value) {
  const GsdLibraryEntry* entry = WorkEntry(engine);
  return entry ? entry->FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef)) : nullptr;
}

// Brings the three DP-V1 status bytes in line with the GSD file and takes over into
// the slave what they say.
void AlignDpv1StatusBytes(const GsdLibraryEntry& g, SlaveFields& s, std::vector<uint8_t>& b) {
  // Byte 0: watchdog base, fail-safe and DP-V1 activation.
  uint8_t b0 = b[0];
  if (g.WD_BASE_1MS_SUPP == 0) b0 &= static_cast<uint8_t>(~0x04);
  s.DPV1_Activated = (b0 & 0x80) ? 1 : 0;
  if (g.FAIL_SAFE_REQUIRED == 1 || g.FAIL_SAFE == 1) {
    b0 |= 0x40;
    s.FailSafeRequired = 1;
  } else {
    b0 &= static_cast<uint8_t>(~0x40);
    s.FailSafeRequired = 0;
  }
  b[0] = b0;

  // Byte 1: one enable bit per alarm type, and the check-configuration mode.
  struct AlarmBit {
    uint8_t bit;
    uint32_t required;
    uint32_t supported;
    uint32_t* flag;
  };
  const AlarmBit alarms[] = {
      {0x80, g.PULL_PLUG_ALARM_REQUIRED, g.PULL_PLUG_ALARM_SUPP, &s.Pull_Plug_Alarm_supp},
      {0x40, g.PROCESS_ALARM_REQUIRED, g.PROCESS_ALARM_SUPP, &s.Process_Alarm_supp},
      {0x20, g.DIAGNOSTIC_ALARM_REQUIRED, g.DIAGNOSTIC_ALARM_SUPP, &s.Diagnostic_Alarm_supp},
      {0x10, g.MANUFACTURER_SPECIFIC_ALARM_REQUIRED, g.MANUFACTURER_SPECIFIC_ALARM_SUPP,
       &s.Manufacturer_Specific_Alarm_supp},
      {0x08, g.STATUS_ALARM_REQUIRED, g.STATUS_ALARM_SUPP, &s.Status_Alarm_supp},
      {0x04, g.UPDATE_ALARM_REQUIRED, g.UPDATE_ALARM_SUPP, &s.Update_Alarm_supp},
  };
  uint8_t b1 = b[1];
  for (const AlarmBit& a : alarms) {
    if (a.required == 1) {
      b1 |= a.bit;
      *a.flag = 1;
    } else if (b1 & a.bit) {
      if (a.supported == 1) {
        *a.flag = 1;
      } else {
        b1 &= static_cast<uint8_t>(~a.bit);
        *a.flag = 0;
      }
    } else {
      *a.flag = 0;
    }
  }
  if (g.CHECK_CFG_MODE == 1) {
    s.Check_Cfg_Mode_DPV1 = b1 & 0x01;
  } else {
    b1 &= static_cast<uint8_t>(~0x01);
    s.Check_Cfg_Mode_DPV1 = 0;
  }
  b[1] = b1;

  // Byte 2: the alarm mode, limited by what the file allows (the same range the
  // DP-V1 settings are checked against). A file with a sequence mode of its own
  // also sets the slave's count.
  const AlarmModeRange range = AllowedAlarmModes(g);
  const uint32_t a = std::clamp<uint32_t>(b[2] & 0x07u, range.lowest, range.highest);
  if (static_cast<uint8_t>(g.ALARM_SEQUENCE_MODE_COUNT) > 1) s.Alarm_Sequence_Mode_Count = kAlarmSequenceCounts[a];
  b[2] = static_cast<uint8_t>((b[2] & 0xF8) | a);
}

// The first rule of the slave's GSD file that `after`, the new bytes of module
// `moduleNo` (0: the station's own), break and `before` did not, or broke
// less far (a value nearer its range); empty when
// none. A module the file no longer defines has nothing to be held to here:
// its mark stands until it is replaced.
std::string ParameterBytesRefusal(ModelEngine& engine, const GsdLibraryEntry& entry, const SlaveRecord& slave,
                                  int32_t moduleNo, const ModuleRecord& before, const ModuleRecord& after) {
  const ModuleRecord* definition = &entry.GlobalModule;
  if (moduleNo != 0) {
    definition = before.IsEmpty() ? nullptr : ModuleDefinitionOf(entry, before);
    if (definition == nullptr && !before.IsEmpty()) return {};
  }
  const ParameterPlace place{engine.project.CurrentMaster, static_cast<int32_t>(slave.Address), moduleNo};
  std::vector<RuleBreak> was;
  std::vector<RuleBreak> is;
  AppendParameterBreaks(entry, definition, before, place, was);
  AppendParameterBreaks(entry, definition, after, place, is);
  for (const RuleBreak& broken : is)
    if (std::none_of(was.begin(), was.end(),
                     [&](const RuleBreak& b) { return b.SameRule(broken) && !broken.WorseThan(b); }))
      return broken.reason;
  return {};
}

// What the bytes of module `moduleNo` (0: the station's own) are held to: the
// file's GlobalModule, the module's Module definition, or nullptr for a free
// slot, which sends none, and for a module the file no longer defines
// (`defined` false).
const ModuleRecord* ParameterDefinition(const GsdLibraryEntry& entry, int32_t moduleNo, const ModuleRecord& module,
                                        bool& defined) {
  defined = true;
  if (moduleNo == 0) return &entry.GlobalModule;
  if (module.IsEmpty()) return nullptr;
  const ModuleRecord* definition = ModuleDefinitionOf(entry, module);
  defined = definition != nullptr;
  return definition;
}

// Rebuilds the parameters of `module` from `definition` (nullptr: a free slot,
// which sends none): the file's structured parameters in the file's order and
// places, its constant bytes and its length. With `keepValues` each parameter
// keeps the value it held under the same reference, where the file allows it;
// every other one takes the file's default. The DP-V1 status bits of a
// station's own bytes stay what its DP-V1 settings made them.
void RebuildFromDefinition(const GsdLibraryEntry& entry, const ModuleRecord* definition, bool station, bool keepValues,
                           ModuleRecord& module) {
  const ModuleRecord old = module;
  if (definition == nullptr) {
    module.m_ExtUserPrmData.clear();
    module.m_ExtUserPrmDataConst.clear();
    module.ExtUserPrmDataObjectRef.clear();
    module.m_FinalUserPrmData.clear();
    return;
  }
  module.m_ExtUserPrmData = definition->m_ExtUserPrmData;
  module.m_ExtUserPrmDataConst = definition->m_ExtUserPrmDataConst;
  module.ExtUserPrmDataObjectRef = definition->ExtUserPrmDataObjectRef;
  if (keepValues) {
    std::vector<bool> used(old.ExtUserPrmDataObjectRef.size(), false);
    for (ExtUserPrmDataValue& value : module.ExtUserPrmDataObjectRef) {
      const ExtUserPrmData* def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
      if (def == nullptr) continue;
      for (size_t i = 0; i < old.ExtUserPrmDataObjectRef.size(); ++i) {
        const ExtUserPrmDataValue& held = old.ExtUserPrmDataObjectRef[i];
        if (used[i] || held.m_ExtUserPrmDataRef != value.m_ExtUserPrmDataRef) continue;
        used[i] = true;
        const int32_t stored = held.Value;
        const double asNumber =
            def->SignedType() ? static_cast<double>(stored) : static_cast<double>(static_cast<uint32_t>(stored));
        int32_t taken = 0;
        if (UserPrmValueRefusal(*def, entry.FindPrmText(def->PrmTextRef), asNumber, taken).empty()) value.Value = taken;
        break;
      }
    }
  }
  // The file's bytes, then the values written into them.
  module.m_FinalUserPrmData = definition->m_FinalUserPrmData;
  module.BuildFinalUserPrmData(entry, false);
  std::vector<uint8_t>& bytes = module.m_FinalUserPrmData;
  for (size_t i = 0; i < bytes.size() && i < old.m_FinalUserPrmData.size(); ++i) {
    const uint8_t own = Dpv1StatusBitsOf(entry, station, i);
    bytes[i] = static_cast<uint8_t>((bytes[i] & ~own) | (old.m_FinalUserPrmData[i] & own));
  }
}

// The file's defaults of a module whose configuration bytes are not its
// definition's: the definition's bytes come with them, and with those its data
// lengths, memory places and the bytes its tags lie on, as the file's module
// of its name put in its place gives them (ReplaceSlaveModule), each parameter
// at its default. A tag past the definition's bytes is not dropped by the
// defaults: they are refused, naming the replacement that drops it.
int32_t DefinitionBytesInPlace(ModelEngine& engine, const GsdLibraryEntry& entry, int32_t moduleNo,
                               const ModuleRecord& definition) {
  const auto gsdModuleNo = static_cast<int32_t>(&definition - entry.Modules.data() + 1);
  std::string dropped;
  if (const int32_t tried = ReplaceSlaveModule(engine, moduleNo, gsdModuleNo, true, dropped, true); tried < 0)
    return tried;
  if (!dropped.empty()) {
    // The first line names a tag ("tag <name>").
    const std::string line = dropped.substr(0, dropped.find('\n'));
    const std::string name = line.substr(line.find(' ') + 1);
    engine.error.SetText("the file's defaults give module " + std::to_string(moduleNo) +
                         " the configuration bytes of its definition in " + entry.FileName + ", and its tag \"" +
                         ValueAsGiven(name) +
                         "\" lies past the bytes they give: the file's module of that name put in its place drops "
                         "the tag, ReplaceSlaveModule(" +
                         std::to_string(moduleNo) + ", " + std::to_string(gsdModuleNo) + ")");
    return PBCORE_ERR_GENERAL;
  }
  const int32_t put = ReplaceSlaveModule(engine, moduleNo, gsdModuleNo, false, dropped, true);
  if (put < 0) return put;
  engine.project.userPrm.UserPrmModifiedState = 1;
  return 0;
}

// A value or bound as the answers show it: the unsigned types over their whole
// 32-bit range, the signed ones (and definitions without a type) as int32_t.
std::string FormatByType(uint8_t dataType, int64_t v) {
  return dataType <= dtkw::UNSIGNED32 ? std::to_string(static_cast<uint32_t>(v))
                                      : std::to_string(static_cast<int32_t>(v));
}

}  // namespace

void TakeDefinitionParameters(const GsdLibraryEntry& entry, const ModuleRecord& definition, ModuleRecord& module) {
  RebuildFromDefinition(entry, &definition, false, true, module);
}

void TakeDefinitionDefaults(const GsdLibraryEntry& entry, const ModuleRecord& definition, ModuleRecord& module) {
  RebuildFromDefinition(entry, &definition, false, false, module);
}

std::optional<std::vector<uint8_t>> ParseByteList(std::string_view text, std::string* why) {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('@', pos), text.size());
    const std::string_view field = text.substr(pos, end - pos);
    pos = end + 1;
    if (field.empty()) continue;
    int64_t value = 0;
    if (const std::string reason = NumberTextRefusal(field, {"parameter byte", 0, 0xFF}, value); !reason.empty()) {
      if (why) *why = reason;
      return std::nullopt;
    }
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

std::string BringDpv1InLine(const GsdLibraryEntry& entry, SlaveRecord& slave) {
  std::vector<uint8_t>& held = slave.GlobalModule.m_FinalUserPrmData;
  if (entry.DPV1_SLAVE != 1 || held.size() < 3) return {};
  SlaveFields aligned = slave;
  std::vector<uint8_t> bytes = held;
  AlignDpv1StatusBytes(entry, aligned, bytes);
  struct Field {
    const char* element;  // none: a value of the GSD file, which no file holds
    uint32_t SlaveFields::*field;
  };
  static constexpr Field kFields[] = {
      {"DPV1_Activated", &SlaveFields::DPV1_Activated},
      {"Pull_Plug_Alarm_supp", &SlaveFields::Pull_Plug_Alarm_supp},
      {"Process_Alarm_supp", &SlaveFields::Process_Alarm_supp},
      {"Diagnostic_Alarm_supp", &SlaveFields::Diagnostic_Alarm_supp},
      {"Manufacturer_Specific_Alarm_supp", &SlaveFields::Manufacturer_Specific_Alarm_supp},
      {"Status_Alarm_supp", &SlaveFields::Status_Alarm_supp},
      {"Update_Alarm_supp", &SlaveFields::Update_Alarm_supp},
      {"Check_Cfg_Mode_DPV1", &SlaveFields::Check_Cfg_Mode_DPV1},
      {"Alarm_Sequence_Mode_Count", &SlaveFields::Alarm_Sequence_Mode_Count},
      {nullptr, &SlaveFields::FailSafeRequired},
  };
  std::string changes;
  const auto add = [&changes](const std::string& change) { changes += (changes.empty() ? "" : ", ") + change; };
  for (const Field& f : kFields) {
    uint32_t& own = slave.*f.field;
    const uint32_t wanted = aligned.*f.field;
    if (own == wanted) continue;
    // A value its field cannot take is a broken rule, marked until it is mended.
    const bool broken = f.field == &SlaveFields::Alarm_Sequence_Mode_Count ? !AlarmCountRefusal(own).empty() : own > 1;
    if (broken) continue;
    if (f.element != nullptr) add(std::string(f.element) + " " + std::to_string(own) + " -> " + std::to_string(wanted));
    own = wanted;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (held[i] == bytes[i]) continue;
    add("parameter byte " + std::to_string(i) + " " + HexByte(held[i]) + " -> " + HexByte(bytes[i]));
    held[i] = bytes[i];
  }
  return changes;
}

int32_t GetModuleUserPrmData(ModelEngine& engine, int32_t moduleNo, std::vector<uint8_t>& bytes) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  const ModuleRecord* module = TargetModule(*slave, moduleNo);
  if (!module) return -5;
  bytes = module->m_FinalUserPrmData;
  if (moduleNo == 0) {
    // The answer is the bytes as sent, in line with the GSD file; the load and
    // every change of them keep the station's switches in line (BringDpv1InLine),
    // so reading them changes nothing.
    const GsdLibraryEntry* g = DefinitionEntry(engine, slave);
    if (g && g->DPV1_SLAVE == 1 && bytes.size() >= 3) {
      SlaveFields fields = *slave;
      AlignDpv1StatusBytes(*g, fields, bytes);
    }
  }
  return static_cast<int32_t>(bytes.size());
}

int32_t SetModuleUserPrmData(ModelEngine& engine, int32_t moduleNo, const std::vector<uint8_t>& bytes) {
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  ModuleRecord* module = TargetModule(*slave, moduleNo);
  if (!module) return -5;
  // Bytes that nothing could hold to their definitions are not taken.
  GsdLibraryEntry* entry = SlaveEntryOrRefusal(engine, *slave);
  if (!entry) return PBCORE_ERR_GSD_NOT_INSTALLED;
  // The slave's bytes as they are and as they would be: a station whose own
  // file puts it past its limit already may still be given bytes as long.
  size_t others = moduleNo == 0 ? 0 : slave->GlobalModule.m_FinalUserPrmData.size();
  for (size_t i = 0; i < slave->Modules.size(); ++i)
    if (static_cast<int32_t>(i + 1) != moduleNo) others += slave->Modules[i].m_FinalUserPrmData.size();
  const size_t total = others + bytes.size();
  if (entry && static_cast<int64_t>(total) > entry->MAX_USER_PRM_DATA_LEN &&
      total > others + module->m_FinalUserPrmData.size()) {
    engine.error.SetText("the slave would have " + std::to_string(total) + " parameter bytes, more than the " +
                         std::to_string(entry->MAX_USER_PRM_DATA_LEN) + " that the GSD file " + entry->FileName +
                         " allows");
    return PBCORE_ERR_USER_PRM_TOO_LONG;
  }
  ModuleRecord copy = *module;
  bool defined = false;
  const ModuleRecord* definition = entry ? ParameterDefinition(*entry, moduleNo, *module, defined) : nullptr;
  if (entry && definition && bytes.empty() && moduleNo != 0 && copy.CfgData != definition->CfgData)
    return DefinitionBytesInPlace(engine, *entry, moduleNo, *definition);
  if (entry && defined && bytes.empty()) {
    // No bytes: the file's defaults, its parameters and constant bytes.
    RebuildFromDefinition(*entry, definition, moduleNo == 0, false, copy);
    // A module's slot number is no default: it is the module's slot.
    if (moduleNo != 0) SetSlotNumberParameter(entry, copy, moduleNo - 1);
    // The station's own element as its file gives it: its configuration
    // bytes too (none), so that bytes a project file gave it beside the
    // file's are mended here, as the rule's mark says (GsdConformance.cpp).
    if (moduleNo == 0 && copy.CfgData != definition->CfgData) {
      copy.CfgData = definition->CfgData;
      copy.AnalyzeCfgData();
      // No bytes, no place: as a save writes it ("-") and a load reads it.
      if (copy.InputBytes == 0) copy.InputDPRAddress = 0;
      if (copy.OutputBytes == 0) copy.OutputDPRAddress = 0;
    }
  } else {
    copy.m_FinalUserPrmData = bytes;
    // The bytes are read as the file places its parameters now: a revision
    // that renumbered or moved them left references the file no longer has.
    if (definition != nullptr) {
      copy.m_ExtUserPrmData = definition->m_ExtUserPrmData;
      copy.m_ExtUserPrmDataConst = definition->m_ExtUserPrmDataConst;
      copy.ExtUserPrmDataObjectRef = definition->ExtUserPrmDataObjectRef;
    }
  }
  if (entry) {
    copy.ReadBackUserPrmValues(*entry);
    if (const std::string why = ParameterBytesRefusal(engine, *entry, *slave, moduleNo, *module, copy); !why.empty()) {
      engine.error.SetText(why);
      return PBCORE_ERR_USER_PRM_TOO_LONG;
    }
  }
  *module = copy;
  // The station's own bytes carry its DP-V1 switches: they follow the bytes.
  if (entry && moduleNo == 0) BringDpv1InLine(*entry, *slave);
  engine.project.userPrm.UserPrmModifiedState = 1;
  return 0;
}

int32_t SaveUserPrmDataProperties(ModelEngine& engine, int32_t moduleNo) {
  ProjectState& project = engine.project;
  UserPrmEditState& edit = project.userPrm;
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -1;
  // The undo copy is the current slave's module, as Cancel puts it back there:
  // a GSD file's definition listed before must not stand in for it.
  project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (moduleNo == 0) {
    edit.UserPrmUndoModule = slave->GlobalModule;
    edit.UserPrmUndoSlave = *slave;
  } else {
    if (moduleNo < 0 || static_cast<size_t>(moduleNo) > slave->Modules.size()) return -1;
    edit.UserPrmUndoModule = slave->Modules[static_cast<size_t>(moduleNo - 1)];
  }
  edit.undoTaken = true;
  edit.undoWhyNot.clear();
  edit.undoMaster = project.CurrentMaster;
  edit.undoSlave = project.CurrentSlave;
  edit.undoBreaks =
      UndoPointBreaks(engine, static_cast<size_t>(project.CurrentMaster), static_cast<size_t>(project.CurrentSlave));
  edit.undoModuleNo = moduleNo;
  edit.dpv1SettingsTouched = false;
  edit.UserPrmModifiedState = -1;
  return 1;
}

std::optional<std::pair<size_t, size_t>> UserPrmUndoPlace(const ModelEngine& engine) {
  const UserPrmEditState& edit = engine.project.userPrm;
  const bool restore = edit.UserPrmModifiedState == 1 || (edit.undoModuleNo == 0 && edit.dpv1SettingsTouched);
  if (!restore || !edit.undoTaken || edit.undoMaster < 0 || edit.undoMaster >= kMasterSlotCount) return std::nullopt;
  // The saved record's slave, wherever the cursor has gone since: what moves
  // or removes slaves carries the place along (SlavePositions.h).
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(edit.undoMaster)];
  if (edit.undoSlave < 0 || static_cast<size_t>(edit.undoSlave) >= master.Slaves.size()) return std::nullopt;
  return std::pair{static_cast<size_t>(edit.undoMaster), static_cast<size_t>(edit.undoSlave)};
}

void NoteDpv1SettingsSet(ModelEngine& engine, const SlaveRecord& slave) {
  UserPrmEditState& edit = engine.project.userPrm;
  if (!edit.undoTaken || edit.undoModuleNo != 0 || edit.undoMaster < 0 || edit.undoMaster >= kMasterSlotCount) return;
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(edit.undoMaster)];
  if (edit.undoSlave >= 0 && static_cast<size_t>(edit.undoSlave) < master.Slaves.size() &&
      &master.Slaves[static_cast<size_t>(edit.undoSlave)] == &slave)
    edit.dpv1SettingsTouched = true;
}

int32_t UndoUserPrmDataModifications(ModelEngine& engine) {
  ProjectState& project = engine.project;
  UserPrmEditState& edit = project.userPrm;
  const std::optional<std::pair<size_t, size_t>> place = UserPrmUndoPlace(engine);
  if (!place) return 1;
  SlaveRecord& slave = project.Masters[place->first].Slaves[place->second];
  const bool whole = edit.undoModuleNo == 0;
  if (!whole && static_cast<size_t>(edit.undoModuleNo) > slave.Modules.size()) return 1;
  // Tag names are the project's once: the copy's tags wait while a tag added
  // elsewhere since holds one of their names.
  std::vector<const ModuleRecord*> replaced;
  if (whole) {
    for (const ModuleRecord& module : slave.Modules) replaced.push_back(&module);
  } else {
    replaced.push_back(&slave.Modules[static_cast<size_t>(edit.undoModuleNo - 1)]);
  }
  const std::span<const ModuleRecord> incoming =
      whole ? std::span<const ModuleRecord>(edit.UserPrmUndoSlave.Modules) : std::span(&edit.UserPrmUndoModule, 1);
  if (const std::string taken = TakenTagNameAmong(engine, incoming, replaced); !taken.empty())
    return RefuseUsedTagName(engine, taken);
  edit.UserPrmModifiedState = -1;
  edit.dpv1SettingsTouched = false;
  if (whole) {
    // The station address is the slave's place, not one of its settings: a
    // slave moved since keeps its new place. What the last download built
    // stays too.
    const uint32_t address = slave.Address;
    static_cast<SlaveFields&>(slave) = edit.UserPrmUndoSlave;
    slave.Modules = edit.UserPrmUndoSlave.Modules;
    slave.Address = address;
    slave.GlobalModule = edit.UserPrmUndoModule;
  } else {
    // The file's defaults may have given the module its definition's
    // configuration bytes: the station's data lengths go back with them.
    ModuleRecord& module = slave.Modules[static_cast<size_t>(edit.undoModuleNo - 1)];
    const ModuleRecord& kept = edit.UserPrmUndoModule;
    slave.NrInputBytes = slave.NrInputBytes - std::min(slave.NrInputBytes, module.InputBytes) + kept.InputBytes;
    slave.NrOutputBytes = slave.NrOutputBytes - std::min(slave.NrOutputBytes, module.OutputBytes) + kept.OutputBytes;
    module = kept;
  }
  return 1;
}

namespace {

// A text's value (a 32-bit pattern) as the parameter's type reads it.
int64_t TextValue(const ExtUserPrmData& def, uint32_t pattern) {
  return def.SignedType() ? int64_t{static_cast<int32_t>(pattern)} : int64_t{pattern};
}

// How many of the first `end` texts name values the file allows.
size_t AllowedTextCount(const ExtUserPrmData& def, const PrmText& texts, size_t end) {
  size_t count = 0;
  for (size_t i = 0; i < end && i < texts.Values.size(); ++i)
    if (TextValueAllowed(def, TextValue(def, texts.Values[i]))) ++count;
  return count;
}

}  // namespace

int32_t GetFirstUserPrmDataRefText(ModelEngine& engine, int32_t moduleNo, std::string& name) {
  UserPrmEditState& edit = engine.project.userPrm;
  edit.UserPrmEnumPos = -1;
  engine.project.CurrentModuleList = ModuleListKind::SlaveModules;
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  const ModuleRecord* module = slave ? TargetModule(*slave, moduleNo) : nullptr;
  edit.workTaken = module != nullptr;
  if (!module) return 0;
  // The parameters' names and definitions are the file's.
  if (!SlaveEntryOrRefusal(engine, *slave)) {
    edit.workTaken = false;
    return PBCORE_ERR_GSD_NOT_INSTALLED;
  }
  edit.UserPrmWorkModule = *module;
  edit.workMaster = engine.project.CurrentMaster;
  edit.workSlave = engine.project.CurrentSlave;
  edit.workModuleNo = moduleNo;
  const auto& values = edit.UserPrmWorkModule.ExtUserPrmDataObjectRef;
  if (values.empty()) return 0;
  edit.UserPrmEnumPos = 1;
  const ExtUserPrmData* def = DefinitionOf(engine, values.front());
  name = def ? def->Name : std::string();
  return static_cast<int32_t>(values.size());
}

int32_t GetNextUserPrmDataRefText(ModelEngine& engine, std::string& name) {
  UserPrmEditState& edit = engine.project.userPrm;
  const auto& values = edit.UserPrmWorkModule.ExtUserPrmDataObjectRef;
  if (edit.UserPrmEnumPos <= 0) return -5;
  if (static_cast<size_t>(edit.UserPrmEnumPos) >= values.size()) return 0;
  ++edit.UserPrmEnumPos;
  const ExtUserPrmData* def = DefinitionOf(engine, values[static_cast<size_t>(edit.UserPrmEnumPos - 1)]);
  name = def ? def->Name : std::string();
  return edit.UserPrmEnumPos;
}

int32_t GetUserPrmDataStructureDef(ModelEngine& engine, int32_t prmNo, std::string& answer) {
  UserPrmEditState& edit = engine.project.userPrm;
  const auto& values = edit.UserPrmWorkModule.ExtUserPrmDataObjectRef;
  if (prmNo < 1 || static_cast<size_t>(prmNo) > values.size()) return -1;
  if (const SlaveRecord* slave = WorkSlave(engine); slave && !SlaveEntryOrRefusal(engine, *slave))
    return PBCORE_ERR_GSD_NOT_INSTALLED;
  const ExtUserPrmDataValue& value = values[static_cast<size_t>(prmNo - 1)];
  const ExtUserPrmData* def = DefinitionOf(engine, value);
  if (!def) return -1;
  edit.SelectedPrmNo = prmNo;
  edit.SelectedPrmValue = value;
  edit.SelectedPrmDef = *def;
  edit.selected = true;
  edit.PrmTextListPos = 0;
  const int32_t v = value.Value;

  // Lists hold 32-bit patterns, as the value does.
  auto lastIndexOf = [v](const std::vector<uint32_t>& list) -> int32_t {
    for (size_t i = list.size(); i-- > 0;)
      if (list[i] == static_cast<uint32_t>(v)) return static_cast<int32_t>(i);
    return -1;
  };
  // A value that none of the allowed ones stands for (a project made before
  // its GSD file was revised) is answered as it is, at no position: the
  // client shows it and offers the allowed ones to mend it.
  auto notAllowed = [&](size_t allowed) {
    const std::string shown = FormatByType(def->DataType, v);
    answer = "~" + shown + "@" + shown + "@-1";
    return static_cast<int32_t>(allowed);
  };
  switch (def->ValueKind) {
    case kPrmValueTexts: {
      const GsdLibraryEntry* g = WorkEntry(engine);
      const PrmText* texts = g ? g->FindPrmText(def->PrmTextRef) : nullptr;
      if (!texts) return -1;
      // The texts the file allows are the entries, counted among themselves:
      // a text the file keeps for a value its range no longer holds is none.
      const size_t allowed = AllowedTextCount(*def, *texts, texts->Values.size());
      const int32_t i = lastIndexOf(texts->Values);
      if (i < 0) return notAllowed(allowed);
      const auto at = static_cast<size_t>(i);
      const std::string& text = at < texts->Texts.size() ? texts->Texts[at] : "";
      const bool listed = TextValueAllowed(*def, TextValue(*def, texts->Values[at]));
      answer = "~" + text + "@" + FormatByType(def->DataType, v) + "@" +
               (listed ? std::to_string(AllowedTextCount(*def, *texts, at)) : std::string("-1"));
      return static_cast<int32_t>(allowed);
    }
    case kPrmValueList: {
      const int32_t i = lastIndexOf(def->AllowedValues);
      if (i < 0) return notAllowed(def->AllowedValues.size());
      const std::string shown = FormatByType(def->DataType, v);
      answer = "~" + shown + "@" + shown + "@" + std::to_string(i);
      return static_cast<int32_t>(def->AllowedValues.size());
    }
    case kPrmValueRange:
      answer = "\\" + FormatByType(def->DataType, def->Default) + "@" + FormatByType(def->DataType, def->Minimum) +
               "@" + FormatByType(def->DataType, def->Maximum) + "@" + FormatByType(def->DataType, v);
      return 0;
    default:
      return -1;
  }
}

int32_t GetUserPrmDataStructureDefText(ModelEngine& engine, std::string& answer) {
  UserPrmEditState& edit = engine.project.userPrm;
  if (!edit.selected) return -1;
  const ExtUserPrmData& def = edit.SelectedPrmDef;
  if (def.ValueKind == kPrmValueTexts) {
    const GsdLibraryEntry* g = WorkEntry(engine);
    const PrmText* texts = g ? g->FindPrmText(def.PrmTextRef) : nullptr;
    if (!texts) return 0;
    // The texts of values the file's range no longer holds are passed over.
    auto pos = static_cast<size_t>(edit.PrmTextListPos);
    while (pos < texts->Values.size() && !TextValueAllowed(def, TextValue(def, texts->Values[pos]))) ++pos;
    if (pos >= texts->Values.size()) return 0;
    answer =
        (pos < texts->Texts.size() ? texts->Texts[pos] : "") + "@" + FormatByType(def.DataType, texts->Values[pos]);
    edit.PrmTextListPos = static_cast<int32_t>(pos + 1);
    return static_cast<int32_t>(AllowedTextCount(def, *texts, pos + 1));
  }
  if (def.ValueKind == kPrmValueList) {
    if (static_cast<size_t>(edit.PrmTextListPos) >= def.AllowedValues.size()) return 0;
    const std::string shown = FormatByType(def.DataType, def.AllowedValues[static_cast<size_t>(edit.PrmTextListPos)]);
    answer = shown + "@" + shown;
    return ++edit.PrmTextListPos;
  }
  return -1;
}

int32_t SetUserPrmDataStructureValue(ModelEngine& engine, double value) {
  ProjectState& project = engine.project;
  UserPrmEditState& edit = project.userPrm;
  auto& values = edit.UserPrmWorkModule.ExtUserPrmDataObjectRef;
  if (!edit.selected || edit.SelectedPrmNo < 1 || static_cast<size_t>(edit.SelectedPrmNo) > values.size()) {
    engine.error.SetText("no parameter is selected");
    return -1;
  }
  const ExtUserPrmData& def = edit.SelectedPrmDef;
  if (const SlaveRecord* slave = WorkSlave(engine); slave && !SlaveEntryOrRefusal(engine, *slave))
    return PBCORE_ERR_GSD_NOT_INSTALLED;
  const GsdLibraryEntry* g = WorkEntry(engine);
  int32_t v = 0;
  if (const std::string why = UserPrmValueRefusal(def, g ? g->FindPrmText(def.PrmTextRef) : nullptr, value, v);
      !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  edit.SelectedPrmValue.Value = v;
  values[static_cast<size_t>(edit.SelectedPrmNo - 1)].Value = v;
  // The bytes are built anew from the values, with the length and constant
  // bytes the file gives: bytes that broke them (a file revised since, bytes
  // typed by hand) are mended by any value set.
  bool defined = false;
  const ModuleRecord* definition =
      g ? ParameterDefinition(*g, edit.workModuleNo, edit.UserPrmWorkModule, defined) : nullptr;
  if (definition != nullptr)
    RebuildFromDefinition(*g, definition, edit.workModuleNo == 0, true, edit.UserPrmWorkModule);
  else if (g)
    edit.UserPrmWorkModule.BuildFinalUserPrmData(*g, false);

  // Back where the walk read it: never a GSD file's module definition, and not
  // whichever module the cursor names by now.
  if (SlaveRecord* slave = WorkSlave(engine)) {
    if (edit.workModuleNo == 0)
      slave->GlobalModule = edit.UserPrmWorkModule;
    else if (static_cast<size_t>(edit.workModuleNo) <= slave->Modules.size())
      slave->Modules[static_cast<size_t>(edit.workModuleNo - 1)] = edit.UserPrmWorkModule;
  }
  edit.UserPrmModifiedState = 1;
  return 1;
}

}  // namespace pb
