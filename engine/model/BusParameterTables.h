// The default bus parameters per baud-rate code of the single-master and the
// DP/FMS profiles.
#pragma once

#include <array>
#include <cstdint>

#include "model/MasterParameterBlock.h"

namespace pb {

struct BusParameterRow {
  uint16_t Tsl;
  uint16_t MinTSDR;
  uint16_t MaxTSDR;
  uint8_t TSet;
  uint8_t TQui;
  uint8_t G;
  uint8_t HSA;
  uint8_t MaxRetryLimit;
  uint32_t Delta_TTR;
};

// Profiles SingleMaster and MultiMasterDP.
extern const std::array<BusParameterRow, 12> SingleMasterBusParameters;
// Profile DPFMSMaster.
extern const std::array<BusParameterRow, 12> DPFMSMasterBusParameters;

// Copies Tsl, MinTSDR, MaxTSDR, TSet, TQui, G and the retry limit of the row.
void ApplyTimingRow(MasterParameterBlock& block, const BusParameterRow& row);

// TID1 and TID2 from the block's TQui, TSet and MaxTSDR.
void ComputeIdleTimes(MasterParameterBlock& block);

}  // namespace pb
