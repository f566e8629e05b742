#include "model/ProjectRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "gsd/GsdLibrary.h"
#include "gsd/GsdLibraryChanges.h"
#include "model/BaudRates.h"
#include "model/DprAllocation.h"
#include "model/GsdAccess.h"
#include "model/GsdConformance.h"
#include "model/KeptRules.h"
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

namespace {

// A station's own rules up to its modules' parameter bytes: its rate, groups,
// fields, DP-V1 settings, byte counts, slots and its own parameter bytes.
void AppendStationHeadBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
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
  AppendStationConformanceBreaks(engine, slot, slave, entry, out);
}

// A station's rules after its modules' parameter bytes: the tags.
void AppendStationTailBreaks(size_t slot, const SlaveRecord& slave, std::vector<RuleBreak>& out) {
  Breaks breaks(slot, out);
  const int32_t station = static_cast<int32_t>(slave.Address);
  for (size_t i = 0; i < slave.Modules.size(); ++i) AppendTagBreaks(station, i + 1, slave.Modules[i], breaks);
}

}  // namespace

void AppendSlaveRuleBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                           GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  AppendStationHeadBreaks(engine, slot, master, slave, entry, out);
  for (size_t i = 0; i < slave.Modules.size(); ++i) AppendModuleConformanceBreaks(slot, slave, i, entry, out);
  AppendStationTailBreaks(slot, slave, out);
}

// What each station of each master system answered, kept with what the
// answer was found from: the station as it stood, its GSD file's entry and
// the master's bus parameters. An answer is given again only while all of
// them are as they were; the modules' parameter bytes, the costliest part,
// are kept per module. The memory places are kept per master system with the
// places and lengths they were found from.
struct RuleCache {
  // Station addresses 0..127 are kept; a station outside (a file edited by
  // hand) is answered afresh each time.
  static constexpr size_t kKeptAddresses = 128;

  struct Station {
    bool valid = false;
    const GsdLibraryEntry* entry = nullptr;
    uint64_t libraryChanges = 0;
    MasterParameterBlock block;
    SlaveRecord slave;  // as the answer was found
    std::vector<RuleBreak> head;
    std::vector<std::vector<RuleBreak>> modules;
    std::vector<RuleBreak> tail;
  };

  // One module's place in the memory areas, as the places rule reads it.
  struct Place {
    uint32_t address;
    size_t module;
    int64_t input, inputBytes, output, outputBytes;
    bool operator==(const Place&) const = default;
  };

  struct Slot {
    std::array<std::unique_ptr<Station>, kKeptAddresses> stations;
    bool placesValid = false;
    std::array<int64_t, 3> area{};  // input and output sizes, word addressing
    std::vector<Place> places;
    std::vector<RuleBreak> placeBreaks;
  };

  std::array<Slot, kMasterSlotCount> slots;
};

namespace {

bool g_checkKeptRules = false;

bool SameTag(const TagRecord& a, const TagRecord& b) {
  return a.Name == b.Name && a.Type == b.Type && a.StartPos == b.StartPos && a.EndPos == b.EndPos &&
         a.Format == b.Format && a.StartBit == b.StartBit && a.BitLength == b.BitLength && a.FirstByte == b.FirstByte &&
         a.LastByte == b.LastByte && a.FirstByteKeepMask == b.FirstByteKeepMask &&
         a.LastByteKeepMask == b.LastByteKeepMask && a.LastByteShift == b.LastByteShift;
}

bool SameTags(const std::vector<TagRecord>& a, const std::vector<TagRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameTag);
}

// Every field of a module that a rule may read (IdentifierCount is a working value).
bool SameModule(const ModuleRecord& a, const ModuleRecord& b) {
  return a.InputBytes == b.InputBytes && a.OutputBytes == b.OutputBytes && a.InputDPRAddress == b.InputDPRAddress &&
         a.OutputDPRAddress == b.OutputDPRAddress && a.Name == b.Name && a.CfgData == b.CfgData &&
         a.m_ExtUserPrmData == b.m_ExtUserPrmData && a.m_ExtUserPrmDataConst == b.m_ExtUserPrmDataConst &&
         a.ExtUserPrmDataObjectRef == b.ExtUserPrmDataObjectRef && a.m_FinalUserPrmData == b.m_FinalUserPrmData &&
         SameTags(a.m_InputTagList, b.m_InputTagList) && SameTags(a.m_OutputTagList, b.m_OutputTagList);
}

// Every field of a slave but its modules and its download record (which the
// download builds and no rule reads). A field added to SlaveRecord is added here.
bool SameStationFields(const SlaveRecord& a, const SlaveRecord& b) {
  return a.Address == b.Address && a.Group_Ident == b.Group_Ident && a.WDogBit == b.WDogBit &&
         a.C1_Max_Data_Len == b.C1_Max_Data_Len && a.Diag_Update_Delay == b.Diag_Update_Delay &&
         a.Alarm_Sequence_Mode_Count == b.Alarm_Sequence_Mode_Count && a.AlarmTypeMode == b.AlarmTypeMode &&
         a.Diagnostic_Alarm_supp == b.Diagnostic_Alarm_supp && a.Process_Alarm_supp == b.Process_Alarm_supp &&
         a.Pull_Plug_Alarm_supp == b.Pull_Plug_Alarm_supp && a.Status_Alarm_supp == b.Status_Alarm_supp &&
         a.Update_Alarm_supp == b.Update_Alarm_supp &&
         a.Manufacturer_Specific_Alarm_supp == b.Manufacturer_Specific_Alarm_supp &&
         a.Extra_Alarm_SAP_SAP51 == b.Extra_Alarm_SAP_SAP51 && a.Check_Cfg_Mode_DPV1 == b.Check_Cfg_Mode_DPV1 &&
         a.FailSafeRequired == b.FailSafeRequired && a.DPV1_Activated == b.DPV1_Activated && a.Active == b.Active &&
         a.NrOutputBytes == b.NrOutputBytes && a.NrInputBytes == b.NrInputBytes && a.Name == b.Name &&
         a.Comment == b.Comment && a.Model_Name == b.Model_Name && a.GSDFileName == b.GSDFileName &&
         SameModule(a.GlobalModule, b.GlobalModule);
}

// The answers kept for the engine asked last (there is one engine; a test's
// fresh engine finds them checked against what they were found from).
RuleCache& CacheOf(ModelEngine& engine) {
  static std::unique_ptr<RuleCache> cache;
  static const ModelEngine* owner = nullptr;
  static const GsdLibraryEntry* library = nullptr;
  static size_t librarySize = 0;
  // Entries put into the library by hand (the benchmarks' plants) move them.
  if (!cache || owner != &engine || library != engine.gsd.GsdLibrary.data() ||
      librarySize != engine.gsd.GsdLibrary.size()) {
    cache = std::make_unique<RuleCache>();
    owner = &engine;
    library = engine.gsd.GsdLibrary.data();
    librarySize = engine.gsd.GsdLibrary.size();
  }
  return *cache;
}

// One station's answer, from the cache where nothing it was found from changed.
void AppendKeptStationBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                             GsdLibraryEntry& entry, RuleCache::Station& kept, std::vector<RuleBreak>& out) {
  // The entry is the same while the library has not changed since.
  const bool sameFile = kept.valid && kept.entry == &entry && kept.libraryChanges == GsdLibraryChangeCount();
  // A module's parameter bytes are held to the file alone, at their place.
  const bool samePlace = sameFile && kept.slave.Address == slave.Address;
  const size_t count = slave.Modules.size();
  std::vector<char> moduleSame(count, 0);
  bool allSame = sameFile && kept.block == master.Block && kept.slave.Modules.size() == count &&
                 SameStationFields(kept.slave, slave);
  for (size_t i = 0; i < count; ++i) {
    moduleSame[i] = samePlace && i < kept.slave.Modules.size() && i < kept.modules.size() &&
                    SameModule(kept.slave.Modules[i], slave.Modules[i]);
    allSame = allSame && moduleSame[i];
  }
  if (!allSame) {
    kept.head.clear();
    AppendStationHeadBreaks(engine, slot, master, slave, entry, kept.head);
    std::vector<std::vector<RuleBreak>> modules(count);
    for (size_t i = 0; i < count; ++i) {
      if (moduleSame[i])
        modules[i] = std::move(kept.modules[i]);
      else
        AppendModuleConformanceBreaks(slot, slave, i, entry, modules[i]);
    }
    kept.modules = std::move(modules);
    kept.tail.clear();
    AppendStationTailBreaks(slot, slave, kept.tail);
    kept.slave = slave;
    kept.entry = &entry;
    kept.libraryChanges = GsdLibraryChangeCount();
    kept.block = master.Block;
    kept.valid = true;
  }
  out.insert(out.end(), kept.head.begin(), kept.head.end());
  for (const std::vector<RuleBreak>& module : kept.modules) out.insert(out.end(), module.begin(), module.end());
  out.insert(out.end(), kept.tail.begin(), kept.tail.end());
}

bool SameBreaks(const std::vector<RuleBreak>& a, const std::vector<RuleBreak>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RuleBreak& x, const RuleBreak& y) {
    return x.SameRule(y) && x.code == y.code && x.reason == y.reason;
  });
}

}  // namespace

namespace {

// The rules of master system `slot`; with `kept`, what the stations answered
// before is given again where nothing it was found from changed.
std::vector<RuleBreak> RuleBreaksOf(ModelEngine& engine, size_t slot, RuleCache::Slot* kept) {
  std::vector<RuleBreak> out;
  if (slot >= engine.project.Masters.size()) return out;
  const MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed()) {
    if (kept) *kept = RuleCache::Slot{};
    return out;
  }
  Breaks breaks(slot, out);
  AppendMasterBreaks(engine, slot, master, breaks);
  const std::vector<size_t> order = master.SlavesInAddressOrder();
  // A file is looked up once per name: a large master system has many stations of few files.
  std::unordered_map<std::string, GsdLibraryEntry*> entries;
  for (size_t position : order) {
    const SlaveRecord& slave = master.Slaves[position];
    auto [at, fresh] = entries.try_emplace(slave.GSDFileName, nullptr);
    if (fresh) at->second = FindEntryByName(engine, slave.GSDFileName);
    if (at->second == nullptr) continue;  // not installed: the load offers it; nothing to hold the slave to
    ReadGsdDetails(engine, *at->second);
    if (kept == nullptr || slave.Address >= RuleCache::kKeptAddresses) {
      AppendSlaveRuleBreaks(engine, slot, master, slave, *at->second, out);
      continue;
    }
    std::unique_ptr<RuleCache::Station>& station = kept->stations[slave.Address];
    if (!station) station = std::make_unique<RuleCache::Station>();
    AppendKeptStationBreaks(engine, slot, master, slave, *at->second, *station, out);
  }
  if (kept == nullptr) {
    AppendDprBreaks(master, order, breaks);
    return out;
  }
  // The memory places: found again when a place, a length or an area changed,
  // or when a place was wrong (its reason names the modules).
  std::vector<RuleCache::Place> places;
  for (size_t position : order) {
    const SlaveRecord& slave = master.Slaves[position];
    for (size_t m = 0; m < slave.Modules.size(); ++m) {
      const ModuleRecord& module = slave.Modules[m];
      if (module.InputBytes == 0 && module.OutputBytes == 0) continue;
      places.push_back({slave.Address, m, module.InputDPRAddress, module.InputBytes, module.OutputDPRAddress,
                        module.OutputBytes});
    }
  }
  const std::array<int64_t, 3> area = {DprAreaSize(master, kDprInput), DprAreaSize(master, kDprOutput),
                                       master.Block.WordAddr_Mode};
  if (!kept->placesValid || !kept->placeBreaks.empty() || kept->area != area || kept->places != places) {
    kept->placeBreaks.clear();
    Breaks placeBreaks(slot, kept->placeBreaks);
    AppendDprBreaks(master, order, placeBreaks);
    kept->places = std::move(places);
    kept->area = area;
    kept->placesValid = true;
  }
  out.insert(out.end(), kept->placeBreaks.begin(), kept->placeBreaks.end());
  return out;
}

}  // namespace

std::vector<RuleBreak> MasterSystemRuleBreaks(ModelEngine& engine, size_t slot) {
  return RuleBreaksOf(engine, slot, nullptr);
}

std::vector<RuleBreak> KeptMasterSystemRuleBreaks(ModelEngine& engine, size_t slot) {
  if (slot >= engine.project.Masters.size()) return {};
  std::vector<RuleBreak> out = RuleBreaksOf(engine, slot, &CacheOf(engine).slots[slot]);
  if (g_checkKeptRules && !SameBreaks(out, MasterSystemRuleBreaks(engine, slot))) {
    std::fprintf(stderr, "the rules kept for %s differ from those found afresh\n", MasterSystemText(slot).c_str());
    std::abort();
  }
  return out;
}

bool KeptRuleBreaksAreFresh(ModelEngine& engine) {
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot) {
    const MasterRecord& master = engine.project.Masters[slot];
    if (!master.IsUsed()) continue;
    // What the cache answers without finding anything anew must be the fresh answer: ask it with
    // checking off, so that a difference is answered and not aborted.
    const bool checking = g_checkKeptRules;
    g_checkKeptRules = false;
    const std::vector<RuleBreak> kept = KeptMasterSystemRuleBreaks(engine, slot);
    g_checkKeptRules = checking;
    if (!SameBreaks(kept, MasterSystemRuleBreaks(engine, slot))) return false;
  }
  return true;
}

void CheckKeptRuleBreaks(bool on) { g_checkKeptRules = on; }

void RebuildDprMaps(MasterRecord& master) {
  master.InputMap.Clear();
  master.OutputMap.Clear();
  for (const SlaveRecord& slave : master.Slaves)
    for (const ModuleRecord& module : slave.Modules) MarkModuleDpr(master, module);
}

}  // namespace pb
