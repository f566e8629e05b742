#include "model/SlavePositions.h"

#include "model/ModelEngine.h"

namespace pb {

namespace {

// One position that names a slave: false when it named the slave that left
// without a new place (the caller then closes what held it).
bool Follow(int32_t& master, int32_t& position, SlavePlace from, std::optional<SlavePlace> to) {
  if (master != from.master) return true;
  if (position == from.position) {
    if (!to) return false;
    master = to->master;
    position = to->position;
    return true;
  }
  if (position > from.position) --position;
  return true;
}

// The position of station `address` in master slot `master`'s array, if it is there.
std::optional<int32_t> PositionOf(const ModelEngine& engine, int32_t master, uint32_t address) {
  const auto& slaves = engine.project.Masters[static_cast<size_t>(master)].Slaves;
  for (size_t i = 0; i < slaves.size(); ++i)
    if (slaves[i].Address == address) return static_cast<int32_t>(i);
  return std::nullopt;
}

// One position that names a slave, carried from the arrays `before` to the
// engine's by station address: false when it named no slave there any more.
bool FollowAddress(const ModelEngine& engine, const SlaveAddressLists& before, int32_t master, int32_t& position) {
  if (master < 0 || master >= kMasterSlotCount) return false;
  const std::vector<uint32_t>& was = before[static_cast<size_t>(master)];
  if (position < 0 || static_cast<size_t>(position) >= was.size()) return false;
  const std::optional<int32_t> now = PositionOf(engine, master, was[static_cast<size_t>(position)]);
  if (!now) return false;
  position = *now;
  return true;
}

}  // namespace

SlaveAddressLists SlaveAddresses(const ModelEngine& engine) {
  SlaveAddressLists lists;
  for (size_t i = 0; i < lists.size(); ++i)
    for (const SlaveRecord& slave : engine.project.Masters[i].Slaves) lists[i].push_back(slave.Address);
  return lists;
}

void FollowSlaveAddresses(ModelEngine& engine, const SlaveAddressLists& before) {
  ProjectState& project = engine.project;
  if (project.CurrentSlave >= 0 && !FollowAddress(engine, before, project.CurrentMaster, project.CurrentSlave))
    project.CurrentSlave = -1;
  if (project.SlaveWalkPos >= 0 && project.SlaveWalkPos < kSlaveWalkEnded &&
      !FollowAddress(engine, before, project.SlaveWalkMaster, project.SlaveWalkPos))
    project.SlaveWalkPos = kSlaveWalkEnded;
  TagCursor& tags = project.tags;
  if (tags.valid && !FollowAddress(engine, before, tags.master, tags.slave)) tags.valid = false;
  if (tags.saved.live && !FollowAddress(engine, before, tags.savedMaster, tags.savedSlave))
    tags.saved.End(kUndoEndedByStationRemoval);
  UserPrmEditState& edit = project.userPrm;
  if (edit.undoTaken && !FollowAddress(engine, before, edit.undoMaster, edit.undoSlave))
    edit.EndUndo(kUndoEndedByStationRemoval);
  if (edit.workTaken && !FollowAddress(engine, before, edit.workMaster, edit.workSlave)) edit.workTaken = false;
}

void FollowSlaveMove(ModelEngine& engine, SlavePlace from, std::optional<SlavePlace> to) {
  ProjectState& project = engine.project;
  if (!Follow(project.CurrentMaster, project.CurrentSlave, from, to)) project.CurrentSlave = -1;

  // The walk stands on the slave it delivered last; the next one it delivers is
  // the one that now follows that place.
  if (project.SlaveWalkMaster == from.master && project.SlaveWalkPos >= from.position &&
      project.SlaveWalkPos < kSlaveWalkEnded)
    --project.SlaveWalkPos;

  TagCursor& tags = project.tags;
  if (tags.valid && !Follow(tags.master, tags.slave, from, to)) tags.valid = false;
  if (tags.saved.live && !Follow(tags.savedMaster, tags.savedSlave, from, to))
    tags.saved.End(kUndoEndedByStationRemoval);

  UserPrmEditState& edit = project.userPrm;
  if (edit.undoTaken && !Follow(edit.undoMaster, edit.undoSlave, from, to)) edit.EndUndo(kUndoEndedByStationRemoval);
  if (edit.workTaken && !Follow(edit.workMaster, edit.workSlave, from, to)) edit.workTaken = false;
}

void ForgetSlavePositions(ModelEngine& engine, int32_t master) {
  ProjectState& project = engine.project;
  if (project.CurrentMaster == master) project.CurrentSlave = -1;
  if (project.SlaveWalkMaster == master) project.SlaveWalkPos = kSlaveWalkEnded;
  if (project.tags.master == master) project.tags.valid = false;
  if (project.tags.savedMaster == master) project.tags.saved.End(kUndoEndedByMasterRemoval);
  UserPrmEditState& edit = project.userPrm;
  if (edit.undoMaster == master) edit.EndUndo(kUndoEndedByMasterRemoval);
  if (edit.workMaster == master) edit.workTaken = false;
}

}  // namespace pb
