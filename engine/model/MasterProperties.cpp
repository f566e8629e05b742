#include "model/MasterProperties.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterGsdFile.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

// Refuses with the reason a check gave, when it gave one.
bool Refuse(ModelEngine& engine, const std::string& why) {
  if (why.empty()) return false;
  engine.error.SetText(why);
  return true;
}

// Whether a hot-standby master keeps the bus from becoming a multi-master bus;
// the reason names it.
bool RefuseMultiMasterForHotStandby(ModelEngine& engine) {
  const auto& masters = engine.project.Masters;
  if (!AnyHotStandby(masters)) return false;
  const auto hot =
      std::find_if(masters.begin(), masters.end(), [](const MasterRecord& m) { return m.HotStandby != 0; });
  engine.error.SetText(
      "bus profile Multi-master DP: " + MasterSystemName(engine, static_cast<size_t>(hot - masters.begin())) +
      " is a hot-standby master");
  return true;
}

// Whether the master systems in use hold one profile, rate, HSA and Delta_TTR.
bool BusValuesAgree(const ProjectState& project) {
  const MasterRecord* first = nullptr;
  for (const MasterRecord& m : project.Masters) {
    if (!m.IsUsed()) continue;
    if (first == nullptr) {
      first = &m;
      continue;
    }
    if (m.Profile != first->Profile || m.Block.BaudRate != first->Block.BaudRate || m.Block.HSA != first->Block.HSA ||
        m.Block.Delta_TTR != first->Block.Delta_TTR)
      return false;
  }
  return true;
}

}  // namespace

int32_t SetMasterBaudRate(ModelEngine& engine, int32_t code, const SlaveRecord** refusedSlave) {
  if (Refuse(engine, BaudCodeRefusal(code))) return -1;
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  const SlaveRecord* refused = nullptr;
  const int32_t supported = CheckBaudSupport(engine, master, static_cast<uint32_t>(code), &refused);
  const std::string asked = "baud rate " + std::string(RateText(static_cast<uint32_t>(code)));
  if (supported == -18)
    engine.error.SetText(asked + ": the master's GSD file " + master.GSDFileName + " does not support the rate");
  if (supported == -19 && refused) {
    if (refusedSlave) *refusedSlave = refused;
    engine.error.SetText(asked + ": the GSD file " + refused->GSDFileName + " of " + StationName(*refused) +
                         " does not support the rate");
  }
  if (supported != 1) return supported;
  master.Block.BaudRate = static_cast<uint8_t>(code);
  if (master.Profile == kProfileMultiMasterDp)
    for (MasterRecord& m : project.Masters)
      if (m.IsUsed()) m.Block.BaudRate = static_cast<uint8_t>(code);
  // The time this master system holds the token at its rate is part of every
  // MultiMasterDP master's token time, even while it is not on that bus yet
  // (a bus that disagrees, marked): those masters are reckoned anew, as the
  // load reckons them.
  FollowStationChange(engine);
  return 1;
}

uint32_t ProposedBaudCode(ModelEngine& engine, const MasterRecord& master, GsdLibraryEntry& added) {
  const auto supported = [&engine](GsdLibraryEntry* entry, uint32_t code) {
    return entry == nullptr || EntrySupportsBaudCode(engine, *entry, code);
  };
  const auto everyStation = [&](uint32_t rank) {
    const uint32_t code = CodeOfRateRank(rank);
    if (!EntrySupportsBaudCode(engine, added, code) || !supported(FindMasterEntry(engine, master.GSDFileName), code))
      return false;
    return std::all_of(master.Slaves.begin(), master.Slaves.end(), [&](const SlaveRecord& slave) {
      return supported(FindStationEntry(engine, slave.GSDFileName), code);
    });
  };
  // A line is built for its rate: a lower one keeps it working, a higher one may not.
  const uint32_t present = std::min(RateRankOfCode(master.Block.BaudRate), kMaxRateRank);
  for (uint32_t rank = present + 1; rank-- > 0;)
    if (everyStation(rank)) return CodeOfRateRank(rank);
  for (uint32_t rank = present + 1; rank <= kMaxRateRank; ++rank)
    if (everyStation(rank)) return CodeOfRateRank(rank);
  return CodeOfRateRank(added.MaxBaudRateIndex);
}

int32_t SetMasterGroupMask(ModelEngine& engine, bool sync, const std::array<int32_t, 8>& fields) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  uint8_t mask = 0;
  for (int g = 0; g < 8; ++g)
    if (fields[static_cast<size_t>(g)] != 0) mask = static_cast<uint8_t>(mask | (1u << g));
  const uint8_t syncMask = sync ? mask : master.Block.GroupSync;
  const uint8_t freezeMask = sync ? master.Block.GroupFreeze : mask;
  for (const SlaveRecord& slave : master.Slaves) {
    // A member whose file is not installed is held to its modes once it is
    // (it stands marked till then): it stops no change of the groups.
    const GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
    if (!entry) continue;
    // Only what the new masks break: a membership broken already stops no other group.
    if (const std::string why =
            NewGroupMembershipRefusal(entry->ModeFlags, master.Block.GroupSync, master.Block.GroupFreeze,
                                      slave.Group_Ident, syncMask, freezeMask, slave.Group_Ident);
        !why.empty()) {
      engine.error.SetText(std::string(sync ? "SYNC" : "FREEZE") + " groups: " + StationName(slave) + ": " + why +
                           " (" + entry->FileName + ")");
      return -14;
    }
  }
  (sync ? master.Block.GroupSync : master.Block.GroupFreeze) = mask;
  return 1;
}

namespace {

// ApplyProfileChange; with `renewBus` false a master taking MultiMasterDP
// leaves the bus's token times to the caller, which brings every master
// system onto the bus first and renews them once for all.
int32_t ApplyProfile(ModelEngine& engine, MasterRecord& master, uint32_t profile, bool renewBus) {
  const uint32_t old = master.Profile;
  master.Profile = profile;
  const uint32_t code = master.Block.BaudRate;
  const bool haveRow = code < SingleMasterBusParameters.size();
  switch (profile) {
    case kProfileSingleMaster:
      if (haveRow) {
        const BusParameterRow& row = SingleMasterBusParameters[code];
        ApplyTimingRow(master.Block, row);
        master.Block.Delta_TTR = row.Delta_TTR;
      }
      master.Block.HSA = master.GetHighestAddress();
      return 1;
    case kProfileDpFmsMaster:
      if (old != kProfileDpFmsMaster && haveRow) {
        const BusParameterRow& row = DPFMSMasterBusParameters[code];
        ApplyTimingRow(master.Block, row);
        master.Block.HSA = row.HSA;
      }
      return 1;
    case kProfileMultiMasterDp:
      if (RefuseMultiMasterForHotStandby(engine)) {
        master.Profile = old;
        return -32;
      }
      for (MasterRecord& m : engine.project.Masters)
        if (m.IsUsed()) m.BusHSA = m.Block.StationAddress;
      if (haveRow) ApplyTimingRow(master.Block, SingleMasterBusParameters[code]);
      if (renewBus) RecalcMultiMaster(engine, -1);
      return 1;
    case kProfileUserDefined:
      return 1;
    default:
      master.Profile = old;
      return 1;
  }
}

}  // namespace

int32_t ApplyProfileChange(ModelEngine& engine, MasterRecord& master, uint32_t profile) {
  return ApplyProfile(engine, master, profile, true);
}

int32_t SetMasterProfile(ModelEngine& engine, int32_t profile) {
  if (Refuse(engine, ProfileRefusal(profile))) return -1;
  ProjectState& project = engine.project;
  const int32_t me = project.CurrentMaster;
  MasterRecord& master = project.CurrentMasterRecord();
  const auto p = static_cast<uint32_t>(profile);
  if (p == kProfileMultiMasterDp) {
    if (master.Profile == kProfileMultiMasterDp && BusValuesAgree(project)) return 1;
    // Refuse before any master takes the bus's rate, so a refusal changes nothing.
    if (RefuseMultiMasterForHotStandby(engine)) return -32;
    // The bus has one rate, HSA and Delta_TTR: this master's, in every master
    // system (a file edited by hand may have given them others).
    const MasterParameterBlock bus = master.Block;
    for (MasterRecord& m : project.Masters)
      if (m.IsUsed()) {
        m.Block.BaudRate = bus.BaudRate;
        m.Block.Delta_TTR = bus.Delta_TTR;
        m.Block.HSA = bus.HSA;
      }
    // The token times of the bus are renewed once, after every master system
    // is on it: each one's in between would walk every station of the bus
    // once per master system.
    int32_t result = 1;
    for (size_t i = 0; i < project.Masters.size(); ++i) {
      MasterRecord& m = project.Masters[i];
      if (!m.IsUsed()) continue;
      project.CurrentMaster = static_cast<int32_t>(i);
      result = ApplyProfile(engine, m, p, false);
    }
    project.CurrentMaster = me;
    RecalcMultiMaster(engine, -1);
    return result;
  }
  if (master.Profile == kProfileMultiMasterDp) {
    // The masters of a multi-master bus leave it together.
    int32_t result = 1;
    for (size_t i = 0; i < project.Masters.size(); ++i) {
      MasterRecord& m = project.Masters[i];
      if (!m.IsUsed()) continue;
      project.CurrentMaster = static_cast<int32_t>(i);
      result = ApplyProfileChange(engine, m, p);
    }
    project.CurrentMaster = me;
    return result;
  }
  return ApplyProfileChange(engine, master, p);
}

BusParameterFields GetMasterBusParameters(const MasterRecord& master) {
  const MasterParameterBlock& b = master.Block;
  int64_t deltaTtr = b.Delta_TTR;
  if (master.Profile == kProfileSingleMaster && b.BaudRate < SingleMasterBusParameters.size())
    deltaTtr = SingleMasterBusParameters[b.BaudRate].Delta_TTR;
  return {
      b.Tsl, b.MinTSDR, b.MaxTSDR, b.TQui, b.TSet, b.G, b.MaxRetryLimit, b.HSA, deltaTtr, b.TTR, master.StoredWatchdog};
}

namespace {

// Whether the profile refuses that highest station address. Leaves the reason.
bool HsaTooLow(ModelEngine& engine, const MasterRecord& master, uint32_t hsa) {
  if (!HsaBelowProfileLimit(master, hsa)) return false;
  const uint32_t lowest = master.Profile == kProfileMultiMasterDp ? master.BusHSA : master.GetHighestAddress();
  engine.error.SetText("HSA " + std::to_string(hsa) + " is below the highest station address in use, " +
                       std::to_string(lowest));
  return true;
}

// The HSA of the master, and of every master of its bus under the multi-master profile.
void StoreHsa(ProjectState& project, MasterRecord& master, uint32_t hsa) {
  master.Block.HSA = static_cast<uint8_t>(hsa);
  if (master.Profile == kProfileMultiMasterDp)
    for (MasterRecord& m : project.Masters)
      if (m.IsUsed()) m.Block.HSA = static_cast<uint8_t>(hsa);
}

}  // namespace

int32_t SetMasterHsa(ModelEngine& engine, int64_t hsa) {
  if (Refuse(engine, BusParameterRefusal(kHsaField, hsa))) return -1;
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (HsaTooLow(engine, master, static_cast<uint32_t>(hsa))) return -31;
  StoreHsa(engine.project, master, static_cast<uint32_t>(hsa));
  return 0;
}

int32_t SetMasterBusParameters(ModelEngine& engine, const std::vector<int64_t>& fields) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  if (fields.size() != kBusParameterFields.size()) {
    engine.error.SetText("the bus parameters are " + std::to_string(kBusParameterFields.size()) + " fields");
    return -1;
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (Refuse(engine, BusParameterRefusal(i, fields[i]))) return -1;

  const auto hsa = static_cast<uint32_t>(fields[kHsaField]);
  if (HsaTooLow(engine, master, hsa)) return -31;

  MasterParameterBlock& b = master.Block;
  b.Tsl = static_cast<uint16_t>(fields[0]);
  b.MinTSDR = static_cast<uint16_t>(fields[1]);
  b.MaxTSDR = static_cast<uint16_t>(fields[2]);
  b.TQui = static_cast<uint8_t>(fields[3]);
  b.TSet = static_cast<uint8_t>(fields[4]);
  b.G = static_cast<uint8_t>(fields[5]);
  b.MaxRetryLimit = static_cast<uint8_t>(fields[6]);
  StoreHsa(project, master, hsa);
  if (master.Profile == kProfileSingleMaster) {
    if (b.BaudRate < SingleMasterBusParameters.size()) b.Delta_TTR = SingleMasterBusParameters[b.BaudRate].Delta_TTR;
  } else {
    b.Delta_TTR = static_cast<uint32_t>(fields[8]);
    if (master.Profile == kProfileMultiMasterDp)
      for (MasterRecord& m : project.Masters)
        if (m.IsUsed()) m.Block.Delta_TTR = static_cast<uint32_t>(fields[8]);
  }
  b.TTR = static_cast<uint32_t>(fields[9]);
  master.StoredWatchdog = static_cast<uint32_t>(fields[10]);
  return 1;
}

int32_t SetMasterTitle(ModelEngine& engine, const std::string& title) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (Refuse(engine, ProjectTextRefusal("bus title", title))) return -1;
  if (title == master.PB_Name) return 1;
  if (const int other = TitleOfAnotherMaster(engine.project.Masters, master, title); other >= 0) {
    engine.error.SetText("bus title \"" + ValueAsGiven(title) + "\" is the title of master system " +
                         std::to_string(other + 1));
    return -21;
  }
  master.PB_Name = title;
  return 1;
}

int32_t SetMasterHotStandby(ModelEngine& engine, int32_t value) {
  if (Refuse(engine, HotStandbyRefusal(value))) return -1;
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (static_cast<uint32_t>(value) == master.HotStandby) return 1;
  if (master.HotStandby == 1)
    master.Block.TTR /= 2;
  else
    master.Block.TTR *= 2;
  master.HotStandby = static_cast<uint8_t>(value);
  return 1;
}

int32_t SetMasterRepeaterCount(ModelEngine& engine, int64_t count) {
  if (Refuse(engine, RepeaterCountRefusal(count))) return -1;
  engine.project.CurrentMasterRecord().Block.RepeaterCount = static_cast<uint16_t>(count);
  return 1;
}

int32_t SetMasterSwitchover(ModelEngine& engine, const std::vector<int64_t>& fields) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (fields.empty()) {
    engine.error.SetText("the switch-over time is missing");
    return -1;
  }
  const int64_t time = fields[0];
  if (Refuse(engine, SwitchoverTimeRefusal(time))) return -1;
  const size_t factorCount = std::min(fields.size() - 1, kHsbyFactorCodes.size());
  for (size_t i = 1; i <= factorCount; ++i)
    if (Refuse(engine, HotStandbyFactorRefusal(fields[i]))) return -1;
  master.HotStandbySwitchoverTime = static_cast<int32_t>(time);
  for (size_t i = 1; i <= factorCount; ++i)
    master.HsbyFactors[kHsbyFactorCodes[i - 1]] = static_cast<uint32_t>(fields[i]);
  return 1;
}

int32_t SetMasterDprOffset(ModelEngine& engine, bool input, int64_t value) {
  if (Refuse(engine, DprOffsetRefusal(input, value, GetMasterDprLength(engine, input)))) return -1;
  const auto offset = static_cast<uint32_t>(value);
  MasterRecord& master = engine.project.CurrentMasterRecord();
  GsdLibraryEntry* entry = FindMasterEntry(engine, master.GSDFileName);
  // The offset is the project's now: the master's file no longer gives it.
  master.GsdValuesMissing &= ~(1u << (input ? kGsdOffsetInput : kGsdOffsetOutput));
  if (input) {
    master.Adressing_Offset_Inp = offset;
    if (entry) entry->ADRESSING_OFFSET_INP = offset;
  } else {
    master.Adressing_Offset_Outp = offset;
    if (entry) entry->ADRESSING_OFFSET_OUTP = offset;
  }
  return 1;
}

uint32_t GetMasterDprLength(ModelEngine& engine, bool input) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  return MasterDprLength(master, input);
}

}  // namespace pb
