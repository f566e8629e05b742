/*
 * Holds the default bus timing for two profiles and writes it into a master's parameter block. The
 * row index is the baud-rate code, so rows follow code order, not speed. ComputeIdleTimes reads
 * what ApplyTimingRow wrote, so idle times must be recomputed after a row is applied.
 */
#include "model/BusParameterTables.h"

namespace pb {

namespace {
constexpr BusParameterRow Row(uint16_t tsl, uint16_t minTsdr, uint16_t maxTsdr, uint8_t tset, uint8_t tqui, uint8_t g,
                              uint8_t retry) {
  // Every row gets HSA 126 and Delta_TTR 0.
  return BusParameterRow{tsl, minTsdr, maxTsdr, tset, tqui, g, 126, retry, 0};
}
}  // namespace

// Row 5 names no rate but must stay, or codes 6 to 11 would shift.
const std::array<BusParameterRow, 12> SingleMasterBusParameters = {
    Row(100, 11, 60, 1, 0, 10, 1),     // 0: 9.6 kbit/s
    Row(100, 11, 60, 1, 0, 10, 1),     // 1: 19.2 kbit/s
    Row(100, 11, 60, 1, 0, 10, 1),     // 2: 93.75 kbit/s
    Row(100, 11, 60, 1, 0, 10, 1),     // 3: 187.5 kbit/s
    Row(200, 11, 100, 1, 0, 10, 1),    // 4: 500 kbit/s
    Row(300, 11, 150, 1, 0, 10, 1),    // 5: no rate
    Row(300, 11, 150, 1, 0, 10, 1),    // 6: 1.5 Mbit/s
    Row(400, 11, 250, 4, 3, 10, 2),    // 7: 3 Mbit/s
    Row(600, 11, 450, 8, 6, 10, 3),    // 8: 6 Mbit/s
    Row(1000, 11, 800, 16, 9, 10, 4),  // 9: 12 Mbit/s
    Row(100, 11, 60, 30, 0, 10, 1),    // 10: 31.25 kbit/s
    Row(640, 11, 400, 95, 0, 10, 1),   // 11: 45.45 kbit/s
};

// Rows 7 to 9 differ from the single-master table only in Tsl.
const std::array<BusParameterRow, 12> DPFMSMasterBusParameters = {
    Row(100, 11, 55, 10, 0, 2, 1),       // 0
    Row(120, 15, 65, 15, 0, 4, 1),       // 1
    Row(240, 45, 200, 45, 0, 20, 1),     // 2
    Row(400, 80, 360, 80, 0, 20, 1),     // 3
    Row(1000, 80, 360, 80, 0, 30, 1),    // 4
    Row(300, 11, 150, 1, 0, 10, 1),      // 5
    Row(3000, 150, 980, 240, 0, 50, 1),  // 6
    Row(3000, 11, 250, 4, 3, 10, 2),     // 7
    Row(15000, 11, 450, 8, 6, 10, 3),    // 8
    Row(16383, 11, 800, 16, 9, 10, 4),   // 9
    Row(500, 11, 100, 1, 0, 10, 1),      // 10
    Row(1000, 11, 100, 1, 0, 10, 1),     // 11
};

// Leaves the block's HSA and Delta_TTR untouched, although the row carries both.
void ApplyTimingRow(MasterParameterBlock& block, const BusParameterRow& row) {
  block.Tsl = row.Tsl;
  block.MinTSDR = row.MinTSDR;
  block.MaxTSDR = row.MaxTSDR;
  block.TSet = row.TSet;
  block.TQui = row.TQui;
  block.G = row.G;
  block.MaxRetryLimit = row.MaxRetryLimit;
}

void ComputeIdleTimes(MasterParameterBlock& block) {
  // Single-master code 9 gives 9 + 2 * 16 + 35 = 76, with TID2 800.
  block.TID1 = static_cast<uint16_t>(block.TQui + 2u * block.TSet + 35u);
  block.TID2 = block.MaxTSDR;
}

}  // namespace pb
