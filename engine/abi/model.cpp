// Exports of the model family: master systems, slaves and bus parameters. Each is a
// thin shell: read the text, call the typed core, write the answer.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "abi/Barrier.h"
#include "abi/model_formats.h"
#include "core/Text.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterGsdFile.h"
#include "model/MasterProperties.h"
#include "model/MasterSystems.h"
#include "model/RuleKeeping.h"
#include "model/Slaves.h"
#include "model/UserPrmData.h"
#include "model/ValueChecks.h"
#include "model/catalogstep/CatalogInLine.h"
#include "model/projectfile/ChangeReference.h"
#include "state/Engine.h"

namespace pb {
namespace {

template <class T, class V>
void Put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
}

int32_t GetMasterProperty(Engine& engine, int32_t id, PbcoreText* text) {
  MasterRecord& m = engine.project.CurrentMasterRecord();
  const MasterParameterBlock& b = m.Block;
  std::string answer;
  switch (id) {
    case PBMASTER_NAME:
      answer = m.Name;
      break;
    case PBMASTER_BAUD:
      answer = std::to_string(b.BaudRate);
      break;
    case PBMASTER_COMMENT:
      answer = m.Comment;
      break;
    case PBMASTER_GROUP_SYNC:
      answer = GroupFlagsString(b.GroupSync);
      break;
    case PBMASTER_GROUP_FREEZE:
      answer = GroupFlagsString(b.GroupFreeze);
      break;
    case PBMASTER_PROFILE:
      answer = std::to_string(m.Profile);
      break;
    case PBMASTER_RESERVED:
      break;
    case PBMASTER_BUSPAR: {
      const BusParameterFields fields = GetMasterBusParameters(m);
      answer = JoinNumbers({fields.begin(), fields.end()});
      break;
    }
    case REPEATER:
      answer = std::to_string(b.RepeaterCount);
      break;
    case PBTITEL:
      answer = m.PB_Name;
      break;
    case PBMASTER_DPR_ADDRESSING_MODE:
      answer = std::to_string(b.WordAddr_Mode);
      break;
    case PBMASTER_DPR_STORAGE_FORMAT:
      answer = std::to_string(b.Motorola__Format);
      break;
    // An offset is the signed number the project file holds and a mark
    // quotes: one below 0, kept and marked, is answered so.
    case PBMASTER_DPR_OFFSET_INPUT:
      answer = std::to_string(static_cast<int32_t>(m.Adressing_Offset_Inp));
      break;
    case PBMASTER_DPR_OFFSET_OUTPUT:
      answer = std::to_string(static_cast<int32_t>(m.Adressing_Offset_Outp));
      break;
    case PBMASTER_DPR_LENGTH_INPUT:
      answer = std::to_string(GetMasterDprLength(engine, true));
      break;
    case PBMASTER_DPR_LENGTH_OUTPUT:
      answer = std::to_string(GetMasterDprLength(engine, false));
      break;
    case PBMASTER_HOT_STANDBY:
      answer = std::to_string(m.HotStandby);
      break;
    case PBMASTER_HSBY_SWITCHOVERTIME:
      answer = std::to_string(m.HotStandbySwitchoverTime);
      break;
    default:
      return -1;
  }
  WriteText(text, answer);
  return 1;
}

// Whether a SET of master property `id` to `text` brings the master systems
// onto one bus: the profile MultiMasterDP, which they all take. Any other
// profile reaches the other master systems only where they share a bus
// already (BusSlots finds those), and costs what its own stations cost.
bool JoinsOneBus(int32_t id, const PbcoreText* text) {
  int64_t profile = -1;
  return id == PBMASTER_PROFILE && NumberTextRefusal(ReadText(text), kProfileField, profile).empty() &&
         profile == kProfileMultiMasterDp;
}

// -1, leaving the reason a value was refused.
int32_t Refuse(Engine& engine, std::string why) {
  engine.error.SetText(std::move(why));
  return -1;
}

// A change that may remove or replace a master system: what it ends of the
// master dialog's undo point, a refusal leaves as it was (the rules' snapshot
// keeps the project, not that point).
template <class Change>
int32_t EndingMasterSystem(Engine& engine, Change&& change) {
  UndoPointLife life = engine.project.SavedMastersLife;
  const int32_t result = change();
  if (result < 0) engine.project.SavedMastersLife = std::move(life);
  return result;
}

// The one number of a single-value property: the whole text.
bool TakeSingleNumber(Engine& engine, std::string_view text, const NumberField& field, int64_t& value) {
  const std::string why = NumberTextRefusal(text, field, value);
  if (why.empty()) return true;
  engine.error.SetText(why);
  return false;
}

NumberField BusParameterRange(size_t i) {
  return kBusParameterFields[i];
}

NumberField SwitchoverRange(size_t i) {
  return i == 0 ? kSwitchoverTimeField : kHotStandbyFactorField;
}

// The master properties that come from the master's GSD file.
const char* FixedMasterProperty(int32_t id) {
  switch (id) {
    case PBMASTER_DPR_ADDRESSING_MODE:
      return "the memory addressing mode";
    case PBMASTER_DPR_STORAGE_FORMAT:
      return "the memory storage format";
    case PBMASTER_DPR_LENGTH_INPUT:
      return "the input area's length";
    case PBMASTER_DPR_LENGTH_OUTPUT:
      return "the output area's length";
    default:
      return nullptr;
  }
}

int32_t SetMasterProperty(Engine& engine, int32_t id, PbcoreText* text) {
  MasterRecord& m = engine.project.CurrentMasterRecord();
  std::string why;
  // The group fields end at the first NUL, whatever the length says.
  if (id == PBMASTER_GROUP_SYNC || id == PBMASTER_GROUP_FREEZE) {
    const bool sync = id == PBMASTER_GROUP_SYNC;
    std::array<int32_t, 8> groups{};
    if (!TakeGroupFlags(ReadTextToNul(text), sync ? "SYNC group" : "FREEZE group", groups, why))
      return Refuse(engine, why);
    return SetMasterGroupMask(engine, sync, groups);
  }

  const std::string in = ReadText(text);
  int64_t value = 0;
  std::vector<int64_t> fields;
  switch (id) {
    case PBMASTER_NAME:
      if (why = ProjectTextRefusal("master name", in); !why.empty()) return Refuse(engine, why);
      // The master module is sent its name, as AddMaster takes it: an empty
      // one would leave the master system without a download database.
      if (in.empty()) return Refuse(engine, "the master name is empty");
      // A name of the user's own is the project's: the master's file, once
      // installed, no longer gives its model's.
      if (in != m.Name) m.NameMissing = false;
      m.Name = in;
      return 1;
    case PBMASTER_COMMENT:
      if (why = ProjectTextRefusal("master comment", in); !why.empty()) return Refuse(engine, why);
      m.Comment = in;
      return 1;
    case PBMASTER_BAUD: {
      if (!TakeSingleNumber(engine, in, kBaudRateField, value)) return -1;
      const SlaveRecord* refused = nullptr;
      const int32_t result = SetMasterBaudRate(engine, static_cast<int32_t>(value), &refused);
      if (result == -19 && refused) WriteText(text, refused->Name + " (" + std::to_string(refused->Address) + ")");
      return result;
    }
    case PBMASTER_PROFILE:
      if (!TakeSingleNumber(engine, in, kProfileField, value)) return -1;
      return SetMasterProfile(engine, static_cast<int32_t>(value));
    case PBMASTER_RESERVED:
      // Nothing is kept here: only the empty text its GET answers is taken.
      if (!in.empty()) return Refuse(engine, "master property 6 is reserved and takes no value");
      return 1;
    case PBMASTER_BUSPAR:
      // Eleven fields: a missing one reads as 0, and one past the eleventh is
      // not read.
      if (!TakePropertyNumbers(in, kBusParameterFields.size(), BusParameterRange, fields, why))
        return Refuse(engine, why);
      fields.resize(kBusParameterFields.size(), 0);
      return SetMasterBusParameters(engine, fields);
    case REPEATER:
      if (!TakeSingleNumber(engine, in, kRepeaterCountField, value)) return -1;
      return SetMasterRepeaterCount(engine, value);
    case PBTITEL:
      return SetMasterTitle(engine, in);
    case PBMASTER_DPR_OFFSET_INPUT:
    case PBMASTER_DPR_OFFSET_OUTPUT: {
      const bool input = id == PBMASTER_DPR_OFFSET_INPUT;
      if (!TakeSingleNumber(engine, in, DprOffsetField(input, GetMasterDprLength(engine, input)), value)) return -1;
      return SetMasterDprOffset(engine, input, value);
    }
    case PBMASTER_HOT_STANDBY: {
      bool on = false;
      if (why = FlagTextRefusal(in, "hot standby", on); !why.empty()) return Refuse(engine, why);
      return SetMasterHotStandby(engine, on ? 1 : 0);
    }
    case PBMASTER_HSBY_SWITCHOVERTIME:
      if (!TakePropertyNumbers(in, kHsbyFactorCodes.size() + 1, SwitchoverRange, fields, why))
        return Refuse(engine, why);
      return SetMasterSwitchover(engine, fields);
    default:
      if (const char* fixed = FixedMasterProperty(id))
        return Refuse(engine, std::string(fixed) + " comes from the master's GSD file and is not set");
      return Refuse(engine, "master property " + std::to_string(id) + " is not known");
  }
}

void PutSlave(const SlaveRecord* slave, int32_t* address, PbcoreText* text) {
  Put(address, slave->Address);
  WriteText(text, NamePairString(slave->Name, slave->GSDFileName));
}

int32_t GetSlaveProperty(SlaveRecord& s, int32_t id, PbcoreText* text) {
  std::string answer;
  switch (id) {
    case SLAVE_NAME:
      answer = s.Name;
      break;
    case SLAVE_COMMENT:
      answer = s.Comment;
      break;
    case SLAVE_GSDFILENAME:
      answer = s.GSDFileName;
      break;
    case SLAVE_GROUP_IDENT:
      answer = GroupFlagsString(s.Group_Ident);
      break;
    case SLAVE_WDOGBIT:
      answer = std::to_string(s.WDogBit);
      break;
    case SLAVE_DPV1_DATA: {
      const auto values = GetSlaveDpv1Data(s);
      answer = JoinNumbers({values.begin(), values.end()});
      break;
    }
    case SLAVE_DPV1_ACTIVATE:
      answer = std::to_string(s.DPV1_Activated);
      break;
    case SLAVE_ACTIVATE:
      answer = std::to_string(s.Active);
      break;
    case SLAVE_DIAG_UPDATE_DELAY:
      // A delay the project file lacked waits for the station's GSD file:
      // the project holds none yet.
      if ((s.GsdDefaultsMissing & kSlaveDefaultDiagUpdateDelay) == 0) answer = std::to_string(s.Diag_Update_Delay);
      break;
    default:
      return -1;
  }
  WriteText(text, answer);
  return 1;
}

// The DP-V1 settings of a SET text: the alarm-mode field as given, then the eight
// flags ("0" or "1", missing ones read 0).
bool TakeDpv1Settings(std::string_view text, SlaveDpv1Settings& settings, std::string& why) {
  const std::vector<std::string> fields = PropertyFields(text);
  if (fields.empty() || fields.size() > settings.flags.size() + 1) {
    why = "DP-V1 data: " + std::to_string(fields.size()) + " fields given, it takes 1 to 9";
    return false;
  }
  settings.alarmModeField = fields[0];
  constexpr std::array<const char*, 8> kNames = {"diagnostic alarm", "process alarm",   "pull/plug alarm",
                                                 "status alarm",     "update alarm",    "manufacturer alarm",
                                                 "extra alarm SAP",  "DP-V1 check mode"};
  for (size_t i = 1; i < fields.size(); ++i)
    if (why = FlagTextRefusal(fields[i], kNames[i - 1], settings.flags[i - 1]); !why.empty()) return false;
  return true;
}

int32_t SetSlaveProperty(Engine& engine, SlaveRecord& s, int32_t id, PbcoreText* text) {
  const std::string in = ReadText(text);
  std::string why;
  bool flag = false;
  switch (id) {
    case SLAVE_NAME:
      if (why = ProjectTextRefusal("slave name", in); !why.empty()) return Refuse(engine, why);
      s.Name = in;
      return 1;
    case SLAVE_COMMENT:
      if (why = ProjectTextRefusal("slave comment", in); !why.empty()) return Refuse(engine, why);
      s.Comment = in;
      return 1;
    case SLAVE_GROUP_IDENT: {
      std::array<int32_t, 8> groups{};
      if (!TakeGroupFlags(in, "group", groups, why)) return Refuse(engine, why);
      return SetSlaveGroups(engine, s, groups);
    }
    case SLAVE_WDOGBIT:
      if (why = FlagTextRefusal(in, "watchdog", flag); !why.empty()) return Refuse(engine, why);
      s.WDogBit = flag ? 1 : 0;
      return 1;
    case SLAVE_DPV1_DATA: {
      SlaveDpv1Settings settings;
      if (!TakeDpv1Settings(in, settings, why)) return Refuse(engine, why);
      const int32_t set = SetSlaveDpv1Data(engine, s, settings);
      if (set == 1) NoteDpv1SettingsSet(engine, s);
      return set;
    }
    case SLAVE_DPV1_ACTIVATE:
      if (why = FlagTextRefusal(in, "DP-V1 activation", flag); !why.empty()) return Refuse(engine, why);
      // Whether the station speaks DP-V1 only its file can say.
      if (!SlaveEntryOrRefusal(engine, s)) return PBCORE_ERR_GSD_NOT_INSTALLED;
      SetSlaveDpv1Activated(s, flag);
      NoteDpv1SettingsSet(engine, s);
      return 1;
    case SLAVE_ACTIVATE:
      if (why = FlagTextRefusal(in, "activation", flag); !why.empty()) return Refuse(engine, why);
      s.Active = flag ? 1 : 0;
      return 1;
    case SLAVE_GSDFILENAME:
      return Refuse(engine, "the GSD file of a slave is fixed when it is added");
    case SLAVE_DIAG_UPDATE_DELAY:
      return Refuse(engine, "the diagnosis update delay of a slave comes from its GSD file and is not set");
    default:
      return Refuse(engine, "slave property " + std::to_string(id) + " is not known");
  }
}

}  // namespace
}  // namespace pb

using pb::GetEngine;

PBCORE_EXPORT_TEXTS(PBCORE_AddMaster, (int32_t pbNo, int32_t station, PbcoreText* name), (name), {
  pb::Engine& engine = GetEngine();
  return pb::EndingMasterSystem(engine, [&] {
    return pb::KeepingRules(engine, pb::BusSlots(engine, {pbNo}),
                            [&] { return pb::AddMaster(engine, pbNo, station, pb::ReadText(name)); });
  });
})

PBCORE_EXPORT_TEXTS(PBCORE_GetMaster, (int32_t pbNo, int32_t* station, PbcoreText* text), (text), {
  pb::MasterInfo info;
  const int32_t result = pb::GetMaster(GetEngine(), pbNo, info);
  if (result != 1) return result;
  pb::Put(station, info.station);
  pb::WriteText(text, pb::NamePairString(info.name, info.gsdFileName));
  return 1;
})

PBCORE_EXPORT_TEXTS(
    PBCORE_GetSetMasterProperty, (int32_t pbNo, int32_t propertyId, int32_t access, PbcoreText* text), (text), {
      pb::Engine& engine = GetEngine();
      if (!pb::SelectMaster(engine, pbNo)) return -20;
      if (access == PBCORE_PROPERTY_GET) return pb::GetMasterProperty(engine, propertyId, text);
      if (access != PBCORE_PROPERTY_SET)
        return pb::Refuse(engine, "access " + std::to_string(access) + " is neither 1 (get) nor 0 (set)");
      pb::ProjectEditBegins(engine);
      // A slot without a master takes nothing: what a SET stored there would
      // stand for a master system that is not there (a reason naming it).
      if (!engine.project.CurrentMasterRecord().IsUsed()) return pb::RefuseNoMaster(engine, pbNo);
      const auto set = [&] { return pb::SetMasterProperty(engine, propertyId, text); };
      // No rule reads the master's comment or its repeater count (which
      // only the download sends): their own checks are all, and the SET
      // costs what it stores, not a look at every station.
      if (propertyId == PBMASTER_COMMENT || propertyId == REPEATER)
        return pb::ChangeNoRuleReads(engine, pb::ChangedSlots(engine, {pbNo}), {}, set);
      return pb::KeepingRules(engine, pb::BusSlots(engine, {pbNo}, pb::JoinsOneBus(propertyId, text)), set);
    })

PBCORE_EXPORT_GUARDED(PBCORE_SaveMasterProp, (int32_t pbNo), { return pb::SaveMasterProp(GetEngine(), pbNo); })

// The undo and the overview's cancel put back what the masters held earlier;
// what the project gained since must still keep its rules with it. An undo
// point that has ended changes nothing and says why.
PBCORE_EXPORT_GUARDED(PBCORE_UndoMaPropModifications, (void), {
  pb::Engine& engine = GetEngine();
  const pb::UndoPointLife& life = engine.project.SavedMastersLife;
  if (!life.live)
    return pb::Refuse(
        engine, life.Refusal("PBCORE_UndoMaPropModifications", "no undo point was taken (PBCORE_SaveMasterProp)"));
  // Every master system the undo may change: those in use and those of the copy.
  std::vector<size_t> slots = pb::BusSlots(engine, {}, true);
  for (size_t slot = 0; slot < engine.project.SavedMasters.size(); ++slot)
    if (engine.project.SavedMasters[slot].IsUsed() && std::find(slots.begin(), slots.end(), slot) == slots.end())
      slots.push_back(slot);
  pb::RuleKeeper keeper(engine, std::move(slots));
  // What the project broke when the copy was taken comes back with it.
  keeper.CountAsBrokenBefore(engine.project.SavedMastersBreaks);
  pb::UndoMasterPropModifications(engine);
  // The copy puts back what the dialog changed, not what a catalog change
  // took since: each master system takes from the files installed now what
  // the catalog step took, as a load of its save would.
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot) pb::TakeFromInstalledFiles(engine, slot);
  // The notes of the changes it undoes go with them; a catalog change's
  // note of the bus times is said again of what the undo puts back.
  pb::TakeBackUnreadNotes(engine.project.file.loadInfo, engine.project.SavedMastersNotes);
  engine.project.SavedMastersNotes.clear();
  const auto waited = pb::WaitingBusTimes(engine);
  const int32_t result = keeper.Finish(0);
  if (result >= 0) pb::NoteBusTimesBroughtInLine(engine, waited);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_RemMaster, (int32_t pbNo), {
  pb::Engine& engine = GetEngine();
  return pb::EndingMasterSystem(engine, [&] {
    return pb::KeepingRules(engine, pb::ChangedSlots(engine, {pbNo}), [&] { return pb::RemMaster(engine, pbNo); });
  });
})

PBCORE_EXPORT_GUARDED(PBCORE_MoveMaster, (int32_t pbNo, int32_t station), {
  pb::Engine& engine = GetEngine();
  return pb::KeepingRules(engine, pb::ChangedSlots(engine, {pbNo}),
                          [&] { return pb::MoveMaster(engine, pbNo, station); });
})

// The master module's GSD file named in place: held to the rules as any
// change of the master system (a test of it changes nothing), and the master
// dialog's undo point of the master system ends, as its master is another.
PBCORE_EXPORT_TEXTS(PBCORE_SetMasterGSDFile, (int32_t pbNo, int32_t test, PbcoreText* text), (text), {
  pb::Engine& engine = GetEngine();
  std::vector<std::string> changes;
  const auto change = [&] { return pb::SetMasterGsdFile(engine, pbNo, changes); };
  const int32_t result = test != 0 ? pb::TryKeepingRules(engine, pb::BusSlots(engine, {pbNo}), change)
                                   : pb::KeepingRules(engine, pb::BusSlots(engine, {pbNo}), change);
  if (result != 1) return result;
  if (test == 0 && engine.project.SavedMasters[static_cast<size_t>(pbNo - 1)].IsUsed())
    engine.project.SavedMastersLife.End(pb::kUndoEndedByMasterGsdFile);
  std::string answer;
  for (const std::string& line : changes) answer += (answer.empty() ? "" : "\r\n") + line;
  pb::WriteText(text, answer);
  return 1;
})

PBCORE_EXPORT_GUARDED(PBCORE_OpenGroupOverview, (void), {
  pb::OpenGroupOverview(GetEngine());
  return 0;
})

PBCORE_EXPORT_GUARDED(PBCORE_CancelGroupOverview, (void), {
  pb::Engine& engine = GetEngine();
  const pb::UndoPointLife& life = engine.project.Groups.life;
  if (!life.live)
    return pb::Refuse(engine,
                      life.Refusal("PBCORE_CancelGroupOverview", "no snapshot was taken (PBCORE_OpenGroupOverview)"));
  pb::RuleKeeper keeper(engine, pb::BusSlots(engine, {}, true));
  keeper.CountAsBrokenBefore(engine.project.Groups.breaks);
  pb::CancelGroupOverview(engine);
  return keeper.Finish(0);
})

PBCORE_EXPORT_TEXTS(PBCORE_GetPBAddresses, (int32_t pbNo, PbcoreText* text), (text), {
  std::vector<uint32_t> addresses;
  const int32_t result = pb::GetPbAddresses(GetEngine(), pbNo, addresses);
  if (result != 1) return result;
  pb::WriteText(text, pb::JoinNumbers({addresses.begin(), addresses.end()}));
  return 1;
})

PBCORE_EXPORT_GUARDED(PBCORE_ChkNewAddr, (int32_t pbNo, int32_t address),
                      { return pb::ChkNewAddr(GetEngine(), pbNo, address); })

PBCORE_EXPORT_GUARDED(PBCORE_ChkMMDPAddr, (void), { return pb::ChkMMDPAddr(GetEngine()); })

PBCORE_EXPORT_TEXTS(PBCORE_AddSlave, (int32_t pbNo, int32_t address, PbcoreText* text), (text), {
  std::string answer;
  pb::Engine& engine = GetEngine();
  // A slave added is appended to its master's: the others stay as they are.
  pb::TouchedSlaves added;
  if (pbNo >= 1 && pbNo <= pb::kMasterSlotCount) added = pb::AppendedSlaves(static_cast<size_t>(pbNo - 1));
  const int32_t result = pb::KeepingRules(engine, pb::ChangedSlots(engine, {pbNo}), std::move(added), [&] {
    return pb::AddSlave(engine, pbNo, address, pb::ReadText(text), answer);
  });
  if (result >= 0 || result == -19) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstSlave, (int32_t pbNo, int32_t* address, PbcoreText* text), (text), {
  const pb::SlaveRecord* slave = nullptr;
  const int32_t result = pb::GetFirstSlave(GetEngine(), pbNo, &slave);
  if (result == 1) pb::PutSlave(slave, address, text);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetNextSlave, (int32_t * address, PbcoreText* text), (text), {
  const pb::SlaveRecord* slave = nullptr;
  const int32_t result = pb::GetNextSlave(GetEngine(), &slave);
  if (result == 1) pb::PutSlave(slave, address, text);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetActiveSlave, (int32_t pbNo, int32_t address),
                      { return pb::SetActiveSlave(GetEngine(), pbNo, address); })

PBCORE_EXPORT_TEXTS(PBCORE_GetSetSlaveProperty, (int32_t propertyId, int32_t access, PbcoreText* text), (text), {
  pb::Engine& engine = GetEngine();
  pb::SlaveRecord* slave = pb::CurrentSlaveRecord(engine);
  if (!slave) {
    engine.error.SetText("no slave is current");
    return -5;
  }
  if (access == PBCORE_PROPERTY_GET) return pb::GetSlaveProperty(*slave, propertyId, text);
  if (access == PBCORE_PROPERTY_SET) {
    pb::ProjectEditBegins(engine);
    // A slave's own properties: its modules stay as they are.
    pb::TouchedSlaves touched = pb::CursorSlaves(engine, {});
    touched.part = pb::SlavePart::OwnFields;
    const auto set = [&] { return pb::SetSlaveProperty(engine, *slave, propertyId, text); };
    // No rule reads a station's name or comment, and none its watchdog or
    // activation switch but the one that holds it to 0 or 1, which the SET
    // takes alone; its groups only the group rule reads, which the SET holds
    // the new membership to itself (SetSlaveGroups): their own checks are all.
    if (propertyId == SLAVE_NAME || propertyId == SLAVE_COMMENT || propertyId == SLAVE_WDOGBIT ||
        propertyId == SLAVE_ACTIVATE || propertyId == SLAVE_GROUP_IDENT)
      return pb::ChangeNoRuleReads(engine, pb::ChangedSlots(engine, {}), std::move(touched), set);
    return pb::KeepingRules(engine, pb::ChangedSlots(engine, {}), std::move(touched), set);
  }
  return pb::Refuse(engine, "access " + std::to_string(access) + " is neither 1 (get) nor 0 (set)");
})

namespace pb {
namespace {

// The bus-time calls work on the current master: a slot without one has no
// bus times, and is refused as the SETs there are.
int32_t RefuseWithoutCurrentMaster(Engine& engine) {
  if (engine.project.CurrentMasterRecord().IsUsed()) return 0;
  return RefuseNoMaster(engine, engine.project.CurrentMaster + 1);
}

}  // namespace
}  // namespace pb

PBCORE_EXPORT_GUARDED(PBCORE_ReCalculateTTr,
                      (uint32_t * ttr, uint32_t* totalTtr, uint32_t* watchdog, uint32_t* tid1, uint32_t* tid2,
                       int32_t useStoredWatchdog),
                      {
                        if (const int32_t refused = pb::RefuseWithoutCurrentMaster(GetEngine())) return refused;
                        pb::BusTimes times;
                        const int32_t result = pb::CalcBusTimes(GetEngine(), useStoredWatchdog == 1, times);
                        if (result != 1) return result;
                        pb::Put(ttr, times.TTR);
                        pb::Put(totalTtr, times.TotalTtr);
                        pb::Put(watchdog, times.Watchdog);
                        pb::Put(tid1, times.Tid1);
                        pb::Put(tid2, times.Tid2);
                        return 1;
                      })

PBCORE_EXPORT_GUARDED(PBCORE_GetWD_Factor, (uint32_t * count), {
  if (const int32_t refused = pb::RefuseWithoutCurrentMaster(GetEngine())) return refused;
  uint32_t w = 0;
  const int32_t result = pb::GetWatchdogFactor(GetEngine(), w);
  if (result == 1) pb::Put(count, w);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_CalcMasterHSA, (uint32_t * hsa), {
  if (const int32_t refused = pb::RefuseWithoutCurrentMaster(GetEngine())) return refused;
  uint32_t stored = 0;
  const int32_t result = pb::CalcMasterHsa(GetEngine(), stored);
  if (result >= 0) pb::Put(hsa, stored);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetMasterHSA, (int32_t hsa), {
  pb::Engine& engine = GetEngine();
  if (const int32_t refused = pb::RefuseWithoutCurrentMaster(engine)) return refused;
  return pb::KeepingRules(engine, pb::BusSlots(engine, {}), [&] { return pb::SetMasterHsa(engine, hsa); });
})

namespace pb {
namespace {

void PutMark(const RuleBreak& mark, int32_t* station, int32_t* moduleNo, PbcoreText* text) {
  Put(station, mark.station);
  Put(moduleNo, mark.module);
  WriteText(text, mark.reason);
}

}  // namespace
}  // namespace pb

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstMark, (int32_t pbNo, int32_t* station, int32_t* moduleNo, PbcoreText* text), (text),
                    {
                      if (pbNo < 1 || pbNo > pb::kMasterSlotCount) return -20;
                      pb::Engine& engine = GetEngine();
                      pb::ProjectState& project = engine.project;
                      project.MarkWalkMarks = pb::MasterSystemMarks(engine, static_cast<size_t>(pbNo - 1));
                      project.MarkWalkPos = 0;
                      if (project.MarkWalkMarks.empty()) return 0;
                      pb::PutMark(project.MarkWalkMarks[0], station, moduleNo, text);
                      project.MarkWalkPos = 1;
                      return static_cast<int32_t>(project.MarkWalkMarks.size());
                    })

PBCORE_EXPORT_TEXTS(PBCORE_GetNextMark, (int32_t * station, int32_t* moduleNo, PbcoreText* text), (text), {
  pb::ProjectState& project = GetEngine().project;
  if (project.MarkWalkPos >= project.MarkWalkMarks.size()) return 0;
  pb::PutMark(project.MarkWalkMarks[project.MarkWalkPos], station, moduleNo, text);
  return static_cast<int32_t>(++project.MarkWalkPos);
})
