// The bus timing of a master system: bus times and watchdog of the current master,
// the token-holding times of a multi-master bus, the highest station address and
// the limit of the hot-standby switch-over time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/GsdWaits.h"
#include "model/MasterParameterBlock.h"

namespace pb {

struct GsdLibraryEntry;

struct ModelEngine;
struct SlaveRecord;
class MasterRecord;

struct BusTimes {
  uint32_t TTR = 0;
  uint32_t TotalTtr = 0;
  uint32_t Watchdog = 0;
  uint32_t Tid1 = 0;
  uint32_t Tid2 = 0;
  int32_t WatchdogMs = 0;
};

// What the bus timing needs of a slave's GSD file at one baud rate.
struct SlaveTiming {
  uint32_t maxTsdr = 0;           // maximum station delay, bit times
  uint32_t minSlaveInterval = 0;  // units of 100 us
  bool fileInstalled = true;      // else the values above are a fresh entry's
};

// The slave's GSD data for the timing. A slave whose file is no longer installed
// counts with the station delay a fresh GSD entry has for that rate and no interval.
SlaveTiming LookupSlaveTiming(const ModelEngine& engine, const SlaveRecord& slave, uint32_t baudCode);

// The same of the installed station file `entry`.
SlaveTiming TimingOfStationFile(const GsdLibraryEntry& entry, uint32_t baudCode);

// The station delay of a slave the bus times count at rate `baudCode`: its
// file's, but at 1.5 Mbit/s (code 5) always 150 bit times.
uint32_t CountedStationDelay(const SlaveTiming& timing, uint32_t baudCode);

// The profile's own values of `master`'s bus parameters put into `block`, for
// the block's rate: the timing of its row; under the single-master profile
// also the row's Delta_TTR and the highest station address in use as HSA,
// which are what the bus parameters answer there. A rate without a row, and
// the user-defined profile, keep the block's own.
void ApplyProfileDefaults(const MasterRecord& master, MasterParameterBlock& block);

// What a count of a master system's bus times gives.
struct BusTimesCount {
  // The master's block with what the count puts in it: the profile's timing
  // (and under the single-master profile its Delta_TTR and HSA), TID1, TID2,
  // the slave interval and (but under MultiMasterDP, whose block holds the
  // bus's token time) TTR, as they stand.
  MasterParameterBlock block;
  BusTimes times;  // as they stand: the held ones where the wait holds them
  // What the stations gave, the missing files left out, the watchdog as the
  // master's own profile counts it: what the wait's stand-in is weighed by.
  CountedBusTimes counted;
  // Whether the count left out a station whose GSD file is missing (its own,
  // or under MultiMasterDP one of the bus).
  bool timingMissing = false;
  // Whether the TTR and the watchdog are the held ones (the count gave the
  // stand-in), the watchdog alone counted from the held TTR, or the count's.
  enum class Standing { Counted, Held, WatchdogFromHeldTtr } standing = Standing::Counted;
};

// The bus times of `master` as they stand, changing nothing: its stations,
// profile and block counted; where a station's timing waits for its file
// and the count gives the wait's stand-in, the times the record holds
// (GsdWaits.h). With `useStoredWatchdog` the watchdog is the master's stored
// one. 1; -1 for a master without a bus rate (code 5 or unknown).
int32_t CountBusTimes(const ModelEngine& engine, const MasterRecord& master, bool useStoredWatchdog,
                      BusTimesCount& out);

// The bus times of the current master as they stand (CountBusTimes), for a
// call that answers them; sets the mailbox time-outs for its rate and, with
// the stored watchdog, writes the communication log's line. Changes nothing
// of the project. 1; -1 for a master without a bus rate; -25 on an exception
// inside.
int32_t CalcBusTimes(ModelEngine& engine, bool useStoredWatchdog, BusTimes& out);

// HSA and token-holding times of every used master of a multi-master bus.
// masterIndex >= 0 keeps that master's own HSA when it was not raised. A
// master of another profile on the bus (marked) counts its holding time but
// keeps its own block. 0; -25.
int32_t RecalcMultiMaster(ModelEngine& engine, int32_t masterIndex);

// After stations or their modules changed anywhere in the project: the masters
// of a multi-master bus share one token time, so all of them are recalculated
// whenever one master is multi-master, as the load does. A change in any
// master system counts, whatever its own profile.
void FollowStationChange(ModelEngine& engine);

// Whether the bus times of `master` count the stations of the bus's other
// master systems besides its own: under MultiMasterDP its token time holds
// how long each of them holds the token (RecalcMultiMaster), which their
// stations' station delays count.
bool BusTimesCountOtherMasterSystems(const MasterRecord& master);

// Whether every station whose timing the bus times of `master` count (under
// MultiMasterDP those of every master system) has its GSD file installed.
// Without it the bus times wait for the file (GsdWaits.h). Walks the
// stations: for the checks, not for every count.
bool BusTimingKnown(const ModelEngine& engine, const MasterRecord& master);

// What the bus times of master slot `slot` count of the GSD file of each
// station of the bus's other master systems (BusTimesCountOtherMasterSystems;
// none otherwise), by slot and then by address: `visit(station, delay)` with
// the station delay the poll of its own master system counts of its file at
// that master system's rate, none where its file is not installed. The slave
// interval of such a station counts in its own master system's times alone.
// Changes nothing.
void ForEachStationOfTheBus(const ModelEngine& engine, size_t slot,
                            const std::function<void(const SlaveRecord&, std::optional<uint32_t>)>& visit);

// After a change of the catalog (or a load) that reaches the master systems
// `slots`: the token-holding times of a multi-master bus counted again, then
// each of SlotsSharingBus whose stations' files are all there brought in line
// (its wait ends), and each whose timing is still missing takes the count
// without those files as its stand-in, its bus times standing.
// `readFromFile`: the master systems whose times a load has just read (their
// wait holds the project file's). `othersCount`: the library is as it was
// (a load): a master system the load did not read, whose bus the load
// brought master systems onto, counts its times as a change does.
void BusTimesFollowCatalog(ModelEngine& engine, const std::vector<size_t>& slots,
                           const std::vector<size_t>& readFromFile = {}, bool othersCount = false);

// The bus times master slot `slot` holds, brought to what its stations and
// profile give now: TTR, TID1 and TID2, the profile's timing and HSA, the
// slave interval, and the watchdog unless the profile is user-defined. What
// the bus parameters answer is then what InitMaster sends and a save writes.
// The one writer of the bus times: while they wait for a station's file,
// the held times stand as long as the count gives the wait's stand-in; a
// count that gives another has counted a change, whose times take their
// place with a note naming the stations it left out (GsdWaits.h). Leaves the
// cursor, the mailbox time-outs and the communication log as they were; a
// slot not in use as it is.
void BringBusTimesInLine(ModelEngine& engine, size_t slot);
// The master systems whose bus times a change of `slots` touches: those, and
// every other master system in use where the masters share one bus (one of
// them is multi-master: their token times follow each other's stations).
std::vector<size_t> SlotsSharingBus(const ModelEngine& engine, std::vector<size_t> slots);
// After a change of the master systems `slots`: each of SlotsSharingBus,
// after the token-holding times of a multi-master bus (FollowStationChange).
void BringBusTimesInLine(ModelEngine& engine, const std::vector<size_t>& slots);
// Whether every master system in use holds the bus times a fresh calculation
// gives; else `which` names the first that does not and its first field that
// differs. Changes nothing. For the checks of call sequences.
bool BusTimesAreInLine(const ModelEngine& engine, std::string* which);

// After a slave or module was added to the current master: lowers the
// hot-standby switch-over time to the limit its bus times leave (a master
// without hot standby keeps its own).
void LimitSwitchoverTime(ModelEngine& engine);

// The watchdog count in units of 10 ms of the bus times as they stand;
// changes nothing. 1; -1 without a bus rate; -25.
int32_t GetWatchdogFactor(ModelEngine& engine, uint32_t& count);
// The same count of `master` for the total token time `totalTtr` (Delta_TTR
// and TTR, bit times), as the profile counts it; under the user-defined
// profile none (the watchdog is the user's own, whatever the bus times).
// None without a bus rate.
std::optional<uint32_t> WatchdogCountOfTotalTtr(const MasterRecord& master, uint32_t totalTtr);

// The HSA to use for the current master (result) and the one stored (out). -25.
int32_t CalcMasterHsa(ModelEngine& engine, uint32_t& stored);

}  // namespace pb
