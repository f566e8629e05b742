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

}  // namespace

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

  UserPrmEditState& edit = project.userPrm;
  if (edit.undoTaken && !Follow(edit.undoMaster, edit.undoSlave, from, to)) edit.undoTaken = false;
  if (edit.workTaken && !Follow(edit.workMaster, edit.workSlave, from, to)) edit.workTaken = false;
}

void ForgetSlavePositions(ModelEngine& engine, int32_t master) {
  ProjectState& project = engine.project;
  if (project.CurrentMaster == master) project.CurrentSlave = -1;
  if (project.SlaveWalkMaster == master) project.SlaveWalkPos = kSlaveWalkEnded;
  if (project.tags.master == master) project.tags.valid = false;
  UserPrmEditState& edit = project.userPrm;
  if (edit.undoMaster == master) edit.undoTaken = false;
  if (edit.workMaster == master) edit.workTaken = false;
}

}  // namespace pb
