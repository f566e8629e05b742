/*
 * Fills, empties and re-addresses the project's master slots while keeping the GSD use counts and
 * the undo copies in step with them. Callers number master systems from 1, while the slots count
 * from 0. Adding, reading, saving, moving and removing start with SelectMaster, which moves the
 * cursor, so a call refused later has still changed the current master; GetPbAddresses and
 * ChkNewAddr test the number themselves and leave the cursor alone. Where a used slot is emptied
 * or overwritten, its file uses are given back first, while the record still names its files.
 */
#include "model/MasterSystems.h"

#include <algorithm>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterGsdFile.h"
#include "model/ModelEngine.h"
#include "model/RuleKeeping.h"
#include "model/SlavePositions.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

// Caps the group snapshot alone: slaves past this position are not recorded there.
constexpr size_t kMaxSlavesPerMaster = 127;

}  // namespace

// Finds the entries by the names in the record, so it has to run before Initialise or an
// assignment replaces them.
void ReleaseMasterUses(ModelEngine& engine, const MasterRecord& master) {
  for (const SlaveRecord& slave : master.Slaves) ReleaseEntryUse(engine, slave.GSDFileName);
  ReleaseEntryUse(engine, master.GSDFileName);
}

bool SelectMaster(ModelEngine& engine, int32_t pbNo) {
  if (pbNo < 1 || pbNo > kMasterSlotCount) return false;
  ProjectState& project = engine.project;
  if (project.CurrentMaster != pbNo - 1) project.CurrentSlave = -1;
  project.CurrentMaster = pbNo - 1;
  return true;
}

bool AnyMultiMaster(const ProjectState& project) {
  return std::any_of(project.Masters.begin(), project.Masters.end(),
                     [](const MasterRecord& m) { return m.Profile == kProfileMultiMasterDp; });
}

// The refusals below come before the slot is touched, so a failed call leaves an old master there
// with its slaves, uses and undo points. The reason goes to engine.error, except for -20, which
// sets no text here.
int32_t AddMaster(ModelEngine& engine, int32_t pbNo, int32_t station, const std::string& name) {
  if (!SelectMaster(engine, pbNo)) return -20;
  if (const std::string why = StationAddressRefusal("master station address", station); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (const std::string why = ProjectTextRefusal("master name", name); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (name.empty()) {
    // The master module is sent its name, and an unnamed master is taken for an empty place.
    engine.error.SetText("the master name is empty");
    return -1;
  }
  GsdLibraryEntry* entry = CurrentEntry(engine);
  if (!entry) {
    engine.error.SetText("no GSD file is current");
    return -1;
  }
  if (const std::string why = OtherKindRefusal(*entry, true, "no master is added from it"); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (const std::string why =
          MissingAreaSizesRefusal(*entry, "no master is added from it, as its memory areas would have no size");
      !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }

  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  // A slot that is added again gives up what its old master and slaves counted.
  if (master.IsUsed()) ReleaseMasterUses(engine, master);
  EndMasterSystemUndoPoints(engine, static_cast<size_t>(project.CurrentMaster));
  master.Initialise();
  ForgetSlavePositions(engine, project.CurrentMaster);
  // From here the slot counts as used, since IsUsed looks at this address alone. The cast loses
  // nothing, as the station has passed the address check above.
  master.Block.StationAddress = static_cast<uint8_t>(station);
  master.Name = name;

  ReadGsdDetails(engine, *entry);
  // One use for the master itself, which ReleaseMasterUses gives back through GSDFileName once the
  // slot is emptied or added again.
  ++entry->ProjectUseCount;
  master.GSDFileName = entry->FileName;
  master.Model_Name = entry->MODEL_NAME;
  master.Block.WordAddr_Mode = static_cast<uint8_t>(entry->ADRESSING_MODE);
  master.Block.Motorola__Format = static_cast<uint8_t>(entry->ADRESSING_FORMAT);
  master.InputMap.Clear();
  master.OutputMap.Clear();
  master.Dual_Port_Ram_Type = entry->DUAL_PORT_RAM_TYPE;
  master.Adressing_Size_Inp = entry->ADRESSING_SIZE_INP;
  master.Adressing_Size_Outp = entry->ADRESSING_SIZE_OUTP;
  master.Adressing_Offset_Inp = entry->ADRESSING_OFFSET_INP;
  master.Adressing_Offset_Outp = entry->ADRESSING_OFFSET_OUTP;
  master.Block.IdentNumber = entry->IDENT_NUMBER;

  // A new master joins a multi-master bus with the bus's rate and Delta_TTR; they are
  // taken from the first master on that bus, which is master system 1 whenever it is one.
  const auto first = std::find_if(project.Masters.begin(), project.Masters.end(), [&](const MasterRecord& m) {
    // The slot being filled is left out, so that it cannot serve as its own pattern.
    return &m != &master && m.Profile == kProfileMultiMasterDp;
  });
  // Profile and rate are set before the recalculation, so that it finds the new master on the bus
  // at the bus's rate. Delta_TTR is read only afterwards, and one other than 0 is written to each
  // used master, whatever its profile.
  if (first != project.Masters.end()) {
    master.Profile = kProfileMultiMasterDp;
    master.Block.BaudRate = first->Block.BaudRate;
    RecalcMultiMaster(engine, project.CurrentMaster);
    if (first->Block.Delta_TTR != 0)
      for (MasterRecord& m : project.Masters)
        if (m.IsUsed()) m.Block.Delta_TTR = first->Block.Delta_TTR;
  }
  return 1;
}

// On -20 and -1 info keeps what the caller had in it.
int32_t GetMaster(ModelEngine& engine, int32_t pbNo, MasterInfo& info) {
  if (!SelectMaster(engine, pbNo)) return -20;
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  if (!master.IsUsed()) return -1;
  info.station = master.Block.StationAddress;
  info.name = master.Name;
  info.gsdFileName = master.GSDFileName;
  return 1;
}

int32_t SaveMasterProp(ModelEngine& engine, int32_t pbNo) {
  if (!SelectMaster(engine, pbNo)) return -20;
  // Copies the whole array, not just pbNo's slot, so an undo also takes back changes made to other
  // master systems; pbNo only moves the cursor.
  engine.project.SavedMasters = engine.project.Masters;
  engine.project.SavedMastersBreaks = UndoPointBreaks(engine);
  engine.project.SavedMastersNotes.clear();
  engine.project.SavedMastersLife.Take();
  return 0;
}

// Needs a copy from SaveMasterProp, since SavedMasters replaces the slots as it stands. The
// present addresses and file names are read before that assignment, because afterwards only the
// copied ones are left.
void UndoMasterPropModifications(ModelEngine& engine) {
  ProjectState& project = engine.project;
  // A master system the copy lacks goes with the undo: the group snapshot's part of it with it.
  for (size_t slot = 0; slot < project.Masters.size(); ++slot)
    if (project.Masters[slot].IsUsed() && !project.SavedMasters[slot].IsUsed()) EndMasterSystemUndoPoints(engine, slot);
  // Slaves added or removed since the copy come and go with it: their GSD
  // files' uses with them, and what named a slave follows its station.
  const SlaveAddressLists before = SlaveAddresses(engine);
  for (const MasterRecord& master : project.Masters)
    if (master.IsUsed()) ReleaseMasterUses(engine, master);
  project.Masters = project.SavedMasters;
  // The other half of the count exchange: a file named by a master and two slaves before, and by
  // the master and one slave in the copy, gives back 3 uses and takes 2, so its count falls by 1.
  for (MasterRecord& master : project.Masters) {
    if (!master.IsUsed()) continue;
    TakeEntryUse(engine, master.GSDFileName);
    for (const SlaveRecord& slave : master.Slaves) TakeEntryUse(engine, slave.GSDFileName);
  }
  FollowSlaveAddresses(engine, before);
}

// An unused slot is not refused: it runs through the same steps and answers 1.
int32_t RemMaster(ModelEngine& engine, int32_t pbNo) {
  if (!SelectMaster(engine, pbNo)) return -20;
  MasterRecord& master = engine.project.CurrentMasterRecord();
  ReleaseMasterUses(engine, master);
  EndMasterSystemUndoPoints(engine, static_cast<size_t>(engine.project.CurrentMaster));
  master.Initialise();
  ForgetSlavePositions(engine, engine.project.CurrentMaster);
  FollowStationChange(engine);
  // A project without a master system has nothing of its file left: what is
  // built next is a new project (closing a project removes every master),
  // changed until it is saved or a file is loaded.
  const auto& masters = engine.project.Masters;
  if (std::none_of(masters.begin(), masters.end(), [](const MasterRecord& m) { return m.IsUsed(); }))
    engine.project.file.saved.reset();
  return 1;
}

int32_t MoveMaster(ModelEngine& engine, int32_t pbNo, int32_t station) {
  if (!SelectMaster(engine, pbNo)) return -20;
  MasterRecord& master = engine.project.CurrentMasterRecord();
  // A master is added with its name and file, not made by giving a place an address.
  if (!master.IsUsed()) return RefuseNoMaster(engine, pbNo);
  if (const std::string why = StationAddressRefusal("master station address", station); !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  // Looks at this master's own slaves only; stations of other master systems are ChkNewAddr's
  // matter. Moving a master to the address it already has passes and answers 1.
  if (master.FindSlaveByAddress(static_cast<uint32_t>(station)) >= 0) {
    engine.error.SetText("address already used");
    return -4;
  }
  master.Block.StationAddress = static_cast<uint8_t>(station);
  FollowStationChange(engine);
  return 1;
}

void OpenGroupOverview(ModelEngine& engine) {
  GroupSnapshot& snapshot = engine.project.Groups;
  snapshot.masters.clear();
  for (size_t i = 0; i < engine.project.Masters.size(); ++i) {
    const MasterRecord& master = engine.project.Masters[i];
    if (!master.IsUsed()) continue;
    GroupSnapshot::MasterGroups groups;
    // Unused slots are skipped, so a place in the snapshot is not a slot number: with slots 0 and
    // 4 used, masters[1] carries slot 4.
    groups.slot = static_cast<int>(i);
    groups.GroupSync = master.Block.GroupSync;
    groups.GroupFreeze = master.Block.GroupFreeze;
    // Both lists grow together, so one index names a slave's groups and its address.
    for (size_t s = 0; s < master.Slaves.size() && s < kMaxSlavesPerMaster; ++s) {
      groups.SlaveGroupIdent.push_back(master.Slaves[s].Group_Ident);
      groups.SlaveAddress.push_back(master.Slaves[s].Address);
    }
    snapshot.masters.push_back(std::move(groups));
  }
  snapshot.breaks = UndoPointBreaks(engine);
  snapshot.life.Take();
}

void CancelGroupOverview(ModelEngine& engine) {
  for (const GroupSnapshot::MasterGroups& groups : engine.project.Groups.masters) {
    MasterRecord& master = engine.project.Masters[static_cast<size_t>(groups.slot)];
    if (!master.IsUsed()) continue;  // emptied while the overview was open
    master.Block.GroupSync = groups.GroupSync;
    master.Block.GroupFreeze = groups.GroupFreeze;
    // By station address: a slave added, removed or moved while the overview
    // was open leaves the others' groups where they belong; a new one keeps its own.
    for (SlaveRecord& slave : master.Slaves) {
      // With addresses 3 and 7 saved with groups 1 and 4, a slave now at 7 is found at index 1 and
      // gets 4, while one at 12 is not found. Slaves sharing an address all take the first match.
      const auto at = std::find(groups.SlaveAddress.begin(), groups.SlaveAddress.end(), slave.Address);
      if (at != groups.SlaveAddress.end())
        slave.Group_Ident = groups.SlaveGroupIdent[static_cast<size_t>(at - groups.SlaveAddress.begin())];
    }
  }
}

void EndMasterSystemUndoPoints(ModelEngine& engine, size_t slot) {
  ProjectState& project = engine.project;
  // Asks the copy, not the live slot. When an undo drops a master that the copy lacks, this is
  // false, so the undo does not end the very copy it is about to put back.
  if (project.SavedMasters[slot].IsUsed()) project.SavedMastersLife.End(kUndoEndedByMasterRemoval);
  GroupSnapshot& groups = project.Groups;
  const auto part =
      std::find_if(groups.masters.begin(), groups.masters.end(),
                   [slot](const GroupSnapshot::MasterGroups& m) { return m.slot == static_cast<int>(slot); });
  // A slot without a part leaves the snapshot's life alone, even where the snapshot is empty; only
  // taking out the last part ends it.
  if (part == groups.masters.end()) return;
  groups.masters.erase(part);
  if (groups.masters.empty()) groups.life.End(kUndoEndedByMasterRemoval);
}

// Reaches further than EndMasterSystemUndoPoints: the tags' and userPrm's undo end here too, and
// the saved masters, group parts and tag lists are dropped rather than kept.
void EndUndoPointsForLoad(ModelEngine& engine) {
  ProjectState& project = engine.project;
  project.SavedMastersLife.End(kUndoEndedByLoad);
  project.SavedMasters = {};
  project.SavedMastersBreaks.clear();
  project.Groups.life.End(kUndoEndedByLoad);
  project.Groups.masters.clear();
  project.Groups.breaks.clear();
  project.tags.saved.End(kUndoEndedByLoad);
  project.tags.SavedInputTags.clear();
  project.tags.SavedOutputTags.clear();
  project.userPrm.EndUndo(kUndoEndedByLoad);
}

int32_t GetPbAddresses(ModelEngine& engine, int32_t pbNo, std::vector<uint32_t>& addresses) {
  // Cleared before the number check, so -20 leaves an empty list as well.
  addresses.clear();
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(pbNo - 1)];
  if (!master.IsUsed()) return 1;
  addresses.push_back(master.Block.StationAddress);
  // The slaves follow in array order, which need not be ascending by address.
  for (const SlaveRecord& slave : master.Slaves) addresses.push_back(slave.Address);
  return 1;
}

int32_t ChkNewAddr(ModelEngine& engine, int32_t pbNo, int32_t address) {
  const ProjectState& project = engine.project;
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  // Comes before the profile question, so 127 answers -1 even where no multi-master bus exists.
  if (address < 0 || static_cast<uint32_t>(address) > kMaxStationAddress) {
    engine.error.SetText("station address " + std::to_string(address) + " is outside 0.." +
                         std::to_string(kMaxStationAddress));
    return -1;
  }
  if (!AnyMultiMaster(project)) return 0;
  for (size_t i = 0; i < project.Masters.size(); ++i) {
    const MasterRecord& master = project.Masters[i];
    if (!master.IsUsed() || static_cast<int32_t>(i) == pbNo - 1) continue;
    if (master.Block.StationAddress == address) return -4;
    // Compared in 64 bits, so that a very large slave address cannot wrap round and match.
    for (const SlaveRecord& slave : master.Slaves)
      if (static_cast<int64_t>(slave.Address) == address) return -4;
  }
  return 0;
}

// Asks neither for the profile nor for duplicates within one master system; only used systems are
// compared with each other.
int32_t ChkMMDPAddr(const ModelEngine& engine) {
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed()) continue;
    // Runs over both orders of a pair, because one pass compares system i's slaves with master j
    // but not master i with system j's slaves. If master system 1 is at 5 and system 2 has a slave
    // at 5, i=0, j=1 misses it and i=1, j=0 answers -4.
    for (size_t j = 0; j < masters.size(); ++j) {
      if (j == i || !masters[j].IsUsed()) continue;
      const uint32_t stationJ = masters[j].Block.StationAddress;
      if (masters[i].Block.StationAddress == stationJ) return -4;
      for (const SlaveRecord& si : masters[i].Slaves) {
        if (si.Address == stationJ) return -4;
        for (const SlaveRecord& sj : masters[j].Slaves)
          if (si.Address == sj.Address) return -4;
      }
    }
  }
  return 0;
}

}  // namespace pb
