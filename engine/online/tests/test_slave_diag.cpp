// The diagnosis of a station as state and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gsd/GsdLibraryEntry.h"
#include "online/SlaveDiag.h"
#include "pbcore.h"

namespace {

using namespace pb;
using namespace pb::online;

// Gives a station whose master operates and whose first cycle is done, so the result turns on the
// bytes and hasDiag unless a test changes a field afterwards. DiagLength is the count of the bytes
// given. The copy checks no bound, so the bytes must fit into DiagData. The GSD entry and the
// DP-V1 flag are not set here, so a test that calls Station again has to set them again.
SlaveDiagInput Station(std::vector<uint8_t> bytes, uint32_t hasDiag) {
  SlaveDiagInput in;
  in.stationAddress = 5;
  in.name = "Drive";
  in.summary.FirstCycleDone = 1;
  in.summary.MasterState = kMasterOperate;
  in.entry.HasDiag = hasDiag;
  in.entry.AnswerInfo = 0x0002;
  in.entry.DiagLength = static_cast<uint16_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), in.entry.DiagData.begin());
  return in;
}

// Puts the extended blocks behind six standard bytes. The default 0x08 in byte 1 is Ext_Diag (bit
// 1.3), 0x0C in byte 2 brings WD_On (bit 2.3), byte 4 is master address 2, and bytes 5 and 6 form
// ident number 0x806a, high byte first. The expected texts below rest on these values.
std::vector<uint8_t> WithExtended(std::vector<uint8_t> extended, uint8_t byte1 = 0x08) {
  std::vector<uint8_t> bytes = {byte1, 0x0C, 0x00, 0x02, 0x80, 0x6A};
  bytes.reserve(bytes.size() + extended.size());
  for (uint8_t b : extended) bytes.push_back(b);
  return bytes;
}

// Whether a station's last diagnosis lets it exchange data: the diagnosis
// state alone cannot tell (a station with a configuration fault reports
// diagnosis like one with a channel alarm).
TEST(SlaveDiag, DataExchangeFollowsTheStandardBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t hasDiag;
    bool exchanging;
  };
  // The exchange is ruled out by 0x01, 0x02, 0x04, 0x20, 0x40 or 0x80 in byte 1, by 0x01 or 0x80
  // in byte 2, or by master address 0xFF in byte 4. The first row carries both 0x04 and 0xFF and
  // still counts as exchanging, because its HasDiag is 0.
  const Case cases[] = {
      {"no diagnosis reported", {0x04, 0x05, 0x00, 0xFF, 0x0B, 0x10}, 0, true},
      {"exchanging, watchdog on", {0x00, 0x0C, 0x00, 0x01, 0x0B, 0x10}, 1, true},
      {"extended and static diagnosis", {0x08, 0x0E, 0x00, 0x01, 0x0B, 0x10, 0x03, 0x02, 0x40}, 1, true},
      {"not supported", {0x10, 0x0C, 0x00, 0x01, 0x0B, 0x10}, 1, true},
      {"no bytes read", {}, 1, true},
      {"absent", {0x01, 0x00, 0x00, 0xFF, 0x00, 0x00}, 1, false},
      {"not ready", {0x02, 0x05, 0x00, 0xFF, 0x0B, 0x10}, 1, false},
      {"cfg differs", {0x04, 0x05, 0x00, 0x01, 0x0B, 0x10}, 1, false},
      {"invalid response", {0x20, 0x0C, 0x00, 0x01, 0x0B, 0x10}, 1, false},
      {"ident differs", {0x40, 0x05, 0x00, 0xFF, 0x0B, 0x99}, 1, false},
      {"held by another master", {0x80, 0x0C, 0x00, 0x02, 0x0B, 0x10}, 1, false},
      {"asks for parameters", {0x00, 0x05, 0x00, 0x01, 0x0B, 0x10}, 1, false},
      {"deactivated", {0x00, 0x84, 0x00, 0x01, 0x0B, 0x10}, 1, false},
      {"held by no master", {0x00, 0x04, 0x00, 0xFF, 0x0B, 0x10}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExchangesData(Station(c.bytes, c.hasDiag).entry), c.exchanging);
  }
}

TEST(SlaveDiag, HexDumpIsEightBytesToALine) {
  EXPECT_EQ(FormatHexDump(std::vector<uint8_t>{}), "");
  EXPECT_EQ(FormatHexDump(std::vector<uint8_t>{0x01, 0x0A, 0xFF}), "\r\n01 0A FF \r\n");
  // Eight bytes fill the first line and the ninth opens a second. Every byte keeps its trailing
  // space, and one line break stands ahead of the whole dump.
  EXPECT_EQ(FormatHexDump(std::vector<uint8_t>(9, 0x11)), "\r\n11 11 11 11 11 11 11 11 \r\n11 \r\n");
}

TEST(SlaveDiag, StandardBytesWithoutDiagnosisAreAnOkStation) {
  // 0x0C sets bits 2 and 3 of byte 2, but the text names just bit 2.3.
  const SlaveDiagInput in = Station({0x00, 0x0C, 0x00, 0x02, 0x80, 0x6A}, 0);
  const SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.state, SLAVE_STATE_OK);
  EXPECT_EQ(r.text, "(5) Drive OK!\r\n\r\nBit 2.3: WD_On\r\nmaster address: 2\r\nident no.: 0x806a\r\n");
  const SlaveDiagResult stateOnly = FormatSlaveDiagText(in, SLAVE_DIAG_STATE_ONLY);
  EXPECT_EQ(stateOnly.state, SLAVE_STATE_OK);
  EXPECT_FALSE(stateOnly.hasText);

  // The same bytes with HasDiag set change the state to DIAG. The headline says "without diag
  // data" since nothing follows the six standard bytes. The 57 characters compared are the
  // headline (49), two line breaks (4) and "Bit " (4).
  const SlaveDiagResult reported = FormatSlaveDiagText(Station({0x00, 0x0C, 0x00, 0x02, 0x80, 0x6A}, 1), 0);
  EXPECT_EQ(reported.state, SLAVE_STATE_DIAG);
  EXPECT_EQ(reported.text.substr(0, 57), "(5) Drive indicates diagnostic without diag data!\r\n\r\nBit ");
}

// The ident number takes bytes 5 and 6. A diagnosis of five bytes has none,
// whatever the store holds after them.
TEST(SlaveDiag, FiveBytesGiveNoIdentNumber) {
  SlaveDiagInput in = Station({0x00, 0x0C, 0x00, 0x02, 0x80, 0x6A}, 0);
  // Station has already copied all six bytes, so 0x6A is still in the store; the shortened length
  // alone marks it as not part of the diagnosis.
  in.entry.DiagLength = 5;
  const SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text, "(5) Drive OK!\r\n\r\nBit 2.3: WD_On\r\nmaster address: 2\r\n");
}

TEST(SlaveDiag, AStationThatDoesNotExistIsFaultyInEveryMode) {
  for (int32_t mode : {SLAVE_DIAG_DETAILED, SLAVE_DIAG_STATE_ONLY, SLAVE_DIAG_SUMMARY}) {
    const SlaveDiagResult r = FormatSlaveDiagText(Station({0x01, 0x00, 0x00, 0xFF, 0x00, 0x00}, 1), mode);
    EXPECT_EQ(r.state, SLAVE_STATE_FAULT) << mode;
    EXPECT_EQ(r.result, 1);
    if (mode != SLAVE_DIAG_STATE_ONLY) {
      // The text ends after this bit: the master address and ident number are left out, unlike for
      // a station that exists.
      EXPECT_EQ(r.text, "(5) Drive not OK!\r\n\r\nBit 1.0: Station_Not_Existent\r\n");
    }
  }
}

TEST(SlaveDiag, MasterStatesAndTheFirstCycle) {
  SlaveDiagInput in = Station({0x00, 0x0C, 0x00, 0x02, 0x80, 0x6A}, 1);
  in.summary.FirstCycleDone = 0;
  SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  EXPECT_EQ(r.state, SLAVE_STATE_NO_DATA);
  // Before the first cycle is done the headline stands alone, although the entry holds six bytes
  // and HasDiag is 1.
  EXPECT_EQ(r.text, "(5) Drive not OK!\r\n\r\n");

  in.summary.FirstCycleDone = 1;
  in.summary.MasterState = kMasterClear;
  r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.state, SLAVE_STATE_DIAG);
  // Finding the text at position 0 makes this a check of the beginning: the CLEAR line comes
  // directly after the headline, and the state is still DIAG.
  EXPECT_EQ(r.text.find("(5) Drive indicates diagnostic without diag data!\r\n\r\nMaster is in CLEAR mode\r\n"), 0u);

  in.summary.MasterState = kMasterOther;
  r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.state, SLAVE_STATE_FAULT);
  // With any other master state the text stops here, and the standard bytes are not decoded.
  EXPECT_EQ(r.text, "(5) Drive not OK!\r\n\r\nMaster is not in operation mode\r\n");
}

TEST(SlaveDiag, RefusedDiagnosisRequests) {
  SlaveDiagInput in = Station({}, 1);
  in.entry.AnswerInfo = 0x8F02;
  in.entry.AnswerStatus = 10;
  SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.state, SLAVE_STATE_FAULT);
  EXPECT_EQ(r.text, "Error occured in FB_APPL_GET_SLAVE_DIAG ..\r\nFailed to read diag from slave.\r\n");
  // The same refusal is a result of 1 with a faulty state in detailed mode, but a communication
  // error when just the state is asked for.
  EXPECT_EQ(FormatSlaveDiagText(in, SLAVE_DIAG_STATE_ONLY).result, PBCORE_ERR_COMMUNICATION);

  const std::pair<uint16_t, const char*> others[] = {
      {1, "Address out of range.\r\n"}, {0xFF, "Module not initialised.\r\n"}, {0x1A, "Unknown Error Code: 0x1A.\r\n"}};
  // These statuses fail the call itself, yet the text is still filled in. A status without a text
  // of its own is shown as a hexadecimal number.
  for (const auto& [status, line] : others) {
    in.entry.AnswerStatus = status;
    r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
    EXPECT_EQ(r.result, PBCORE_ERR_COMMUNICATION);
    EXPECT_EQ(r.text, std::string("Error occured in FB_APPL_GET_SLAVE_DIAG ..\r\n") + line);
  }
}

TEST(SlaveDiag, FaultBitsStopTheExtendedDecoding) {
  // 0x04 replaces the default byte 1, so bit 1.2 is set and bit 1.3 is clear. Seven extended bytes
  // are present but must leave no trace in the text. HasDiag 0 keeps the state OK despite the
  // fault bit.
  const SlaveDiagResult r = FormatSlaveDiagText(Station(WithExtended({0x03, 0x02, 0x40, 0, 0, 0, 0}, 0x04), 0), 0);
  EXPECT_EQ(r.state, SLAVE_STATE_OK);
  EXPECT_NE(r.text.find("Bit 1.2: Cfg_Fault\r\n"), std::string::npos);
  EXPECT_EQ(r.text.find("extended"), std::string::npos);
}

TEST(SlaveDiag, DeviceBlockWithGsdTextsAndCorruptBlocks) {
  pb::GsdLibraryEntry gsd;
  // The index is the bit number, counted from the lowest bit of the first byte after the block's
  // header. In 03 22 02 the header gives a length of 3, itself included; 0x22 sets bits 1 and 5,
  // and 0x02 sets bit 9, so "Overheat" and "Fan" apply.
  gsd.UnitDiagBitTexts = {"", "Overheat", "", "", "", "", "", "", "", "Fan"};
  // Bits 4 and 5 are read together as a number: 0x22 holds binary 10 there, which is 2 and picks
  // "Halt". It is printed between the texts of bits 1 and 9.
  gsd.UnitDiagAreas.push_back({{"Idle", "Busy", "Halt"}, 4, 5});
  SlaveDiagInput in = Station(WithExtended({0x03, 0x22, 0x02}), 1);
  in.gsd = &gsd;
  SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_EQ(r.state, SLAVE_STATE_DIAG);
  EXPECT_EQ(r.text,
            "(5) Drive has diagnostic!\r\n\r\n"
            "Bit 1.3: Ext_Diag\r\nBit 2.3: WD_On\r\nmaster address: 2\r\nident no.: 0x806a\r\n"
            "\r\nextended diagnostic data: \r\n\r\n03 22 02 \r\n"
            "\r\ndevice related diagnostic data:\r\n\r\n03 22 02 \r\n"
            "Overheat\r\nHalt\r\nFan\r\n\r\n");
  r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  EXPECT_EQ(r.text,
            "(5) Drive has diagnostic!\r\n\r\n"
            "Bit 1.3: Ext_Diag\r\nBit 2.3: WD_On\r\nmaster address: 2\r\nident no.: 0x806a\r\n"
            "Overheat\r\nHalt\r\nFan\r\n\r\n");

  in = Station(WithExtended({0x04, 0x02, 0x40}), 0);
  // The header claims 4 bytes where 3 are left, which makes the block corrupt. HasDiag 0 together
  // with extended data gives the "is OK but" headline.
  r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  EXPECT_EQ(r.text.substr(0, 36), "(5) Drive is OK but has diagnostic!\r");
  EXPECT_NE(r.text.find("Extended diagnostic data corrupt !\r\n"), std::string::npos);
}

TEST(SlaveDiag, Dpv1StatusAndAlarmBlocks) {
  pb::GsdLibraryEntry gsd;
  gsd.UnitDiagBitTexts.resize(26);
  // The status data starts at the block's fifth byte, after three bytes of type, slot and
  // specifier, so its lowest bit is number 3 * 8 = 24. The value 0x03 sets bits 24 and 25.
  gsd.UnitDiagBitTexts[24] = "Supply low";
  gsd.UnitDiagBitTexts[25] = "Encoder lost";
  SlaveDiagInput in = Station(WithExtended({0x05, 0x81, 0x00, 0x01, 0x03}), 1);
  in.gsd = &gsd;
  in.dpv1 = true;
  SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  EXPECT_EQ(r.text.substr(r.text.find("Status_Type")),
            "Status_Type (DPV1)\r\n   Status_Message\r\nSlot number : 0\r\nStatus appears\r\n"
            "Supply low\r\nEncoder lost\r\n\r\n");

  in = Station(WithExtended({0x05, 0x82, 0x03, 0x02, 0x1B}), 1);
  in.dpv1 = true;
  r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  // Each module takes two bits, lowest pair first: 0x1B is 00 01 10 11, so modules 1 to 4 read 3,
  // 2, 1 and 0.
  EXPECT_EQ(r.text.substr(r.text.find("Status_Type")),
            "Status_Type (DPV1)\r\n   Modul_status\r\nSlot number : 3\r\nStatus disappears\r\n"
            "Modul_Status 1 : data invalid//no module\r\nModul_Status 2 : data invalid//wrong module\r\n"
            "Modul_Status 3 : data invalid\r\nModul_Status 4 : data valid\r\n\r\n");

  in = Station(WithExtended({0x04, 0x01, 0x02, 0x2D}), 1);
  in.dpv1 = true;
  r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  // 0x2D is 00101 1 01: the low two bits give the error line, the next bit asks for the
  // acknowledgement, and the upper five are sequence number 5.
  EXPECT_EQ(r.text.substr(r.text.find("Alarm_Type")),
            "Alarm_Type (DPV1)\r\n   diagnostic alarm\r\nSlot number : 2\r\nerror occures and failure stays\r\n"
            "need a acknowledge\r\nSequence number: 5\r\n\r\n");
  in = Station(WithExtended({0x04, 0x20, 0x02, 0x00}), 1);
  in.dpv1 = true;
  r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  // Alarm type 0x20 has no name line here, and the slot line is missing too, although the block
  // carries slot 2.
  EXPECT_EQ(r.text.substr(r.text.find("Alarm_Type")),
            "Alarm_Type (DPV1)\r\nno further differentiation\r\nneed no acknowledge\r\nSequence number: 0\r\n\r\n");
}

TEST(SlaveDiag, IdentifierAndChannelBlocksFollowTheDeviceBlocks) {
  pb::GsdLibraryEntry gsd;
  gsd.ChannelDiagTexts.resize(18);
  gsd.ChannelDiagTexts[17] = "Wire break at sensor";
  // The top two bits of a header tell the kind: 0x42 is an identifier block, 0x81, 0x82 and 0x80
  // are three-byte channel blocks, and 0x02 is a device block of two bytes. The kinds are mixed on
  // purpose of order: the text groups them by kind.
  SlaveDiagInput in = Station(WithExtended({0x81, 0x41, 0x83, 0x42, 0x05, 0x82, 0x8A, 0x2A, 0x02, 0x00, 0x02, 0x11,
                                            0x80, 0xC0, 0x11, 0x80, 0xC0, 0x13}),
                              1);
  in.gsd = &gsd;
  SlaveDiagResult r = FormatSlaveDiagText(in, SLAVE_DIAG_SUMMARY);
  // Modules are shown counted from 1, so header 0x81 becomes "02", while identifier bytes count
  // from 0 (0x05 gives 0 and 2). Error 17 finds its GSD text; 19 lies past the 18 entries and is
  // shown as a number.
  const std::string expected =
      "\r\ndevice related diagnostic data:\r\n"
      "\r\n\r\n"  // the device block of 2 bytes, no texts
      "identifier byte 0 has diagnostic\r\nidentifier byte 2 has diagnostic\r\n"
      "module   typ   channel   size   error message\r\n" +
      std::string(50, '-') +
      "\r\n"
      "02       inp   01        byte   overvoltage\r\n"
      "03       out   10        bit    reserved\r\n"
      "01       i-o   00        res    Wire break at sensor\r\n"
      "01       i-o   00        res    man. spec:19\r\n";
  // In summary mode the device heading is left out; the blocks keep their order.
  EXPECT_EQ(r.text.substr(r.text.find("identifier byte")), expected.substr(expected.find("identifier byte")));

  r = FormatSlaveDiagText(in, SLAVE_DIAG_DETAILED);
  EXPECT_NE(r.text.find("identifier related diagnostic data: \r\n\r\n42 05 \r\n"), std::string::npos);
  // The channel dump holds all 18 extended bytes, the identifier and device blocks included, while
  // the identifier dump holds its own block.
  EXPECT_NE(r.text.find("\r\nchannel related diagnostic data: \r\n\r\n81 41 83 42 05 82 8A 2A \r\n02 00 02 11 80 C0 11 "
                        "80 \r\nC0 13 \r\n"),
            std::string::npos);
}

}  // namespace
