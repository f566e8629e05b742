#include "model/ProjectRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusRules.h"
#include "model/DprAllocation.h"
#include "model/GsdAccess.h"
#include "model/GsdConformance.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb {

std::string MasterSystemText(size_t slot) {
  return "master system " + std::to_string(slot + 1) + " (BusNo " + std::to_string(slot) + ")";
}

std::string StationText(int32_t station) {
  return station == kMasterStation ? std::string("master") : "station " + std::to_string(station);
}

namespace {

std::string RateText(uint32_t code) {
  char text[32];
  std::snprintf(text, sizeof text, "%g kbit/s", BaudRateTable[code].kbits);
  return text;
}

// As the file writes a mask: eight digits, bit 7 first.
std::string GroupMaskText(uint8_t mask) {
  std::string text(8, '0');
  for (int bit = 0; bit < 8; ++bit)
    if (mask & (1u << bit)) text[static_cast<size_t>(7 - bit)] = '1';
  return text;
}

std::string ModuleText(int32_t station, size_t number, const ModuleRecord& module) {
  return StationText(station) + ", module " + std::to_string(number) + " \"" + ValueAsGiven(module.Name) + "\"";
}

// Collects the breaks of one master system, each with its place.
class Breaks {
 public:
  Breaks(size_t slot, std::vector<RuleBreak>& out) : slot_(static_cast<int32_t>(slot)), out_(out) {}

  void Add(int32_t station, int32_t module, std::string rule, int32_t code, std::string reason) {
    out_.push_back({slot_, station, module, std::move(rule), code, std::move(reason)});
  }

 private:
  int32_t slot_;
  std::vector<RuleBreak>& out_;
};

void AppendMasterBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, Breaks& breaks) {
  const MasterParameterBlock& b = master.Block;
  // A master system an earlier version saved without its master module's file:
  // its rate and bus times cannot be held to anything, and the module would be
  // sent a record nobody chose. Its stations move to a master system that has one.
  if (master.GSDFileName.empty())
    breaks.Add(kMasterStation, 0, "gsd-file", PBCORE_ERR_GENERAL,
               "master: no GSDFileName element: the master module's GSD file is not named (add a master system "
               "with its master module and move the stations to it)");
  if (GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName);
      entry != nullptr && IsValidBaudCode(b.BaudRate) && !EntrySupportsBaudCode(engine, *entry, b.BaudRate))
    breaks.Add(kMasterStation, 0, "rate", PBCORE_ERR_MASTER_BAUDRATE,
               "master: mRecord_Data_rate " + std::to_string(b.BaudRate) + ": the master's GSD file " +
                   entry->FileName + " does not support " + RateText(b.BaudRate));
  if (const std::string why = BaudCodeRefusal(b.BaudRate); !why.empty())
    breaks.Add(kMasterStation, 0, "field-mRecord_Data_rate", PBCORE_ERR_GENERAL, "master: mRecord_Data_rate: " + why);
  if (const std::string why = ProfileRefusal(master.Profile); !why.empty())
    breaks.Add(kMasterStation, 0, "field-Profile", PBCORE_ERR_GENERAL, "master: Profile: " + why);
  if (HsaBelowProfileLimit(master, b.HSA)) {
    const bool multi = master.Profile == kProfileMultiMasterDp;
    breaks.Add(kMasterStation, 0, "hsa", PBCORE_ERR_HSA_TOO_LOW,
               "master: mRecord_HSA " + std::to_string(b.HSA) + " lies below the highest station address " +
                   std::to_string(multi ? master.BusHSA : master.GetHighestAddress()) + " of the " +
                   (multi ? "bus, which the MultiMasterDP profile" : "stations, which the DP/FMS profile") +
                   " does not allow");
  }
  const GsdLibraryEntry* masterEntry = FindEntryByName(engine, master.GSDFileName);
  const auto input = static_cast<int32_t>(master.Adressing_Offset_Inp);
  const auto output = static_cast<int32_t>(master.Adressing_Offset_Outp);
  if (const std::string why = DprOffsetRefusal(true, input, MasterDprLength(masterEntry, master, true)); !why.empty())
    breaks.Add(kMasterStation, 0, "offset-input", PBCORE_ERR_GENERAL, "master: Adressing_Offset_Inp: " + why);
  if (const std::string why = DprOffsetRefusal(false, output, MasterDprLength(masterEntry, master, false));
      !why.empty())
    breaks.Add(kMasterStation, 0, "offset-output", PBCORE_ERR_GENERAL, "master: Adressing_Offset_Outp: " + why);
  // The 32-bit bus times are stored unsigned; the interface answers them signed.
  const std::array<std::pair<const char*, std::pair<size_t, uint32_t>>, 3> times = {{
      {"mRecord_Delta_TTR", {8, b.Delta_TTR}},
      {"mRecord_TTR", {9, b.TTR}},
      {"mRecord_Watchdog", {10, master.StoredWatchdog}},
  }};
  for (const auto& [element, field] : times) {
    if (const std::string why = BusParameterRefusal(field.first, field.second); !why.empty())
      breaks.Add(kMasterStation, 0, std::string("field-") + element, PBCORE_ERR_GENERAL,
                 "master: " + std::string(element) + ": " + why);
  }
  if (const std::string why = HotStandbyRefusal(master.HotStandby); !why.empty())
    breaks.Add(kMasterStation, 0, "field-HotStandby", PBCORE_ERR_GENERAL, "master: HotStandby: " + why);

  // Between master systems.
  const auto& masters = engine.project.Masters;
  if (!master.PB_Name.empty())
    for (size_t j = 0; j < masters.size(); ++j)
      if (j != slot && masters[j].IsUsed() && masters[j].PB_Name == master.PB_Name) {
        breaks.Add(
            kMasterStation, 0, "title", PBCORE_ERR_TITLE_USED,
            "master: PB_Name \"" + ValueAsGiven(master.PB_Name) + "\" is the title of " + MasterSystemText(j) + " too");
        break;
      }
  const auto firstOther = [&](auto&& test) -> std::optional<size_t> {
    for (size_t j = 0; j < masters.size(); ++j)
      if (masters[j].IsUsed() && test(masters[j])) return j;
    return std::nullopt;
  };
  if (master.HotStandby != 0)
    if (const auto multi = firstOther([](const MasterRecord& m) { return m.Profile == kProfileMultiMasterDp; }))
      breaks.Add(kMasterStation, 0, "hot-standby-bus", PBCORE_ERR_PROFILE_HOT_STANDBY,
                 "master: HotStandby 1: a hot-standby master cannot run on the MultiMasterDP bus of " +
                     MasterSystemText(*multi) + " (Profile 2)");
  if (master.Profile == kProfileMultiMasterDp)
    if (const auto standby = firstOther([](const MasterRecord& m) { return m.HotStandby != 0; }))
      breaks.Add(kMasterStation, 0, "profile-bus", PBCORE_ERR_PROFILE_HOT_STANDBY,
                 "master: Profile 2 (MultiMasterDP): the hot-standby master of " + MasterSystemText(*standby) +
                     " cannot run on a MultiMasterDP bus");
}

// The slave's plain switches (0 or 1) and counts, as the set calls take them.
void AppendSlaveFieldBreaks(const SlaveRecord& slave, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  const std::pair<const char*, uint32_t> switches[] = {
      {"WDogBit", slave.WDogBit},
      {"Active", slave.Active},
      {"DPV1_Activated", slave.DPV1_Activated},
      {"Diagnostic_Alarm_supp", slave.Diagnostic_Alarm_supp},
      {"Process_Alarm_supp", slave.Process_Alarm_supp},
      {"Pull_Plug_Alarm_supp", slave.Pull_Plug_Alarm_supp},
      {"Status_Alarm_supp", slave.Status_Alarm_supp},
      {"Update_Alarm_supp", slave.Update_Alarm_supp},
      {"Manufacturer_Specific_Alarm_supp", slave.Manufacturer_Specific_Alarm_supp},
      {"Extra_Alarm_SAP_SAP51", slave.Extra_Alarm_SAP_SAP51},
      {"Check_Cfg_Mode_DPV1", slave.Check_Cfg_Mode_DPV1},
  };
  for (const auto& [element, value] : switches)
    if (value > 1)
      breaks.Add(station, 0, std::string("field-") + element, PBCORE_ERR_GENERAL,
                 StationText(station) + ": " + element + " " + std::to_string(value) + " is neither 0 nor 1");
  if (slave.Diag_Update_Delay > static_cast<uint32_t>(kInt32Last))
    breaks.Add(station, 0, "field-Diag_Update_Delay", PBCORE_ERR_GENERAL,
               StationText(station) + ": " + OutsideRange("Diag_Update_Delay", slave.Diag_Update_Delay, 0, kInt32Last));
  if (const std::string why = AlarmCountRefusal(slave.Alarm_Sequence_Mode_Count); !why.empty())
    breaks.Add(station, 0, "field-Alarm_Sequence_Mode_Count", PBCORE_ERR_GENERAL,
               StationText(station) + ": Alarm_Sequence_Mode_Count: " + why);
}

// The alarm counts of the alarm-mode codes the GSD file allows, for a reason.
std::string AllowedAlarmCountsText(const GsdLibraryEntry& entry) {
  static constexpr std::array<uint32_t, 8> kCounts = {0, 2, 4, 8, 12, 16, 24, 32};
  const AlarmModeRange range = AllowedAlarmModes(entry);
  std::string text;
  for (uint32_t code = range.lowest; code <= range.highest && code < kCounts.size(); ++code) {
    if (!text.empty()) text += ", ";
    text += code == 0 ? std::string("0 or 1") : std::to_string(kCounts[code]);
  }
  return text;
}

void AppendDpv1Breaks(const SlaveRecord& slave, const GsdLibraryEntry& entry, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  if (!AlarmCountRefusal(slave.Alarm_Sequence_Mode_Count).empty()) return;  // a field break already
  // What a slave just added holds is no choice of the file's: it is taken.
  SlaveRecord added;
  added.ApplyGsdDefaults(entry);
  const std::array<uint32_t, 9> held = GetSlaveDpv1Data(added);
  const std::array<uint32_t, 9> values = GetSlaveDpv1Data(slave);
  std::array<bool, 8> flags{};
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = values[i + 1] != 0;
  // The alarm count, named as the file holds it.
  if (values[0] != held[0]) {
    const AlarmModeRange range = AllowedAlarmModes(entry);
    if (values[0] < range.lowest || values[0] > range.highest) {
      breaks.Add(station, 0, "dpv1-alarms", PBCORE_ERR_GENERAL,
                 StationText(station) + ": Alarm_Sequence_Mode_Count " +
                     std::to_string(slave.Alarm_Sequence_Mode_Count) + ": the GSD file " + entry.FileName + " allows " +
                     AllowedAlarmCountsText(entry) + " (its Alarm_Sequence_Mode_Count " +
                     std::to_string(entry.ALARM_SEQUENCE_MODE_COUNT) + ")");
      return;
    }
  }
  if (const std::string why = Dpv1Refusal(entry, std::nullopt, flags, held); !why.empty())
    breaks.Add(station, 0, "dpv1", PBCORE_ERR_GENERAL, StationText(station) + ": DP-V1 settings: " + why);
}

void AppendModuleSlotBreaks(const SlaveRecord& slave, const GsdLibraryEntry& entry, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  if (entry.MODULAR_STATION == 0) {
    const auto count = std::count_if(slave.Modules.begin(), slave.Modules.end(),
                                     [](const ModuleRecord& module) { return !module.IsEmpty(); });
    if (count > 1) {
      breaks.Add(station, 0, "compact", PBCORE_ERR_MODULE_LIMITS,
                 StationText(station) + ": " + std::to_string(count) + " Module elements: " + entry.FileName +
                     " is a compact station of one module (Modular_Station 0)");
      return;
    }
  }
  for (size_t i = 0; i < slave.Modules.size(); ++i) {
    const ModuleRecord& module = slave.Modules[i];
    if (module.IsEmpty()) continue;
    // The refusal begins "module "<name>" in slot <n>: ..."; the mark names the module's number too.
    if (std::string why = ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), module.Name); !why.empty())
      breaks.Add(station, static_cast<int32_t>(i + 1), "slot", PBCORE_ERR_MODULE_LIMITS,
                 StationText(station) + ", module " + std::to_string(i + 1) + why.substr(std::string("module").size()));
  }
}

void AppendTagBreaks(int32_t station, size_t number, const ModuleRecord& module, Breaks& breaks) {
  const auto tags = [&](const std::vector<TagRecord>& list, int direction, const char* kind) {
    for (size_t i = 0; i < list.size(); ++i) {
      const TagRecord& tag = list[i];
      if (const std::string why = TagPlacementRefusal(tag, module, direction); !why.empty())
        breaks.Add(station, static_cast<int32_t>(number), std::string("tag-") + kind + "-" + std::to_string(i + 1),
                   PBCORE_ERR_OUTSIDE_IO_DATA,
                   ModuleText(station, number, module) + ", " + kind + " tag " + std::to_string(i + 1) + " \"" +
                       ValueAsGiven(tag.Name) + "\": StartPos " + std::to_string(tag.StartPos) + ", EndPos " +
                       std::to_string(tag.EndPos) + ": " + why);
    }
  };
  tags(module.m_InputTagList, 0, "input");
  tags(module.m_OutputTagList, 1, "output");
}

// The places of the modules in the master module's memory: inside the area,
// on a word address in word mode, and on bytes of their own. Two modules on
// the same bytes are both marked, each naming the other: which of them was
// meant to stand there (one that grew over its neighbour, one moved onto it)
// only the user knows.
void AppendDprBreaks(const MasterRecord& master, const std::vector<size_t>& order, Breaks& breaks) {
  struct Range {
    int64_t first;
    int64_t count;
    size_t slave;   // position in master.Slaves
    size_t module;  // index in its modules
  };
  for (int direction : {kDprInput, kDprOutput}) {
    const bool input = direction == kDprInput;
    const char* element = input ? "InputDPRAddress" : "OutputDPRAddress";
    const char* area = input ? "input" : "output";
    const std::string rule = input ? "place-input" : "place-output";
    const int64_t size = DprAreaSize(master, direction);
    std::vector<Range> ranges;
    for (size_t position : order) {
      const SlaveRecord& slave = master.Slaves[position];
      for (size_t m = 0; m < slave.Modules.size(); ++m) {
        const ModuleRecord& module = slave.Modules[m];
        const int64_t count = input ? module.InputBytes : module.OutputBytes;
        if (count == 0) continue;
        ranges.push_back({input ? module.InputDPRAddress : module.OutputDPRAddress, count, position, m});
      }
    }
    const auto span = [](const Range& r) {
      return "bytes " + std::to_string(r.first) + (r.count > 1 ? ".." + std::to_string(r.first + r.count - 1) : "");
    };
    const auto owner = [&](const Range& r) {
      return "station " + std::to_string(master.Slaves[r.slave].Address) + ", module " + std::to_string(r.module + 1);
    };
    // One reason per module and direction: the first found, in address order.
    std::vector<std::string> why(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
      const Range& r = ranges[i];
      if (r.first < 0 || r.first + r.count > size)
        why[i] = span(r) + " lie outside the master's " + area + " area of " + std::to_string(size) + " bytes";
      else if (master.Block.WordAddr_Mode != 0 && (r.first & 1))
        why[i] = span(r) + " do not begin at a word address, as the master's word addressing needs";
    }
    std::vector<size_t> byFirst(ranges.size());
    for (size_t i = 0; i < byFirst.size(); ++i) byFirst[i] = i;
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [&](size_t a, size_t b) { return ranges[a].first < ranges[b].first; });
    for (size_t k = 0; k < byFirst.size(); ++k) {
      const Range& a = ranges[byFirst[k]];
      for (size_t l = k + 1; l < byFirst.size(); ++l) {
        const Range& b = ranges[byFirst[l]];
        if (b.first >= a.first + a.count) break;
        if (why[byFirst[k]].empty())
          why[byFirst[k]] = span(a) + " of the " + area + " area share bytes with " + span(b) + " of " + owner(b);
        if (why[byFirst[l]].empty())
          why[byFirst[l]] = span(b) + " of the " + area + " area share bytes with " + span(a) + " of " + owner(a);
      }
    }
    for (size_t i = 0; i < ranges.size(); ++i) {
      if (why[i].empty()) continue;
      const Range& r = ranges[i];
      const SlaveRecord& slave = master.Slaves[r.slave];
      const auto station = static_cast<int32_t>(slave.Address);
      breaks.Add(station, static_cast<int32_t>(r.module + 1), rule, PBCORE_ERR_DPR_ADDRESS_TAKEN,
                 ModuleText(station, r.module + 1, slave.Modules[r.module]) + ": " + element + " " +
                     std::to_string(r.first) + ": " + why[i]);
    }
  }
}

}  // namespace

void AppendSlaveRuleBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                           GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  Breaks breaks(slot, out);
  const int32_t station = static_cast<int32_t>(slave.Address);
  const uint32_t code = master.Block.BaudRate;
  if (IsValidBaudCode(code) && !EntrySupportsBaudCode(engine, entry, code))
    breaks.Add(station, 0, "rate", PBCORE_ERR_SLAVE_BAUDRATE,
               StationText(station) + ": the station's GSD file " + entry.FileName + " does not support " +
                   RateText(code) + ", the master's mRecord_Data_rate " + std::to_string(code));
  if (const std::string why =
          GroupMembershipRefusal(entry.ModeFlags, master.Block.GroupSync, master.Block.GroupFreeze, slave.Group_Ident);
      !why.empty())
    breaks.Add(station, 0, "group", PBCORE_ERR_GROUP_NOT_SUPPORTED,
               StationText(station) + ": Group_Ident " + GroupMaskText(slave.Group_Ident) + ": " + why + " (" +
                   entry.FileName + ")");
  AppendSlaveFieldBreaks(slave, breaks);
  AppendDpv1Breaks(slave, entry, breaks);

  int64_t inputs = 0;
  int64_t outputs = 0;
  for (const ModuleRecord& module : slave.Modules) {
    inputs += module.InputBytes;
    outputs += module.OutputBytes;
  }
  std::string why;
  const int32_t limits =
      CheckModuleByteLimits(entry, inputs, outputs, static_cast<int64_t>(SlaveParameterBytes(slave)), why);
  if (limits != 1)
    breaks.Add(station, 0, limits == PBCORE_ERR_USER_PRM_TOO_LONG ? "prm-bytes" : "io-bytes", limits,
               StationText(station) + ": " + why + " (" + entry.FileName + ")");
  AppendModuleSlotBreaks(slave, entry, breaks);
  AppendGsdConformanceBreaks(engine, slot, slave, entry, out);
  for (size_t i = 0; i < slave.Modules.size(); ++i) AppendTagBreaks(station, i + 1, slave.Modules[i], breaks);
}

std::vector<RuleBreak> MasterSystemRuleBreaks(ModelEngine& engine, size_t slot) {
  std::vector<RuleBreak> out;
  if (slot >= engine.project.Masters.size()) return out;
  const MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed()) return out;
  Breaks breaks(slot, out);
  AppendMasterBreaks(engine, slot, master, breaks);
  const BusAddresses others = OtherBusAddresses(engine, slot);
  AppendMasterBusBreaks(slot, master, others, out);
  const std::vector<size_t> order = master.SlavesInAddressOrder();
  // A file is looked up once per name: a large master system has many stations of few files.
  std::unordered_map<std::string, GsdLibraryEntry*> entries;
  for (size_t position : order) {
    const SlaveRecord& slave = master.Slaves[position];
    AppendStationBusBreaks(slot, slave, others, out);
    auto [at, fresh] = entries.try_emplace(slave.GSDFileName, nullptr);
    if (fresh) at->second = FindEntryByName(engine, slave.GSDFileName);
    if (at->second == nullptr) continue;  // not installed: the load offers it; nothing to hold the slave to
    ReadGsdDetails(engine, *at->second);
    AppendSlaveRuleBreaks(engine, slot, master, slave, *at->second, out);
  }
  AppendDprBreaks(master, order, breaks);
  return out;
}

void RebuildDprMaps(MasterRecord& master) {
  master.InputMap.Clear();
  master.OutputMap.Clear();
  for (const SlaveRecord& slave : master.Slaves)
    for (const ModuleRecord& module : slave.Modules) MarkModuleDpr(master, module);
}

}  // namespace pb
