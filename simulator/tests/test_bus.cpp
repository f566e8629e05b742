// The bus description file and the configuration bytes of its slaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SimBus.h"

namespace {

// The lengths are totals in bytes over the whole configuration. Where valid is false they are
// placeholders that the loop skips.
struct CfgCase {
  std::vector<uint8_t> cfg;
  uint16_t inputs;
  uint16_t outputs;
  bool valid;
};

// In the compact form the low four bits hold the count less one, 0x10 means inputs, 0x20 outputs
// and 0x40 words instead of bytes. So 0x53 gives 3 + 1 = 4 words, which is 8 input bytes. With
// 0x10 and 0x20 both clear, 0x40 and 0x80 announce a length byte for inputs and outputs, and the
// low four bits count the vendor bytes that follow.
TEST(DecodeCfg, CompactAndSpecialFormats) {
  // Sixteen bytes of 0x3F add 16 bytes each in both directions, so the last case reaches 256 per
  // direction.
  const CfgCase cases[] = {
      {{0x10}, 1, 0, true},                           // 1 byte in
      {{0x20}, 0, 1, true},                           // 1 byte out
      {{0x31}, 2, 2, true},                           // 2 bytes in and out
      {{0x53}, 8, 0, true},                           // 4 words in
      {{0xF1, 0x00}, 4, 4, true},                     // 2 words in and out, consistent; an empty slot
      {{0x11, 0x21}, 2, 2, true},                     // two modules
      {{0x40, 0x83}, 4, 0, true},                     // special: one input length byte, 4 bytes
      {{0x80, 0xC1}, 0, 4, true},                     // special: outputs, 2 words
      {{0xC2, 0x01, 0x03, 0xAA, 0xBB}, 4, 2, true},   // outputs then inputs, two vendor bytes
      {{0x40}, 0, 0, false},                          // the length byte is missing
      {{0xC0, 0x01}, 0, 0, false},                    // the input length byte is missing
      {std::vector<uint8_t>(16, 0x3F), 0, 0, false},  // more than 244 bytes
  };
  for (const CfgCase& c : cases) {
    const sim::CfgLengths lengths = sim::DecodeCfg(c.cfg);
    EXPECT_EQ(lengths.valid, c.valid) << ::testing::PrintToString(c.cfg);
    if (!c.valid) continue;
    EXPECT_EQ(lengths.inputBytes, c.inputs) << ::testing::PrintToString(c.cfg);
    EXPECT_EQ(lengths.outputBytes, c.outputs) << ::testing::PrintToString(c.cfg);
  }
}

TEST(BusFile, TheShippedDemoBusLoads) {
  // The test run has to set TRELLAN_BIN_DIR, as getenv returns null for an unset variable and a
  // std::string cannot be made from null.
  const std::string file = std::string(std::getenv("TRELLAN_BIN_DIR")) + "/Simulator/DemoBus.xml";
  std::string error;
  const auto bus = sim::LoadBus(file, &error);
  ASSERT_TRUE(bus) << error;
  EXPECT_EQ(bus->module.serialNumber, 0x00A10001u);
  EXPECT_EQ(bus->module.moduleType, 0x0201);
  ASSERT_FALSE(bus->slaves.empty());
  for (const sim::SimSlave& slave : bus->slaves) {
    EXPECT_GT(slave.identNumber, 0);
    // The sum lets a station with inputs only or outputs only pass, but not one without data to
    // exchange.
    EXPECT_GT(slave.inputBytes + slave.outputBytes, 0) << int(slave.address);
  }
}

TEST(BusFile, ReadsEveryAttribute) {
  std::string error;
  // Numbers may be decimal or hexadecimal: 305419896 is 0x12345678. The parts of a version are
  // hexadecimal without a prefix, so "0A.1B" becomes 0x0A and 0x1B.
  const auto bus = sim::ParseBus(R"(<SimulatedBus>
      <MasterModule serialNumber="305419896" bootloaderVersion="0A.1B" versionAt2="02.00" versionAt4="03.00"
                    moduleVersion="04.01" vendor="2" fieldbusType="0x0001" moduleType="0x0201"
                    inputImageSize="256" outputImageSize="8192"/>
      <Slave address="12" identNumber="0x80A1" gsd="DEV80A1.GSD" name="Valve terminal" cfg="0x13 0x23"
             behaviour="count" diagnosis="0x04 0x01 0x02 0x03" present="false"/>
    </SimulatedBus>)",
                                 &error);
  ASSERT_TRUE(bus) << error;
  EXPECT_EQ(bus->module.serialNumber, 0x12345678u);
  EXPECT_EQ(bus->module.bootloaderVersion, (std::array<uint8_t, 2>{0x0A, 0x1B}));
  EXPECT_EQ(bus->module.moduleVersion, (std::array<uint8_t, 2>{0x04, 0x01}));
  EXPECT_EQ(bus->module.vendor, 2);
  EXPECT_EQ(bus->module.fieldbusType, 1);
  EXPECT_EQ(bus->module.inputImageSize, 256);
  EXPECT_EQ(bus->module.outputImageSize, 8192);
  ASSERT_EQ(bus->slaves.size(), 1u);
  const sim::SimSlave& slave = bus->slaves[0];
  EXPECT_EQ(slave.address, 12);
  EXPECT_EQ(slave.identNumber, 0x80A1);
  EXPECT_EQ(slave.gsdFile, "DEV80A1.GSD");
  EXPECT_EQ(slave.name, "Valve terminal");
  // Both lengths are derived from cfg: 0x13 is 3 + 1 = 4 input bytes and 0x23 is 4 output bytes.
  EXPECT_EQ(slave.inputBytes, 4);
  EXPECT_EQ(slave.outputBytes, 4);
  EXPECT_EQ(slave.behaviour, sim::SlaveBehaviour::Count);
  EXPECT_EQ(slave.extDiagnosis, (std::vector<uint8_t>{4, 1, 2, 3}));
  EXPECT_FALSE(slave.present);
}

TEST(BusFile, MistakesAreNamed) {
  struct Case {
    const char* xml;
    const char* error;
  };
  // The identNumber 0x10000 is one more than 16 bits hold. The cfg 0x40 can be read as a number
  // but lacks its length byte, so it gets another message than "0x10 zz".
  const Case cases[] = {
      {"<SimulatedBus>", "not XML"},
      {"<Bus/>", "no SimulatedBus"},
      {R"(<SimulatedBus><Slave address="126" identNumber="1" cfg="0x10"/></SimulatedBus>)", "bad address"},
      {R"(<SimulatedBus><Slave address="3" identNumber="0x10000" cfg="0x10"/></SimulatedBus>)", "bad identNumber"},
      {R"(<SimulatedBus><Slave address="3" identNumber="1" cfg="0x10 zz"/></SimulatedBus>)", "bad cfg"},
      {R"(<SimulatedBus><Slave address="3" identNumber="1" cfg="0x40"/></SimulatedBus>)", "does not decode"},
      {R"(<SimulatedBus><Slave address="3" identNumber="1" cfg="0x10" behaviour="dance"/></SimulatedBus>)",
       "unknown behaviour"},
      {R"(<SimulatedBus><Slave address="3" identNumber="1" cfg="0x10"/>
          <Slave address="3" identNumber="2" cfg="0x10"/></SimulatedBus>)",
       "used twice"},
      {R"(<SimulatedBus><MasterModule inputImageSize="9000"/></SimulatedBus>)", "inputImageSize"},
      {R"(<SimulatedBus><MasterModule versionAt2="1-2"/></SimulatedBus>)", "versionAt2"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(sim::ParseBus(c.xml, &error)) << c.xml;
    // Only a fragment of the message is compared, so the wording around it can change.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(sim::LoadBus("/nonexistent/bus.xml", &error));
  EXPECT_NE(error.find("/nonexistent/bus.xml"), std::string::npos);
}

}  // namespace
