#include "model/BusTimes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/GsdAccess.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"

namespace pb {

namespace {

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The profile's default timing for the block's rate; the user-defined profile keeps its own.
void ApplyProfileStep(MasterRecord& master) {
  MasterParameterBlock block = master.Block;
  ApplyProfileDefaults(master, block);
  ComputeIdleTimes(block);
  master.Block = block;
}

uint32_t SlaveInputBytes(const SlaveRecord& slave) {
  uint32_t sum = slave.GlobalModule.InputBytes;
  for (const ModuleRecord& module : slave.Modules) sum += module.InputBytes;
  return sum;
}

uint32_t SlaveOutputBytes(const SlaveRecord& slave) {
  uint32_t sum = slave.GlobalModule.OutputBytes;
  for (const ModuleRecord& module : slave.Modules) sum += module.OutputBytes;
  return sum;
}

// The watchdog's bound at a rate in ms: 650 s, at 6 and 12 Mbit/s the
// largest signed 32-bit number of bit times.
double WatchdogBoundMs(uint32_t code) {
  const double k = BaudRateTable[code].kbits;
  const int64_t bits = (code == 8 || code == 9) ? int64_t{2147483647} : static_cast<int64_t>(k * 650000.0);
  return static_cast<double>(bits) / k;
}

// The largest watchdog count (units of 10 ms) within the bound. The module
// takes the count as two one-byte factors, which could not hold a count far
// beyond it.
int64_t WatchdogCountBound(uint32_t code) {
  return static_cast<int64_t>(WatchdogBoundMs(code)) / 10;
}

// Token-holding time of one master with the timing of `b` (its block, or a
// copy of it) without its hot-standby and interval rules: the frame of the
// token, every slave's poll and the retries. Raises b's minimum slave
// interval to the largest of the slaves' GSD files. `missing`, where given, is
// set where a slave's file is not installed.
uint32_t PollCycleTime(const ModelEngine& engine, const MasterRecord& master, MasterParameterBlock& b,
                       bool* missing = nullptr) {
  uint32_t ttr = b.Tsl + 2u * b.TID1 + 99u;
  b.MinSlaveInterval = 0;
  for (const SlaveRecord& slave : master.Slaves) {
    const SlaveTiming timing = LookupSlaveTiming(engine, slave, b.BaudRate);
    if (!timing.fileInstalled && missing != nullptr) *missing = true;
    const uint32_t m = b.BaudRate == 5 ? 150u : timing.maxTsdr;
    if (timing.minSlaveInterval > b.MinSlaveInterval)
      b.MinSlaveInterval = static_cast<uint16_t>(timing.minSlaveInterval);
    ttr += 11u * (SlaveInputBytes(slave) + 2u * SlaveOutputBytes(slave) + 27u) + b.TID1 + b.MaxTSDR + m + b.Tsl;
  }
  ttr += (b.MaxRetryLimit + 1u) * (b.Tsl + b.TID1 + 5632u);
  return ttr;
}

// What a count does while a station's file is missing: a count's own (the
// calls that count), or the stand-in taken anew (a catalog change, a load:
// the library changed, not what the count counts).
enum class WaitStep { Count, TakeStandIn };

// The watchdog in ms that a held watchdog (bit times) stands for, as the
// calculation from a stored watchdog gives it.
int32_t HeldWatchdogMs(const MasterRecord& master, uint32_t watchdog, int64_t bitRate) {
  int64_t w = static_cast<int64_t>(static_cast<int32_t>(watchdog) * (100.0 / static_cast<double>(bitRate))) + 1;
  if (master.HotStandby == 1) w = master.HsbyFactors[master.Block.BaudRate] * w;
  return ClampToInt32(10 * w);
}

// The stations whose timing a count of `slot` leaves out: "station 4
// (ZEP0B1F.GSD)", under MultiMasterDP those of the bus's other master
// systems named with theirs.
std::string StationsLeftOut(const ModelEngine& engine, size_t slot) {
  const auto& masters = engine.project.Masters;
  std::string list;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed() || (i != slot && masters[slot].Profile != kProfileMultiMasterDp)) continue;
    for (const SlaveRecord& s : masters[i].Slaves) {
      if (engine.gsd.FindGsdLibraryEntry(s.GSDFileName) >= 0) continue;
      if (!list.empty()) list += ", ";
      if (i != slot) list += MasterSystemText(i) + " ";
      list += StationText(static_cast<int32_t>(s.Address)) + " (" + s.GSDFileName + ")";
    }
  }
  return list;
}

// The bus times of the current master while the timing of a station they
// count is missing (GsdWaits.h): `held` is what the master held before the
// count, `out` and the block what the count gave.
void WaitForStationFiles(ModelEngine& engine, const CountedBusTimes& held, WaitStep step, int64_t bitRate,
                         bool storedWatchdog, BusTimes& out) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  MasterParameterBlock& b = master.Block;
  CountedBusTimes counted{out.TTR, b.MinSlaveInterval, out.Watchdog};
  // A count asked with the stored watchdog where the profile computes it
  // (a client's ReCalculateTTr) counts no watchdog: it changes nothing.
  if (storedWatchdog && master.Profile != kProfileUserDefined && master.BusTimesStandIn)
    counted.watchdog = master.BusTimesStandIn->watchdog;
  if (step == WaitStep::TakeStandIn) master.BusTimesStandIn = counted;
  if (master.BusTimesStandIn == counted) {
    // Nothing counted has changed: the times held are the files'.
    b.TTR = held.ttr;
    b.MinSlaveInterval = held.minSlaveInterval;
    out.TTR = held.ttr;
    out.TotalTtr = b.Delta_TTR + held.ttr;
    out.Watchdog = held.watchdog;
    out.WatchdogMs = HeldWatchdogMs(master, held.watchdog, bitRate);
    return;
  }
  // A change was counted: its times are the master's now, what the bus
  // parameters answer and a save writes, counted without the missing files.
  master.BusTimesStandIn = counted;
  b.TID1 = static_cast<uint16_t>(out.Tid1);
  b.TID2 = static_cast<uint16_t>(out.Tid2);
  b.TTR = out.TTR;
  master.StoredWatchdog = out.Watchdog;
  std::string changes;
  if (held.ttr != out.TTR) changes = "mRecord_TTR " + std::to_string(held.ttr) + " -> " + std::to_string(out.TTR);
  if (held.watchdog != out.Watchdog)
    changes += (changes.empty() ? "" : ", ") + std::string("mRecord_Watchdog ") + std::to_string(held.watchdog) +
               " -> " + std::to_string(out.Watchdog);
  if (changes.empty()) return;
  const auto slot = static_cast<size_t>(project.CurrentMaster);
  project.file.loadInfo.lines.push_back(
      MasterSystemText(slot) +
      ", master: the bus times are counted without the timing of the stations whose GSD "
      "file is not installed (" +
      StationsLeftOut(engine, slot) + "), and a save writes them so: " + changes);
}

int32_t CalcBusTimesUnguarded(ModelEngine& engine, bool useStoredWatchdog, BusTimes& out, WaitStep step) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  const uint32_t code = master.Block.BaudRate;
  if (!IsValidBaudCode(code)) return -1;  // every step below divides by the bit rate
  const int64_t bitRate = BitRateOfCode(code);
  const CountedBusTimes held{master.Block.TTR, master.Block.MinSlaveInterval, master.StoredWatchdog};

  ApplyProfileStep(master);
  MasterParameterBlock& b = master.Block;

  bool missing = false;
  uint32_t ttr = PollCycleTime(engine, master, b, &missing);
  if (master.HotStandby == 1) ttr *= 2;
  const int64_t q = bitRate * b.MinSlaveInterval / 10000;
  if (2 * q > int64_t{ttr}) ttr = static_cast<uint32_t>(2 * q);
  if (master.Profile != kProfileMultiMasterDp)
    b.TTR = ttr;
  else
    ttr += master.OtherMastersTime;

  out.TTR = ttr;
  out.TotalTtr = b.Delta_TTR + ttr;
  project.mailboxTimeouts.SetForBaud(code);
  out.Tid1 = b.TQui + 2u * b.TSet + 35u;
  out.Tid2 = b.MaxTSDR;

  const int64_t wf = BaudRateTable[code].watchdogFactor;
  const int64_t hf = master.HsbyFactors[code];
  int64_t w = 0;
  int64_t u = 0;
  if (useStoredWatchdog) {
    const auto watchdog = static_cast<int32_t>(master.StoredWatchdog);
    w = static_cast<int64_t>(watchdog * (100.0 / static_cast<double>(bitRate))) + 1;
    u = watchdog;
  } else {
    const auto product = static_cast<uint32_t>(wf * out.TotalTtr);  // a 32-bit product
    w = int64_t{product} * 100 / bitRate + 1;
    u = w * bitRate / 100;
  }
  out.WatchdogMs = ClampToInt32(10 * w);
  if (master.HotStandby == 1) {
    w = hf * w;
    out.WatchdogMs = ClampToInt32(10 * w);
    w = w + master.HotStandbySwitchoverTime / 10;
    u = bitRate * w / 100;
  }
  // A Delta_TTR, hot-standby factor or switch-over time can ask for more
  // than the bound: the calculated watchdog stops there.
  if (!useStoredWatchdog && w > WatchdogCountBound(code)) {
    w = WatchdogCountBound(code);
    u = bitRate * w / 100;
  }
  // A negative switch-over time can drive w below zero; the factor pair must not divide by zero.
  int64_t f2 = w / 256 + 1;
  if (f2 == 0) f2 = 1;
  const int64_t f1 = w / f2;
  if (!useStoredWatchdog) {
    const int64_t v = u * 1000 / bitRate;
    // A hot-standby factor or switch-over time can take the sum past what the
    // watchdog's field holds (0..2147483647): it stops at the field's end, so
    // that a save never writes a watchdog the load cannot read back.
    out.Watchdog = static_cast<uint32_t>(
        std::clamp<int64_t>(v >= 10 * f1 * f2 ? u : f1 * f2 * bitRate / 100, 0, std::numeric_limits<int32_t>::max()));
  } else {
    out.Watchdog = master.StoredWatchdog;
    if (project.commLogLineWriter) project.commLogLineWriter(engine, "");
  }
  if (missing || (master.Profile == kProfileMultiMasterDp && master.OthersTimingMissing))
    WaitForStationFiles(engine, held, step, bitRate, useStoredWatchdog, out);
  else
    master.BusTimesStandIn.reset();
  return 1;
}

template <class F>
int32_t CatchAll(ModelEngine& engine, const char* where, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    engine.error.SetText(std::string(where) + " : exception : " + e.what());
  } catch (...) {
    engine.error.SetText(std::string(where) + " : exception");
  }
  return -25;
}

}  // namespace

void ApplyProfileDefaults(const MasterRecord& master, MasterParameterBlock& block) {
  const uint32_t code = block.BaudRate;
  if (code >= SingleMasterBusParameters.size()) return;
  switch (master.Profile) {
    case kProfileSingleMaster:
      ApplyTimingRow(block, SingleMasterBusParameters[code]);
      block.Delta_TTR = SingleMasterBusParameters[code].Delta_TTR;
      block.HSA = master.GetHighestAddress();
      break;
    case kProfileDpFmsMaster:
      ApplyTimingRow(block, DPFMSMasterBusParameters[code]);
      break;
    case kProfileMultiMasterDp:
      ApplyTimingRow(block, SingleMasterBusParameters[code]);
      break;
    default:
      break;
  }
}

int32_t CalcBusTimes(ModelEngine& engine, bool useStoredWatchdog, BusTimes& out) {
  return CatchAll(engine, "CalcBusTimes",
                  [&] { return CalcBusTimesUnguarded(engine, useStoredWatchdog, out, WaitStep::Count); });
}

int32_t RecalcMultiMaster(ModelEngine& engine, int32_t masterIndex) {
  return CatchAll(engine, "RecalcMultiMaster", [&] {
    auto& masters = engine.project.Masters;
    uint32_t maxH = 0;
    for (const MasterRecord& m : masters)
      if (m.IsUsed() && m.GetHighestAddress() > maxH) maxH = m.GetHighestAddress();

    // A master system on the bus that holds another profile (a file edited
    // by hand, marked until the user says which is meant) keeps the HSA and
    // timing its own profile gives it: the load takes nothing of it from the
    // bus's profile that a SET on it would not keep.
    std::optional<uint8_t> kept;
    for (MasterRecord& m : masters) {
      if (!m.IsUsed()) continue;
      m.BusHSA = maxH;
      if (m.Profile != kProfileMultiMasterDp) continue;
      if (m.Block.HSA < maxH)
        m.Block.HSA = static_cast<uint8_t>(maxH);
      else if (masterIndex >= 0)
        kept = m.Block.HSA;
    }
    if (masterIndex >= 0 && masterIndex < kMasterSlotCount && kept)
      masters[static_cast<size_t>(masterIndex)].Block.HSA = *kept;

    // Every master's token-holding time counts with the bus's own timing
    // (the single-master row of its rate), whatever its profile.
    // The slave interval is the bus times' own count (it waits with them
    // for a missing file): this count leaves it as it is.
    std::vector<uint32_t> holding(masters.size(), 0);
    std::vector<char> missing(masters.size(), 0);
    for (size_t i = 0; i < masters.size(); ++i) {
      MasterRecord& m = masters[i];
      if (!m.IsUsed()) continue;
      const bool onBus = m.Profile == kProfileMultiMasterDp;
      MasterParameterBlock other;
      if (!onBus) other = m.Block;
      MasterParameterBlock& b = onBus ? m.Block : other;
      const uint32_t code = b.BaudRate;
      if (code < SingleMasterBusParameters.size()) ApplyTimingRow(b, SingleMasterBusParameters[code]);
      ComputeIdleTimes(b);
      const uint16_t interval = b.MinSlaveInterval;
      bool stationMissing = false;
      holding[i] = PollCycleTime(engine, m, b, &stationMissing);
      missing[i] = stationMissing ? 1 : 0;
      b.MinSlaveInterval = interval;
    }
    for (size_t i = 0; i < masters.size(); ++i) {
      if (!masters[i].IsUsed()) continue;
      uint32_t others = 0;
      bool othersMissing = false;
      for (size_t j = 0; j < masters.size(); ++j)
        if (j != i && masters[j].IsUsed()) {
          others += holding[j];
          othersMissing = othersMissing || missing[j] != 0;
        }
      masters[i].OtherMastersTime = others;
      masters[i].OthersTimingMissing = othersMissing;
    }
    return 0;
  });
}

namespace {

bool StationFilesInstalled(const ModelEngine& engine, const MasterRecord& master) {
  return std::all_of(master.Slaves.begin(), master.Slaves.end(),
                     [&](const SlaveRecord& slave) { return StationEntryIndex(engine.gsd, slave.GSDFileName) >= 0; });
}

}  // namespace

bool BusTimingKnown(const ModelEngine& engine, const MasterRecord& master) {
  if (master.Profile != kProfileMultiMasterDp) return StationFilesInstalled(engine, master);
  const auto& masters = engine.project.Masters;
  return std::all_of(masters.begin(), masters.end(),
                     [&](const MasterRecord& m) { return !m.IsUsed() || StationFilesInstalled(engine, m); });
}

namespace {

void BringBusTimesInLine(ModelEngine& engine, size_t slot, WaitStep step) {
  ProjectState& project = engine.project;
  if (slot >= project.Masters.size()) return;
  MasterRecord& master = project.Masters[slot];
  if (!master.IsUsed()) return;
  const int32_t current = project.CurrentMaster;
  const uint16_t send = project.mailboxTimeouts.SendTimeout;
  const uint16_t receive = project.mailboxTimeouts.ReceiveTimeout;
  const LogLineWriter commLog = project.commLogLineWriter;
  project.CurrentMaster = static_cast<int32_t>(slot);
  project.commLogLineWriter = nullptr;
  BusTimes times;
  const bool userDefined = master.Profile == kProfileUserDefined;
  if (CatchAll(engine, "CalcBusTimes", [&] { return CalcBusTimesUnguarded(engine, userDefined, times, step); }) == 1) {
    master.Block.TID1 = static_cast<uint16_t>(times.Tid1);
    master.Block.TID2 = static_cast<uint16_t>(times.Tid2);
    master.StoredWatchdog = times.Watchdog;
    // Under MultiMasterDP the calculation leaves the record's TTR alone, and
    // InitMaster and the save put the bus's token time (the others' share
    // with it) in its place: held here, the bus parameters answer it first.
    if (master.Profile == kProfileMultiMasterDp) master.Block.TTR = times.TTR;
  }
  project.CurrentMaster = current;
  project.commLogLineWriter = commLog;
  project.mailboxTimeouts.SendTimeout = send;
  project.mailboxTimeouts.ReceiveTimeout = receive;
}

}  // namespace

void BringBusTimesInLine(ModelEngine& engine, size_t slot) {
  BringBusTimesInLine(engine, slot, WaitStep::Count);
}

void BusTimesFollowCatalog(ModelEngine& engine, const std::vector<size_t>& slots) {
  FollowStationChange(engine);
  for (const size_t slot : SlotsSharingBus(engine, slots)) BringBusTimesInLine(engine, slot, WaitStep::TakeStandIn);
}

std::vector<size_t> SlotsSharingBus(const ModelEngine& engine, std::vector<size_t> slots) {
  const auto& masters = engine.project.Masters;
  if (std::any_of(masters.begin(), masters.end(),
                  [](const MasterRecord& m) { return m.IsUsed() && m.Profile == kProfileMultiMasterDp; }))
    for (size_t slot = 0; slot < masters.size(); ++slot)
      if (masters[slot].IsUsed() && std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
  return slots;
}

void BringBusTimesInLine(ModelEngine& engine, const std::vector<size_t>& slots) {
  // On a multi-master bus each master's token time holds how long the
  // others hold the token, which follows their stations and the library as
  // it is now (a catalog emptied under the project as much as a file
  // installed): those first, as a load reckons them.
  FollowStationChange(engine);
  for (const size_t slot : SlotsSharingBus(engine, slots)) BringBusTimesInLine(engine, slot);
}

bool BusTimesAreInLine(ModelEngine& engine, std::string* which) {
  auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < masters.size(); ++slot) {
    MasterRecord& master = masters[slot];
    if (!master.IsUsed()) continue;
    const MasterParameterBlock held = master.Block;
    const uint32_t heldWatchdog = master.StoredWatchdog;
    const std::optional<CountedBusTimes> standIn = master.BusTimesStandIn;
    const size_t notes = engine.project.file.loadInfo.lines.size();
    BringBusTimesInLine(engine, slot);
    const MasterParameterBlock fresh = master.Block;
    const uint32_t freshWatchdog = master.StoredWatchdog;
    master.Block = held;
    master.StoredWatchdog = heldWatchdog;
    master.BusTimesStandIn = standIn;
    engine.project.file.loadInfo.lines.resize(notes);
    if (held == fresh && heldWatchdog == freshWatchdog) continue;
    if (which != nullptr) {
      const std::array<std::pair<const char*, std::pair<int64_t, int64_t>>, 13> fields = {{
          {"TTR", {held.TTR, fresh.TTR}},
          {"TID1", {held.TID1, fresh.TID1}},
          {"TID2", {held.TID2, fresh.TID2}},
          {"watchdog", {heldWatchdog, freshWatchdog}},
          {"HSA", {held.HSA, fresh.HSA}},
          {"Tsl", {held.Tsl, fresh.Tsl}},
          {"MinTSDR", {held.MinTSDR, fresh.MinTSDR}},
          {"MaxTSDR", {held.MaxTSDR, fresh.MaxTSDR}},
          {"TQui", {held.TQui, fresh.TQui}},
          {"TSet", {held.TSet, fresh.TSet}},
          {"G", {held.G, fresh.G}},
          {"Delta_TTR", {held.Delta_TTR, fresh.Delta_TTR}},
          {"MinSlaveInterval", {held.MinSlaveInterval, fresh.MinSlaveInterval}},
      }};
      std::string field = "another field of the parameter block";
      for (const auto& [name, values] : fields)
        if (values.first != values.second) {
          field =
              std::string(name) + " " + std::to_string(values.first) + ", calculated " + std::to_string(values.second);
          break;
        }
      *which = "master slot " + std::to_string(slot) + ": " + field;
    }
    return false;
  }
  return true;
}

void FollowStationChange(ModelEngine& engine) {
  const auto& masters = engine.project.Masters;
  if (std::any_of(masters.begin(), masters.end(),
                  [](const MasterRecord& m) { return m.IsUsed() && m.Profile == kProfileMultiMasterDp; }))
    RecalcMultiMaster(engine, -1);
}

void LimitSwitchoverTime(ModelEngine& engine) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  const uint32_t code = master.Block.BaudRate;
  BusTimes times;
  if (!IsValidBaudCode(code) || CalcBusTimes(engine, master.Profile == kProfileUserDefined, times) != 1) return;
  const auto c = static_cast<int64_t>(WatchdogBoundMs(code) - times.WatchdogMs) / 10 * 10;
  if (c < master.HotStandbySwitchoverTime) master.HotStandbySwitchoverTime = static_cast<int32_t>(c);
}

int32_t GetWatchdogFactor(ModelEngine& engine, uint32_t& count) {
  return CatchAll(engine, "GetWatchdogFactor", [&]() -> int32_t {
    MasterRecord& master = engine.project.CurrentMasterRecord();
    const bool userDefined = master.Profile == kProfileUserDefined;
    BusTimes times;
    const int32_t result = CalcBusTimes(engine, userDefined, times);
    if (result != 1) return result;
    const uint32_t code = master.Block.BaudRate;
    if (!IsValidBaudCode(code)) return -1;
    const int64_t bitRate = BitRateOfCode(code);
    const int64_t wf = BaudRateTable[code].watchdogFactor;
    int64_t w = int64_t{static_cast<uint32_t>(wf * times.TotalTtr)} * 100 / bitRate + 1;
    if (master.HotStandby == 1) w = master.HsbyFactors[code] * w + master.HotStandbySwitchoverTime / 10;
    w = std::min(w, WatchdogCountBound(code));
    if (userDefined) {
      const auto watchdog = static_cast<int32_t>(times.Watchdog);
      w = int64_t{watchdog} * 100 / bitRate;
      if (watchdog % static_cast<int32_t>(bitRate / 100) != 0) ++w;
      if (w == 0) w = 1;
    }
    count = static_cast<uint32_t>(w);
    return 1;
  });
}

int32_t CalcMasterHsa(ModelEngine& engine, uint32_t& stored) {
  return CatchAll(engine, "CalcMasterHSA", [&]() -> int32_t {
    const MasterRecord& master = engine.project.CurrentMasterRecord();
    if (master.Profile == kProfileMultiMasterDp) {
      uint32_t maxH = 0;
      for (const MasterRecord& m : engine.project.Masters)
        if (m.IsUsed() && m.GetHighestAddress() > maxH) maxH = m.GetHighestAddress();
      stored = maxH;
      return static_cast<int32_t>(maxH);
    }
    stored = master.Block.HSA;
    return master.GetHighestAddress();
  });
}

}  // namespace pb
