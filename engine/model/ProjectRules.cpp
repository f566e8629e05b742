#include "model/ProjectRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusRules.h"
#include "model/DprAllocation.h"
#include "model/GsdAccess.h"
#include "model/GsdConformance.h"
#include "model/KeptRules.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/SlaveModules.h"
#include "model/Slaves.h"
#include "model/StationRecordRules.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb {

std::string MasterSystemText(size_t slot) {
  return "master system " + std::to_string(slot + 1) + " (BusNo " + std::to_string(slot) + ")";
}

std::string MasterSystemName(const ModelEngine& engine, size_t slot) {
  const std::string number = "master system " + std::to_string(slot + 1);
  if (slot >= engine.project.Masters.size() || engine.project.Masters[slot].PB_Name.empty()) return number;
  return number + " \"" + ValueAsGiven(engine.project.Masters[slot].PB_Name) + "\"";
}

std::string StationText(int32_t station) {
  return station == kMasterStation ? std::string("master") : "station " + std::to_string(station);
}

std::string SlotText(int32_t moduleNo, const ModuleRecord& module) {
  const std::string slot = "slot " + std::to_string(moduleNo - 1);
  if (IsFreeSlot(module)) return "free " + slot;
  // A nameless module that holds something (tags, parameter bytes: a file
  // of an earlier version) is a module, and the module list says so.
  if (module.Name.empty()) return slot + " (module without a name)";
  return slot + " \"" + ValueAsGiven(module.Name) + "\"";
}

std::string ProfileText(uint32_t profile) {
  static constexpr std::array<const char*, 4> kListed = {"Single master", "DP/FMS master", "Multi-master DP",
                                                         "User defined"};
  return profile < kListed.size() ? kListed[profile] : std::string();
}

namespace {

// The mends of a master whose master module's GSD file is missing, the one
// that keeps everything first.
constexpr const char* kNameMasterFileInPlace =
    "name a master module's GSD file in place with SetMasterGSDFile (the master system keeps its title, settings "
    "and stations), or add a master system with its master module and move the stations to it";

// As the file writes a mask: eight digits, bit 7 first.
std::string GroupMaskText(uint8_t mask) {
  std::string text(8, '0');
  for (int bit = 0; bit < 8; ++bit)
    if (mask & (1u << bit)) text[static_cast<size_t>(7 - bit)] = '1';
  return text;
}

// A module as the station's module list shows it: by its slot (the module
// number less one) and its name.
std::string ModuleText(int32_t station, size_t number, const ModuleRecord& module) {
  return StationText(station) + ", " + SlotText(static_cast<int32_t>(number), module);
}

// Collects the breaks of one master system, each with its place.
class Breaks {
 public:
  Breaks(size_t slot, std::vector<RuleBreak>& out) : slot_(static_cast<int32_t>(slot)), out_(out) {}

  RuleBreak& Add(int32_t station, int32_t module, std::string rule, int32_t code, std::string reason,
                 std::string elements = {}) {
    out_.push_back({slot_, station, module, std::move(rule), code, std::move(reason)});
    out_.back().elements = std::move(elements);
    return out_.back();
  }

 private:
  int32_t slot_;
  std::vector<RuleBreak>& out_;
};

void AppendMasterBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, Breaks& breaks) {
  const MasterParameterBlock& b = master.Block;
  // A master system an earlier version saved without its master module's file:
  // its rate and bus times cannot be held to anything, and the module would be
  // sent a record nobody chose. Naming the file in place keeps all the user
  // set; moving the stations to another master system loses the master
  // system's own settings, so it is the last road the reason names.
  if (master.GSDFileName.empty())
    breaks.Add(kMasterStation, 0, "gsd-file", PBCORE_ERR_GENERAL,
               std::string("master: the master module's GSD file is not named: ") + kNameMasterFileInPlace,
               "no GSDFileName element");
  // The master module's file, looked up once.
  GsdLibraryEntry* const masterEntry =
      master.GSDFileName.empty() ? nullptr : FindMasterEntry(engine, master.GSDFileName);
  if (!master.GSDFileName.empty() && masterEntry == nullptr)
    breaks.Add(kMasterStation, 0, kGsdNotInstalledRule, PBCORE_ERR_GSD_NOT_INSTALLED,
               MasterFileMissingText(engine, master.GSDFileName));
  if (masterEntry != nullptr && IsValidBaudCode(b.BaudRate) && !EntrySupportsBaudCode(engine, *masterEntry, b.BaudRate))
    breaks.Add(kMasterStation, 0, "rate", PBCORE_ERR_MASTER_BAUDRATE,
               "master: the master's GSD file " + masterEntry->FileName + " does not support the baud rate " +
                   RateText(b.BaudRate),
               "mRecord_Data_rate " + std::to_string(b.BaudRate));
  // A rate or a profile the master dialog cannot show: said by the dialog's
  // lists, the stored code left to the load note.
  if (!BaudCodeRefusal(b.BaudRate).empty())
    breaks
        .Add(kMasterStation, 0, "field-mRecord_Data_rate", PBCORE_ERR_GENERAL,
             "master: the baud rate is none of those the master's properties list (" + std::string(RateText(0)) +
                 " to " + RateText(9) + ", and " + RateText(11) + "): choose one there",
             "mRecord_Data_rate " + std::to_string(b.BaudRate))
        .measure.amounts[0] = DistanceOutside(b.BaudRate, 0, 11);
  if (!ProfileRefusal(master.Profile).empty())
    breaks
        .Add(kMasterStation, 0, "field-Profile", PBCORE_ERR_GENERAL,
             "master: the bus profile is none of those the master's properties list (" +
                 ProfileText(kProfileSingleMaster) + ", " + ProfileText(kProfileDpFmsMaster) + ", " +
                 ProfileText(kProfileMultiMasterDp) + ", " + ProfileText(kProfileUserDefined) + "): choose one there",
             "Profile " + std::to_string(master.Profile))
        .measure.amounts[0] = DistanceOutside(master.Profile, kProfileField.first, kProfileField.last);
  if (HsaBelowProfileLimit(master, b.HSA)) {
    const bool multi = master.Profile == kProfileMultiMasterDp;
    const uint32_t highest = multi ? master.BusHSA : master.GetHighestAddress();
    breaks
        .Add(kMasterStation, 0, "hsa", PBCORE_ERR_HSA_TOO_LOW,
             "master: the highest station address " + std::to_string(b.HSA) + " lies below " + std::to_string(highest) +
                 ", the highest address of the " +
                 (multi ? "bus, which the bus profile " + ProfileText(kProfileMultiMasterDp)
                        : "stations, which the bus profile " + ProfileText(kProfileDpFmsMaster)) +
                 " does not allow",
             "mRecord_HSA")
        .measure.amounts[0] = int64_t{highest} - int64_t{b.HSA};
  }
  const auto input = static_cast<int32_t>(master.Adressing_Offset_Inp);
  const auto output = static_cast<int32_t>(master.Adressing_Offset_Outp);
  for (const bool in : {true, false}) {
    const int32_t offset = in ? input : output;
    const NumberField field = DprOffsetField(in, MasterDprLength(master, in));
    if (const std::string why = OutsideRange(field, offset); !why.empty())
      breaks
          .Add(kMasterStation, 0, in ? "offset-input" : "offset-output", PBCORE_ERR_GENERAL, "master: " + why,
               in ? "Adressing_Offset_Inp" : "Adressing_Offset_Outp")
          .measure.amounts[0] = DistanceOutside(offset, field.first, field.last);
  }
  // The 32-bit bus times are stored unsigned; the interface answers them signed.
  const std::array<std::pair<const char*, std::pair<size_t, uint32_t>>, 3> times = {{
      {"mRecord_Delta_TTR", {8, b.Delta_TTR}},
      {"mRecord_TTR", {9, b.TTR}},
      {"mRecord_Watchdog", {10, master.StoredWatchdog}},
  }};
  for (const auto& [element, field] : times) {
    if (const std::string why = BusParameterRefusal(field.first, field.second); !why.empty())
      breaks.Add(kMasterStation, 0, std::string("field-") + element, PBCORE_ERR_GENERAL, "master: " + why, element)
          .measure.amounts[0] = DistanceOutside(field.second, kBusParameterFields.at(field.first).first,
                                                kBusParameterFields.at(field.first).last);
  }
  if (!HotStandbyRefusal(master.HotStandby).empty())
    breaks
        .Add(kMasterStation, 0, "field-HotStandby", PBCORE_ERR_GENERAL,
             "master: the switch \"Hot standby\" holds " + std::to_string(master.HotStandby) + ", neither 0 nor 1",
             "HotStandby")
        .measure.amounts[0] = DistanceOutside(master.HotStandby, 0, 1);

  // Between master systems.
  const auto& masters = engine.project.Masters;
  if (!master.PB_Name.empty())
    for (size_t j = 0; j < masters.size(); ++j)
      if (j != slot && masters[j].IsUsed() && masters[j].PB_Name == master.PB_Name) {
        breaks.Add(kMasterStation, 0, "title", PBCORE_ERR_TITLE_USED,
                   "master: the bus title \"" + ValueAsGiven(master.PB_Name) + "\" is the title of master system " +
                       std::to_string(j + 1) + " too",
                   "PB_Name");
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
                 "master: a hot-standby master cannot run on the " + ProfileText(kProfileMultiMasterDp) + " bus of " +
                     MasterSystemName(engine, *multi),
                 "HotStandby 1; Profile 2");
  if (master.Profile == kProfileMultiMasterDp)
    if (const auto standby = firstOther([](const MasterRecord& m) { return m.HotStandby != 0; }))
      breaks.Add(kMasterStation, 0, "profile-bus", PBCORE_ERR_PROFILE_HOT_STANDBY,
                 "master: this master's bus profile " + ProfileText(kProfileMultiMasterDp) +
                     " puts the hot-standby master of " + MasterSystemName(engine, *standby) + " on a " +
                     ProfileText(kProfileMultiMasterDp) + " bus, where it cannot run",
                 "Profile 2");
}

// The slave's plain switches (0 or 1) and counts, as the set calls take them.
void AppendSlaveFieldBreaks(const SlaveRecord& slave, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  struct Switch {
    const char* element;
    const char* words;  // as the slave dialog names it
    uint32_t value;
  };
  const Switch switches[] = {
      {"WDogBit", "the switch \"Watchdog\"", slave.WDogBit},
      {"Active", "the switch \"Slave activated\"", slave.Active},
      {"DPV1_Activated", "the switch \"Activate DP-V1\"", slave.DPV1_Activated},
      {"Diagnostic_Alarm_supp", "the switch \"Diagnostic alarm\"", slave.Diagnostic_Alarm_supp},
      {"Process_Alarm_supp", "the switch \"Process alarm\"", slave.Process_Alarm_supp},
      {"Pull_Plug_Alarm_supp", "the switch \"Pull/plug alarm\"", slave.Pull_Plug_Alarm_supp},
      {"Status_Alarm_supp", "the switch \"Status alarm\"", slave.Status_Alarm_supp},
      {"Update_Alarm_supp", "the switch \"Update alarm\"", slave.Update_Alarm_supp},
      {"Manufacturer_Specific_Alarm_supp", "the switch \"Manufacturer-specific alarm\"",
       slave.Manufacturer_Specific_Alarm_supp},
      {"Extra_Alarm_SAP_SAP51", "the alarm acknowledgement via SAP 51", slave.Extra_Alarm_SAP_SAP51},
      {"Check_Cfg_Mode_DPV1", "the configuration data convention", slave.Check_Cfg_Mode_DPV1},
  };
  for (const Switch& s : switches)
    if (s.value > 1)
      breaks
          .Add(station, 0, std::string("field-") + s.element, PBCORE_ERR_GENERAL,
               StationText(station) + ": " + s.words + " holds " + std::to_string(s.value) + ", neither 0 nor 1",
               s.element)
          .measure.amounts[0] = int64_t{s.value} - 1;
  if (slave.Diag_Update_Delay > static_cast<uint32_t>(kInt32Last))
    breaks
        .Add(station, 0, "field-Diag_Update_Delay", PBCORE_ERR_GENERAL,
             StationText(station) + ": " +
                 OutsideRange("the diagnosis update delay", slave.Diag_Update_Delay, 0, kInt32Last),
             "Diag_Update_Delay")
        .measure.amounts[0] = int64_t{slave.Diag_Update_Delay} - kInt32Last;
  // A count between the listed ones has no distance; one past them has.
  if (const std::string why = AlarmCountRefusal(slave.Alarm_Sequence_Mode_Count); !why.empty())
    breaks
        .Add(station, 0, "field-Alarm_Sequence_Mode_Count", PBCORE_ERR_GENERAL, StationText(station) + ": " + why,
             "Alarm_Sequence_Mode_Count")
        .measure.amounts[0] = DistanceOutside(slave.Alarm_Sequence_Mode_Count, 0, 32);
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
  SlaveFields added;
  added.ApplyGsdNumberDefaults(entry);
  const std::array<uint32_t, 9> held = GetSlaveDpv1Data(added);
  const std::array<uint32_t, 9> values = GetSlaveDpv1Data(slave);
  std::array<bool, 8> flags{};
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = values[i + 1] != 0;
  // The alarm count, named as the file holds it.
  if (values[0] != held[0]) {
    const AlarmModeRange range = AllowedAlarmModes(entry);
    if (values[0] < range.lowest || values[0] > range.highest) {
      breaks
          .Add(station, 0, "dpv1-alarms", PBCORE_ERR_GENERAL,
               StationText(station) + ": the alarm count " + std::to_string(slave.Alarm_Sequence_Mode_Count) +
                   " is not one the GSD file " + entry.FileName + " allows: " + AllowedAlarmCountsText(entry),
               "Alarm_Sequence_Mode_Count; the file's Alarm_Sequence_Mode_Count " +
                   std::to_string(entry.ALARM_SEQUENCE_MODE_COUNT))
          .measure.amounts[0] = DistanceOutside(values[0], range.lowest, range.highest);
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
      breaks
          .Add(station, 0, "compact", PBCORE_ERR_MODULE_LIMITS,
               StationText(station) + ": holds " + std::to_string(count) + " modules, where the GSD file " +
                   entry.FileName + " describes a compact station of one module",
               "Modular_Station 0")
          .measure.amounts[0] = count - 1;
      return;
    }
  }
  for (size_t i = 0; i < slave.Modules.size(); ++i) {
    const ModuleRecord& module = slave.Modules[i];
    if (module.IsEmpty()) continue;
    // The refusal begins `module "<name>" in slot <n>: `; the mark's place
    // names the module so already.
    std::string keywords;
    if (std::string why = ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), module.Name, &keywords); !why.empty()) {
      const size_t colon = why.find(": ", std::string("module \"").size() + ValueAsGiven(module.Name).size());
      breaks.Add(station, static_cast<int32_t>(i + 1), "slot", PBCORE_ERR_MODULE_LIMITS,
                 ModuleText(station, i + 1, module) + (colon == std::string::npos ? ": " + why : why.substr(colon)),
                 std::move(keywords));
    }
  }
}

// A length rule the station breaks (CheckModuleByteLimits's answer `code`):
// the station's mark, and a mark on each module that carries bytes of the
// kind counted, so that the module list shows where they lie.
void AppendLengthBreak(const SlaveRecord& slave, const GsdLibraryEntry& entry, int64_t inputs, int64_t outputs,
                       int32_t code, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  struct Length {
    const char* bytes;
    const char* keyword;
    int64_t total;
    int64_t limit;
    int64_t (*share)(const ModuleRecord&);
  };
  Length length{"input and output bytes", "Max_Data_Len", inputs + outputs, entry.MAX_DATA_LEN,
                [](const ModuleRecord& m) { return int64_t{m.InputBytes} + int64_t{m.OutputBytes}; }};
  if (code == PBCORE_ERR_USER_PRM_TOO_LONG)
    length = {"parameter bytes", "Max_User_Prm_Data_Len", static_cast<int64_t>(SlaveParameterBytes(slave)),
              entry.MAX_USER_PRM_DATA_LEN,
              [](const ModuleRecord& m) { return static_cast<int64_t>(ModuleParameterBytes(m)); }};
  else if (entry.MAX_INPUT_LEN != 0 && inputs > entry.MAX_INPUT_LEN)
    length = {"input bytes", "Max_Input_Len", inputs, entry.MAX_INPUT_LEN,
              [](const ModuleRecord& m) { return int64_t{m.InputBytes}; }};
  else if (entry.MAX_OUTPUT_LEN != 0 && outputs > entry.MAX_OUTPUT_LEN)
    length = {"output bytes", "Max_Output_Len", outputs, entry.MAX_OUTPUT_LEN,
              [](const ModuleRecord& m) { return int64_t{m.OutputBytes}; }};
  const std::string limit =
      "more than the " + std::to_string(length.limit) + " that the GSD file " + entry.FileName + " allows";
  const std::string carried = code == PBCORE_ERR_USER_PRM_TOO_LONG
                                  ? "the station and its modules send " + std::to_string(length.total) + " "
                                  : "its modules carry " + std::to_string(length.total) + " ";
  // A file whose own parameter bytes for the station pass its own length:
  // no call mends that, only a corrected file or another station.
  const int64_t own = static_cast<int64_t>(ModuleParameterBytes(entry.GlobalModule));
  const std::string reason =
      code == PBCORE_ERR_USER_PRM_TOO_LONG && own > length.limit
          ? "the GSD file " + entry.FileName + " contradicts itself: it gives the station " + std::to_string(own) +
                " parameter bytes of its own, more than the " + std::to_string(length.limit) +
                " it allows. No change of the station mends that: close the project, install a corrected GSD "
                "file and open the project again, or replace the station with one of another GSD file"
          : carried + length.bytes + ", " + limit;
  RuleBreak& broken = breaks.Add(station, 0, code == PBCORE_ERR_USER_PRM_TOO_LONG ? "prm-bytes" : "io-bytes", code,
                                 StationText(station) + ": " + reason, length.keyword);
  // The bytes past each limit of the rule: a change that adds to any of them
  // breaks it further, though the reason names the first limit alone.
  const auto past = [](int64_t total, int64_t most, bool limited) {
    return limited ? std::max<int64_t>(total - most, 0) : 0;
  };
  if (code == PBCORE_ERR_USER_PRM_TOO_LONG)
    broken.measure.amounts = {length.total - length.limit, 0, 0};
  else
    broken.measure.amounts = {past(inputs + outputs, entry.MAX_DATA_LEN, true),
                              past(inputs, entry.MAX_INPUT_LEN, entry.MAX_INPUT_LEN != 0),
                              past(outputs, entry.MAX_OUTPUT_LEN, entry.MAX_OUTPUT_LEN != 0)};
  for (size_t i = 0; i < slave.Modules.size(); ++i) {
    const int64_t share = length.share(slave.Modules[i]);
    if (share == 0) continue;
    broken.moduleMarks.push_back({static_cast<int32_t>(i + 1),
                                  ModuleText(station, i + 1, slave.Modules[i]) + ": carries " + std::to_string(share) +
                                      " of the " + std::to_string(length.total) + " " + length.bytes + ", " + limit});
  }
}

void AppendTagBreaks(int32_t station, size_t number, const ModuleRecord& module, Breaks& breaks) {
  const auto tags = [&](const std::vector<TagRecord>& list, int direction, const char* kind) {
    for (size_t i = 0; i < list.size(); ++i) {
      const TagRecord& tag = list[i];
      // Bytes the station's file is still to give are not known: a tag is
      // held to them once they are, and to its type's width meanwhile. The
      // rule is the tag calls' (TagRefusal); the file keeps no mark of an
      // array, so the tag is judged as one set back as it stands.
      const bool bytesKnown = !module.CfgDataMissing || tag.EndPos < tag.StartPos;
      const std::string why = TagRefusal(tag, bytesKnown ? &module : nullptr, direction, true);
      if (why.empty()) continue;
      // On its module's bytes, or its type's width broken (what the tag
      // calls answer for each).
      const bool placed = !bytesKnown || TagPlacementRefusal(tag, module, direction).empty();
      // The rule is known by the tag's type and bits, not its place in the
      // list or its name: a tag removed in front of it or a new name leaves it
      // the same rule, broken no further.
      RuleBreak& broken =
          breaks.Add(station, static_cast<int32_t>(number),
                     std::string("tag-") + kind + "-" + std::to_string(tag.Type) + "-" + std::to_string(tag.StartPos) +
                         "-" + std::to_string(tag.EndPos),
                     placed ? PBCORE_ERR_GENERAL : PBCORE_ERR_OUTSIDE_IO_DATA,
                     ModuleText(station, number, module) + ", " + kind + " tag " + std::to_string(i + 1) + " \"" +
                         ValueAsGiven(tag.Name) + "\": " + why,
                     (placed ? "typeName " + std::string(TagTypeName(tag.Type)) + ", " : std::string()) + "StartPos " +
                         std::to_string(tag.StartPos) + ", EndPos " + std::to_string(tag.EndPos));
      if (placed) continue;
      // The bytes of the tag past the module's (a tag ending before it
      // begins lies wholly outside).
      const int64_t bytes = direction == 0 ? module.InputBytes : module.OutputBytes;
      broken.measure.amounts[0] =
          tag.EndPos < tag.StartPos ? int64_t{tag.StartPos} - tag.EndPos : int64_t{tag.EndPos / 10} + 1 - bytes;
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
    // An area size or an addressing mode the project file lacked while the
    // master's file is missing is not known until the file gives it: no
    // place is held to it meanwhile.
    const bool sizeKnown = (master.GsdValuesMissing & (1u << (input ? kGsdSizeInput : kGsdSizeOutput))) == 0;
    const bool modeKnown = (master.GsdValuesMissing & (1u << kGsdWordAddrMode)) == 0;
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
      const SlaveRecord& slave = master.Slaves[r.slave];
      return ModuleText(static_cast<int32_t>(slave.Address), r.module + 1, slave.Modules[r.module]);
    };
    // One reason per module and direction: the first found, in address order.
    std::vector<std::string> why(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
      const Range& r = ranges[i];
      if (r.first < 0 || (sizeKnown && r.first + r.count > size))
        why[i] = span(r) + " lie outside the master's " + area + " area of " + std::to_string(size) + " bytes";
      else if (modeKnown && master.Block.WordAddr_Mode != 0 && (r.first & 1))
        why[i] = span(r) + " do not begin at a word address, as the master's word addressing needs";
    }
    // How far each place breaks its rules: its bytes outside the area, and
    // those it shares with other modules.
    std::vector<int64_t> shared(ranges.size(), 0);
    std::vector<size_t> byFirst(ranges.size());
    for (size_t i = 0; i < byFirst.size(); ++i) byFirst[i] = i;
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [&](size_t a, size_t b) { return ranges[a].first < ranges[b].first; });
    for (size_t k = 0; k < byFirst.size(); ++k) {
      const Range& a = ranges[byFirst[k]];
      for (size_t l = k + 1; l < byFirst.size(); ++l) {
        const Range& b = ranges[byFirst[l]];
        if (b.first >= a.first + a.count) break;
        const int64_t common = std::min(a.first + a.count, b.first + b.count) - b.first;
        shared[byFirst[k]] += common;
        shared[byFirst[l]] += common;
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
      RuleBreak& broken = breaks.Add(station, static_cast<int32_t>(r.module + 1), rule, PBCORE_ERR_DPR_ADDRESS_TAKEN,
                                     ModuleText(station, r.module + 1, slave.Modules[r.module]) + ": " + why[i],
                                     element + std::string(" ") + std::to_string(r.first));
      const int64_t outside = std::min(
          r.count, std::max<int64_t>(-r.first, 0) + (sizeKnown ? std::max<int64_t>(r.first + r.count - size, 0) : 0));
      broken.measure.amounts = {outside, shared[i], 0};
    }
  }
}

// A station whose GSD file is not installed: that is its one break against
// the file, whose rules wait until it is installed; what needs no file (its
// switches, its tags within their modules) is held as ever.
// (A file of the other kind under its name is as good as none.)
void AppendMissingGsdBreaks(ModelEngine& engine, const SlaveRecord& slave, Breaks& breaks) {
  const int32_t station = static_cast<int32_t>(slave.Address);
  // A station whose file the project does not name (an edited file) has no
  // file to install: replacing it is its mend.
  breaks.Add(station, 0, kGsdNotInstalledRule, PBCORE_ERR_GSD_NOT_INSTALLED,
             StationText(station) + ": " + StationFileMissingText(engine, slave.GSDFileName),
             slave.GSDFileName.empty() ? "no GSDFileName element" : "");
  AppendSlaveFieldBreaks(slave, breaks);
  for (size_t i = 0; i < slave.Modules.size(); ++i) AppendTagBreaks(station, i + 1, slave.Modules[i], breaks);
}

}  // namespace

namespace {

// A station's own rules up to its modules' parameter bytes, in three parts:
// the master's rate its file supports;
void AppendStationRateBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                             GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  Breaks breaks(slot, out);
  const int32_t station = static_cast<int32_t>(slave.Address);
  const uint32_t code = master.Block.BaudRate;
  if (IsValidBaudCode(code) && !EntrySupportsBaudCode(engine, entry, code))
    breaks.Add(station, 0, "rate", PBCORE_ERR_SLAVE_BAUDRATE,
               StationText(station) + ": the station's GSD file " + entry.FileName +
                   " does not support the baud rate " + RateText(code) + " of the master",
               "mRecord_Data_rate " + std::to_string(code));
}

// its groups, as its file and the master's groups allow them;
void AppendStationGroupBreaks(size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                              const GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  Breaks breaks(slot, out);
  const int32_t station = static_cast<int32_t>(slave.Address);
  if (const std::string why =
          GroupMembershipRefusal(entry.ModeFlags, master.Block.GroupSync, master.Block.GroupFreeze, slave.Group_Ident);
      !why.empty())
    breaks
        .Add(station, 0, "group", PBCORE_ERR_GROUP_NOT_SUPPORTED, StationText(station) + ": " + why,
             entry.FileName + "; Group_Ident " + GroupMaskText(slave.Group_Ident))
        .measure.members =
        BrokenGroups(entry.ModeFlags, master.Block.GroupSync, master.Block.GroupFreeze, slave.Group_Ident);
}

// and its fields, DP-V1 settings, byte counts and slots.
void AppendStationOwnBreaks(size_t slot, const SlaveRecord& slave, const GsdLibraryEntry& entry,
                            std::vector<RuleBreak>& out) {
  Breaks breaks(slot, out);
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
  if (limits != 1) AppendLengthBreak(slave, entry, inputs, outputs, limits, breaks);
  AppendModuleSlotBreaks(slave, entry, breaks);
  AppendStationRecordBreaks(slot, slave, out);
}

void AppendStationHeadBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                             GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  AppendStationRateBreaks(engine, slot, master, slave, entry, out);
  AppendStationGroupBreaks(slot, master, slave, entry, out);
  AppendStationOwnBreaks(slot, slave, entry, out);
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
  AppendStationConformanceBreaks(engine, slot, slave, entry, out);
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
    GsdLibraryEntry* entry = nullptr;
    uint64_t entrySerial = 0;     // the entry's installation, while it answers
    uint64_t libraryChanges = 0;  // the library as the entry was looked up
    MasterParameterBlock block;
    SlaveRecord slave;  // as the answer was found
    // The station's own rules before its parameter bytes, in three parts
    // asked apart: the rate (the file and the master's rate), the groups (the
    // file, the station's and the master's groups) and the rest (the file,
    // the station's other fields and its modules' byte counts and slots).
    std::vector<RuleBreak> rate;
    std::vector<RuleBreak> groups;
    std::vector<RuleBreak> head;
    std::vector<RuleBreak> global;  // the station's own parameter bytes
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

  // The kept entries point into the library: once its entries move to other
  // storage, or it holds fewer (entries taken out by hand, as the tests'
  // plants do), the answers are found anew. An entry at a kept place is the
  // same while its installation is (InstallSerial): a file installed beside
  // it, or in the place of another name, leaves its answers standing.
  const GsdLibraryEntry* library = nullptr;
  size_t librarySize = 0;
  std::array<Slot, kMasterSlotCount> slots;

  // Modules of a file found to keep its module rules, without their tags and
  // places: a module of the same content keeps them too, at any station (the
  // station's address only names it in a rule's reason). A few per file, the
  // latest first: a plant holds many modules of few kinds.
  static constexpr size_t kCleanModulesPerFile = 16;
  struct CleanModules {
    uint64_t entrySerial = 0;
    std::vector<ModuleRecord> modules;
  };
  std::unordered_map<const GsdLibraryEntry*, CleanModules> cleanModules;
};

void RuleCacheDeleter::operator()(RuleCache* cache) const {
  delete cache;
}

namespace {

bool SameTag(const TagRecord& a, const TagRecord& b) {
  return a.Name == b.Name && a.Type == b.Type && a.StartPos == b.StartPos && a.EndPos == b.EndPos &&
         a.Format == b.Format && a.StartBit == b.StartBit && a.BitLength == b.BitLength && a.FirstByte == b.FirstByte &&
         a.LastByte == b.LastByte && a.FirstByteKeepMask == b.FirstByteKeepMask &&
         a.LastByteKeepMask == b.LastByteKeepMask && a.LastByteShift == b.LastByteShift;
}

bool SameTags(const std::vector<TagRecord>& a, const std::vector<TagRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameTag);
}

// Every field of a module the module rules read (its tags and places aside).
bool SameModuleForConformance(const ModuleRecord& a, const ModuleRecord& b) {
  return a.Name == b.Name && a.CfgData == b.CfgData && a.InputBytes == b.InputBytes && a.OutputBytes == b.OutputBytes &&
         a.m_ExtUserPrmData == b.m_ExtUserPrmData && a.m_ExtUserPrmDataConst == b.m_ExtUserPrmDataConst &&
         a.ExtUserPrmDataObjectRef == b.ExtUserPrmDataObjectRef && a.m_FinalUserPrmData == b.m_FinalUserPrmData;
}

// Every field of a module that a rule may read but its tags (IdentifierCount
// is a working value).
bool SameModuleContent(const ModuleRecord& a, const ModuleRecord& b) {
  return a.InputDPRAddress == b.InputDPRAddress && a.OutputDPRAddress == b.OutputDPRAddress &&
         SameModuleForConformance(a, b);
}

bool SameModuleTags(const ModuleRecord& a, const ModuleRecord& b) {
  return SameTags(a.m_InputTagList, b.m_InputTagList) && SameTags(a.m_OutputTagList, b.m_OutputTagList);
}

// What the station's own rules and its tags' rules read of a module: its
// name, its configuration bytes (whether it is a free slot, and what its
// station's record holds of them), its byte counts and its parameter lengths.
bool SameModuleShape(const ModuleRecord& a, const ModuleRecord& b) {
  return a.Name == b.Name && a.CfgData == b.CfgData && a.InputBytes == b.InputBytes && a.OutputBytes == b.OutputBytes &&
         ModuleParameterBytes(a) == ModuleParameterBytes(b) &&
         a.m_FinalUserPrmData.size() == b.m_FinalUserPrmData.size();
}

// Every field of a module that a rule may read.
bool SameModule(const ModuleRecord& a, const ModuleRecord& b) {
  return SameModuleContent(a, b) && SameModuleTags(a, b);
}

// Every field of a slave but its modules, its name and comment (no rule reads
// them) and its download record (which the download builds and no rule
// reads). A field added to SlaveRecord is added here.
bool SameStationFieldsBesideGroups(const SlaveRecord& a, const SlaveRecord& b) {
  return a.Address == b.Address && a.WDogBit == b.WDogBit && a.C1_Max_Data_Len == b.C1_Max_Data_Len &&
         a.Diag_Update_Delay == b.Diag_Update_Delay && a.Alarm_Sequence_Mode_Count == b.Alarm_Sequence_Mode_Count &&
         a.AlarmTypeMode == b.AlarmTypeMode && a.Diagnostic_Alarm_supp == b.Diagnostic_Alarm_supp &&
         a.Process_Alarm_supp == b.Process_Alarm_supp && a.Pull_Plug_Alarm_supp == b.Pull_Plug_Alarm_supp &&
         a.Status_Alarm_supp == b.Status_Alarm_supp && a.Update_Alarm_supp == b.Update_Alarm_supp &&
         a.Manufacturer_Specific_Alarm_supp == b.Manufacturer_Specific_Alarm_supp &&
         a.Extra_Alarm_SAP_SAP51 == b.Extra_Alarm_SAP_SAP51 && a.Check_Cfg_Mode_DPV1 == b.Check_Cfg_Mode_DPV1 &&
         a.FailSafeRequired == b.FailSafeRequired && a.DPV1_Activated == b.DPV1_Activated && a.Active == b.Active &&
         a.NrOutputBytes == b.NrOutputBytes && a.NrInputBytes == b.NrInputBytes && a.Model_Name == b.Model_Name &&
         a.GSDFileName == b.GSDFileName && SameModule(a.GlobalModule, b.GlobalModule);
}

bool SameStationFields(const SlaveRecord& a, const SlaveRecord& b) {
  return a.Group_Ident == b.Group_Ident && SameStationFieldsBesideGroups(a, b);
}

}  // namespace

bool SameModuleForRules(const ModuleRecord& a, const ModuleRecord& b, bool content, bool tags) {
  return (!content || SameModuleContent(a, b)) && (!tags || SameModuleTags(a, b));
}

bool SameSlaveForRules(const SlaveRecord& a, const SlaveRecord& b, bool fields, bool modules, bool tags) {
  if (fields && !SameStationFields(a, b)) return false;
  if ((modules || tags) && a.Modules.size() != b.Modules.size()) return false;
  for (size_t i = 0; i < a.Modules.size() && (modules || tags); ++i) {
    if (modules && !SameModuleContent(a.Modules[i], b.Modules[i])) return false;
    if (tags && !SameModuleTags(a.Modules[i], b.Modules[i])) return false;
  }
  return true;
}

namespace {

// The answers kept for `engine`, emptied when the library's entries moved.
RuleCache& CacheOf(ModelEngine& engine) {
  std::unique_ptr<RuleCache, RuleCacheDeleter>& cache = engine.rules.cache;
  const std::vector<GsdLibraryEntry>& library = engine.gsd.GsdLibrary;
  if (!cache || cache->library != library.data() || library.size() < cache->librarySize) {
    cache.reset(new RuleCache);
    cache->library = library.data();
  }
  cache->librarySize = library.size();
  return *cache;
}

// One module's rules, given as those of a module of the same content found
// clean against the same file where there is one.
void AppendKeptModuleBreaks(ModelEngine& engine, size_t slot, const SlaveRecord& slave, size_t index,
                            GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  RuleCache::CleanModules& clean = CacheOf(engine).cleanModules[&entry];
  if (clean.entrySerial != entry.InstallSerial) {
    clean.modules.clear();
    clean.entrySerial = entry.InstallSerial;
  }
  const ModuleRecord& module = slave.Modules[index];
  for (const ModuleRecord& known : clean.modules)
    if (SameModuleForConformance(known, module)) return;
  const size_t before = out.size();
  AppendModuleConformanceBreaks(slot, slave, index, entry, out);
  if (out.size() != before) return;
  if (clean.modules.size() == RuleCache::kCleanModulesPerFile) clean.modules.pop_back();
  ModuleRecord kept = module;  // its tags play no part
  kept.m_InputTagList.clear();
  kept.m_OutputTagList.clear();
  clean.modules.insert(clean.modules.begin(), std::move(kept));
}

// One station's answer, from the cache where nothing it was found from changed.
// The answers are kept by station address, so a kept record is of the
// station's address: its reasons name it still. Its parts are found again
// apart: the station's own rules when the station or what it reads of its
// modules changed; its own parameter bytes' rules when those bytes or its
// file changed; a module's parameter rules when that module's content or the
// file changed; the tags' rules when a tag or what they read (the modules'
// bytes) changed.
void AppendKeptStationBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                             GsdLibraryEntry& entry, RuleCache::Station& kept, std::vector<RuleBreak>& out) {
  // The entry is the same while the library has not changed since.
  const bool sameFile = kept.valid && kept.entry == &entry && kept.entrySerial == entry.InstallSerial;
  const size_t count = slave.Modules.size();
  const size_t keptCount = kept.slave.Modules.size();
  // What of each module is as kept: its content (bit 0) and its tags (bit 1).
  constexpr uint8_t kContentSame = 1;
  constexpr uint8_t kTagsSame = 2;
  constexpr size_t kInlineModules = 64;
  std::array<uint8_t, kInlineModules> inlineSame{};
  std::vector<uint8_t> manySame(count > kInlineModules ? count : 0);
  uint8_t* same = count > kInlineModules ? manySame.data() : inlineSame.data();
  bool contentsSame = keptCount == count;
  bool shapesSame = keptCount == count;  // SameModuleShape
  bool tagsSame = keptCount == count;
  for (size_t i = 0; i < count; ++i) {
    const bool contentSame = i < keptCount && SameModuleContent(kept.slave.Modules[i], slave.Modules[i]);
    const bool moduleTagsSame = i < keptCount && SameModuleTags(kept.slave.Modules[i], slave.Modules[i]);
    same[i] = static_cast<uint8_t>((contentSame ? kContentSame : 0) | (moduleTagsSame ? kTagsSame : 0));
    contentsSame = contentsSame && contentSame;
    shapesSame =
        shapesSame && (contentSame || (i < keptCount && SameModuleShape(kept.slave.Modules[i], slave.Modules[i])));
    tagsSame = tagsSame && moduleTagsSame;
  }
  // The station's own fields beside its groups (its own parameter bytes among them).
  const bool fieldsSame = sameFile && SameStationFieldsBesideGroups(kept.slave, slave);
  const bool rateSame = sameFile && kept.block.BaudRate == master.Block.BaudRate;
  const bool groupsSame = sameFile && kept.slave.Group_Ident == slave.Group_Ident &&
                          kept.block.GroupSync == master.Block.GroupSync &&
                          kept.block.GroupFreeze == master.Block.GroupFreeze;
  const bool headSame = fieldsSame && shapesSame;
  const bool globalSame = sameFile && SameModuleForConformance(kept.slave.GlobalModule, slave.GlobalModule);
  const bool tailSame = kept.valid && shapesSame && tagsSame;
  if (!rateSame) {
    kept.rate.clear();
    AppendStationRateBreaks(engine, slot, master, slave, entry, kept.rate);
  }
  if (!groupsSame) {
    kept.groups.clear();
    AppendStationGroupBreaks(slot, master, slave, entry, kept.groups);
  }
  if (!headSame) {
    kept.head.clear();
    AppendStationOwnBreaks(slot, slave, entry, kept.head);
  }
  if (!(sameFile && contentsSame)) {
    // A module's answer is kept at its position while its content and file are.
    const size_t keptModules = kept.modules.size();
    kept.modules.resize(count);
    for (size_t i = 0; i < count; ++i) {
      if (sameFile && (same[i] & kContentSame) && i < keptModules) continue;
      kept.modules[i].clear();
      AppendKeptModuleBreaks(engine, slot, slave, i, entry, kept.modules[i]);
    }
  }
  if (!globalSame) {
    kept.global.clear();
    AppendStationConformanceBreaks(engine, slot, slave, entry, kept.global);
  }
  if (!tailSame) {
    kept.tail.clear();
    AppendStationTailBreaks(slot, slave, kept.tail);
  }
  if (!rateSame || !groupsSame || !headSame || !globalSame || !tailSame || !contentsSame) {
    // The kept record made the station's again where it differs: its own
    // fields (its own parameter bytes among them) where they changed (where
    // only its groups did, those alone), and each module whose content or
    // tags did.
    if (!fieldsSame) {
      static_cast<SlaveFields&>(kept.slave) = slave;
    } else {
      kept.slave.Group_Ident = slave.Group_Ident;
    }
    kept.slave.Modules.resize(count);
    for (size_t i = 0; i < count; ++i) {
      ModuleRecord& keptModule = kept.slave.Modules[i];
      const ModuleRecord& module = slave.Modules[i];
      if (!(same[i] & kContentSame) && !(same[i] & kTagsSame)) {
        keptModule = module;
      } else if (!(same[i] & kContentSame)) {
        keptModule.CopyContentBesideTagsFrom(module);
      } else if (!(same[i] & kTagsSame)) {
        keptModule.m_InputTagList = module.m_InputTagList;
        keptModule.m_OutputTagList = module.m_OutputTagList;
      }
    }
    kept.entry = &entry;
    kept.entrySerial = entry.InstallSerial;
    kept.libraryChanges = engine.gsd.libraryChanges;
    kept.block = master.Block;
    kept.valid = true;
  }
  out.insert(out.end(), kept.rate.begin(), kept.rate.end());
  out.insert(out.end(), kept.groups.begin(), kept.groups.end());
  out.insert(out.end(), kept.head.begin(), kept.head.end());
  out.insert(out.end(), kept.global.begin(), kept.global.end());
  for (const std::vector<RuleBreak>& module : kept.modules) out.insert(out.end(), module.begin(), module.end());
  out.insert(out.end(), kept.tail.begin(), kept.tail.end());
}

bool SameBreaks(const std::vector<RuleBreak>& a, const std::vector<RuleBreak>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RuleBreak& x, const RuleBreak& y) {
    return x.SameRule(y) && x.code == y.code && x.reason == y.reason && x.elements == y.elements &&
           x.measure == y.measure;
  });
}

// Whether the places that differ from those kept, which broke no rule in the
// same areas, break none now: each inside its area, at a word address where
// words are addressed, and sharing no byte with any other place. Places that
// did not change shared none with each other before, and share none now. A
// change of many places is left to the whole rule.
bool ChangedPlacesFit(const std::vector<RuleCache::Place>& kept, const std::vector<RuleCache::Place>& now,
                      const std::array<int64_t, 3>& area) {
  // Both lists run in station address order, a station's modules in order.
  const auto key = [](const RuleCache::Place& p) { return std::pair(p.address, p.module); };
  std::vector<size_t> changed;
  size_t k = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    while (k < kept.size() && key(kept[k]) < key(now[i])) ++k;
    if (k < kept.size() && kept[k] == now[i]) continue;
    changed.push_back(i);
    if (changed.size() > 16) return false;
  }
  for (const size_t i : changed) {
    const RuleCache::Place& p = now[i];
    for (int direction = 0; direction < 2; ++direction) {
      const int64_t first = direction == 0 ? p.input : p.output;
      const int64_t count = direction == 0 ? p.inputBytes : p.outputBytes;
      if (count == 0) continue;
      if (first < 0 || first + count > area[static_cast<size_t>(direction)]) return false;
      if (area[2] != 0 && (first & 1)) return false;
      for (size_t j = 0; j < now.size(); ++j) {
        if (j == i) continue;
        const int64_t otherFirst = direction == 0 ? now[j].input : now[j].output;
        const int64_t otherCount = direction == 0 ? now[j].inputBytes : now[j].outputBytes;
        if (otherCount != 0 && first < otherFirst + otherCount && otherFirst < first + count) return false;
      }
    }
  }
  return true;
}

// One look at the rules of master system `slot`: what its parts share. With
// `kept`, what the stations answered before is given again where nothing it
// was found from changed.
class SystemLook {
 public:
  SystemLook(ModelEngine& engine, size_t slot, RuleCache::Slot* kept)
      : engine_(engine),
        slot_(slot),
        master_(engine.project.Masters[slot]),
        others_(OtherBusAddresses(engine, slot)),
        kept_(kept) {}

  // The master's own rules and those between master systems.
  void AppendMaster(std::vector<RuleBreak>& out) {
    Breaks breaks(slot_, out);
    AppendMasterBreaks(engine_, slot_, master_, breaks);
    AppendMasterBusBreaks(slot_, master_, others_, out);
  }

  void AppendStation(const SlaveRecord& slave, std::vector<RuleBreak>& out) {
    Breaks breaks(slot_, out);
    AppendStationBusBreaks(slot_, slave, others_, out);
    // A file is looked up once per name: a large master system has many
    // stations of few files. A station's kept answer names its entry while
    // the library has not changed since.
    GsdLibraryEntry* entry = nullptr;
    if (kept_ != nullptr && slave.Address < RuleCache::kKeptAddresses)
      if (const RuleCache::Station* kept = kept_->stations[slave.Address].get();
          kept != nullptr && kept->valid && kept->libraryChanges == engine_.gsd.libraryChanges &&
          kept->slave.GSDFileName == slave.GSDFileName)
        entry = kept->entry;
    if (entry == nullptr) entry = EntryNamed(slave.GSDFileName);
    if (entry == nullptr) {
      AppendMissingGsdBreaks(engine_, slave, breaks);
      return;
    }
    ReadGsdDetails(engine_, *entry);
    if (kept_ == nullptr || slave.Address >= RuleCache::kKeptAddresses) {
      AppendSlaveRuleBreaks(engine_, slot_, master_, slave, *entry, out);
      return;
    }
    std::unique_ptr<RuleCache::Station>& station = kept_->stations[slave.Address];
    if (!station) station = std::make_unique<RuleCache::Station>();
    AppendKeptStationBreaks(engine_, slot_, master_, slave, *entry, *station, out);
  }

  // The modules' places in memory: found again when a place, a length or an
  // area changed, or when a place was wrong (its reason names the modules).
  void AppendPlaces(const std::vector<size_t>& order, std::vector<RuleBreak>& out) {
    if (kept_ == nullptr) {
      Breaks breaks(slot_, out);
      AppendDprBreaks(master_, order, breaks);
      return;
    }
    std::vector<RuleCache::Place> places;
    for (size_t position : order) {
      const SlaveRecord& slave = master_.Slaves[position];
      for (size_t m = 0; m < slave.Modules.size(); ++m) {
        const ModuleRecord& module = slave.Modules[m];
        if (module.InputBytes == 0 && module.OutputBytes == 0) continue;
        places.push_back(
            {slave.Address, m, module.InputDPRAddress, module.InputBytes, module.OutputDPRAddress, module.OutputBytes});
      }
    }
    const std::array<int64_t, 3> area = {DprAreaSize(master_, kDprInput), DprAreaSize(master_, kDprOutput),
                                         master_.Block.WordAddr_Mode};
    const bool keptClean = kept_->placesValid && kept_->placeBreaks.empty() && kept_->area == area;
    if (!keptClean || (kept_->places != places && !ChangedPlacesFit(kept_->places, places, area))) {
      kept_->placeBreaks.clear();
      Breaks placeBreaks(slot_, kept_->placeBreaks);
      AppendDprBreaks(master_, order, placeBreaks);
    }
    kept_->places = std::move(places);
    kept_->area = area;
    kept_->placesValid = true;
    out.insert(out.end(), kept_->placeBreaks.begin(), kept_->placeBreaks.end());
  }

 private:
  ModelEngine& engine_;
  size_t slot_;
  const MasterRecord& master_;
  BusAddresses others_;
  RuleCache::Slot* kept_;
  // The entry of a file name, looked up once per name in a look (the names
  // are the stations', which stay while the look lasts): a large master
  // system has many stations of few files, and a change asks of one or two.
  GsdLibraryEntry* EntryNamed(const std::string& name) {
    for (const auto& [known, entry] : entries_)
      if (known == name) return entry;
    GsdLibraryEntry* entry = FindStationEntry(engine_, name);
    entries_.emplace_back(name, entry);
    return entry;
  }
  std::vector<std::pair<std::string_view, GsdLibraryEntry*>> entries_;
};

// The rules of master system `slot`, in the order MasterSystemRuleBreaks answers them.
std::vector<RuleBreak> RuleBreaksOf(ModelEngine& engine, size_t slot, RuleCache::Slot* kept) {
  std::vector<RuleBreak> out;
  if (slot >= engine.project.Masters.size()) return out;
  const MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed()) {
    if (kept) *kept = RuleCache::Slot{};
    return out;
  }
  SystemLook look(engine, slot, kept);
  look.AppendMaster(out);
  const std::vector<size_t> order = master.SlavesInAddressOrder();
  for (size_t position : order) look.AppendStation(master.Slaves[position], out);
  look.AppendPlaces(order, out);
  return out;
}

}  // namespace

std::vector<RuleBreak> MasterSystemRuleBreaks(ModelEngine& engine, size_t slot) {
  return RuleBreaksOf(engine, slot, nullptr);
}

std::vector<RuleBreak> KeptMasterSystemRuleBreaks(ModelEngine& engine, size_t slot) {
  if (slot >= engine.project.Masters.size()) return {};
  std::vector<RuleBreak> out = RuleBreaksOf(engine, slot, &CacheOf(engine).slots[slot]);
  if (engine.rules.checkKept && !SameBreaks(out, MasterSystemRuleBreaks(engine, slot))) {
    std::fprintf(stderr, "the rules kept for %s differ from those found afresh\n", MasterSystemText(slot).c_str());
    std::abort();
  }
  return out;
}

std::vector<RuleBreak> KeptStationRuleBreaks(ModelEngine& engine, size_t slot, std::vector<size_t> positions,
                                             bool places) {
  std::vector<RuleBreak> out;
  if (slot >= engine.project.Masters.size()) return out;
  const MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed()) return out;
  SystemLook look(engine, slot, &CacheOf(engine).slots[slot]);
  look.AppendMaster(out);
  // In station address order, as the whole master system's answer has them.
  positions.erase(
      std::remove_if(positions.begin(), positions.end(), [&](size_t p) { return p >= master.Slaves.size(); }),
      positions.end());
  std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
    return std::pair(master.Slaves[a].Address, a) < std::pair(master.Slaves[b].Address, b);
  });
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (size_t position : positions) look.AppendStation(master.Slaves[position], out);
  if (places) look.AppendPlaces(master.SlavesInAddressOrder(), out);
  return out;
}

bool KeptRuleBreaksAreFresh(ModelEngine& engine) {
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot) {
    const MasterRecord& master = engine.project.Masters[slot];
    if (!master.IsUsed()) continue;
    // What the cache answers without finding anything anew must be the fresh answer: ask it with
    // checking off, so that a difference is answered and not aborted.
    const bool checking = engine.rules.checkKept;
    engine.rules.checkKept = false;
    const std::vector<RuleBreak> kept = KeptMasterSystemRuleBreaks(engine, slot);
    engine.rules.checkKept = checking;
    if (!SameBreaks(kept, MasterSystemRuleBreaks(engine, slot))) return false;
  }
  return true;
}

void CheckKeptRuleBreaks(ModelEngine& engine, bool on) {
  engine.rules.checkKept = on;
}

std::vector<RuleBreak> MasterSystemMarks(ModelEngine& engine, size_t slot) {
  std::vector<RuleBreak> marks;
  for (RuleBreak& broken : MasterSystemRuleBreaks(engine, slot)) {
    std::vector<RuleBreak::ModuleMark> modules = std::move(broken.moduleMarks);
    const RuleBreak station = broken;
    marks.push_back(std::move(broken));
    for (RuleBreak::ModuleMark& module : modules)
      marks.push_back(
          {station.slot, station.station, module.module, station.rule, station.code, std::move(module.reason)});
  }
  return marks;
}

void RebuildDprMaps(MasterRecord& master) {
  master.InputMap.Clear();
  master.OutputMap.Clear();
  for (const SlaveRecord& slave : master.Slaves)
    for (const ModuleRecord& module : slave.Modules) MarkModuleDpr(master, module);
}

std::string MasterFileNotInstalledText(std::string_view fileName) {
  return "master: GSD file " + std::string(fileName) + " is not installed: install it, or " + kNameMasterFileInPlace;
}

std::string MasterFileMissingText(ModelEngine& engine, std::string_view fileName) {
  if (FindEntryByName(engine, fileName) != nullptr)
    return "master: GSD file " + std::string(fileName) +
           " describes a slave, not a master module: " + kNameMasterFileInPlace;
  return MasterFileNotInstalledText(fileName);
}

}  // namespace pb
