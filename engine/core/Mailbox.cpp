/*
 * Builds the engine's request messages, converts messages to and from the byte layout of the link,
 * and names commands for the log. The request builders all start from MakeRequest and add only
 * their own extended words; SetData then fills in data where a command has some. ToWire and
 * FromWire mirror each other, so a change to one layout needs the same change in the other.
 */
#include "core/Mailbox.h"

#include <algorithm>

namespace pb {

namespace {

constexpr uint16_t Req(uint16_t family) {
  return static_cast<uint16_t>(family | kInfoRequest);
}

// Entries carry the request bit in info, so they match iInfo as MakeRequest sets it. Command codes
// repeat between families: 0x0005 is FB_APPL_GET_SLAVE_CONFIG in family 2 and EXTMEMCMD_RD_IO_OUT
// in family 3.
constexpr CommandInfo kCommands[] = {
    {Req(kFamilyModule), kCmdStartInit, "QVS_MB_COMMAND_START_INIT"},
    {Req(kFamilyModule), kCmdFerrixInit, "QVS_MB_COMMAND_FERRIX_INIT"},
    {Req(kFamilyModule), kCmdEndInit, "QVS_MB_COMMAND_END_INIT"},
    {Req(kFamilyFieldbus), kCmdFbInit, "FB_INIT"},
    {Req(kFamilyFieldbus), kCmdSetOperationMode, "FB_APPL_SET_OPERATION_MODE"},
    {Req(kFamilyFieldbus), kCmdGetSlaveDiag, "FB_APPL_GET_SLAVE_DIAG"},
    {Req(kFamilyFieldbus), kCmdGetSlaveConfig, "FB_APPL_GET_SLAVE_CONFIG"},
    {Req(kFamilyFieldbus), kCmdSetSlaveAddress, "FB_APPL_SET_SLAVE_ADDRESS"},
    {Req(kFamilyFieldbus), kCmdGetMasterDiag, "FB_APPL_GET_MASTER_DIAG"},
    {Req(kFamilyFieldbus), kCmdStartDatabaseDownload, "FB_APPL_START_DATABASE_DOWNLOAD"},
    {Req(kFamilyFieldbus), kCmdEndDatabaseDownload, "FB_APPL_END_DATABASE_DOWNLOAD"},
    {Req(kFamilyFieldbus), kCmdMasterRecordDownload, "FB_APPL_MASTER_RECORD_DOWNLOAD"},
    {Req(kFamilyFieldbus), kCmdSlaveRecordDownload, "FB_APPL_SLAVE_RECORD_DOWNLOAD"},
    {Req(kFamilyFieldbus), kCmdDeleteDatabase, "FB_APPL_DELETE_DATABASE"},
    {Req(kFamilyFieldbus), kCmdGetDatabaseInfo, "FB_APPL_GET_DATABASE_INFO"},
    {Req(kFamilyFieldbus), kCmdGetLiveList, "FB_APPL_GET_LIVE_LIST"},
    {Req(kFamilyFieldbus), kCmdMsac1Read, "FB_APPL_MSAC1_READ"},
    {Req(kFamilyFieldbus), kCmdMsac1Write, "FB_APPL_MSAC1_WRITE"},
    {Req(kFamilyFieldbus), kCmdAlarmIndication, "FB_QVM_MSAL1_ALARM_IND"},
    {Req(kFamilyFieldbus), kCmdAlarmConfirmation, "FB_QVM_MSAL1_ALARM_CON"},
    {Req(kFamilyMemory), kCmdReadIoOut, "EXTMEMCMD_RD_IO_OUT"},
    {Req(kFamilyMemory), kCmdWriteIoOut, "EXTMEMCMD_WR_IO_OUT"},
    {Req(kFamilyMemory), kCmdReadIoIn, "EXTMEMCMD_RD_IO_IN"},
    {Req(kFamilyMemory), kCmdReadFbOut, "EXTMEMCMD_RD_FB_OUT"},
    {Req(kFamilyMemory), kCmdReadControl, "EXTMEMCMD_RD_CTRL"},
    {Req(kFamilyRestart), kCmdModuleRestart, "MODULE_RESTART"},
};

// Bytes are put together by hand, so the result depends neither on the host's byte order nor on
// alignment; 02 40 reads as 0x4002.
uint16_t GetLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::span<const CommandInfo> CommandTable() {
  return kCommands;
}

std::string_view CommandName(uint16_t info, uint16_t command) {
  // Both words must match. An iInfo without the request bit, such as 0x0002, finds no name.
  for (const auto& c : kCommands)
    if (c.info == info && c.command == command) return c.name;
  return {};
}

QvsMailbox MailboxMessage::ToWire() const {
  QvsMailbox wire{};
  uint8_t* p = wire.bytes;
  // The order here is the wire order: bytes 0 to 15 hold these words, 16 to 31 the extended words,
  // and data starts at 32.
  const uint16_t header[8] = {iId, iInfo, iCommand, iDataSize, iFrameTotal, iFrameIndex, iOffsetHi, iOffsetLo};
  for (int i = 0; i < 8; ++i) PutLe16(p + 2 * i, header[i]);
  for (int i = 0; i < 8; ++i) PutLe16(p + 16 + 2 * i, aiExtended[static_cast<size_t>(i)]);
  // The whole array is copied whatever iDataSize says; receivers must go by the size word.
  std::copy(abyData.begin(), abyData.end(), p + 32);
  return wire;
}

MailboxMessage MailboxMessage::FromWire(const QvsMailbox& wire) {
  const uint8_t* p = wire.bytes;
  MailboxMessage m;
  m.iId = GetLe16(p);
  m.iInfo = GetLe16(p + 2);
  m.iCommand = GetLe16(p + 4);
  m.iDataSize = GetLe16(p + 6);
  m.iFrameTotal = GetLe16(p + 8);
  m.iFrameIndex = GetLe16(p + 10);
  m.iOffsetHi = GetLe16(p + 12);
  m.iOffsetLo = GetLe16(p + 14);
  for (int i = 0; i < 8; ++i) m.aiExtended[static_cast<size_t>(i)] = GetLe16(p + 16 + 2 * i);
  // Relies on QVS_MAILBOX_SIZE being at most 32 + QVS_MAILBOX_DATA_SIZE, as the copy has no other
  // bound.
  std::copy(p + 32, p + QVS_MAILBOX_SIZE, m.abyData.begin());
  return m;
}

std::span<const uint8_t> MailboxMessage::Data() const {
  // iDataSize may come straight from the wire, so it is capped to keep the span inside the array.
  return std::span<const uint8_t>(abyData.data(), std::min<size_t>(iDataSize, abyData.size()));
}

void MailboxMessage::SetData(std::span<const uint8_t> bytes) {
  // Longer input is cut without notice, and iDataSize then tells the caller how much was taken.
  const size_t n = std::min(bytes.size(), abyData.size());
  std::copy_n(bytes.begin(), n, abyData.begin());
  iDataSize = static_cast<uint16_t>(n);
}

MailboxMessage MakeRequest(uint16_t family, uint16_t command) {
  MailboxMessage m;
  m.iId = 1;
  m.iInfo = static_cast<uint16_t>(family | kInfoRequest);
  m.iCommand = command;
  m.iFrameTotal = 1;
  m.iFrameIndex = 1;
  return m;
}

MailboxMessage MemoryReadRequest(uint16_t command, uint16_t offset, uint16_t length) {
  MailboxMessage m = MakeRequest(kFamilyMemory, command);
  m.aiExtended[0] = offset;
  m.aiExtended[1] = length;
  return m;
}

MailboxMessage SlaveDiagRequest(uint32_t stationAddress) {
  MailboxMessage m = MakeRequest(kFamilyFieldbus, kCmdGetSlaveDiag);
  // The address goes into the high byte: station 5 gives 0x0500. The remainder keeps it within 0
  // to 127, so 130 is sent as station 2.
  m.aiExtended[0] = static_cast<uint16_t>((stationAddress % 128) << 8);
  return m;
}

MailboxMessage OperationModeRequest(uint16_t mode) {
  MailboxMessage m = MakeRequest(kFamilyFieldbus, kCmdSetOperationMode);
  m.aiExtended[0] = mode;
  return m;
}

}  // namespace pb
