// The bus timing of a master system: bus times and watchdog of the current master,
// the token-holding times of a multi-master bus, the highest station address and
// the limit of the hot-standby switch-over time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

struct ModelEngine;
struct SlaveRecord;
struct MasterParameterBlock;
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

// The profile's own values of `master`'s bus parameters put into `block`, for
// the block's rate: the timing of its row; under the single-master profile
// also the row's Delta_TTR and the highest station address in use as HSA,
// which are what the bus parameters answer there. A rate without a row, and
// the user-defined profile, keep the block's own.
void ApplyProfileDefaults(const MasterRecord& master, MasterParameterBlock& block);

// Bus times of the current master; updates its parameter block and the mailbox
// time-outs. 1; -1 for a master without a bus rate (code 5 or unknown); -25 on an
// exception inside. While a station's GSD file is missing the bus times wait
// (GsdWaits.h): where the count gives its stand-in, the times the master
// holds are answered and stand; where it gives another (a change was
// counted), its times are stored in the master's place, and a load note says
// which stations' timing it left out.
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

// Whether every station whose timing the bus times of `master` count (under
// MultiMasterDP those of every master system) has its GSD file installed.
// Without it the bus times wait for the file (GsdWaits.h). Walks the
// stations: for the checks, not for every count.
bool BusTimingKnown(const ModelEngine& engine, const MasterRecord& master);

// After a change of the catalog (or a load) that reaches the master systems
// `slots`: the token-holding times of a multi-master bus counted again, then
// each of SlotsSharingBus whose stations' files are all there brought in line
// (its wait ends), and each whose timing is still missing takes the count
// without those files as its stand-in, its bus times standing.
void BusTimesFollowCatalog(ModelEngine& engine, const std::vector<size_t>& slots);

// The bus times master slot `slot` holds, brought to what its stations and
// profile give now: TTR, TID1 and TID2, the profile's timing and HSA, and the
// watchdog unless the profile is user-defined. What the bus parameters answer
// is then what InitMaster sends and a save writes. Leaves the cursor, the
// mailbox time-outs and the communication log as they were; a slot not in use
// as it is.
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
bool BusTimesAreInLine(ModelEngine& engine, std::string* which);

// Bus-time update of the current master after a slave or module was added: runs
// the bus times and lowers the hot-standby switch-over time to its limit.
void LimitSwitchoverTime(ModelEngine& engine);

// The watchdog count in units of 10 ms. 1; -1 without a bus rate; -25.
int32_t GetWatchdogFactor(ModelEngine& engine, uint32_t& count);

// The HSA to use for the current master (result) and the one stored (out). -25.
int32_t CalcMasterHsa(ModelEngine& engine, uint32_t& stored);

}  // namespace pb
