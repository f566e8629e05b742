// The 96-byte bus parameter set of a DP master: 32 bytes of bus parameters and
// 64 bytes of master user data. Held field by field in host order; the wire form
// (download record, checksum) has every 16- and 32-bit field big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pb {

inline constexpr size_t kMasterParameterBlockSize = 96;
inline constexpr uint8_t kUnusedStationAddress = 255;

struct MasterParameterBlock {
  uint16_t BlockLength = 96;
  uint8_t StationAddress = kUnusedStationAddress;  // 255 = master slot unused
  uint8_t BaudRate = 6;                            // baud-rate code 0 to 11
  uint16_t Tsl = 300;
  uint16_t MinTSDR = 11;
  uint16_t MaxTSDR = 150;
  uint8_t TQui = 0;
  uint8_t TSet = 1;
  uint32_t TTR = 20000;
  uint8_t G = 10;
  uint8_t HSA = 0;
  uint8_t MaxRetryLimit = 3;
  uint8_t BusParaFlags = 0;
  uint16_t MinSlaveInterval = 1;  // units of 100 us
  uint16_t PollTimeout = 100;     // ms
  uint16_t DataControlTime = 5;
  std::array<uint8_t, 6> Reserved26 = {0x20, 0x01, 0, 0, 0, 0};
  uint16_t MasterUserDataLen = 64;
  std::array<uint8_t, 32> MasterName{};  // zero here; the download writes the master's name
  uint16_t TID1 = 37;
  uint16_t TID2 = 150;
  uint16_t Reserved70 = 0;
  uint32_t Delta_TTR = 0;
  uint32_t Reserved76 = 0;
  uint16_t RepeaterCount = 0;
  uint8_t GroupSync = 0;    // bit n-1 = group n is a SYNC group
  uint8_t GroupFreeze = 0;  // bit n-1 = group n is a FREEZE group
  uint16_t IdentNumber = 0x18F0;
  uint8_t WordAddr_Mode = 0;
  uint8_t Motorola__Format = 0;
  uint32_t Reserved88 = 0;
  uint32_t Reserved92 = 0;

  bool operator==(const MasterParameterBlock&) const = default;

  // The wire form. The name goes into bytes 34 to 65 (at most 32 characters, zero-padded);
  // pass an empty name to keep the block's own MasterName bytes.
  std::array<uint8_t, kMasterParameterBlockSize> ToWire(std::string_view masterName = {}) const;
  static MasterParameterBlock FromWire(const std::array<uint8_t, kMasterParameterBlockSize>& bytes);
};

}  // namespace pb
