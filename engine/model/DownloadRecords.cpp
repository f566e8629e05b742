/*
 * Turns a slave and its modules into the big-endian byte record a download sends, cuts such
 * records into mails and chains the configuration checksum. BuildSlaveRecord walks the global
 * module and then the slave's modules, gathers parameter bytes, configuration bytes and address
 * entries, checks them against the record's room and writes the blocks in turn. SlaveRecordUseOf
 * counts by the same walk, so the two must change together. A ConfigChecksum starts from the
 * master record and depends on the order in which slaves are added.
 */
#include "model/DownloadRecords.h"

#include <algorithm>
#include <cstdio>

#include "core/Crc32.h"
#include "model/SlaveRecord.h"

namespace pb {

namespace {

void PutBe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// The pad byte goes into the packed bytes but not into the block's length field. A length of 13 is
// followed by one zero, a length of 12 by none, so the next block starts at an even offset.
void PadToEven(std::vector<uint8_t>& out, size_t blockLength) {
  if (blockLength % 2 != 0) out.push_back(0);
}

// Walks the identifiers of one module and appends its input and output
// entries. The entries' addresses count on from the module's start addresses.
void AddModuleEntries(const ModuleRecord& module, std::vector<AddressEntry>& inputs,
                      std::vector<AddressEntry>& outputs) {
  const size_t firstInput = inputs.size();
  const size_t firstOutput = outputs.size();
  uint32_t inputSoFar = 0;
  uint32_t outputSoFar = 0;
  int32_t index = 0;
  for (;;) {
    uint32_t in = 0;
    uint32_t out = 0;
    const int32_t next = module.DecodeCfgIdentifier(index, in, out);
    // A result of zero or less ends the walk, and the byte counts of that last call are not used.
    if (next <= 0) break;
    if (in > 0) {
      // Two identifiers of 2 and 4 input bytes in a module at address 10 give entries at 10 and
      // 12.
      inputs.push_back({in, static_cast<uint32_t>(module.InputDPRAddress) + inputSoFar, 0});
      inputSoFar += in;
    }
    if (out > 0) {
      outputs.push_back({out, static_cast<uint32_t>(module.OutputDPRAddress) + outputSoFar, 0});
      outputSoFar += out;
    }
    index = next;
  }
  // The number of entries is known only after the module's last identifier. Starting at firstInput
  // leaves the entries of earlier modules untouched.
  for (size_t i = firstInput; i < inputs.size(); ++i)
    inputs[i].entriesOfModule = static_cast<uint32_t>(inputs.size() - firstInput);
  for (size_t i = firstOutput; i < outputs.size(); ++i)
    outputs[i].entriesOfModule = static_cast<uint32_t>(outputs.size() - firstOutput);
}

}  // namespace

// The second factor is chosen just large enough for the first to stay below 256. The division
// truncates, so the product can fall short of the count: 700 gives 233 and 3, which is 699. Both
// factors fit a byte up to a count of 65279.
std::array<uint8_t, 2> WatchdogFactors(uint32_t watchdogCount) {
  const uint32_t f2 = watchdogCount / 256 + 1;
  const uint32_t f1 = watchdogCount / f2;
  return {static_cast<uint8_t>(f1), static_cast<uint8_t>(f2)};
}

// The list holds one direction of the whole station, so in word mode the entry before may belong
// to another module and the order of entries matters. A module's single entry at byte address 10
// becomes word 5.
std::vector<uint16_t> RecordAddresses(const std::vector<AddressEntry>& entries, uint8_t wordAddressMode) {
  std::vector<uint16_t> addresses;
  addresses.reserve(entries.size());
  for (size_t j = 0; j < entries.size(); ++j) {
    const AddressEntry& e = entries[j];
    uint32_t address = e.byteAddress;
    if (wordAddressMode != 0) {
      if (e.entriesOfModule == 1)
        address = e.byteAddress / 2;
      else if (j == 0)
        address = 0;
      else
        address = addresses[j - 1] + (e.byteCount - 1) / 2 + 1;
    }
    addresses.push_back(static_cast<uint16_t>(address));
  }
  return addresses;
}

SlaveRecordUse SlaveRecordUseOf(const SlaveRecord& slave) {
  SlaveRecordUse use;
  std::vector<AddressEntry> inputs;
  std::vector<AddressEntry> outputs;
  const auto count = [&](const ModuleRecord& module) {
    use.parameterBytes += module.m_FinalUserPrmData.size();
    use.cfgBytes += module.CfgData.size();
    AddModuleEntries(module, inputs, outputs);
  };
  count(slave.GlobalModule);
  for (const ModuleRecord& module : slave.Modules) count(module);
  use.inputEntries = inputs.size();
  use.outputEntries = outputs.size();
  return use;
}

std::optional<SlaveDownloadRecord> BuildSlaveRecord(const SlaveRecord& slave, const SlaveGsdValues& gsd,
                                                    const SlaveRecordContext& context, std::string& why) {
  std::vector<uint8_t> userPrm;
  std::vector<uint8_t> cfg;
  std::vector<AddressEntry> inputs;
  std::vector<AddressEntry> outputs;
  uint32_t totalIn = 0;
  uint32_t totalOut = 0;
  auto walk = [&](const ModuleRecord& module) {
    userPrm.insert(userPrm.end(), module.m_FinalUserPrmData.begin(), module.m_FinalUserPrmData.end());
    cfg.insert(cfg.end(), module.CfgData.begin(), module.CfgData.end());
    AddModuleEntries(module, inputs, outputs);
    totalIn += module.InputBytes;
    totalOut += module.OutputBytes;
  };
  // The global module goes first, which puts its bytes and entries ahead of those of the modules
  // in each block.
  walk(slave.GlobalModule);
  for (const ModuleRecord& module : slave.Modules) walk(module);

  char buf[160];
  // The room the rules hold every station to (StationRecordRules.h), counted alike.
  if (!SlaveRecordUse{userPrm.size(), cfg.size(), inputs.size(), outputs.size()}.Fits()) {
    std::snprintf(buf, sizeof buf,
                  "slave %u: %zu parameter bytes, %zu configuration bytes, %zu input and %zu output entries exceed "
                  "the download record",
                  slave.Address, userPrm.size(), cfg.size(), inputs.size(), outputs.size());
    why = buf;
    // The text in `why` is set in both cases, so success shows in the optional, not in an empty
    // text.
    if (!context.pastTheRoom) return std::nullopt;
  }

  const uint32_t prmLength = 9 + static_cast<uint32_t>(userPrm.size());
  const uint32_t cfgLength = 2 + static_cast<uint32_t>(cfg.size());
  const uint32_t addressLength = 4 + 2 * static_cast<uint32_t>(inputs.size() + outputs.size());

  SlaveDownloadRecord record;
  // The 24 are 16 header bytes, 6 bytes of the byte count block and 2 of the empty block. A slave
  // without parameters, configuration or entries gives 9 + 2 + 4 + 24 = 39, while packed holds 40,
  // because the parameter block is padded.
  record.recordLength = static_cast<uint16_t>(prmLength + cfgLength + addressLength + 24);
  std::vector<uint8_t>& p = record.packed;
  p.reserve(record.recordLength + 2);

  uint8_t flags = 0;
  if (slave.Active != 0) flags |= 0x80;
  if (gsd.failSafe == 1) flags |= 0x20;
  if (gsd.dpv1DataTypes == 1) flags |= 0x04;
  // Bits 0x08 and 0x02 need DPV1 switched on for the station, while 0x04 above follows the GSD
  // value alone.
  if (slave.DPV1_Activated == 1) {
    if (gsd.dpv1Slave == 1) flags |= 0x08;
    if (slave.Extra_Alarm_SAP_SAP51 == 1) flags |= 0x02;
  }
  PutBe16(p, record.recordLength);
  p.push_back(flags);
  p.push_back(0);
  p.push_back(gsd.maxDiagDataLen);
  p.push_back(0);
  p.push_back(static_cast<uint8_t>((slave.C1_Max_Data_Len + 4) % 256));
  p.push_back(static_cast<uint8_t>(slave.Diag_Update_Delay));
  p.push_back(CodeAlarmSequenceCount(slave.Alarm_Sequence_Mode_Count));
  p.push_back(0);
  PutBe16(p, gsd.c1ResponseTimeout);
  p.insert(p.end(), 4, 0);

  // Parameter block.
  PutBe16(p, prmLength);
  uint8_t stationStatus = 0;
  if (slave.WDogBit != 0) stationStatus |= 0x08;
  // The freeze and sync bits follow what the GSD file supports; the watchdog bit follows the
  // station's own setting. The watchdog factors are written even when that bit is off.
  if (gsd.freezeModeSupported) stationStatus |= 0x10;
  if (gsd.syncModeSupported) stationStatus |= 0x20;
  p.push_back(stationStatus);
  const auto factors = WatchdogFactors(context.watchdogCount);
  p.push_back(factors[0]);
  p.push_back(factors[1]);
  p.push_back(static_cast<uint8_t>(context.minTsdr & 0xFF));
  PutBe16(p, gsd.identNumber);
  p.push_back(slave.Group_Ident);
  p.insert(p.end(), userPrm.begin(), userPrm.end());
  PadToEven(p, prmLength);

  // Configuration block.
  PutBe16(p, cfgLength);
  p.insert(p.end(), cfg.begin(), cfg.end());
  PadToEven(p, cfgLength);

  // Address block.
  PutBe16(p, addressLength);
  // The room check keeps each entry count at 244 or less, so it fits one byte. A record built past
  // the room may wrap here.
  p.push_back(static_cast<uint8_t>(inputs.size()));
  p.push_back(static_cast<uint8_t>(outputs.size()));
  for (uint16_t a : RecordAddresses(inputs, context.wordAddressMode)) PutBe16(p, a);
  for (uint16_t a : RecordAddresses(outputs, context.wordAddressMode)) PutBe16(p, a);

  // Byte counts, then an empty block.
  PutBe16(p, 6);
  // Outputs come before inputs here, the reverse of the address block, and each total is kept
  // modulo 256: 300 bytes are written as 44.
  p.push_back(static_cast<uint8_t>(totalOut % 256));
  p.push_back(static_cast<uint8_t>(totalIn % 256));
  PutBe16(p, 0);
  PutBe16(p, 2);
  return record;
}

// Each frame carries the station address and its own number, counted from 1, in one word and the
// padded total size in the other. For station 5 and 600 bytes there are three frames with 256, 256
// and 88 bytes, first words 1281 to 1283 and second word 768. An empty record gives no frames.
std::vector<MailboxMessage> SlaveRecordFrames(uint32_t stationAddress, std::span<const uint8_t> packed) {
  std::vector<MailboxMessage> frames;
  const size_t total = packed.size() / 256 + (packed.size() % 256 != 0 ? 1 : 0);
  // One mail per slave: bytes past a short last frame keep what the frame
  // before it left there.
  MailboxMessage mail = MakeRequest(kFamilyFieldbus, kCmdSlaveRecordDownload);
  mail.aiExtended[1] = static_cast<uint16_t>(total * 256);
  for (size_t f = 1; f <= total; ++f) {
    const size_t from = (f - 1) * 256;
    const size_t n = std::min<size_t>(256, packed.size() - from);
    mail.aiExtended[0] = static_cast<uint16_t>(stationAddress * 256 + f);
    std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(from), n, mail.abyData.begin());
    mail.iDataSize = static_cast<uint16_t>(n);
    frames.push_back(mail);
  }
  return frames;
}

MailboxMessage MasterRecordMail(const std::array<uint8_t, kMasterParameterBlockSize>& record) {
  MailboxMessage mail = MakeRequest(kFamilyFieldbus, kCmdMasterRecordDownload);
  mail.SetData(record);
  return mail;
}

ConfigChecksum::ConfigChecksum(std::span<const uint8_t> masterRecord) : value_(Crc32(masterRecord)) {}

void ConfigChecksum::Chain(std::span<const uint8_t> bytes) {
  // The register continues from the previous checksum as it stands (not
  // inverted back), and the result is inverted again.
  value_ = ~Crc32Update(value_, bytes);
}

// The record goes in with its pad bytes and the address follows as one byte, so the same record at
// another station address changes the checksum.
void ConfigChecksum::AddSlave(std::span<const uint8_t> packed, uint8_t stationAddress) {
  Chain(packed);
  const uint8_t address[1] = {stationAddress};
  Chain(address);
}

}  // namespace pb
