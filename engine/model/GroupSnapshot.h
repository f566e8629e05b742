// The group assignment of all master systems, kept while the group overview is open.
#pragma once

#include <cstdint>
#include <vector>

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
};

}  // namespace pb
