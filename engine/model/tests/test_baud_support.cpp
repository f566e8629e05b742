// Which baud rates a master or slave can run at: the rates its GSD file names as
// supported, not every rate up to its highest one. The three roads by which a
// slave meets a rate (setting the master's rate, adding the slave, pasting it)
// answer alike.
#include <gtest/gtest.h>

#include "gsd/GsdSetup.h"
#include "gsd/tests/GsdTestSupport.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

// Rate-support lines of the files below.
constexpr const char* kEveryRateBut45 =  // as the demo encoder's file
    "9.6_supp=1\r\n19.2_supp=1\r\n93.75_supp=1\r\n187.5_supp=1\r\n500_supp=1\r\n1.5M_supp=1\r\n3M_supp=1\r\n"
    "6M_supp=1\r\n12M_supp=1\r\n";
constexpr const char* kUpTo1M5 =
    "9.6_supp=1\r\n19.2_supp=1\r\n45.45_supp=1\r\n93.75_supp=1\r\n187.5_supp=1\r\n500_supp=1\r\n1.5M_supp=1\r\n"
    "3M_supp=0\r\n";
constexpr const char* kYesIsOne =  // 2 does not say the rate is supported
    "9.6_supp=1\r\n19.2_supp=1\r\n45.45_supp=2\r\n93.75_supp=1\r\n187.5_supp=1\r\n500_supp=1\r\n1.5M_supp=1\r\n"
    "3M_supp=1\r\n6M_supp=1\r\n12M_supp=1\r\n";

constexpr const char* kFromHalfAMegabit = "500_supp=1\r\n1.5M_supp=1\r\n3M_supp=1\r\n6M_supp=1\r\n12M_supp=1\r\n";
constexpr const char* kOnlyTwelveMegabit = "12M_supp=1\r\n";

struct BaudCase {
  const char* name;
  const char* file;
  int32_t code;         // the master's baud-rate code
  const char* refusal;  // the code the refusal proposes; nullptr: taken
};

std::ostream& operator<<(std::ostream& out, const BaudCase& c) {
  return out << c.name;
}

// Four slave files installed, two masters of a file that supports every rate.
class BaudFilesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetGsdForSetup(engine());
    for (const auto& [file, rates] :
         {std::pair{"ENC.GSD", kEveryRateBut45}, std::pair{"SLOW.GSD", kUpTo1M5}, std::pair{"BARE.GSD", ""},
          std::pair{"TWO.GSD", kYesIsOne}, std::pair{"FAST.GSD", kFromHalfAMegabit},
          std::pair{"ONLY12M.GSD", kOnlyTwelveMegabit}})
      ASSERT_GE(Install(file, rates), 0) << file;
    AddMaster(1, 1);
    AddMaster(2, 2);
    for (int32_t pbNo : {1, 2}) {
      Master(pbNo).Adressing_Size_Inp = 100;
      Master(pbNo).Adressing_Size_Outp = 100;
    }
    Master(2).Block.BaudRate = 0;  // 9.6 kbit/s, which every file supports
  }
  int32_t Install(const std::string& file, const std::string& rates) {
    Buffer path(dir.Write(file, SlaveGsd(rates)));
    return PBCORE_Install(path.t());
  }
  // Adds a slave of an installed file; the result, the answer in `answer`.
  int32_t AddInstalledSlave(int32_t pbNo, int32_t address, const std::string& file, std::string& answer) {
    MakeCurrent(file);
    Buffer b("Drive");
    const int32_t r = PBCORE_AddSlave(pbNo, address, b.t());
    answer = b.Str();
    return r;
  }

  ScratchDir dir;
};

class BaudSupportTest : public BaudFilesTest, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(BaudSupportTest, EveryRoadAnswersTheSame) {
  const BaudCase& c = GetParam();
  const bool taken = c.refusal == nullptr;
  const std::string code = std::to_string(c.code);
  std::string answer;

  // Adding the slave to a master at the rate.
  Master(1).Block.BaudRate = static_cast<uint8_t>(c.code);
  EXPECT_EQ(AddInstalledSlave(1, 5, c.file, answer), taken ? 0 : -19);
  if (!taken) {
    EXPECT_EQ(answer, c.refusal);
    EXPECT_TRUE(Master(1).Slaves.empty());
  }

  // Pasting there a copy of a slave of master 2.
  ASSERT_EQ(AddInstalledSlave(2, 7, c.file, answer), 0);
  ASSERT_EQ(PBCORE_SetActiveSlave(2, 7), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  const size_t before = Master(1).Slaves.size();
  Buffer test;
  EXPECT_EQ(PBCORE_TestPasteSlave(1, 9, test.t()), taken ? 0 : -19);
  Buffer paste;
  EXPECT_EQ(PBCORE_PasteSlave(1, 9, paste.t()), taken ? static_cast<int32_t>(before) : -19);
  EXPECT_EQ(Master(1).Slaves.size(), before + (taken ? 1 : 0));
  if (!taken) {
    EXPECT_EQ(test.Str(), c.refusal);
    EXPECT_EQ(paste.Str(), c.refusal);
  }

  // Setting the rate on the master the slave is in.
  Buffer set(code);
  EXPECT_EQ(PBCORE_GetSetMasterProperty(2, PBMASTER_BAUD, PBCORE_PROPERTY_SET, set.t()), taken ? 1 : -19);
  EXPECT_EQ(Master(2).Block.BaudRate, taken ? c.code : 0);
  if (!taken) {
    EXPECT_EQ(set.Str(), "Drive (7)");
  }
}

// Baud-rate codes: 0 9.6, 1 19.2, 2 93.75, 6 1.5M, 7 3M, 9 12M, 10 31.25, 11 45.45 kbit/s. A refusal
// proposes the highest rate the slave supports that is not above the line's rate.
INSTANTIATE_TEST_SUITE_P(RatesOfSlaveFiles, BaudSupportTest,
                         ::testing::Values(BaudCase{"NamedHighest", "ENC.GSD", 9, nullptr},
                                           BaudCase{"NamedBelow", "ENC.GSD", 2, nullptr},
                                           BaudCase{"UnnamedBelowTheHighest", "ENC.GSD", 11, "1"},
                                           BaudCase{"AnotherUnnamedBelowTheHighest", "ENC.GSD", 10, "1"},
                                           BaudCase{"NamedBelowAGap", "SLOW.GSD", 11, nullptr},
                                           BaudCase{"ExplicitlyUnsupportedAboveTheHighest", "SLOW.GSD", 7, "6"},
                                           BaudCase{"AboveTheHighest", "SLOW.GSD", 9, "6"},
                                           BaudCase{"NoRateNamedTakesTheLowest", "BARE.GSD", 0, nullptr},
                                           BaudCase{"NoRateNamedRefusesTheNext", "BARE.GSD", 1, "0"},
                                           BaudCase{"SupportFlagTwo", "TWO.GSD", 11, "1"}),
                         [](const ::testing::TestParamInfo<BaudCase>& info) { return std::string(info.param.name); });

// The rate a refusal proposes suits every station of the line, the new one
// included: the highest not above the line's present rate, else the lowest
// above it; only where no rate suits them all, the new slave's highest.
TEST_F(BaudFilesTest, TheProposedRateSuitsEveryStation) {
  struct Case {
    const char* line;  // the slave already on master 1
    int32_t code;      // master 1's rate
    const char* added;
    const char* proposed;
  };
  for (const Case& c : {Case{"SLOW.GSD", 11, "ENC.GSD", "1"},  // 45.45: 19.2, which both support
                        Case{"ENC.GSD", 1, "FAST.GSD", "4"},   // 19.2: none below, 500 the lowest above
                        Case{"SLOW.GSD", 0, "ONLY12M.GSD", "9"}}) {
    SCOPED_TRACE(std::string(c.line) + " + " + c.added);
    Master(1).Slaves.clear();
    Master(1).Block.BaudRate = 0;
    std::string answer;
    ASSERT_EQ(AddInstalledSlave(1, 3, c.line, answer), 0);
    Master(1).Block.BaudRate = static_cast<uint8_t>(c.code);
    EXPECT_EQ(AddInstalledSlave(1, 5, c.added, answer), -19);
    EXPECT_EQ(answer, c.proposed);
    // A copy of such a slave from master 2, which runs at 12 Mbit/s, pasted there.
    Master(2).Slaves.clear();
    Master(2).Block.BaudRate = 9;
    ASSERT_EQ(AddInstalledSlave(2, 7, c.added, answer), 0);
    ASSERT_EQ(PBCORE_SetActiveSlave(2, 7), 0);
    ASSERT_EQ(PBCORE_CopySlave(), 1);
    Buffer paste;
    EXPECT_EQ(PBCORE_PasteSlave(1, 9, paste.t()), -19);
    EXPECT_EQ(paste.Str(), c.proposed);
  }
}

// The master's own file: a rate it leaves out is refused as one above its
// highest, also before anything has read the file (a master loaded from a
// project file).
TEST_F(BaudFilesTest, TheMastersOwnFileRefusesTheRatesItLeavesOut) {
  // A master module's file of the rates the slave file ENC.GSD has.
  const auto masterFile = [](const std::string& rates) {
    std::string text = SlaveGsd(rates);
    text.replace(text.find("Station_Type=0"), 14,
                 "Station_Type=1\r\nMin_Poll_Timeout=10\r\nAdressing_Size_Inp=512\r\nAdressing_Size_Outp=512");
    return text;
  };
  Buffer encPath(dir.Write("ENCM.GSD", masterFile(kEveryRateBut45)));
  ASSERT_EQ(PBCORE_Install(encPath.t()), 1);
  Buffer name("Bus master");
  MakeCurrent("ENCM.GSD");
  ASSERT_EQ(PBCORE_AddMaster(3, 3, name.t()), 1) << engine().error.Snapshot().lastErrorText;
  EXPECT_EQ(SetMasterProp(3, PBMASTER_BAUD, "11"), -18);
  EXPECT_EQ(SetMasterProp(3, PBMASTER_BAUD, "10"), -18);
  EXPECT_EQ(Master(3).Block.BaudRate, 6);
  EXPECT_EQ(SetMasterProp(3, PBMASTER_BAUD, "9"), 1);

  // A master file is read when it is first used (a slave file as it is installed).
  Buffer latePath(dir.Write("LATE.GSD", masterFile(kEveryRateBut45)));
  ASSERT_EQ(PBCORE_Install(latePath.t()), 1);
  ASSERT_FALSE(Entry("LATE.GSD").PendingPath.empty());
  Master(1).GSDFileName = "LATE.GSD";
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BAUD, "11"), -18);
  EXPECT_EQ(SetMasterProp(1, PBMASTER_BAUD, "7"), 1);
  EXPECT_EQ(Master(1).Block.BaudRate, 7);
}

}  // namespace
}  // namespace pb::test
