// Malformed and hostile project files: every one is refused with -1 and a
// last-error text (or, a value element without its value, read as missing
// with a note), none ends the program (-25) or reaches outside a record.
#include <random>

#include "ProjectFileTestSupport.h"

namespace pb::test {
namespace {

class HostileFileTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    Fresh();
    golden_ = ReadFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml");
    ASSERT_FALSE(golden_.empty());
  }
  // A restarted engine with the catalog installed again.
  void Fresh() {
    ResetEngineForTests();
    ResetGsdForSetup(engine());
    InstallFixture("rack8.gsd");
    InstallFixture("meter96.gsd");
    InstallMasterEntry();
  }
  // The golden file with one text replaced.
  std::string Edited(const std::string& from, const std::string& to) {
    std::string xml = golden_;
    const size_t at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
  }
  int32_t LoadBytes(const std::string& bytes, std::string* answer = nullptr) {
    const std::string path = dir() + "/hostile.xml";
    WriteFile(path, bytes);
    return Load(path, answer);
  }
  std::string golden_;
};

TEST_F(HostileFileTest, ValuesThatWouldBeUsedAsIndexesAreRefused) {
  struct Case {
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"<PROFIBUS BusNo=\"0\">", "<PROFIBUS BusNo=\"16\">"},
      {"<PROFIBUS BusNo=\"0\">", "<PROFIBUS BusNo=\"-1\">"},
      {"<PROFIBUS BusNo=\"0\">", "<PROFIBUS BusNo=\"99999999999999999999\">"},
      {"<PROFIBUS BusNo=\"0\">", "<PROFIBUS>"},
      {"<mRecord_Data_rate Value=\"6\"/>", "<mRecord_Data_rate Value=\"262\"/>"},  // 6 in its low byte
      {"<mRecord_TS Value=\"1\"/>", "<mRecord_TS Value=\"127\"/>"},
      {"<mRecord_TS Value=\"1\"/>", "<mRecord_TS Value=\"-5\"/>"},
      {"<mRecord_TS Value=\"1\"/>\r\n", ""},  // a master without station address
      {"<Address Value=\"5\"/>", "<Address Value=\"127\"/>"},
      {"<Address Value=\"5\"/>", "<Address Value=\"4294967301\"/>"},
      {"<InputDPRAddress Value=\"10\"/>", "<InputDPRAddress Value=\"8192\"/>"},
      {"<InputDPRAddress Value=\"10\"/>", "<InputDPRAddress Value=\"-3\"/>"},
      {"<InputDPRAddress Value=\"40..163\"/>", "<InputDPRAddress Value=\"8100..8223\"/>"},
      {"<OutputDPRAddress Value=\"4\"/>", "<OutputDPRAddress Value=\"99999999999\"/>"},
      {"<StartPos Value=\"0\"/>", "<StartPos Value=\"-2147483648\"/>"},
      {"<EndPos Value=\"7\"/>", "<EndPos Value=\"2147483647\"/>"},
  };
  for (const Case& c : cases) {
    std::string answer;
    EXPECT_EQ(LoadBytes(Edited(c.from, c.to), &answer), -1) << c.to;
    EXPECT_FALSE(engine().error.Snapshot().lastErrorText.empty()) << c.to;
    Fresh();
  }
}

TEST_F(HostileFileTest, ContentOfTheWrongKindIsRefused) {
  struct Case {
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"<Master>\r\n<mRecord_TS", "<Master>text<mRecord_TS"},  // text where elements belong
      {"<Slave>\r\n<Name Value=\"Meter\"/>", "<Slave><![CDATA[x]]><Name Value=\"Meter\"/>"},
      {"<CfgData Value=\"0xC0 0x01 0x7D\"/>", "<CfgData Value=\"0xC0 0xQQ\"/>"},  // no hex byte
      {"<CfgData Value=\"0xC0 0x01 0x7D\"/>", "<CfgData Value=\"" + std::string(9000, 'A') + "\"/>"},
  };
  for (const Case& c : cases) {
    std::string answer;
    EXPECT_EQ(LoadBytes(Edited(c.from, c.to), &answer), -1) << c.to.substr(0, 60);
    EXPECT_FALSE(engine().error.Snapshot().lastErrorText.empty());
    Fresh();
  }
  // A value element without its attribute Value (a text of its own is no
  // value either) is read as the element missing, and said so.
  for (const Case& c : std::vector<Case>{{"<Name Value=\"Rack 5\"/>", "<Name/>"},
                                         {"<GUIVersion Value=\"2.1.0\"/>", "<GUIVersion/>"},
                                         {"<m_ExtUserPrmDataRef Value=\"3\"/>", "<m_ExtUserPrmDataRef/>"},
                                         {"<StartPos Value=\"0\"/>", "<StartPos><![CDATA[0]]></StartPos>"}}) {
    ASSERT_EQ(LoadBytes(Edited(c.from, c.to)), 1) << c.to << ": " << LastReason();
    const std::string element = c.to.substr(1, c.to.find_first_of("/>") - 1);
    bool noted = false;
    for (Text line; PBCORE_LoadXML_GetLoadInfo(line.t()) == 0;)
      noted = noted || line.Str().ends_with(": " + element + " has no Value attribute; it is read as missing");
    EXPECT_TRUE(noted) << c.to;
    Fresh();
  }
  // The message of a failing master reaches the caller's buffer.
  std::string answer;
  ASSERT_EQ(LoadBytes(Edited("<Address Value=\"5\"/>", "<Address Value=\"200\"/>"), &answer), -1);
  EXPECT_NE(answer.find("200"), std::string::npos) << answer;
}

// A number no field can hold is refused, naming the element, wherever it stands.
TEST_F(HostileFileTest, HugeNumbersAreRefused) {
  for (const std::string name : {"mRecord_TTR", "mRecord_Delta_TTR", "mRecord_Watchdog", "HotStandbySwitchoverTime",
                                 "Profile", "SerialNumber", "UINT32ChkSum", "mRecord_Tsl", "WDogBit", "Value"}) {
    std::string xml = golden_;
    const size_t at = xml.find("<" + name + " Value=\"");
    ASSERT_NE(at, std::string::npos) << name;
    const size_t start = at + name.size() + 9;
    xml.replace(start, xml.find('"', start) - start, "-99999999999999999999999");
    std::string answer;
    EXPECT_EQ(LoadBytes(xml, &answer), -1) << name;
    EXPECT_NE(answer.find(name + " -99999999999999999999999 is outside"), std::string::npos) << answer;
    EXPECT_FALSE(Master(1).IsUsed());
    Fresh();
  }
}

// A number is refused where the project cannot hold it, and the refusal names
// the range the load takes: a switch held in 32 bits opens marked past 0..1,
// but not below 0; the repeater count's field is all its storage holds, at
// either end.
TEST_F(HostileFileTest, ARefusedNumberNamesTheRangeTheLoadTakes) {
  struct Case {
    std::string from, to;
    std::string refusal;  // empty: the file opens
  };
  const std::vector<Case> cases = {
      {"<WDogBit Value=\"1\"/>", "<WDogBit Value=\"-1\"/>",
       "WDogBit -1 is outside 0..4294967295, what a project can hold of it (the field takes 0..1)"},
      {"<WDogBit Value=\"1\"/>", "<WDogBit Value=\"3000000000\"/>", ""},
      {"<Repeater Value=\"0\"/>", "<Repeater Value=\"3000000000\"/>", "Repeater 3000000000 is outside 0..65535"},
      {"<Repeater Value=\"0\"/>", "<Repeater Value=\"70000\"/>", "Repeater 70000 is outside 0..65535"},
      {"<Repeater Value=\"0\"/>", "<Repeater Value=\"-1\"/>", "Repeater -1 is outside 0..65535"},
      {"<WDogBit Value=\"1\"/>", "<WDogBit Value=\"one\"/>", "WDogBit \"one\" is not a whole number"},
      // The memory offsets are held in 32 signed bits, as the save writes
      // them: past them a number would be saved as another.
      {"<Adressing_Offset_Inp Value=\"0\"/>", "<Adressing_Offset_Inp Value=\"2147483648\"/>",
       "Adressing_Offset_Inp 2147483648 is outside -2147483648..2147483647"},
      {"<Adressing_Offset_Outp Value=\"0\"/>", "<Adressing_Offset_Outp Value=\"4294967295\"/>",
       "Adressing_Offset_Outp 4294967295 is outside -2147483648..2147483647"},
  };
  for (const Case& c : cases) {
    std::string answer;
    const int32_t result = LoadBytes(Edited(c.from, c.to), &answer);
    if (c.refusal.empty()) {
      EXPECT_EQ(result, 1) << c.to << ": " << answer;
    } else {
      EXPECT_EQ(result, -1) << c.to;
      EXPECT_TRUE(answer.ends_with(": " + c.refusal)) << answer;
    }
    Fresh();
  }
}

TEST_F(HostileFileTest, TruncatedFilesAreRefused) {
  const size_t end = golden_.rfind("</ZEP_PROFIBUS_CONFIGURATION>");
  for (size_t cut = 0; cut < end; cut += 97) {
    EXPECT_EQ(LoadBytes(golden_.substr(0, cut)), -1) << "cut at " << cut;
  }
}

TEST_F(HostileFileTest, GarbageAndDeepNestingDoNotCrash) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(1 + random() % 4000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(LoadBytes(bytes), -1);
  }
  // Random bytes flipped inside a valid file.
  for (int round = 0; round < 40; ++round) {
    std::string bytes = golden_;
    for (int k = 0; k < 5; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
    const int32_t result = LoadBytes(bytes);
    EXPECT_TRUE(result == 1 || result == -1 || result == -15) << result;
    Fresh();
  }
  std::string deep = "<ZEP_PROFIBUS_CONFIGURATION>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  deep += "</ZEP_PROFIBUS_CONFIGURATION>";
  EXPECT_EQ(LoadBytes(deep), 1);  // a project without masters
  Text t(dir() + "/hostile.xml");
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(t.t()), 1);
}

}  // namespace
}  // namespace pb::test
