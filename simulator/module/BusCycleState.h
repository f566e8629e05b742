#pragma once

#include <cstdint>

namespace sim {

// What the bus adds to a running module: how often the bus has been cycled
// (counting slaves show it in their inputs).
struct BusCycleState {
  uint32_t cycles = 0;
};

}  // namespace sim
