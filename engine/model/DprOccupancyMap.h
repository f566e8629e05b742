// Occupancy of one direction of the master module's dual-port memory: one cell per byte.
#pragma once

#include <array>
#include <cstdint>

namespace pb {

inline constexpr size_t kDprAreaSize = 8192;

struct DprOccupancyMap {
  static constexpr uint8_t kFree = 255;
  static constexpr uint8_t kTaken = 0;

  std::array<uint8_t, kDprAreaSize> cells;

  DprOccupancyMap() { Clear(); }
  void Clear() { cells.fill(kFree); }
  bool operator==(const DprOccupancyMap&) const = default;
};

}  // namespace pb
