// The mailbox message the engine exchanges with the master module, and the
// codes of every command family the engine sends or answers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "qvmlink.h"

namespace pb {

// Message families (low bits of iInfo) and the two flag bits.
inline constexpr uint16_t kFamilyModule = 0x0001;
inline constexpr uint16_t kFamilyFieldbus = 0x0002;
inline constexpr uint16_t kFamilyMemory = 0x0003;
inline constexpr uint16_t kFamilyRestart = 0x0005;
inline constexpr uint16_t kInfoRequest = 0x4000;
inline constexpr uint16_t kInfoFault = 0x8000;

// The fieldbus application's refusal and the reasons the engine tells apart
// (in aiExtended[7] of the answer).
inline constexpr uint16_t kInfoApplicationRefusal = 0x8F02;
inline constexpr uint16_t kRefusalBusy = 0x00FF;
inline constexpr uint16_t kRefusalOperation = 0x0004;
inline constexpr uint16_t kRefusalDatabaseDownload = 0x0002;

// Module commands (family 1).
inline constexpr uint16_t kCmdStartInit = 0x0001;
inline constexpr uint16_t kCmdFerrixInit = 0x0002;
inline constexpr uint16_t kCmdEndInit = 0x0003;
// Fieldbus init and application commands (family 2).
inline constexpr uint16_t kCmdFbInit = 0x0001;
inline constexpr uint16_t kCmdSetOperationMode = 0x0002;
inline constexpr uint16_t kCmdGetSlaveDiag = 0x0004;
inline constexpr uint16_t kCmdGetSlaveConfig = 0x0005;
inline constexpr uint16_t kCmdSetSlaveAddress = 0x0006;
inline constexpr uint16_t kCmdGetMasterDiag = 0x0008;
inline constexpr uint16_t kCmdStartDatabaseDownload = 0x0010;
inline constexpr uint16_t kCmdEndDatabaseDownload = 0x0011;
inline constexpr uint16_t kCmdMasterRecordDownload = 0x0012;
inline constexpr uint16_t kCmdSlaveRecordDownload = 0x0014;
inline constexpr uint16_t kCmdDeleteDatabase = 0x0016;
inline constexpr uint16_t kCmdGetDatabaseInfo = 0x0017;
inline constexpr uint16_t kCmdGetLiveList = 0x0018;
inline constexpr uint16_t kCmdMsac1Read = 0x0020;
inline constexpr uint16_t kCmdMsac1Write = 0x0021;
inline constexpr uint16_t kCmdAlarmIndication = 0x0022;
inline constexpr uint16_t kCmdAlarmConfirmation = 0x0023;
// Memory-area commands (family 3).
inline constexpr uint16_t kCmdReadIoOut = 0x0005;
inline constexpr uint16_t kCmdWriteIoOut = 0x0006;
inline constexpr uint16_t kCmdReadIoIn = 0x0008;
inline constexpr uint16_t kCmdReadFbOut = 0x000A;
inline constexpr uint16_t kCmdReadControl = 0x000B;
// Module restart (family 5).
inline constexpr uint16_t kCmdModuleRestart = 0x0001;

// Operation modes: the request word of FB_APPL_SET_OPERATION_MODE and the
// master's operation-mode byte at offset 0x30 of the fieldbus area.
inline constexpr uint16_t kModeRequestStop = 0x4000;
inline constexpr uint16_t kModeRequestOperate = 0xC000;
inline constexpr uint8_t kModeByteOperate = 0xC0;
inline constexpr uint8_t kModeByteClear = 0x80;
inline constexpr uint8_t kModeByteStop = 0x40;

// One entry of the command table: what the engine puts into iInfo and
// iCommand and the name it logs.
struct CommandInfo {
  uint16_t info;
  uint16_t command;
  std::string_view name;
};

// Every command of the engine's families, in the order of the families.
std::span<const CommandInfo> CommandTable();
// The name of a request's command, or an empty view when the table lacks it.
std::string_view CommandName(uint16_t info, uint16_t command);

// One message, its header words in host order. On the wire every 16-bit word
// is little-endian; multi-byte values inside abyData are big-endian and are
// converted by whoever builds or reads them.
struct MailboxMessage {
  uint16_t iId = 0;
  uint16_t iInfo = 0;
  uint16_t iCommand = 0;
  uint16_t iDataSize = 0;
  uint16_t iFrameTotal = 0;
  uint16_t iFrameIndex = 0;
  uint16_t iOffsetHi = 0;
  uint16_t iOffsetLo = 0;
  std::array<uint16_t, 8> aiExtended{};
  std::array<uint8_t, QVS_MAILBOX_DATA_SIZE> abyData{};

  QvsMailbox ToWire() const;
  static MailboxMessage FromWire(const QvsMailbox& wire);

  // The valid data bytes (iDataSize, at most 256).
  std::span<const uint8_t> Data() const;
  void SetData(std::span<const uint8_t> bytes);

  bool IsFault() const { return (iInfo & kInfoFault) != 0; }
  bool IsRefusal(uint16_t reason) const { return iInfo == kInfoApplicationRefusal && aiExtended[7] == reason; }
};

// A request as the engine builds every one: zeroed, iId 1, the request bit set,
// one frame.
MailboxMessage MakeRequest(uint16_t family, uint16_t command);

// A read of `length` bytes at `offset` of one of the module's memory areas
// (the memory family's read commands).
MailboxMessage MemoryReadRequest(uint16_t command, uint16_t offset, uint16_t length);

// The fieldbus application's request for a station's diagnosis.
MailboxMessage SlaveDiagRequest(uint32_t stationAddress);

// The fieldbus application's request for an operation mode (kModeRequest...).
MailboxMessage OperationModeRequest(uint16_t mode);

// Big-endian helpers for the records inside abyData.
inline void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  PutBe16(p, static_cast<uint16_t>(v >> 16));
  PutBe16(p + 2, static_cast<uint16_t>(v));
}
inline uint16_t GetBe16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{GetBe16(p)} << 16) | GetBe16(p + 2);
}

}  // namespace pb
