// Creating, reading, re-addressing and removing master systems, their undo copy,
// the group overview's snapshot and the station-address checks of a multi-master bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pb {

struct ModelEngine;
struct ProjectState;
class MasterRecord;

inline constexpr uint32_t kMaxStationAddress = 126;

// Makes master system pbNo (1 to 16) current; false, cursor unchanged, when
// outside. The current slave is a position in the current master system: once
// another system is current, no slave is (rather than the slave at the same
// position over there).
bool SelectMaster(ModelEngine& engine, int32_t pbNo);

// True when any slot runs the MultiMasterDP profile.
bool AnyMultiMaster(const ProjectState& project);

// Creates master system pbNo from the current GSD entry. 1; -20 number; -1 station
// outside 0 to 126 or no current GSD entry.
int32_t AddMaster(ModelEngine& engine, int32_t pbNo, int32_t station, const std::string& name);

struct MasterInfo {
  uint32_t station = 0;
  std::string name;
  std::string gsdFileName;
};
// 1; -1 unused slot; -20.
int32_t GetMaster(ModelEngine& engine, int32_t pbNo, MasterInfo& info);

// Undo copy of all 16 masters for the master dialog. 0; -20.
int32_t SaveMasterProp(ModelEngine& engine, int32_t pbNo);
// Puts the copy back as it was taken; the caller then brings each master
// system in line with the GSD files installed now (TakeFromInstalledFiles).
void UndoMasterPropModifications(ModelEngine& engine);

// Empties the slot and gives back the GSD use counts. 1; -20. Removing the
// last master system forgets the file the project was saved to or loaded
// from (ProjectChanged answers 1 for whatever is built next).
int32_t RemMaster(ModelEngine& engine, int32_t pbNo);

// Gives back the GSD use counts of a master and its slaves.
void ReleaseMasterUses(ModelEngine& engine, const MasterRecord& master);

// New station address of the master. 1; -4 a slave of this master has it; -1 outside 0 to 126; -20.
int32_t MoveMaster(ModelEngine& engine, int32_t pbNo, int32_t station);

void OpenGroupOverview(ModelEngine& engine);
void CancelGroupOverview(ModelEngine& engine);

// The master system of `slot` ends (removed, or replaced by another): the
// master dialog's undo point that holds it ends, and the group snapshot's
// part of it goes (the snapshot with its last part). The undo points of its
// stations end with their positions (ForgetSlavePositions). The rules'
// snapshot keeps the group snapshot but not the master dialog's: a caller
// whose change is refused puts SavedMastersLife back.
void EndMasterSystemUndoPoints(ModelEngine& engine, size_t slot);
// A load ends every undo point: each copied a project that is gone.
void EndUndoPointsForLoad(ModelEngine& engine);

// The master's station address followed by its slaves' addresses; empty for an unused slot. 1; -20.
int32_t GetPbAddresses(ModelEngine& engine, int32_t pbNo, std::vector<uint32_t>& addresses);

// Whether a station address is free on the multi-master bus as far as the other
// master systems go: -4 when another used master system on it (not pbNo) has
// that station address for its master or a slave; 0 otherwise, and always 0
// while no master system has the multi-master profile. pbNo's own stations are
// not looked at (adding, pasting and moving a slave check those). -20 pbNo
// outside 1..16; -1 an address outside 0..126 (the last error says so).
int32_t ChkNewAddr(ModelEngine& engine, int32_t pbNo, int32_t address);
// 0 when no station address is used twice across the masters, -4 otherwise.
int32_t ChkMMDPAddr(const ModelEngine& engine);

}  // namespace pb
