// A station's diagnosis as the bus view's state and as readable text: the
// standard DP bytes, master address and ident number, and the device-,
// identifier- and channel-related blocks of the extended diagnosis.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "online/MonitorState.h"

namespace pb {
struct OnlineEngine;
struct SlaveRecord;
struct GsdLibraryEntry;
}  // namespace pb

namespace pb::online {

// SlaveDiagMode (in).
inline constexpr int32_t SLAVE_DIAG_DETAILED = 0;
inline constexpr int32_t SLAVE_DIAG_STATE_ONLY = 1;
inline constexpr int32_t SLAVE_DIAG_SUMMARY = 2;
// SlaveDiagState (out).
inline constexpr int32_t SLAVE_STATE_FAULT = 0;
inline constexpr int32_t SLAVE_STATE_OK = 1;
inline constexpr int32_t SLAVE_STATE_DIAG = 2;
inline constexpr int32_t SLAVE_STATE_NO_DATA = 3;

// "\r\n" then "%02X " per byte, eight to a line, each line ended by "\r\n";
// empty for no bytes.
std::string FormatHexDump(std::span<const uint8_t> bytes);

// What the diagnosis text is made from, so that it can be formatted (and
// tested) without a running monitor.
struct SlaveDiagInput {
  uint32_t stationAddress = 0;
  std::string name;
  bool dpv1 = false;                     // slave DPV1_Activated and its GSD's DPV1_SLAVE
  const GsdLibraryEntry* gsd = nullptr;  // texts of unit and channel diagnosis; may be null
  SlaveDiagEntry entry;
  MonitorSummary summary;
};

struct SlaveDiagResult {
  int32_t result = 1;  // 1, -8 or -10
  int32_t state = SLAVE_STATE_FAULT;
  bool hasText = false;  // the text is to be written
  std::string text;
};

// Whether a station's last diagnosis lets it exchange data with the master.
// One that reports no diagnosis does. One whose standard bytes say that it is
// absent or not ready, refuses its parameters or configuration, answers
// wrongly, asks to be parameterised, is deactivated, is held by another
// master or by none (master address 255) does not, whatever the images hold
// at its addresses.
bool ExchangesData(const SlaveDiagEntry& entry);

// The formatting once the path and the monitor's status have been checked.
SlaveDiagResult FormatSlaveDiagText(const SlaveDiagInput& input, int32_t mode);

// FormatSlaveDiag: the slave's state and text from the monitor's copies.
// Sets LastLinkStatus for -8 and -10.
SlaveDiagResult FormatSlaveDiag(OnlineEngine& engine, const SlaveRecord& slave, int32_t mode);

// PBCORE_GetSlaveDiag: -5 for a station that is not configured; an inactive
// slave gives state 3 and no text.
SlaveDiagResult GetSlaveDiag(OnlineEngine& engine, int32_t stationAddress, int32_t mode);

}  // namespace pb::online
