#include "model/Slaves.h"

#include <algorithm>
#include <optional>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterProperties.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/SlaveModules.h"
#include "model/UserPrmData.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

// Alarm-mode code 0 to 7 and the number of alarms in sequence mode.
constexpr std::array<uint32_t, 8> kAlarmSequenceCounts = {0, 2, 4, 8, 12, 16, 24, 32};

// The alarm types of the settings' flags 0 to 5, with what the GSD file says of each.
struct AlarmSupport {
  const char* name;
  uint32_t supported;
  uint32_t required;
};
std::array<AlarmSupport, 6> AlarmSupportOf(const GsdLibraryEntry& g) {
  return {{{"diagnostic", g.DIAGNOSTIC_ALARM_SUPP, g.DIAGNOSTIC_ALARM_REQUIRED},
           {"process", g.PROCESS_ALARM_SUPP, g.PROCESS_ALARM_REQUIRED},
           {"pull/plug", g.PULL_PLUG_ALARM_SUPP, g.PULL_PLUG_ALARM_REQUIRED},
           {"status", g.STATUS_ALARM_SUPP, g.STATUS_ALARM_REQUIRED},
           {"update", g.UPDATE_ALARM_SUPP, g.UPDATE_ALARM_REQUIRED},
           {"manufacturer-specific", g.MANUFACTURER_SPECIFIC_ALARM_SUPP, g.MANUFACTURER_SPECIFIC_ALARM_REQUIRED}}};
}

}  // namespace

std::string Dpv1Refusal(const GsdLibraryEntry& g, std::optional<uint32_t> code, const std::array<bool, 8>& flags,
                        const std::array<uint32_t, 9>& held) {
  const std::string file = " (" + g.FileName + ")";
  if (code && *code != held[0]) {
    const AlarmModeRange range = AllowedAlarmModes(g);
    if (*code < range.lowest || *code > range.highest)
      return "alarm mode " + std::to_string(*code) + " is outside " + std::to_string(range.lowest) + ".." +
             std::to_string(range.highest) + file;
  }
  auto asked = [&](size_t i) { return flags[i] != (held[i + 1] != 0); };
  const std::array<AlarmSupport, 6> alarms = AlarmSupportOf(g);
  for (size_t i = 0; i < alarms.size(); ++i) {
    if (!asked(i)) continue;
    if (!flags[i] && alarms[i].required == 1) return std::string(alarms[i].name) + " alarm is required" + file;
    if (flags[i] && alarms[i].required != 1 && alarms[i].supported != 1)
      return std::string(alarms[i].name) + " alarm is not supported" + file;
  }
  if (asked(6) && flags[6] && g.EXTRA_ALARM_SAP_SUPP == 0) return "extra alarm SAP is not supported" + file;
  if (asked(7) && flags[7] && g.CHECK_CFG_MODE != 1) return "DP-V1 check mode is not supported" + file;
  return {};
}

std::string AlarmCountRefusal(int64_t count) {
  if (count == 1 ||
      std::find(kAlarmSequenceCounts.begin(), kAlarmSequenceCounts.end(), count) != kAlarmSequenceCounts.end())
    return {};
  return "alarm count " + std::to_string(count) + " is none of 0, 1, 2, 4, 8, 12, 16, 24 and 32";
}

AlarmModeRange AllowedAlarmModes(const GsdLibraryEntry& g) {
  const auto m = static_cast<uint8_t>(g.ALARM_SEQUENCE_MODE_COUNT);
  const uint32_t t = g.ALARM_TYPE_MODE_SUPP;
  if (m == 0) {
    const uint32_t only = (t == 1 || (t == 0 && g.ALARM_SEQUENCE_MODE_COUNT == 0)) ? 0 : 1;
    return {only, only};
  }
  if (m == 1) return {t == 1 ? 0u : 1u, t == 1 ? 0u : 1u};
  const uint32_t highest = m < 4 ? 1 : m < 8 ? 2 : m < 12 ? 3 : m < 16 ? 4 : m < 24 ? 5 : m < 32 ? 6 : 7;
  return {t == 0 ? 1u : 0u, highest};
}

int32_t RefuseNoMaster(ModelEngine& engine, int32_t pbNo) {
  engine.error.SetText("master system " + std::to_string(pbNo) + " holds no master");
  return PBCORE_ERR_MODULE_TIMEOUT;
}

int32_t AddSlave(ModelEngine& engine, int32_t pbNo, int32_t address, const std::string& name, std::string& answer) {
  SlaveRecord slave;
  GsdLibraryEntry* entry = CurrentEntry(engine);
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  if (!entry) {
    engine.error.SetText("no GSD file is current");
    return -1;
  }
  if (const std::string why = OtherKindRefusal(*entry, false, "no station is added from it"); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  ReadGsdDetails(engine, *entry);
  ProjectState& project = engine.project;
  // A refused slave moves no cursor: the master system becomes current with
  // the new slave only.
  MasterRecord& master = project.Masters[static_cast<size_t>(pbNo - 1)];
  if (!master.IsUsed()) return RefuseNoMaster(engine, pbNo);

  if (!EntrySupportsBaudCode(engine, *entry, master.Block.BaudRate)) {
    answer = std::to_string(ProposedBaudCode(engine, master, *entry));
    engine.error.SetText("the GSD file " + entry->FileName + " does not support the master's baud rate " +
                         RateText(master.Block.BaudRate));
    return -19;
  }
  if (const std::string why = StationAddressRefusal("station address", address); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (const std::string why = ProjectTextRefusal("slave name", name); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (const int32_t used = StationAddressUse(engine, master, address); used < 0) return used;

  slave.Address = static_cast<uint32_t>(address);
  slave.Name = name;
  if (entry->DPV1_SLAVE == 1) {
    const auto& prm = entry->GlobalModule.m_FinalUserPrmData;
    slave.DPV1_Activated = !prm.empty() && (prm[0] & 0x80) ? 1 : 0;
  }
  slave.ApplyGsdDefaults(*entry);
  // A DP-V1 station starts with its switches and its parameter bytes in line,
  // as a load of it would bring them, so that reading the bytes later changes
  // nothing: the check mode its file names is set in them first.
  if (auto& prm = slave.GlobalModule.m_FinalUserPrmData;
      entry->DPV1_SLAVE == 1 && prm.size() >= 3 && slave.Check_Cfg_Mode_DPV1 == 1)
    prm[1] = static_cast<uint8_t>(prm[1] | 0x01);
  BringDpv1InLine(*entry, slave);
  ++entry->ProjectUseCount;
  const int32_t previousMaster = project.CurrentMaster;
  const int32_t previousSlave = project.CurrentSlave;
  const ModuleListKind previousList = project.CurrentModuleList;
  SelectMaster(engine, pbNo);
  master.Slaves.push_back(std::move(slave));
  project.CurrentSlave = static_cast<int32_t>(master.Slaves.size() - 1);
  // The new slave is current with its own module list, as after
  // SetActiveSlave: the module and tag calls that follow work on its modules.
  project.CurrentModuleList = ModuleListKind::SlaveModules;
  const int32_t position = project.CurrentSlave;
  // A compact slave has exactly the module its file describes; it comes without
  // asking, and a slave that cannot have it is not added.
  if (entry->MODULAR_STATION == 0 && !entry->Modules.empty()) {
    if (const int32_t added = AddSlaveModule(engine, 1, 1); added < 0) {
      master.Slaves.pop_back();
      --entry->ProjectUseCount;
      project.CurrentMaster = previousMaster;
      project.CurrentSlave = previousSlave;
      project.CurrentModuleList = previousList;
      return added;
    }
  }
  FollowStationChange(engine);
  LimitSwitchoverTime(engine);
  answer = entry->FileName;
  return position;
}

int32_t StationAddressUse(ModelEngine& engine, const MasterRecord& master, int64_t address) {
  const std::string station = "station address " + std::to_string(address);
  if (master.Block.StationAddress == address) {
    engine.error.SetText(station + " is the master's own");
    return -4;
  }
  if (const int32_t at = master.FindSlaveByAddress(static_cast<uint32_t>(address)); at >= 0) {
    engine.error.SetText(station + " is used by slave \"" + ValueAsGiven(master.Slaves[static_cast<size_t>(at)].Name) +
                         "\"");
    return -4;
  }
  return 0;
}

int32_t GetFirstSlave(ModelEngine& engine, int32_t pbNo, const SlaveRecord** slave) {
  if (!SelectMaster(engine, pbNo)) return -20;
  ProjectState& project = engine.project;
  project.SlaveWalkMaster = project.CurrentMaster;
  project.SlaveWalkPos = 0;
  project.CurrentSlave = 0;
  const MasterRecord& master = project.CurrentMasterRecord();
  if (master.Slaves.empty()) return -5;
  *slave = &master.Slaves.front();
  return 1;
}

int32_t GetNextSlave(ModelEngine& engine, const SlaveRecord** slave) {
  // The walk goes on where it stands, whatever was selected since; the slave
  // it delivers becomes the current one (past the last, none is).
  ProjectState& project = engine.project;
  if (project.SlaveWalkPos < kSlaveWalkEnded) ++project.SlaveWalkPos;
  project.CurrentMaster = project.SlaveWalkMaster;
  project.CurrentSlave = project.SlaveWalkPos;
  const MasterRecord& master = project.CurrentMasterRecord();
  if (project.SlaveWalkPos < 0 || static_cast<size_t>(project.SlaveWalkPos) >= master.Slaves.size()) return -5;
  *slave = &master.Slaves[static_cast<size_t>(project.SlaveWalkPos)];
  return 1;
}

int32_t SetActiveSlave(ModelEngine& engine, int32_t pbNo, int32_t address) {
  if (!SelectMaster(engine, pbNo)) return -20;
  ProjectState& project = engine.project;
  const MasterRecord& master = project.CurrentMasterRecord();
  if (address < 0) return -5;
  const int32_t position = master.FindSlaveByAddress(static_cast<uint32_t>(address));
  if (position < 0) return -5;
  project.CurrentSlave = position;
  // Whoever selects a slave goes on to work on its modules: a GSD file's
  // definitions listed before (the catalogs) must not stand in for them, or a
  // module read, undo copy or parameter edit lands on the wrong record.
  project.CurrentModuleList = ModuleListKind::SlaveModules;
  MakeStationEntryCurrent(engine, master.Slaves[static_cast<size_t>(position)].GSDFileName);
  return position;
}

SlaveRecord* CurrentSlaveRecord(ModelEngine& engine) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  if (project.CurrentSlave < 0 || static_cast<size_t>(project.CurrentSlave) >= master.Slaves.size()) return nullptr;
  return &master.Slaves[static_cast<size_t>(project.CurrentSlave)];
}

SlaveRecord* SlaveAtAddress(ModelEngine& engine, int32_t pbNo, int32_t address) {
  if (pbNo < 1 || pbNo > kMasterSlotCount || address < 0) return nullptr;
  MasterRecord& master = engine.project.Masters[static_cast<size_t>(pbNo - 1)];
  const int32_t position = master.FindSlaveByAddress(static_cast<uint32_t>(address));
  return position < 0 ? nullptr : &master.Slaves[static_cast<size_t>(position)];
}

std::string StationName(const SlaveRecord& slave) {
  return "station " + std::to_string(slave.Address) + " \"" + ValueAsGiven(slave.Name) + "\"";
}

int32_t SetSlaveGroups(ModelEngine& engine, SlaveRecord& slave, const std::array<int32_t, 8>& fields) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  // The slave's own file, found by name: the current GSD file stays what it was.
  const GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
  uint8_t mask = 0;
  // Membership is a flag: a field of 2 must not spill into the next group.
  for (int g = 0; g < 8; ++g)
    if (fields[static_cast<size_t>(g)] != 0) mask = static_cast<uint8_t>(mask | (1u << g));
  // Only what the new membership breaks: a group broken already (its GSD file
  // revised since) stops neither taking it away nor changing another.
  if (const std::string why =
          NewGroupMembershipRefusal(entry ? entry->ModeFlags : 0, master.Block.GroupSync, master.Block.GroupFreeze,
                                    slave.Group_Ident, master.Block.GroupSync, master.Block.GroupFreeze, mask);
      !why.empty()) {
    // Whether the station has the group's mode only its file can say.
    if (!entry) {
      engine.error.SetText(StationName(slave) + ": " + why + ": " + StationFileMissingText(engine, slave.GSDFileName));
      return PBCORE_ERR_GSD_NOT_INSTALLED;
    }
    engine.error.SetText(StationName(slave) + ": " + why + " (" + entry->FileName + ")");
    return -14;
  }
  slave.Group_Ident = mask;
  return 1;
}

int32_t SetSlaveDpv1Data(ModelEngine& engine, SlaveRecord& slave, const SlaveDpv1Settings& settings) {
  // A mode field with a digit is a code; one without a digit leaves the choice to the slave.
  const std::string& field = settings.alarmModeField;
  std::optional<uint32_t> code;
  if (field.find_first_of("0123456789") != std::string::npos) {
    int64_t value = 0;
    if (const std::string why = NumberTextRefusal(field, {"alarm mode", 0, 7}, value); !why.empty()) {
      engine.error.SetText(why);
      return -1;
    }
    code = static_cast<uint32_t>(value);
  }
  // What DP-V1 settings the station allows only its file can say.
  const GsdLibraryEntry* entry = SlaveEntryOrRefusal(engine, slave);
  if (!entry) return PBCORE_ERR_GSD_NOT_INSTALLED;
  if (const std::string why = Dpv1Refusal(*entry, code, settings.flags, GetSlaveDpv1Data(slave)); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  // The DP-V1 data no field of the text holds are the file's.
  slave.Diag_Update_Delay = entry->DIAG_UPDATE_DELAY;
  auto& prm = slave.GlobalModule.m_FinalUserPrmData;
  const uint8_t keptByte1 = prm.size() > 1 ? static_cast<uint8_t>(prm[1] & 0x02) : 0;
  const uint8_t keptByte2 = prm.size() > 2 ? static_cast<uint8_t>(prm[2] & 0xF8) : 0;

  uint32_t alarmMode = 0;
  if (code) {
    alarmMode = *code;
    slave.Alarm_Sequence_Mode_Count = kAlarmSequenceCounts[alarmMode];
  } else if (slave.AlarmTypeMode == 1) {
    slave.Alarm_Sequence_Mode_Count = 1;
  } else if (slave.Alarm_Sequence_Mode_Count != 0) {
    slave.Alarm_Sequence_Mode_Count = 2;
    alarmMode = 1;
  }

  const auto& f = settings.flags;
  slave.Diagnostic_Alarm_supp = f[0];
  slave.Process_Alarm_supp = f[1];
  slave.Pull_Plug_Alarm_supp = f[2];
  slave.Status_Alarm_supp = f[3];
  slave.Update_Alarm_supp = f[4];
  slave.Manufacturer_Specific_Alarm_supp = f[5];
  slave.Extra_Alarm_SAP_SAP51 = f[6];
  slave.Check_Cfg_Mode_DPV1 = f[7];

  uint8_t byte1 = keptByte1;
  if (slave.Pull_Plug_Alarm_supp) byte1 |= 0x80;
  if (slave.Process_Alarm_supp) byte1 |= 0x40;
  if (slave.Diagnostic_Alarm_supp) byte1 |= 0x20;
  if (slave.Manufacturer_Specific_Alarm_supp) byte1 |= 0x10;
  if (slave.Status_Alarm_supp) byte1 |= 0x08;
  if (slave.Update_Alarm_supp) byte1 |= 0x04;
  if (slave.Check_Cfg_Mode_DPV1) byte1 |= 0x01;
  // A slave whose parameter data is shorter has no DP-V1 status bytes to
  // write, and the bytes of a station that is no DP-V1 slave are parameters
  // of its own.
  const bool statusBytes = entry == nullptr || entry->DPV1_SLAVE == 1;
  if (statusBytes && prm.size() > 1) prm[1] = byte1;
  if (statusBytes && prm.size() > 2) prm[2] = static_cast<uint8_t>(keptByte2 | alarmMode);
  return 1;
}

std::array<uint32_t, 9> GetSlaveDpv1Data(const SlaveFields& slave) {
  uint32_t code = slave.AlarmTypeMode == 1 ? 0 : 1;
  for (uint32_t i = 0; i < kAlarmSequenceCounts.size(); ++i)
    if (kAlarmSequenceCounts[i] == slave.Alarm_Sequence_Mode_Count) code = i;
  return {code,
          slave.Diagnostic_Alarm_supp,
          slave.Process_Alarm_supp,
          slave.Pull_Plug_Alarm_supp,
          slave.Status_Alarm_supp,
          slave.Update_Alarm_supp,
          slave.Manufacturer_Specific_Alarm_supp,
          slave.Extra_Alarm_SAP_SAP51,
          slave.Check_Cfg_Mode_DPV1};
}

void SetSlaveDpv1Activated(SlaveRecord& slave, bool on) {
  slave.DPV1_Activated = on ? 1 : 0;
  auto& prm = slave.GlobalModule.m_FinalUserPrmData;
  if (!prm.empty()) prm[0] = on ? static_cast<uint8_t>(prm[0] | 0x80) : static_cast<uint8_t>(prm[0] & 0x7F);
}

}  // namespace pb
