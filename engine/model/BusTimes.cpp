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

}  // namespace

uint32_t CountedStationDelay(const SlaveTiming& timing, uint32_t baudCode) {
  return baudCode == 5 ? 150u : timing.maxTsdr;
}

namespace {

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
    const uint32_t m = CountedStationDelay(timing, b.BaudRate);
    if (timing.minSlaveInterval > b.MinSlaveInterval)
      b.MinSlaveInterval = static_cast<uint16_t>(timing.minSlaveInterval);
    ttr += 11u * (SlaveInputBytes(slave) + 2u * SlaveOutputBytes(slave) + 27u) + b.TID1 + b.MaxTSDR + m + b.Tsl;
  }
  ttr += (b.MaxRetryLimit + 1u) * (b.Tsl + b.TID1 + 5632u);
  return ttr;
}

// The watchdog of the block `b` of `master` for the total rotation time
// `totalTtr` (bit times), and what it stands for in ms: the calculated one,
// or with `stored` the master's stored watchdog.
struct Watchdog {
  uint32_t bitTimes = 0;
  int32_t ms = 0;
};

Watchdog CountWatchdog(const MasterRecord& master, const MasterParameterBlock& b, uint32_t totalTtr, bool stored) {
  const uint32_t code = b.BaudRate;
  const int64_t bitRate = BitRateOfCode(code);
  const int64_t wf = BaudRateTable[code].watchdogFactor;
  const int64_t hf = master.HsbyFactors[code];
  Watchdog out;
  int64_t w = 0;
  int64_t u = 0;
  if (stored) {
    const auto watchdog = static_cast<int32_t>(master.StoredWatchdog);
    w = static_cast<int64_t>(watchdog * (100.0 / static_cast<double>(bitRate))) + 1;
    u = watchdog;
  } else {
    const auto product = static_cast<uint32_t>(wf * totalTtr);  // a 32-bit product
    w = int64_t{product} * 100 / bitRate + 1;
    u = w * bitRate / 100;
  }
  out.ms = ClampToInt32(10 * w);
  if (master.HotStandby == 1) {
    w = hf * w;
    out.ms = ClampToInt32(10 * w);
    w = w + master.HotStandbySwitchoverTime / 10;
    u = bitRate * w / 100;
  }
  if (stored) {
    out.bitTimes = master.StoredWatchdog;
    return out;
  }
  // A Delta_TTR, hot-standby factor or switch-over time can ask for more
  // than the bound: the calculated watchdog stops there.
  if (w > WatchdogCountBound(code)) {
    w = WatchdogCountBound(code);
    u = bitRate * w / 100;
  }
  // A negative switch-over time can drive w below zero; the factor pair must not divide by zero.
  int64_t f2 = w / 256 + 1;
  if (f2 == 0) f2 = 1;
  const int64_t f1 = w / f2;
  const int64_t v = u * 1000 / bitRate;
  // A hot-standby factor or switch-over time can take the sum past what the
  // watchdog's field holds (0..2147483647): it stops at the field's end, so
  // that a save never writes a watchdog the load cannot read back.
  out.bitTimes = static_cast<uint32_t>(
      std::clamp<int64_t>(v >= 10 * f1 * f2 ? u : f1 * f2 * bitRate / 100, 0, std::numeric_limits<int32_t>::max()));
  return out;
}

// The watchdog in ms that a held watchdog (bit times) stands for, as the
// calculation from a stored watchdog gives it.
int32_t HeldWatchdogMs(const MasterRecord& master, uint32_t watchdog, int64_t bitRate) {
  int64_t w = static_cast<int64_t>(static_cast<int32_t>(watchdog) * (100.0 / static_cast<double>(bitRate))) + 1;
  if (master.HotStandby == 1) w = master.HsbyFactors[master.Block.BaudRate] * w;
  return ClampToInt32(10 * w);
}

// What stands of a count `c` of `master` whose timing waits for a station's
// file (GsdWaits.h): where the count gives the wait's stand-in, nothing it
// counts from the stations has changed, and the times the wait holds are the
// files'; where only what the watchdog counts changed (hot standby's
// switch-over time or factors, Delta_TTR), the token time held stands and
// the watchdog is counted from it; else the count stands.
void AskTheWait(const MasterRecord& master, const BusTimesWait& wait, bool useStoredWatchdog, BusTimesCount& c) {
  if (c.counted.ttr != wait.standIn.ttr || c.counted.minSlaveInterval != wait.standIn.minSlaveInterval) return;
  c.block.TTR = wait.ttr;
  c.times.TTR = wait.ttr;
  c.times.TotalTtr = c.block.Delta_TTR + wait.ttr;
  const int64_t bitRate = BitRateOfCode(c.block.BaudRate);
  const bool userDefined = master.Profile == kProfileUserDefined;
  const bool watchdogHeld = userDefined || c.counted.watchdog == wait.standIn.watchdog;
  if (useStoredWatchdog || (watchdogHeld && !userDefined)) {
    c.times.Watchdog = userDefined ? master.StoredWatchdog : wait.watchdog;
    c.times.WatchdogMs = HeldWatchdogMs(master, c.times.Watchdog, bitRate);
  } else {
    const Watchdog w = CountWatchdog(master, c.block, c.times.TotalTtr, false);
    c.times.Watchdog = w.bitTimes;
    c.times.WatchdogMs = w.ms;
  }
  c.standing = watchdogHeld ? BusTimesCount::Standing::Held : BusTimesCount::Standing::WatchdogFromHeldTtr;
}

// The stations whose timing a count of `slot` leaves out: "station 4
// (ZEP0B1F.GSD)", under MultiMasterDP those of the bus's other master
// systems named with theirs. A station whose project file names a master's
// file counts as one whose file is missing.
std::string StationsLeftOut(const ModelEngine& engine, size_t slot) {
  const auto& masters = engine.project.Masters;
  std::string list;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed() || (i != slot && !BusTimesCountOtherMasterSystems(masters[slot]))) continue;
    for (const SlaveRecord& s : masters[i].Slaves) {
      if (StationEntryIndex(engine.gsd, s.GSDFileName) >= 0) continue;
      if (!list.empty()) list += ", ";
      if (i != slot) list += MasterSystemText(i) + " ";
      list += StationText(static_cast<int32_t>(s.Address)) + " (" + s.GSDFileName + ")";
    }
  }
  return list;
}

// The watchdog count (10 ms steps) of `master` at rate `code` for the total
// token time `totalTtr`, hot standby's factor and switch-over time counted.
int64_t WatchdogCountOf(const MasterRecord& master, uint32_t code, uint32_t totalTtr) {
  const int64_t bitRate = BitRateOfCode(code);
  const int64_t wf = BaudRateTable[code].watchdogFactor;
  int64_t w = int64_t{static_cast<uint32_t>(wf * totalTtr)} * 100 / bitRate + 1;
  if (master.HotStandby == 1) w = master.HsbyFactors[code] * w + master.HotStandbySwitchoverTime / 10;
  return std::min(w, WatchdogCountBound(code));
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

int32_t CountBusTimes(const ModelEngine& engine, const MasterRecord& master, bool useStoredWatchdog,
                      BusTimesCount& out) {
  const uint32_t code = master.Block.BaudRate;
  if (!IsValidBaudCode(code)) return -1;  // every step below divides by the bit rate
  const int64_t bitRate = BitRateOfCode(code);
  MasterParameterBlock& b = out.block;
  b = master.Block;
  ApplyProfileDefaults(master, b);
  ComputeIdleTimes(b);

  bool missing = false;
  uint32_t ttr = PollCycleTime(engine, master, b, &missing);
  if (master.HotStandby == 1) ttr *= 2;
  const int64_t q = bitRate * b.MinSlaveInterval / 10000;
  if (2 * q > int64_t{ttr}) ttr = static_cast<uint32_t>(2 * q);
  if (!BusTimesCountOtherMasterSystems(master))
    b.TTR = ttr;
  else
    ttr += master.OtherMastersTime;

  BusTimes& times = out.times;
  times.TTR = ttr;
  times.TotalTtr = b.Delta_TTR + ttr;
  times.Tid1 = b.TID1;
  times.Tid2 = b.TID2;
  const Watchdog watchdog = CountWatchdog(master, b, times.TotalTtr, useStoredWatchdog);
  times.Watchdog = watchdog.bitTimes;
  times.WatchdogMs = watchdog.ms;
  const bool userDefined = master.Profile == kProfileUserDefined;
  out.counted = {ttr, b.MinSlaveInterval,
                 userDefined == useStoredWatchdog ? watchdog.bitTimes
                                                  : CountWatchdog(master, b, times.TotalTtr, userDefined).bitTimes};
  out.timingMissing = missing || (BusTimesCountOtherMasterSystems(master) && master.OthersTimingMissing);
  out.standing = BusTimesCount::Standing::Counted;
  if (out.timingMissing && master.Wait.busTimes) AskTheWait(master, *master.Wait.busTimes, useStoredWatchdog, out);
  return 1;
}

int32_t CalcBusTimes(ModelEngine& engine, bool useStoredWatchdog, BusTimes& out) {
  return CatchAll(engine, "CalcBusTimes", [&] {
    BusTimesCount count;
    const int32_t result = CountBusTimes(engine, engine.project.CurrentMasterRecord(), useStoredWatchdog, count);
    if (result != 1) return result;
    engine.project.mailboxTimeouts.SetForBaud(count.block.BaudRate);
    if (useStoredWatchdog && engine.project.commLogLineWriter) engine.project.commLogLineWriter(engine, "");
    out = count.times;
    return 1;
  });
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

bool BusTimesCountOtherMasterSystems(const MasterRecord& master) {
  return master.Profile == kProfileMultiMasterDp;
}

bool BusTimingKnown(const ModelEngine& engine, const MasterRecord& master) {
  if (!BusTimesCountOtherMasterSystems(master)) return StationFilesInstalled(engine, master);
  const auto& masters = engine.project.Masters;
  return std::all_of(masters.begin(), masters.end(),
                     [&](const MasterRecord& m) { return !m.IsUsed() || StationFilesInstalled(engine, m); });
}

void ForEachStationOfTheBus(const ModelEngine& engine, size_t slot,
                            const std::function<void(const SlaveRecord&, std::optional<uint32_t>)>& visit) {
  const auto& masters = engine.project.Masters;
  if (slot >= masters.size() || !BusTimesCountOtherMasterSystems(masters[slot])) return;
  // As RecalcMultiMaster counts each other master system's holding time:
  // every station polled at its own master system's rate.
  for (size_t i = 0; i < masters.size(); ++i) {
    const MasterRecord& m = masters[i];
    if (i == slot || !m.IsUsed()) continue;
    const uint32_t code = m.Block.BaudRate;
    for (const size_t position : m.SlavesInAddressOrder()) {
      const SlaveRecord& slave = m.Slaves[position];
      const SlaveTiming timing = LookupSlaveTiming(engine, slave, code);
      visit(slave, timing.fileInstalled ? std::optional<uint32_t>(CountedStationDelay(timing, code)) : std::nullopt);
    }
  }
}

namespace {

// What the catalog step asks of the bus times: the library changed, not what
// is counted, so a waiting master system takes its stand-in anew and its
// times stand; or a change's own count.
enum class WaitStep { Count, TakeStandIn };

// The note of a change counted while a station's file is missing: which
// stations the count left out, or (a change of what the watchdog alone
// counts) that the watchdog is counted from the token time held, and where
// that came from (`from`).
std::string CountedChangeNote(const ModelEngine& engine, size_t slot, BusTimesCount::Standing standing,
                              HeldTtrFrom from, const std::string& changes) {
  const std::string leftOut = StationsLeftOut(engine, slot);
  if (standing == BusTimesCount::Standing::WatchdogFromHeldTtr) {
    std::string held;
    switch (from) {
      case HeldTtrFrom::ProjectFile:
        held = "the project file holds, which waits for the GSD files of the stations (" + leftOut + ")";
        break;
      case HeldTtrFrom::BeforeTheWait:
        held = "that stood when the GSD files of the stations (" + leftOut + ") went missing";
        break;
      case HeldTtrFrom::ACount:
        held =
            "an earlier change counted without the timing of the stations whose GSD file is missing, or describes "
            "a master (" +
            leftOut + ")";
        break;
    }
    return MasterSystemText(slot) + ", master: the watchdog is counted from the token time " + held +
           ", and a save writes it so: " + changes;
  }
  return MasterSystemText(slot) +
         ", master: the bus times are counted without the timing of the stations whose GSD file is missing, or "
         "describes a master (" +
         leftOut + "), and a save writes them so: " + changes;
}

void BringBusTimesInLine(ModelEngine& engine, size_t slot, WaitStep step, bool readFromFile = false) {
  ProjectState& project = engine.project;
  if (slot >= project.Masters.size()) return;
  MasterRecord& master = project.Masters[slot];
  if (!master.IsUsed()) return;
  const bool userDefined = master.Profile == kProfileUserDefined;
  // A user-defined watchdog the project file lacked is counted once, by the
  // load that read it (from the token time held while a file is missing).
  const bool storedWatchdog = userDefined && !(readFromFile && master.WatchdogMissing);
  master.WatchdogMissing = false;
  // What stood before: the wait's times, or the record's.
  const std::optional<BusTimesWait> before = master.Wait.busTimes;
  const uint32_t ttrBefore = before ? before->ttr : master.Block.TTR;
  const uint32_t watchdogBefore = before && !userDefined ? before->watchdog : master.StoredWatchdog;
  BusTimesCount count;
  const int32_t counted = CatchAll(engine, "CalcBusTimes", [&] {
    // The catalog step takes the wait anew: the library changed, not what is
    // counted, and the times that stood stand.
    if (step == WaitStep::TakeStandIn) master.Wait.busTimes.reset();
    const int32_t result = CountBusTimes(engine, master, storedWatchdog, count);
    if (result == 1 && count.timingMissing && step == WaitStep::TakeStandIn) {
      const HeldTtrFrom from =
          before ? before->ttrFrom : (readFromFile ? HeldTtrFrom::ProjectFile : HeldTtrFrom::BeforeTheWait);
      master.Wait.busTimes = BusTimesWait{count.counted, ttrBefore, watchdogBefore, from};
      AskTheWait(master, *master.Wait.busTimes, storedWatchdog, count);
    }
    return result;
  });
  if (counted != 1) return;
  master.Block = count.block;
  // Under MultiMasterDP the count leaves the block's TTR alone, and InitMaster
  // and the save put the bus's token time (the others' share with it) in its
  // place: held here, the bus parameters answer it first.
  master.Block.TTR = count.times.TTR;
  master.StoredWatchdog = count.times.Watchdog;
  if (!count.timingMissing) {
    master.Wait.busTimes.reset();
    return;
  }
  // A token time that stands keeps where it came from; one counted now is the count's.
  const HeldTtrFrom from = count.standing != BusTimesCount::Standing::Counted && master.Wait.busTimes
                               ? master.Wait.busTimes->ttrFrom
                               : HeldTtrFrom::ACount;
  master.Wait.busTimes = BusTimesWait{count.counted, count.times.TTR, count.times.Watchdog, from};
  if (step == WaitStep::TakeStandIn || count.standing == BusTimesCount::Standing::Held) return;
  std::string changes;
  if (ttrBefore != count.times.TTR)
    changes = "mRecord_TTR " + std::to_string(ttrBefore) + " -> " + std::to_string(count.times.TTR);
  if (watchdogBefore != count.times.Watchdog)
    changes += (changes.empty() ? "" : ", ") + std::string("mRecord_Watchdog ") + std::to_string(watchdogBefore) +
               " -> " + std::to_string(count.times.Watchdog);
  if (changes.empty()) return;
  // The note goes with its change: the master dialog's undo takes it back.
  std::string note = CountedChangeNote(engine, slot, count.standing, from, changes);
  if (project.SavedMastersLife.live) project.SavedMastersNotes.push_back(note);
  project.file.loadInfo.lines.push_back(std::move(note));
}

}  // namespace

void BringBusTimesInLine(ModelEngine& engine, size_t slot) {
  BringBusTimesInLine(engine, slot, WaitStep::Count);
}

void BusTimesFollowCatalog(ModelEngine& engine, const std::vector<size_t>& slots,
                           const std::vector<size_t>& readFromFile, bool othersCount) {
  FollowStationChange(engine);
  for (const size_t slot : SlotsSharingBus(engine, slots)) {
    const bool reached = std::find(slots.begin(), slots.end(), slot) != slots.end();
    BringBusTimesInLine(engine, slot, othersCount && !reached ? WaitStep::Count : WaitStep::TakeStandIn,
                        std::find(readFromFile.begin(), readFromFile.end(), slot) != readFromFile.end());
  }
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

bool BusTimesAreInLine(const ModelEngine& engine, std::string* which) {
  const auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < masters.size(); ++slot) {
    const MasterRecord& master = masters[slot];
    if (!master.IsUsed()) continue;
    const MasterParameterBlock& held = master.Block;
    const uint32_t heldWatchdog = master.StoredWatchdog;
    BusTimesCount count;
    if (CountBusTimes(engine, master, master.Profile == kProfileUserDefined, count) != 1) continue;
    MasterParameterBlock fresh = count.block;
    fresh.TTR = count.times.TTR;
    const uint32_t freshWatchdog = count.times.Watchdog;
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
  // Only a hot-standby master's watchdog counts the switch-over time: another
  // keeps the time it holds, unread until hot standby is ticked.
  if (master.HotStandby != 1) return;
  const uint32_t code = master.Block.BaudRate;
  BusTimes times;
  if (!IsValidBaudCode(code) || CalcBusTimes(engine, master.Profile == kProfileUserDefined, times) != 1) return;
  const auto c = static_cast<int64_t>(WatchdogBoundMs(code) - times.WatchdogMs) / 10 * 10;
  if (c < master.HotStandbySwitchoverTime) master.HotStandbySwitchoverTime = static_cast<int32_t>(c);
}

std::optional<uint32_t> WatchdogCountOfTotalTtr(const MasterRecord& master, uint32_t totalTtr) {
  const uint32_t code = master.Block.BaudRate;
  if (!IsValidBaudCode(code) || master.Profile == kProfileUserDefined) return std::nullopt;
  return static_cast<uint32_t>(WatchdogCountOf(master, code, totalTtr));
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
    int64_t w = WatchdogCountOf(master, code, times.TotalTtr);
    if (userDefined) {
      // The 10 ms steps that cover the watchdog's bit times, rounded up, in
      // whole numbers: a rate's bit times per step (937.5 at 93.75 kbit/s)
      // need not be one.
      const int64_t bits = int64_t{static_cast<int32_t>(times.Watchdog)} * 100;
      w = bits / bitRate + (bits % bitRate != 0 ? 1 : 0);
      if (w <= 0) w = 1;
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
