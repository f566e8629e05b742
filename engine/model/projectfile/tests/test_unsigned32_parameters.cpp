// Parameters over the whole unsigned 32-bit range: bounds, defaults, list and
// text values of 2^31 and more are read from the GSD file as written, set
// through the interface, written to the bytes and kept by a save and a load.
#include "ProjectFileTestSupport.h"

namespace pb::test {
namespace {

enum Parameter { kLimit = 1, kPreset, kMode, kOffset, kSpeed };

class Unsigned32ParameterTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    InstallFixture("counter32.gsd");
    AddMaster(1, 1, "Line 1");
    // Memory for the compact station's one module, which it is added with.
    Master(1).Adressing_Size_Inp = 16;
    Master(1).Adressing_Size_Outp = 16;
    AddSlave(1, 5, "counter32.gsd", "Counter");
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  }
  // Selects parameter `n` of the slave itself; its definition in `answer`.
  int32_t Describe(int32_t n, std::string& answer) {
    Text t;
    PBCORE_GetFirstUserPrmDataRefText(0, t.t());
    Text d;
    const int32_t r = PBCORE_GetUserPrmDataStructureDef(n, d.t());
    answer = d.Str();
    return r;
  }
  std::string Describe(int32_t n) {
    std::string answer;
    Describe(n, answer);
    return answer;
  }
  // The choices of the selected parameter, "text@value" each.
  std::vector<std::string> Choices() {
    std::vector<std::string> choices;
    for (int i = 0; i < 10; ++i) {
      Text t;
      if (PBCORE_GetUserPrmDataStructureDefText(t.t()) <= 0) break;
      choices.push_back(t.Str());
    }
    return choices;
  }
  std::string Bytes() {
    Text t;
    PBCORE_GetModuleUserPrmData(0, t.t());
    return t.Str();
  }
};

TEST_F(Unsigned32ParameterTest, DefinitionsKeepTheWholeRange) {
  std::string answer;
  EXPECT_EQ(Describe(kLimit, answer), 0);
  EXPECT_EQ(answer, "\\3000000000@0@4294967295@3000000000");

  EXPECT_EQ(Describe(kPreset, answer), 4);
  EXPECT_EQ(answer, "~4000000000@4000000000@2");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"0@0", "2147483648@2147483648", "4000000000@4000000000",
                                                 "4294967295@4294967295"}));

  EXPECT_EQ(Describe(kMode, answer), 3);
  EXPECT_EQ(answer, "~Half way@2147483648@1");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"Stopped@0", "Half way@2147483648", "Far@4000000000"}));

  // Signed parameters and the texts of 16-bit ones read as they always have.
  EXPECT_EQ(Describe(kOffset), "\\-2147483648@-2147483648@2147483647@-2147483648");
  EXPECT_EQ(Describe(kSpeed, answer), 2);
  EXPECT_EQ(answer, "~Slow@1@0");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"Slow@1", "Wrapped@2"}));

  // The defaults in the bytes: B2D05E00, EE6B2800, 80000000, 80000000, 0001.
  EXPECT_EQ(Bytes(), "178@208@094@000@238@107@040@000@128@000@000@000@128@000@000@000@000@001");
}

TEST_F(Unsigned32ParameterTest, ValuesAboveTheSignedRangeRoundTrip) {
  std::string answer;
  ASSERT_EQ(Describe(kLimit, answer), 0);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(4000000000.0), 1);
  EXPECT_EQ(Describe(kLimit), "\\3000000000@0@4294967295@4000000000");
  EXPECT_EQ(Bytes().substr(0, 16), "238@107@040@000@");

  // Beyond the range a value is refused, not saturated: the parameter keeps its value.
  Describe(kLimit, answer);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(1e12), -1);
  EXPECT_EQ(Describe(kLimit), "\\3000000000@0@4294967295@4000000000");
  Describe(kOffset, answer);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(4000000000.0), -1);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(2147483647.0), 1);
  EXPECT_EQ(Describe(kOffset), "\\-2147483648@-2147483648@2147483647@2147483647");

  Describe(kMode, answer);
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(4000000000.0), 1);
  EXPECT_EQ(Describe(kMode), "~Far@4000000000@2");

  // Bytes written by hand read back into the values (the offset's and the speed's as they stand).
  Text bytes("255@255@255@254@000@000@000@000@238@107@040@000@127@255@255@255@000@001");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, bytes.t()), 0);
  EXPECT_EQ(Describe(kLimit), "\\3000000000@0@4294967295@4294967294");
  EXPECT_EQ(Describe(kPreset), "~0@0@0");
  EXPECT_EQ(Describe(kMode), "~Far@4000000000@2");

  // A save and a load keep them (the file holds the values as it always has).
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Counter.xml"), &saved), 0);
  ResetEngineForTests();
  ResetGsdForSetup(engine());
  InstallFixture("counter32.gsd");
  InstallMasterEntry();
  ASSERT_EQ(Load(saved), 1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 5), 0);
  EXPECT_EQ(Describe(kLimit), "\\3000000000@0@4294967295@4294967294");
  EXPECT_EQ(Describe(kMode), "~Far@4000000000@2");
  EXPECT_EQ(Bytes().substr(0, 47), "255@255@255@254@000@000@000@000@238@107@040@000");
}

}  // namespace
}  // namespace pb::test
