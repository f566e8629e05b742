#include "model/SlaveClipboard.h"

#include "model/BaudRates.h"
#include "model/BusTimes.h"
#include "model/DprAllocation.h"
#include "model/GsdAccess.h"
#include "model/MasterProperties.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/SlavePositions.h"
#include "model/Slaves.h"
#include "model/Tags.h"
#include "model/ValueChecks.h"
#include "model/catalogstep/CatalogInLine.h"

namespace pb {

namespace {

// Takes the current slave out of its master: memory, list and the use of its GSD file.
void TakeOutCurrentSlave(ModelEngine& engine) {
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  const auto position = static_cast<size_t>(project.CurrentSlave);
  const std::string gsdFileName = master.Slaves[position].GSDFileName;
  FreeSlaveDpr(master, master.Slaves[position]);
  master.Slaves.erase(master.Slaves.begin() + static_cast<std::ptrdiff_t>(position));
  ReleaseEntryUse(engine, gsdFileName);
  // No slave is current now; what named a later slave goes on naming it.
  FollowSlaveMove(engine, {project.CurrentMaster, static_cast<int32_t>(position)}, std::nullopt);
  FollowStationChange(engine);
}

// A station address a slave can take; false with the reason left.
bool AddressInRange(ModelEngine& engine, int32_t address) {
  const std::string why = StationAddressRefusal("station address", address);
  if (why.empty()) return true;
  engine.error.SetText(why);
  return false;
}

}  // namespace

int32_t CutSlave(ModelEngine& engine) {
  const SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.ClipboardSlave = *slave;
  engine.project.ClipboardFilled = true;
  TakeOutCurrentSlave(engine);
  return 1;
}

int32_t CopySlave(ModelEngine& engine) {
  const SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  engine.project.ClipboardSlave = *slave;
  engine.project.ClipboardFilled = true;
  return 1;
}

int32_t RemSlave(ModelEngine& engine) {
  if (!CurrentSlaveRecord(engine)) return -5;
  TakeOutCurrentSlave(engine);
  return 1;
}

int32_t TestPasteSlave(ModelEngine& engine, int32_t pbNo, int32_t address, std::string& answer) {
  // A test: it answers what a paste would, and moves no cursor.
  ProjectState& project = engine.project;
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  if (!project.ClipboardFilled) {
    engine.error.SetText("no slave was cut or copied");
    return -5;
  }
  SlaveRecord& clip = project.ClipboardSlave;
  // A station whose GSD file is not installed is pasted as it is, marked as
  // it was: it goes where the user puts it, and is held to its file once installed.
  GsdLibraryEntry* entry = FindStationEntry(engine, clip.GSDFileName);
  const MasterRecord& master = project.Masters[static_cast<size_t>(pbNo - 1)];
  if (entry && !EntrySupportsBaudCode(engine, *entry, master.Block.BaudRate)) {
    answer = std::to_string(ProposedBaudCode(engine, master, *entry));
    engine.error.SetText("the GSD file " + entry->FileName + " does not support the master's baud rate " +
                         RateText(master.Block.BaudRate));
    return -19;
  }
  if (!master.IsUsed()) return RefuseNoMaster(engine, pbNo);
  if (!AddressInRange(engine, address)) return -1;
  if (const int32_t used = StationAddressUse(engine, master, address); used < 0) return used;
  // The trial places a copy as the paste makes it: the clipboard keeps the
  // addresses its station had.
  MasterRecord trial = master;
  SlaveRecord placed = clip;
  TakeFromStationFile(engine, trial, placed);
  return AllocSlaveDpr(trial, placed, false, !project.ClipboardCut) ? 0 : NoDprSpace(engine);
}

int32_t PasteSlave(ModelEngine& engine, int32_t pbNo, int32_t address, std::string& answer) {
  const int32_t test = TestPasteSlave(engine, pbNo, address, answer);
  if (test != 0) return test;
  // The pasted slave becomes current as SetActiveSlave makes a slave current:
  // its master system, itself, its module list and its GSD file.
  ProjectState& project = engine.project;
  SelectMaster(engine, pbNo);
  MakeStationEntryCurrent(engine, project.ClipboardSlave.GSDFileName);
  MasterRecord& master = project.CurrentMasterRecord();
  SlaveRecord copy = project.ClipboardSlave;
  TakeFromStationFile(engine, master, copy);
  // The clipboard keeps its names: after a cut the first paste is the slave itself.
  NameCopiedTags(engine, copy.Modules, address);
  master.Slaves.push_back(std::move(copy));
  SlaveRecord& pasted = master.Slaves.back();
  // A cut station's first paste moves it: as a move does, each module keeps
  // its memory addresses where they are free (a PLC program reads them
  // there), else takes the first free place above. A copy is a new station,
  // placed first fit from the start of the areas.
  AllocSlaveDpr(master, pasted, false, !project.ClipboardCut);
  pasted.Address = static_cast<uint32_t>(address);
  project.CurrentSlave = static_cast<int32_t>(master.Slaves.size() - 1);
  project.CurrentModuleList = ModuleListKind::SlaveModules;
  FollowStationChange(engine);
  if (GsdLibraryEntry* entry = CurrentEntry(engine)) ++entry->ProjectUseCount;
  LimitSwitchoverTime(engine);
  return project.CurrentSlave;
}

int32_t MoveSlave(ModelEngine& engine, int32_t pbNo, int32_t address) {
  ProjectState& project = engine.project;
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  if (!CurrentSlaveRecord(engine)) return -5;
  const int32_t source = project.CurrentMaster;
  const int32_t sourceSlave = project.CurrentSlave;
  const int32_t target = pbNo - 1;
  MasterRecord& from = project.Masters[static_cast<size_t>(source)];
  MasterRecord& to = project.Masters[static_cast<size_t>(target)];
  if (!to.IsUsed()) return RefuseNoMaster(engine, pbNo);
  if (!AddressInRange(engine, address)) return -1;
  // A refusal leaves the cursor on the slave it named.
  if (const int32_t used = StationAddressUse(engine, to, address); used < 0) return used;
  SlaveRecord moved = from.Slaves[static_cast<size_t>(sourceSlave)];
  if (target != source) {
    MasterRecord trial = to;
    SlaveRecord trialSlave = moved;
    if (!AllocSlaveDpr(trial, trialSlave, false, false)) return NoDprSpace(engine);
  }
  FreeSlaveDpr(from, from.Slaves[static_cast<size_t>(sourceSlave)]);
  moved.Address = static_cast<uint32_t>(address);
  to.Slaves.push_back(std::move(moved));
  AllocSlaveDpr(to, to.Slaves.back(), false, false);
  from.Slaves.erase(from.Slaves.begin() + sourceSlave);
  // The tag and parameter edits of the slave go with it to its new place.
  FollowSlaveMove(engine, {source, sourceSlave}, SlavePlace{target, static_cast<int32_t>(to.Slaves.size()) - 1});
  const int32_t position = SetActiveSlave(engine, pbNo, address);
  FollowStationChange(engine);
  return position;
}

}  // namespace pb
