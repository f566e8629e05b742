#include "model/MasterProperties.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"

namespace pb {

namespace {

// -1, leaving the reason.
int32_t Refuse(ModelEngine& engine, std::string why) {
  engine.error.SetText(std::move(why));
  return -1;
}

std::string StationName(const SlaveRecord& slave) {
  return "slave \"" + ValueAsGiven(slave.Name) + "\" (" + std::to_string(slave.Address) + ")";
}

}  // namespace

bool CheckBaudRateCode(int64_t code, std::string& why) {
  if (!CheckNumber(code, kBaudRateField, why)) return false;
  if (IsValidBaudCode(static_cast<uint32_t>(code))) return true;
  why = "baud-rate code " + std::to_string(code) + " names no bus rate (codes 0..4, 6..11)";
  return false;
}

int32_t SetMasterBaudRate(ModelEngine& engine, int32_t code, const SlaveRecord** refusedSlave) {
  if (std::string why; !CheckBaudRateCode(code, why)) return Refuse(engine, why);
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  const uint32_t rate = static_cast<uint32_t>(code);
  const std::string asked = "baud-rate code " + std::to_string(code);
  // A file that is no longer installed sets no limit.
  if (GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName);
      entry && !EntrySupportsBaudCode(engine, *entry, rate)) {
    engine.error.SetText(asked + ": the master's GSD file " + entry->FileName + " does not support the rate");
    return -18;
  }
  for (const SlaveRecord& slave : master.Slaves) {
    GsdLibraryEntry* entry = FindEntryByName(engine, slave.GSDFileName);
    if (entry && !EntrySupportsBaudCode(engine, *entry, rate)) {
      if (refusedSlave) *refusedSlave = &slave;
      engine.error.SetText(asked + ": the GSD file " + entry->FileName + " of " + StationName(slave) +
                           " does not support the rate");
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
      if (!entry || !(entry->ModeFlags & needed)) {
        engine.error.SetText(std::string(sync ? "SYNC" : "FREEZE") + " group " + std::to_string(g + 1) + ": " +
                             StationName(slave) + " is a member and its GSD file " +
                             (entry ? entry->FileName : slave.GSDFileName) + " does not support " +
                             (sync ? "SYNC" : "FREEZE"));
        return -14;
      }
    }
    mask = static_cast<uint8_t>(mask | (1u << g));
  }
  (sync ? master.Block.GroupSync : master.Block.GroupFreeze) = mask;
  return 1;
}

namespace {

// Whether a hot-standby master keeps the bus from becoming a multi-master bus;
// the reason names it.
bool HotStandbyRefusal(ModelEngine& engine) {
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (masters[i].HotStandby == 0) continue;
    engine.error.SetText("bus profile MultiMasterDP: master system " + std::to_string(i + 1) +
                         " is a hot-standby master");
    return true;
  }
  return false;
}

}  // namespace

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
      if (HotStandbyRefusal(engine)) {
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
  if (std::string why; !CheckNumber(profile, kProfileField, why)) return Refuse(engine, why);
  ProjectState& project = engine.project;
  const int32_t me = project.CurrentMaster;
  MasterRecord& master = project.CurrentMasterRecord();
  const auto p = static_cast<uint32_t>(profile);
  if (p == kProfileMultiMasterDp) {
    if (master.Profile == kProfileMultiMasterDp) return 1;
    // Refuse before any master takes the bus's rate, so a refusal changes nothing.
    if (HotStandbyRefusal(engine)) return -32;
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

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

const std::array<NumberField, 11>& BusParameterRanges() {
  constexpr int64_t u16 = 0xFFFF;
  constexpr int64_t u8 = 0xFF;
  static constexpr std::array<NumberField, 11> ranges = {{{"bus parameter Tsl", 0, u16},
                                                          {"bus parameter MinTSDR", 0, u16},
                                                          {"bus parameter MaxTSDR", 0, u16},
                                                          {"bus parameter TQui", 0, u8},
                                                          {"bus parameter TSet", 0, u8},
                                                          {"bus parameter G", 0, u8},
                                                          {"bus parameter retry limit", 0, u8},
                                                          {"bus parameter HSA", 0, u8},
                                                          {"bus parameter Delta_TTR", 0, kInt32Max},
                                                          {"bus parameter TTR", 0, kInt32Max},
                                                          {"bus parameter watchdog", 0, kInt32Max}}};
  return ranges;
}

int32_t SetMasterBusParameters(ModelEngine& engine, const std::vector<int64_t>& fields) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  if (fields.size() != 11) return Refuse(engine, "the bus parameters are eleven fields");
  std::string why;
  for (size_t i = 0; i < fields.size(); ++i)
    if (!CheckNumber(fields[i], BusParameterRanges()[i], why)) return Refuse(engine, why);

  const auto hsa = static_cast<uint32_t>(fields[7]);
  const uint32_t lowest = master.Profile == kProfileMultiMasterDp ? master.BusHSA
                          : master.Profile == kProfileDpFmsMaster ? master.GetHighestAddress()
                                                                  : 0;
  if (hsa < lowest) {
    engine.error.SetText("HSA " + std::to_string(hsa) + " is below " + std::to_string(lowest) +
                         ", the highest station address in use on the bus");
    return -31;
  }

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

int32_t SetMasterHsa(ModelEngine& engine, int64_t hsa) {
  if (std::string why; !CheckNumber(hsa, BusParameterRanges()[7], why)) return Refuse(engine, why);
  engine.project.CurrentMasterRecord().Block.HSA = static_cast<uint8_t>(hsa);
  return 0;
}

int32_t SetMasterTitle(ModelEngine& engine, const std::string& title) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (std::string why; !CheckProjectText("bus title", title, why)) return Refuse(engine, why);
  const auto& masters = engine.project.Masters;
  if (title != master.PB_Name)
    for (size_t i = 0; i < masters.size(); ++i)
      if (masters[i].IsUsed() && masters[i].PB_Name == title) {
        engine.error.SetText("bus title \"" + ValueAsGiven(title) + "\" is the title of master system " +
                             std::to_string(i + 1));
        return -21;
      }
  master.PB_Name = title;
  return 1;
}

int32_t SetMasterHotStandby(ModelEngine& engine, int32_t value) {
  if (value != 0 && value != 1) return Refuse(engine, "hot standby " + std::to_string(value) + " is not 0 or 1");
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
  if (std::string why; !CheckNumber(count, kRepeaterField, why)) return Refuse(engine, why);
  engine.project.CurrentMasterRecord().Block.RepeaterCount = static_cast<uint16_t>(count);
  return 1;
}

int32_t SetMasterSwitchover(ModelEngine& engine, const std::vector<int64_t>& fields) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (fields.empty()) return Refuse(engine, "the switch-over time is missing");
  const int64_t time = fields[0];
  std::string why;
  if (!CheckNumber(time, kSwitchoverTimeField, why)) return Refuse(engine, why);
  const size_t factorCount = std::min(fields.size() - 1, kHsbyFactorCodes.size());
  for (size_t i = 1; i <= factorCount; ++i)
    if (!CheckNumber(fields[i], kHsbyFactorField, why)) return Refuse(engine, why);
  master.HotStandbySwitchoverTime = static_cast<int32_t>(time);
  for (size_t i = 1; i <= factorCount; ++i)
    master.HsbyFactors[kHsbyFactorCodes[i - 1]] = static_cast<uint32_t>(fields[i]);
  return 1;
}

NumberField DprOffsetField(ModelEngine& engine, bool input) {
  // The interface answers every memory address as a signed 32-bit number: the
  // area must end below its top, or the start addresses would be answered cut.
  return {input ? "input offset" : "output offset", 0, kInt32Max - int64_t{GetMasterDprLength(engine, input)}};
}

int32_t SetMasterDprOffset(ModelEngine& engine, bool input, int64_t value) {
  if (std::string why; !CheckNumber(value, DprOffsetField(engine, input), why)) return Refuse(engine, why);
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
