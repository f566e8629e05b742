// What a change of a group box in the group overview writes: the whole set
// of the box's row (eight groups as "1" or "0" joined by "@") goes to the
// engine at once, which refuses a set that a slave's device cannot follow.
#pragma once

#include <cstdint>

struct GroupPageState;

class GroupOverviewWrites {
 public:
  explicit GroupOverviewWrites(const GroupPageState& state) : state_(state) {}

  // True when the engine took the set.
  bool SetMasterSyncGroup();
  bool SetMasterFreezeGroup();
  bool SetGroupForSlave(int16_t Index);

 private:
  bool SetMasterGroup(int32_t propertyId, bool freeze);
  const GroupPageState& state_;
};
