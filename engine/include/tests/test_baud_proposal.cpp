// The rate a slave that lacks the line's baud rate is offered (the -19 answer
// of AddSlave, TestPasteSlave and PasteSlave) suits the stations already on
// the line, not only the master and the new slave: copies of the demo GSD
// files whose rate keywords are edited tell the cases apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedClient.h"

namespace {

using itest::Buffer;

constexpr int32_t k19200 = 1;
constexpr int32_t k31250 = 10;
constexpr int32_t k45450 = 11;

struct ProposalCase {
  const char* name;
  const char* lineSlave;  // the file of the slave already on the line; "" for none
  int32_t proposed;       // the code the refusal answers
};

std::ostream& operator<<(std::ostream& out, const ProposalCase& c) {
  return out << c.name;
}

class BaudProposal : public itest::SimulatedClient, public ::testing::WithParamInterface<ProposalCase> {
 protected:
  void SetUp() override {
    StartEngine("trellan-baud-proposal-", {});
    // The master's file and a copy of the line's slave that take 31.25 kbit/s
    // besides every rate they name; a copy of the encoder (no 45.45 kbit/s)
    // that takes it too. The shipped slave file takes 45.45 and 19.2 kbit/s,
    // not 31.25.
    Install(
        Copy("ZEPF0A1C.GSD", "ZEPF0A3E.GSD", {{"0x0A1C", "0x0A3E"}, {"45.45_supp", "31.25_supp = 1\r\n45.45_supp"}}));
    Install(Copy("ZEP0B10.GSD", "ZEP0B3A.GSD", {{"0x0B10", "0x0B3A"}, {"45.45_supp", "31.25_supp = 1\r\n45.45_supp"}}));
    Install(Copy("ZEP0B13.GSD", "ZEP0B3B.GSD", {{"0x0B13", "0x0B3B"}, {"93.75_supp", "31.25_supp = 1\r\n93.75_supp"}}));
    Install(itest::DemoGsdDir() + "/ZEP0B10.GSD");
    for (int32_t pbNo : {1, 2}) {
      Select("ZEPF0A3E.GSD", 1);
      Buffer name("Master");
      ASSERT_EQ(PBCORE_AddMaster(pbNo, pbNo, &name.text), 1);
    }
  }
  void TearDown() override { StopEngine(); }

  // A copy of a shipped GSD file with each `from` replaced by its `to` once.
  std::string Copy(const std::string& shipped, const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& edits) {
    std::ifstream in(itest::DemoGsdDir() + "/" + shipped, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : edits) {
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << shipped << ": " << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static int32_t SetBaud(int32_t pbNo, int32_t code) {
    Buffer b(std::to_string(code));
    return PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BAUD, PBCORE_PROPERTY_SET, &b.text);
  }
  static std::string Baud(int32_t pbNo) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BAUD, PBCORE_PROPERTY_GET, &b.text), 1);
    return b.Str();
  }
  // Adds a slave of `file`; the result, the answer in `answer`.
  static int32_t AddSlave(int32_t pbNo, int32_t address, const std::string& file, std::string& answer) {
    Select(file, 0);
    Buffer b("Slave " + std::to_string(address));
    const int32_t rc = PBCORE_AddSlave(pbNo, address, &b.text);
    answer = b.Str();
    return rc;
  }
};

TEST_P(BaudProposal, TheOfferedRateSuitsTheLine) {
  const ProposalCase& c = GetParam();
  const std::string proposed = std::to_string(c.proposed);
  std::string answer;
  if (*c.lineSlave != '\0') {
    ASSERT_GE(AddSlave(1, 3, c.lineSlave, answer), 0) << answer;
  }
  ASSERT_EQ(SetBaud(1, k45450), 1);

  // Added from the catalog.
  EXPECT_EQ(AddSlave(1, 5, "ZEP0B3B.GSD", answer), PBCORE_ERR_SLAVE_BAUDRATE);
  EXPECT_EQ(answer, proposed);

  // A copy of one from a line at 31.25 kbit/s, tested and pasted.
  ASSERT_EQ(SetBaud(2, k31250), 1);
  ASSERT_GE(AddSlave(2, 7, "ZEP0B3B.GSD", answer), 0) << answer;
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 7), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  Buffer test;
  EXPECT_EQ(PBCORE_TestPasteSlave(1, 9, &test.text), PBCORE_ERR_SLAVE_BAUDRATE);
  EXPECT_EQ(test.Str(), proposed);
  Buffer paste;
  EXPECT_EQ(PBCORE_PasteSlave(1, 9, &paste.text), PBCORE_ERR_SLAVE_BAUDRATE);
  EXPECT_EQ(paste.Str(), proposed);
  EXPECT_EQ(Baud(1), std::to_string(k45450));

  // The line takes the rate offered, and then the slave.
  ASSERT_EQ(SetBaud(1, c.proposed), 1) << itest::LastErrorText();
  EXPECT_GE(AddSlave(1, 5, "ZEP0B3B.GSD", answer), 0) << answer;
  Buffer again;
  EXPECT_GE(PBCORE_PasteSlave(1, 9, &again.text), 0) << again.Str();
}

// 31.25 kbit/s is the next rate below 45.45: the new slave and the master
// take it, so the slave on the line alone decides whether it is offered.
INSTANTIATE_TEST_SUITE_P(LinesAt45k45, BaudProposal,
                         ::testing::Values(ProposalCase{"EmptyLine", "", k31250},
                                           ProposalCase{"SlaveTakingTheNextRateBelow", "ZEP0B3A.GSD", k31250},
                                           ProposalCase{"SlaveWithoutTheNextRateBelow", "ZEP0B10.GSD", k19200}),
                         [](const ::testing::TestParamInfo<ProposalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
