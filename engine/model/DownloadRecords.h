// The records of a configuration download: the 96-byte master record, each
// slave's database record, their frames and the chained configuration
// checksum. Pure building; ConfigDatabase.h files them, the download sends them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Mailbox.h"
#include "gsd/GsdKeywords.h"
#include "model/MasterParameterBlock.h"

namespace pb {

struct SlaveRecord;

// Room of a slave record.
inline constexpr size_t kMaxRecordUserPrmBytes = 245;
inline constexpr size_t kMaxRecordCfgBytes = 245;
inline constexpr size_t kMaxRecordAddressEntries = 244;

// What a slave's record takes from its GSD file.
struct SlaveGsdValues {
  uint32_t failSafe = 0;
  uint32_t dpv1DataTypes = 0;
  uint32_t dpv1Slave = 0;
  uint8_t maxDiagDataLen = 0;
  uint16_t c1ResponseTimeout = 0;
  bool freezeModeSupported = false;
  bool syncModeSupported = false;
  uint16_t identNumber = 0;
};

// What a slave's record takes from its master.
struct SlaveRecordContext {
  uint8_t wordAddressMode = 0;  // WordAddr_Mode of the master's block
  uint16_t minTsdr = 0;         // MinTSDR of the master's block (low byte used)
  uint32_t watchdogCount = 0;   // the master's watchdog count w (units of 10 ms)
  // A record past its room built whole all the same (`why` still says
  // so): for the CRC of a stand-in alone, which tells whether what the
  // records hold changed; never sent.
  bool pastTheRoom = false;
};

// One input or output entry of the address block.
struct AddressEntry {
  uint32_t byteCount = 0;
  uint32_t byteAddress = 0;
  uint32_t entriesOfModule = 0;  // entries the entry's module added in this direction
};

struct SlaveDownloadRecord {
  uint16_t recordLength = 0;    // the length field: pad bytes not counted
  std::vector<uint8_t> packed;  // what is sent, pad bytes included
};

// The two one-byte watchdog factors of a watchdog count: {factor 1, factor 2}.
std::array<uint8_t, 2> WatchdogFactors(uint32_t watchdogCount);

// The address written for entry j of one direction, by the master's
// addressing mode. Word addressing follows the module's own rule: a module
// with a single entry gives its byte address / 2; otherwise the addresses run
// on from the previous entry.
std::vector<uint16_t> RecordAddresses(const std::vector<AddressEntry>& entries, uint8_t wordAddressMode);

// What a slave's record holds of its room: the parameter and configuration
// bytes of the station and its modules, and the entries of its address
// block, one per identifier that carries data of the direction.
struct SlaveRecordUse {
  size_t parameterBytes = 0;
  size_t cfgBytes = 0;
  size_t inputEntries = 0;
  size_t outputEntries = 0;
  bool Fits() const {
    return parameterBytes <= kMaxRecordUserPrmBytes && cfgBytes <= kMaxRecordCfgBytes &&
           inputEntries <= kMaxRecordAddressEntries && outputEntries <= kMaxRecordAddressEntries;
  }
};
SlaveRecordUse SlaveRecordUseOf(const SlaveRecord& slave);

// Builds a slave's record. nullopt (with `why` set) when the slave's data
// exceeds the room of the record (SlaveRecordUse::Fits), unless the context
// asks for it past the room.
std::optional<SlaveDownloadRecord> BuildSlaveRecord(const SlaveRecord& slave, const SlaveGsdValues& gsd,
                                                    const SlaveRecordContext& context, std::string& why);

// The frames of one slave record, as they are sent (and filed in the database
// file): at most 256 data bytes each.
std::vector<MailboxMessage> SlaveRecordFrames(uint32_t stationAddress, std::span<const uint8_t> packed);

// The master record mail.
MailboxMessage MasterRecordMail(const std::array<uint8_t, kMasterParameterBlockSize>& record);

// The configuration checksum: CRC-32/BZIP2 of the master record, then chained
// over each slave's packed record and its station address.
class ConfigChecksum {
 public:
  explicit ConfigChecksum(std::span<const uint8_t> masterRecord);
  void AddSlave(std::span<const uint8_t> packed, uint8_t stationAddress);
  uint32_t Value() const { return value_; }

 private:
  void Chain(std::span<const uint8_t> bytes);
  uint32_t value_;
};

}  // namespace pb
