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
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"

namespace pb {

int32_t SetMasterBaudRate(ModelEngine& engine, int32_t code, const SlaveRecord** refusedSlave) {
  if (code < 0 || !IsValidBaudCode(static_cast<uint32_t>(code))) return -1;
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  const uint32_t rate = static_cast<uint32_t>(code);
  // A file that is no longer installed sets no limit.
  if (GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName);
      entry && !EntrySupportsBaudCode(engine, *entry, rate))
    return -18;
  for (const SlaveRecord& slave : master.Slaves) {
    GsdLibraryEntry* entry = FindEntryByName(engine, slave.GSDFileName);
    if (entry && !EntrySupportsBaudCode(engine, *entry, rate)) {
      if (refusedSlave) *refusedSlave = &slave;
      return -19;
    }
  }
  master.Block.BaudRate = static_cast<uint8_t>(code);
  if (master.Profile == kProfileMultiMasterDp) {
    for (MasterRecord& m : project.Masters)
      if (m.IsUsed()) m.Block.BaudRate = static_cast<uint8_t>(code);
    RecalcMultiMaster(engine, -1);
  }
  return 1;
}

uint32_t ProposedBaudCode(ModelEngine& engine, GsdLibraryEntry& added) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  const auto supported = [&engine](const std::string& file, uint32_t code) {
    GsdLibraryEntry* entry = FindEntryByName(engine, file);
    return entry == nullptr || EntrySupportsBaudCode(engine, *entry, code);
  };
  const auto everyStation = [&](uint32_t rank) {
    const uint32_t code = CodeOfRateRank(rank);
    if (!EntrySupportsBaudCode(engine, added, code) || !supported(master.GSDFileName, code)) return false;
    return std::all_of(master.Slaves.begin(), master.Slaves.end(),
                       [&](const SlaveRecord& slave) { return supported(slave.GSDFileName, code); });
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
  const uint8_t needed = sync ? kSyncModeFlag : kFreezeModeFlag;
  uint8_t mask = 0;
  for (int g = 0; g < 8; ++g) {
    if (fields[static_cast<size_t>(g)] == 0) continue;
    for (const SlaveRecord& slave : master.Slaves) {
      if (!(slave.Group_Ident & (1u << g))) continue;
      MakeEntryCurrent(engine, slave.GSDFileName);
      // A member whose file is gone cannot show that it supports the mode.
      const GsdLibraryEntry* entry = CurrentEntry(engine);
      if (!entry || !(entry->ModeFlags & needed)) return -14;
    }
    mask = static_cast<uint8_t>(mask | (1u << g));
  }
  (sync ? master.Block.GroupSync : master.Block.GroupFreeze) = mask;
  return 1;
}

int32_t ApplyProfileChange(ModelEngine& engine, MasterRecord& master, uint32_t profile) {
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
      for (const MasterRecord& m : engine.project.Masters)
        if (m.HotStandby != 0) {
          master.Profile = old;
          return -32;
        }
      for (MasterRecord& m : engine.project.Masters)
        if (m.IsUsed()) m.BusHSA = m.Block.StationAddress;
      if (haveRow) ApplyTimingRow(master.Block, SingleMasterBusParameters[code]);
      RecalcMultiMaster(engine, -1);
      return 1;
    case kProfileUserDefined:
      return 1;
    default:
      master.Profile = old;
      return 1;
  }
}

int32_t SetMasterProfile(ModelEngine& engine, int32_t profile) {
  ProjectState& project = engine.project;
  const int32_t me = project.CurrentMaster;
  MasterRecord& master = project.CurrentMasterRecord();
  const auto p = static_cast<uint32_t>(profile);
  if (p == kProfileMultiMasterDp) {
    if (master.Profile == kProfileMultiMasterDp) return 1;
    // Refuse before any master takes the bus's rate, so a refusal changes nothing.
    if (std::any_of(project.Masters.begin(), project.Masters.end(),
                    [](const MasterRecord& m) { return m.HotStandby != 0; }))
      return -32;
    int32_t result = 1;
    for (size_t i = 0; i < project.Masters.size(); ++i) {
      MasterRecord& m = project.Masters[i];
      if (!m.IsUsed()) continue;
      project.CurrentMaster = static_cast<int32_t>(i);
      m.Block.BaudRate = master.Block.BaudRate;
      m.Block.Delta_TTR = master.Block.Delta_TTR;
      result = ApplyProfileChange(engine, m, p);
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

// Refuses a number outside first..last of the field `what`, leaving the reason.
bool RefuseOutside(ModelEngine& engine, std::string_view what, int64_t value, int64_t first, int64_t last) {
  if (value >= first && value <= last) return false;
  engine.error.SetText(std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(first) + ".." +
                       std::to_string(last));
  return true;
}

constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t SetMasterBusParameters(ModelEngine& engine, const std::vector<int64_t>& fields) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  if (fields.size() != 11) return -1;
  constexpr int64_t u16 = 0xFFFF;
  constexpr int64_t u8 = 0xFF;
  constexpr std::array<int64_t, 11> limits = {u16, u16, u16, u8, u8, u8, u8, u8, kInt32Max, kInt32Max, kInt32Max};
  constexpr std::array<std::string_view, 11> names = {"Tsl",         "MinTSDR", "MaxTSDR",   "TQui", "TSet",    "G",
                                                      "retry limit", "HSA",     "Delta_TTR", "TTR",  "watchdog"};
  for (size_t i = 0; i < fields.size(); ++i)
    if (RefuseOutside(engine, "bus parameter " + std::string(names[i]), fields[i], 0, limits[i])) return -1;

  const auto hsa = static_cast<uint32_t>(fields[7]);
  if (master.Profile == kProfileMultiMasterDp && hsa < master.BusHSA) return -31;
  if (master.Profile == kProfileDpFmsMaster && hsa < master.GetHighestAddress()) return -31;

  MasterParameterBlock& b = master.Block;
  b.Tsl = static_cast<uint16_t>(fields[0]);
  b.MinTSDR = static_cast<uint16_t>(fields[1]);
  b.MaxTSDR = static_cast<uint16_t>(fields[2]);
  b.TQui = static_cast<uint8_t>(fields[3]);
  b.TSet = static_cast<uint8_t>(fields[4]);
  b.G = static_cast<uint8_t>(fields[5]);
  b.MaxRetryLimit = static_cast<uint8_t>(fields[6]);
  b.HSA = static_cast<uint8_t>(hsa);
  if (master.Profile == kProfileMultiMasterDp)
    for (MasterRecord& m : project.Masters)
      if (m.IsUsed()) m.Block.HSA = static_cast<uint8_t>(hsa);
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
  if (title != master.PB_Name)
    for (const MasterRecord& m : engine.project.Masters)
      if (m.IsUsed() && m.PB_Name == title) return -21;
  master.PB_Name = title;
  return 1;
}

int32_t SetMasterHotStandby(MasterRecord& master, int32_t value) {
  if (value != 0 && value != 1) return -1;
  if (static_cast<uint32_t>(value) == master.HotStandby) return 1;
  if (master.HotStandby == 1)
    master.Block.TTR /= 2;
  else
    master.Block.TTR *= 2;
  master.HotStandby = static_cast<uint8_t>(value);
  return 1;
}

int32_t SetMasterRepeaterCount(ModelEngine& engine, int64_t count) {
  if (RefuseOutside(engine, "repeater count", count, 0, std::numeric_limits<uint16_t>::max())) return -1;
  engine.project.CurrentMasterRecord().Block.RepeaterCount = static_cast<uint16_t>(count);
  return 1;
}

int32_t SetMasterSwitchover(ModelEngine& engine, const std::vector<int64_t>& fields) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  const int64_t time = fields.empty() ? 0 : fields[0];
  if (RefuseOutside(engine, "switch-over time", time, std::numeric_limits<int32_t>::min(), kInt32Max)) return -1;
  const size_t factorCount = std::min(fields.size() - std::min<size_t>(fields.size(), 1), kHsbyFactorCodes.size());
  for (size_t i = 1; i <= factorCount; ++i)
    if (RefuseOutside(engine, "hot-standby factor", fields[i], 0, kUint32Max)) return -1;
  master.HotStandbySwitchoverTime = static_cast<int32_t>(time);
  for (size_t i = 1; i <= factorCount; ++i)
    master.HsbyFactors[kHsbyFactorCodes[i - 1]] = static_cast<uint32_t>(fields[i]);
  return 1;
}

int32_t SetMasterDprOffset(ModelEngine& engine, bool input, int64_t value) {
  // The interface answers every memory address as a signed 32-bit number: the
  // area must end below its top, or the start addresses would be answered cut.
  const int64_t last = kInt32Max - int64_t{GetMasterDprLength(engine, input)};
  if (RefuseOutside(engine, input ? "input offset" : "output offset", value, 0, last)) return -1;
  const auto offset = static_cast<uint32_t>(value);
  MasterRecord& master = engine.project.CurrentMasterRecord();
  GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName);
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
  if (const GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName))
    return input ? entry->ADRESSING_SIZE_INP : entry->ADRESSING_SIZE_OUTP;
  return input ? master.Adressing_Size_Inp : master.Adressing_Size_Outp;
}

}  // namespace pb
