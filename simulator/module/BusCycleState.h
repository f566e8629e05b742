#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sim {

// What the bus adds to a running module: how often the bus has been cycled
// (counting slaves show it in their inputs), the other masters on the bus and
// the slaves whose address may no longer be changed.
struct BusCycleState {
  uint32_t cycles = 0;
  std::map<uint8_t, uint16_t> otherMasters;  // station address -> ident number
  std::set<uint8_t> addressLocked;
  // DP-V1 data records written by class-1 writes: (station << 16 | slot << 8 | index) -> bytes.
  std::map<uint32_t, std::vector<uint8_t>> records;
};

}  // namespace sim
