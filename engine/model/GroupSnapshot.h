// The group assignment of all master systems, kept while the group overview is open.
#pragma once

#include <cstdint>
#include <vector>

#include "model/ProjectRules.h"
#include "model/UndoPoint.h"

namespace pb {

struct GroupSnapshot {
  struct MasterGroups {
    int slot = 0;  // master index 0 to 15
    uint8_t GroupSync = 0;
    uint8_t GroupFreeze = 0;
    std::vector<uint8_t> SlaveGroupIdent;  // by slave position, at most 127
    std::vector<uint32_t> SlaveAddress;    // the station address of each
  };
  std::vector<MasterGroups> masters;
  // The rules the project broke when the overview opened: Cancel brings them
  // back with the groups.
  std::vector<RuleBreak> breaks;
  // A load ends the snapshot; the removal of a master system takes its part
  // away, and of the last part the snapshot.
  UndoPointLife life;
};

}  // namespace pb
