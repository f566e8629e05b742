// The baud-rate codes a master stores (0 to 11) and what belongs to each.
#pragma once

#include <array>
#include <cstdint>

namespace pb {

struct BaudRateInfo {
  uint32_t bitRate;         // bit/s; 0 for code 5, which names no rate
  double kbits;             // rate in kbit/s; -1 for code 5
  uint32_t watchdogFactor;  // WF of the watchdog calculation
  uint32_t rateRank;        // position in the GSD keyword rate order
};

inline constexpr std::array<BaudRateInfo, 12> BaudRateTable = {{
    {9600, 9.6, 2, 0},
    {19200, 19.2, 2, 1},
    {93750, 93.75, 2, 4},
    {187500, 187.5, 2, 5},
    {500000, 500.0, 2, 6},
    {0, -1.0, 2, 0},
    {1500000, 1500.0, 2, 7},
    {3000000, 3000.0, 3, 8},
    {6000000, 6000.0, 5, 9},
    {12000000, 12000.0, 8, 10},
    {31250, 31.25, 2, 2},
    {45450, 45.45, 2, 3},
}};

inline constexpr uint32_t kMaxRateRank = 10;

// True for the codes that name a bus rate (0 to 4 and 6 to 11).
constexpr bool IsValidBaudCode(uint32_t code) {
  return code < BaudRateTable.size() && code != 5;
}

constexpr uint32_t BitRateOfCode(uint32_t code) {
  return code < BaudRateTable.size() ? BaudRateTable[code].bitRate : 0;
}

// Rank in the keyword rate order (9.6 ... 12000 kbit/s) in which a GSD entry's
// MaxBaudRateIndex counts. Codes outside the table rank above every rate.
constexpr uint32_t RateRankOfCode(uint32_t code) {
  return code < BaudRateTable.size() ? BaudRateTable[code].rateRank : kMaxRateRank + 1;
}

// A rate as the master dialog's list of rates names it, so that the user
// finds it there ("1500 kBit/sec"); empty for a code that names none.
constexpr const char* RateText(uint32_t code) {
  constexpr std::array<const char*, 12> kListed = {
      "9,6 kBit/sec",  "19,2 kBit/sec", "93,75 kBit/sec", "187,5 kBit/sec", "500 kBit/sec",   "",
      "1500 kBit/sec", "3000 kBit/sec", "6000 kBit/sec",  "12000 kBit/sec", "31,25 kBit/sec", "45,45 kBit/sec"};
  return code < kListed.size() ? kListed[code] : "";
}

// The code of a rate rank; ranks above 12 Mbit/s give 12 Mbit/s.
constexpr uint32_t CodeOfRateRank(uint32_t rank) {
  constexpr std::array<uint32_t, 11> codes = {0, 1, 10, 11, 2, 3, 4, 6, 7, 8, 9};
  return rank < codes.size() ? codes[rank] : 9;
}

}  // namespace pb
