/*
 * Turns the stored diagnosis of one DP slave into a state code and, unless the caller asks for the
 * state alone, readable text. Control runs from the station lookup through the checks on the path
 * and the monitor's status to a formatter that works purely on the gathered input structure, so
 * the engine is not touched while text is built. The formatter keeps a heading and a body apart,
 * because later bytes of the diagnosis can replace the heading while the body keeps growing.
 * Extended data is first split into blocks and decoded once the lengths add up. A separate check
 * judges from the same standard bytes whether the slave can exchange data.
 */
#include "online/SlaveDiag.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Format.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdLibraryEntry.h"
#include "model/GsdAccess.h"
#include "model/Slaves.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Whole: a line names the slave, and its name may be of any length.
  va_list args;
  va_start(args, format);
  std::string text = FormattedText(format, args);
  va_end(args);
  return text;
}

// Ends a text that has no line ending of its own; the entries of kStandardBits and kModuleStatus
// already carry "\r\n" and are appended directly.
std::string Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return line;
}

struct StandardBit {
  int byte;  // 1-based
  int bit;
  const char* line;
  // A set bit with this flag ends the text after the ident number, so the extended part is not
  // decoded.
  bool notOk;
};

// Table order is output order. Bit 1.0 stands last among the bits of byte 1, so lines for its
// other set bits are already in the body when bit 1.0 ends the decoding. Bits without a row, such
// as 2.6 and 2.2, add no line.
constexpr StandardBit kStandardBits[] = {
    {1, 7, "Bit 1.7: Master_Lock\r\n", false},
    {1, 6, "Bit 1.6: Prm_Fault\r\n", true},
    {1, 5, "Bit 1.5: Invalid_Slave_Response\r\n", true},
    {1, 4, "Bit 1.4: Not_Supported\r\n", false},
    {1, 3, "Bit 1.3: Ext_Diag\r\n", false},
    {1, 2, "Bit 1.2: Cfg_Fault\r\n", true},
    {1, 1, "Bit 1.1: Station_Not_Ready\r\n", false},
    {1, 0, "Bit 1.0: Station_Not_Existent\r\n", false},
    {2, 7, "Bit 2.7: Deactivated\r\n", false},
    {2, 5, "Bit 2.5: Sync_Mode\r\n", false},
    {2, 4, "Bit 2.4: Freeze_Mode\r\n", false},
    {2, 3, "Bit 2.3: WD_On\r\n", false},
    {2, 1, "Bit 2.1: Stat_Diag\r\n", false},
    {2, 0, "Bit 2.0: Prm_Req\r\n", true},
    {3, 7, "Bit 3.7: Ext_Diag_Overflow\r\n", false},
};

const char* StatusTypeText(uint8_t type) {
  if (type == 1) return "   Status_Message";
  if (type == 2) return "   Modul_status";
  if (type >= 32 && type <= 126) return "   manufacturer-specific";
  return "   reserved";
}

constexpr const char* kStatusSpecifier[] = {"no further differentiation", "Status appears", "Status disappears",
                                            "reserved"};
// Covers types 0 to 6; the index must be checked before use, since the type field can hold up to
// 127.
constexpr const char* kAlarmTypes[] = {"   reserved",   "   diagnostic alarm", "   process alarm", "   pull alarm",
                                       "   plug alarm", "   status alarm",     "   update alarm"};
constexpr const char* kAlarmSpecifier[] = {"no further differentiation", "error occures and failure stays",
                                           "error disappears and failure expires",
                                           "error disappears but failure stays"};
constexpr const char* kModuleStatus[] = {"data valid\r\n", "data invalid\r\n", "data invalid//wrong module\r\n",
                                         "data invalid//no module\r\n"};
constexpr const char* kChannelType[] = {"res", "inp", "out", "i-o"};
constexpr const char* kChannelSize[] = {"res  ", "bit  ", "2 bit", "4 bit", "byte ", "word ", "2wrd ", "res  "};
// Sixteen entries for codes 0 to 15. The field has five bits, so 16 to 31 must be handled apart
// from this table.
constexpr const char* kChannelError[] = {"reserved",
                                         "short circuit",
                                         "undervoltage",
                                         "overvoltage",
                                         "overload",
                                         "overtemperature",
                                         "line is broken",
                                         "upper limit exceeded",
                                         "lower limit exceeded",
                                         "error",
                                         "reserved",
                                         "reserved",
                                         "reserved",
                                         "reserved",
                                         "reserved",
                                         "reserved"};

// The unit-diagnosis texts of the GSD file for the data bytes, whose first
// bit has the number `firstBit`. An area is shown at the byte that holds its
// first bit; one that runs on into the next byte takes its bits from there.
std::string GsdUnitTexts(const GsdLibraryEntry* gsd, std::span<const uint8_t> data, int32_t firstBit) {
  std::string out;
  if (gsd == nullptr) return out;
  // Reads a bit by its GSD number. Numbers outside the data give 0, so an area that runs past the
  // last byte is completed with clear bits.
  auto bitAt = [&](int32_t n) -> uint32_t {
    const int32_t k = n - firstBit;
    if (k < 0 || static_cast<size_t>(k / 8) >= data.size()) return 0;
    return (data[static_cast<size_t>(k / 8)] >> (k % 8)) & 1u;
  };
  for (size_t i = 0; i < data.size(); ++i) {
    // Number of this byte's lowest bit: with firstBit 24, the second byte covers bits 32 to 39.
    const int32_t f = firstBit + static_cast<int32_t>(8 * i);
    for (int j = 0; j < 8; ++j) {
      if (((data[i] >> j) & 1) == 0) continue;
      const auto n = static_cast<size_t>(f + j);
      if (n < gsd->UnitDiagBitTexts.size() && !gsd->UnitDiagBitTexts[n].empty()) out += Line(gsd->UnitDiagBitTexts[n]);
    }
    for (const UnitDiagArea& area : gsd->UnitDiagAreas) {
      // Stopping here relies on UnitDiagAreas being in ascending order of FirstBit.
      if (area.FirstBit > f + 7) break;
      if (area.LastBit < f || area.FirstBit < f) continue;
      // The cap at 32 keeps the shift below within the width of uint32_t.
      const int32_t width = std::min<int32_t>(area.LastBit - area.FirstBit + 1, 32);
      uint32_t value = 0;
      // The area's first bit becomes the lowest bit of the value. With firstBit 24, data 50 01 and
      // an area from 28 to 33, bits 28, 30 and 32 are set, which gives 1 + 4 + 16 = 21.
      for (int32_t b = 0; b < width; ++b) value |= bitAt(area.FirstBit + b) << b;
      // Zero is looked up like other values, so an area with all bits clear can still produce a
      // line.
      if (value < area.Texts.size() && !area.Texts[value].empty()) out += Line(area.Texts[value]);
    }
  }
  return out;
}

// One device-related block (header byte included).
std::string DeviceBlock(const SlaveDiagInput& in, std::span<const uint8_t> block, int32_t mode) {
  std::string b;
  if (mode != SLAVE_DIAG_SUMMARY) b += "\r\ndevice related diagnostic data:\r\n";
  // A header byte alone carries no diagnosis; the message appears in summary mode too.
  if (block.size() < 2) return b + "\r\ninvalid device related diagnostic data\r\n";
  if (mode != SLAVE_DIAG_SUMMARY) b += FormatHexDump(block);
  if (in.dpv1) {
    // A block too short for type, slot and specifier reads the missing bytes as 0.
    auto at = [&](size_t i) -> uint8_t { return i < block.size() ? block[i] : 0; };
    const uint8_t t = at(1);
    const uint8_t type = t & 0x7F;
    // The top bit of the second byte separates a status block from an alarm block; the lower seven
    // bits are the type.
    if (t & 0x80) {
      b += Line("Status_Type (DPV1)");
      b += Line(StatusTypeText(type));
      b += Format("Slot number : %d\r\n", at(2));
      b += Line(kStatusSpecifier[at(3) & 3]);
      if (type == 2) {
        // Each byte after the first four holds four modules, two bits each, lowest bits first. If
        // block[4] is 0x0C, module 2 has the value 3, "no module", and modules 1, 3 and 4 have
        // valid data.
        for (size_t i = 4; i < block.size(); ++i)
          for (int p = 0; p < 4; ++p)
            b += Format("Modul_Status %d : ", static_cast<int>(4 * (i - 4) + static_cast<size_t>(p) + 1)) +
                 kModuleStatus[(block[i] >> (2 * p)) & 3];
      }
      // Bit numbers count from the byte after the header, so block[4] starts at 3 * 8 = 24. The
      // branch without DPV1 starts at block[1] and therefore at 0.
      if (block.size() > 4) b += GsdUnitTexts(in.gsd, block.subspan(4), 24);
    } else {
      b += Line("Alarm_Type (DPV1)");
      if (type <= 6) {
        b += Line(kAlarmTypes[type]);
        b += Format("Slot number : %d\r\n", at(2));
      }
      // The fourth byte packs three fields: bits 0 and 1 the specifier, bit 2 the acknowledge,
      // bits 3 to 7 the sequence number. 0x15 gives specifier 1, acknowledge needed and sequence
      // 2.
      b += Line(kAlarmSpecifier[at(3) & 3]);
      b += Line((at(3) & 0x04) ? "need a acknowledge" : "need no acknowledge");
      b += Format("Sequence number: %d\r\n", at(3) >> 3);
    }
  } else {
    b += GsdUnitTexts(in.gsd, block.subspan(1), 0);
  }
  return b + "\r\n";
}

// One bit per identifier byte, counted from 0 after the header: bit 3 of block[2] is reported as
// number 11.
std::string IdentifierBlock(std::span<const uint8_t> block, int32_t mode) {
  std::string out;
  if (mode != SLAVE_DIAG_SUMMARY) out += "identifier related diagnostic data: \r\n" + FormatHexDump(block);
  for (size_t i = 1; i < block.size(); ++i)
    for (int j = 0; j < 8; ++j)
      if ((block[i] >> j) & 1)
        out += Format("identifier byte %d has diagnostic\r\n", static_cast<int>(8 * (i - 1)) + j);
  return out;
}

// Needs the full three bytes. 82 41 26 gives module 03, "inp", channel 01, size "bit" and error 6,
// "line is broken".
std::string ChannelLine(const SlaveDiagInput& in, std::span<const uint8_t> block) {
  std::string line = Format("%02d       ", (block[0] & 0x3F) + 1);
  line += kChannelType[block[1] >> 6];
  line += Format("   %02d        ", block[1] & 0x3F);
  line += kChannelSize[block[2] >> 5];
  line += "  ";
  const uint8_t error = block[2] & 0x1F;
  // Codes from 16 up take the GSD's text, or the bare number when there is no GSD entry or its
  // text is empty.
  if (error < 16) {
    line += kChannelError[error];
  } else if (in.gsd != nullptr && error < in.gsd->ChannelDiagTexts.size() && !in.gsd->ChannelDiagTexts[error].empty()) {
    line += in.gsd->ChannelDiagTexts[error];
  } else {
    line += Format("man. spec:%02d", error);
  }
  return line + "\r\n";
}

}  // namespace

std::string FormatHexDump(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::string out = "\r\n";
  char item[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(item, sizeof item, "%02X ", bytes[i]);
    out += item;
    // One condition covers both a full line and the last byte, so a dump of exactly eight bytes
    // does not end in an extra blank line.
    if (i % 8 == 7 || i + 1 == bytes.size()) out += "\r\n";
  }
  return out;
}

// Checks go from general to particular: failed read, master state, first cycle, then the diagnosis
// bytes. Each early exit fixes the state as it stands at that point.
SlaveDiagResult FormatSlaveDiagText(const SlaveDiagInput& in, int32_t mode) {
  SlaveDiagResult r;
  const SlaveDiagEntry& e = in.entry;
  const int address = static_cast<int>(in.stationAddress);
  const char* name = in.name.c_str();
  // The heading starts as "not OK", so exits before a master address is seen keep it.
  std::string h = Format("(%d) %s not OK!\r\n\r\n", address, name);
  std::string b;
  // Captures by reference, so it uses the heading, body and state as they are when it is called.
  // In state-only mode it leaves hasText false.
  auto finish = [&]() {
    if (mode != SLAVE_DIAG_STATE_ONLY) {
      r.hasText = true;
      r.text = h + b;
    }
    return r;
  };

  if (e.AnswerInfo & 0x8000) {
    // Status 10 returns text with result 1, and the state stays at its default, fault. State-only
    // mode gives the communication error for it as well, since there is no text to explain the
    // failure.
    r.result = e.AnswerStatus == 10 ? 1 : PBCORE_ERR_COMMUNICATION;
    if (mode == SLAVE_DIAG_STATE_ONLY) {
      r.result = PBCORE_ERR_COMMUNICATION;
      return r;
    }
    std::string text = "Error occured in FB_APPL_GET_SLAVE_DIAG ..\r\n";
    switch (e.AnswerStatus) {
      case 1:
        text += "Address out of range.\r\n";
        break;
      case 10:
        text += "Failed to read diag from slave.\r\n";
        break;
      case 0xFF:
        text += "Module not initialised.\r\n";
        break;
      default:
        text += Format("Unknown Error Code: 0x%0X.\r\n", e.AnswerStatus);
    }
    r.hasText = true;
    r.text = std::move(text);
    return r;
  }
  if (in.summary.MasterState == kMasterOther) {
    b = "Master is not in operation mode\r\n";
    r.state = SLAVE_STATE_FAULT;
    return finish();
  }
  // Clear mode does not end the decoding; the line merely leads the body.
  if (in.summary.MasterState == kMasterClear) b = "Master is in CLEAR mode\r\n";
  if (in.summary.FirstCycleDone == 0) {
    r.state = SLAVE_STATE_NO_DATA;
    return finish();
  }
  // State-only mode can answer without the bytes. The text modes go on and decode what is stored,
  // even with HasDiag 0.
  if (e.HasDiag == 0 && mode == SLAVE_DIAG_STATE_ONLY) {
    r.state = SLAVE_STATE_OK;
    return r;
  }
  r.state = e.HasDiag == 1 ? SLAVE_STATE_DIAG : SLAVE_STATE_OK;
  // Just the low byte of the length counts: a length of 256 is treated as no data.
  const size_t n = e.DiagLength % 256;
  const auto& d = e.DiagData;
  if (n == 0) {
    b += "no Diagnostic-data found!\r\n";
    return finish();
  }
  bool notOk = false;
  for (const StandardBit& s : kStandardBits) {
    // The length test comes first, so a byte beyond a short diagnosis is not read.
    if (n < static_cast<size_t>(s.byte) || ((d[static_cast<size_t>(s.byte - 1)] >> s.bit) & 1) == 0) continue;
    // Station_Not_Existent overrides the state set above and ends the decoding; the remaining
    // bytes are not interpreted.
    if (s.byte == 1 && s.bit == 0) {
      r.state = SLAVE_STATE_FAULT;
      if (mode == SLAVE_DIAG_STATE_ONLY) return r;
      b += s.line;
      return finish();
    }
    b += s.line;
    notOk = notOk || s.notOk;
  }
  if (n >= 4) {
    // 255 means that no master holds the slave, so the "not OK" heading is kept at this point.
    if (d[3] == 0xFF) {
      b += "master address: ---\r\n";
    } else {
      if (n == 6 && mode == SLAVE_DIAG_STATE_ONLY) return r;
      // Six bytes are the standard part alone. With HasDiag 1 the slave signals a diagnosis but
      // gives no extended data, and the heading says so.
      h = (n == 6 && e.HasDiag == 1) ? Format("(%d) %s indicates diagnostic without diag data!\r\n\r\n", address, name)
                                     : Format("(%d) %s OK!\r\n\r\n", address, name);
      if (mode != SLAVE_DIAG_STATE_ONLY) b += Format("master address: %d\r\n", d[3]);
    }
  }
  // The ident number is bytes 5 and 6: a diagnosis of five bytes has none.
  if (n >= 6) b += Format("ident no.: 0x%04x\r\n", d[4] * 256 + d[5]);
  // Extended decoding starts at eight bytes; with seven, the single byte after the standard part
  // is not decoded.
  if (notOk || n <= 7) return finish();

  // Extended data makes the state "diagnostic" even when HasDiag is 0; the heading then reads "is
  // OK but has diagnostic".
  r.state = SLAVE_STATE_DIAG;
  h = Format("(%d) %s %shas diagnostic!\r\n\r\n", address, name, e.HasDiag == 1 ? "" : "is OK but ");
  if (mode == SLAVE_DIAG_STATE_ONLY) return r;
  const std::span<const uint8_t> ext(d.data() + 6, n - 6);
  if (mode != SLAVE_DIAG_SUMMARY) b += "\r\nextended diagnostic data: \r\n" + FormatHexDump(ext);

  // The blocks must exactly fill the extended part.
  struct Block {
    size_t at;
    size_t length;
    int kind;
  };
  std::vector<Block> blocks;
  size_t sum = 0;
  while (sum < ext.size()) {
    const uint8_t header = ext[sum];
    const int kind = header >> 6;
    size_t length = header & 0x3F;
    // A zero length would keep the loop from advancing. Breaking out leaves the sum short, so the
    // check after the loop reports the data as corrupt.
    if (kind == 3 || (kind != 2 && length == 0)) break;
    // In a channel block the low six bits are the module number, not a length, so the size is
    // fixed at three. For 42 01 80 41 26 the lengths are 2 and 3, which fill the five bytes.
    if (kind == 2) length = 3;
    blocks.push_back({sum, length, kind});
    sum += length;
  }
  // The sum may also overshoot when the last header claims more bytes than are left. Returning
  // here keeps the subspan calls below within range.
  if (sum != ext.size()) {
    b += "Extended diagnostic data corrupt !\r\n";
    return finish();
  }
  // Device blocks go straight into the body, while these two are collected and appended
  // afterwards. The text is thus grouped by kind, whatever the order of the blocks.
  std::string identifiers;
  std::string channels;
  for (const Block& block : blocks) {
    const auto bytes = ext.subspan(block.at, block.length);
    if (block.kind == 0) {
      b += DeviceBlock(in, bytes, mode);
    } else if (block.kind == 1) {
      identifiers += IdentifierBlock(bytes, mode);
    } else {
      // The heading and table header are written once, at the first channel block. The dump there
      // runs from that block to the end of the extended part, so blocks of other kinds behind it
      // are included.
      if (channels.empty()) {
        if (mode != SLAVE_DIAG_SUMMARY)
          channels += "\r\nchannel related diagnostic data: \r\n" + FormatHexDump(ext.subspan(block.at));
        channels += "module   typ   channel   size   error message\r\n" + std::string(50, '-') + "\r\n";
      }
      channels += ChannelLine(in, bytes);
    }
  }
  b += identifiers;
  b += channels;
  return finish();
}

bool ExchangesData(const SlaveDiagEntry& entry) {
  if (entry.HasDiag == 0) return true;
  const size_t n = entry.DiagLength % 256;
  const auto& d = entry.DiagData;
  // Byte 1: Station_Not_Existent, Station_Not_Ready, Cfg_Fault,
  // Invalid_Slave_Response, Prm_Fault, Master_Lock.
  constexpr uint8_t kNoExchange1 = 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x80;
  // Byte 2: Prm_Req, Deactivated.
  constexpr uint8_t kNoExchange2 = 0x01 | 0x80;
  // Each test needs its byte to be present, so a short diagnosis is judged on what it has, and an
  // empty one passes. Ext_Diag alone (0x08) is outside the mask and does not stop the exchange.
  if (n >= 1 && (d[0] & kNoExchange1) != 0) return false;
  if (n >= 2 && (d[1] & kNoExchange2) != 0) return false;
  if (n >= 4 && d[3] == 0xFF) return false;
  return true;
}

SlaveDiagResult FormatSlaveDiag(OnlineEngine& engine, const SlaveRecord& slave, int32_t mode) {
  SlaveDiagResult r;
  const uint32_t status = engine.online.monitor.monitorStatus;
  // The path is checked before the monitor's status, so without an open path the caller gets the
  // no-path error even if the status is also nonzero.
  if (engine.online.openPath.load() == nullptr) {
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    r.result = PBCORE_ERR_NO_PATH;
    return r;
  }
  // The monitor's copies are those of the module the open path leads to.
  if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) {
    r.result = refused;
    return r;
  }
  if (status != 0) {
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    r.result = PBCORE_ERR_COMMUNICATION;
    return r;
  }
  SlaveDiagInput in;
  in.stationAddress = slave.Address;
  in.name = slave.Name;
  GsdLibraryEntry* gsd = FindStationEntry(engine, slave.GSDFileName);
  // State-only mode uses no GSD texts, so the details are not read for it.
  if (gsd != nullptr && mode != SLAVE_DIAG_STATE_ONLY) ReadGsdDetails(engine, *gsd);
  in.gsd = gsd;
  // Both the project's setting and the GSD must say DPV1; otherwise device blocks are decoded as
  // plain unit diagnosis bits.
  in.dpv1 = slave.DPV1_Activated == 1 && gsd != nullptr && gsd->DPV1_SLAVE == 1;
  in.entry = ReadDiagEntry(engine, slave.Address);
  in.summary = ReadMonitorSummary(engine);
  r = FormatSlaveDiagText(in, mode);
  // The status is 0 by now, because other values returned above; a failed diagnosis read therefore
  // records link status 0.
  if (r.result == PBCORE_ERR_COMMUNICATION) engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
  return r;
}

SlaveDiagResult GetSlaveDiag(OnlineEngine& engine, int32_t stationAddress, int32_t mode) {
  SlaveDiagResult r;
  if (mode < SLAVE_DIAG_DETAILED || mode > SLAVE_DIAG_SUMMARY) {
    engine.error.SetText("PBCORE_GetSlaveDiag: mode " + std::to_string(mode) +
                         " is unknown (0 detailed, 1 state only, 2 summary)");
    r.result = PBCORE_ERR_GENERAL;
    return r;
  }
  // A station that is not configured is refused rather than reported as
  // whatever slave was current before. Reading a station's diagnosis does not
  // make it the current slave.
  const SlaveRecord* slave = SlaveAtAddress(engine, engine.project.CurrentMaster + 1, stationAddress);
  if (slave == nullptr) {
    engine.error.SetText("PBCORE_GetSlaveDiag: station " + std::to_string(stationAddress) +
                         " is not configured in master system " + std::to_string(engine.project.CurrentMaster + 1));
    r.result = PBCORE_ERR_NO_ELEMENT;
    return r;
  }
  // Answered before the path and the monitor are looked at, so an inactive slave gives result 1
  // even with no path open.
  if (slave->Active == 0) {
    r.state = SLAVE_STATE_NO_DATA;
    return r;
  }
  return FormatSlaveDiag(engine, *slave, mode);
}

}  // namespace pb::online
