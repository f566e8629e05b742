// Answers a client must be able to trust: a call that cannot do what it was
// asked fails, says why, and leaves everything as it was. Against the
// simulated module with the demo bus.
#include <dlfcn.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"
#include "simcontrol.h"
#include "state/Engine.h"

namespace {

using itest::ReadFile;

using itest::Buffer;

// Whether a standard XML 1.0 parser takes the document (expat).
bool ParsesAsXml(const std::string& document, std::string& why) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  if (!ok)
    why = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
          std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return ok;
}

class Answers : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-answers-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD"});
  }

  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    StopEngine();
  }

  static void AddMaster(int32_t pbNo, const std::string& title) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master");
    ASSERT_EQ(PBCORE_AddMaster(pbNo, 1, &name.text), 1);
    Buffer t(title);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, &t.text), 1);
  }
  // The demo bus's IO station (3) and modular station (4: DI 16, DO 16, AI 2 in
  // slots 1 to 3, positions 2 to 4: its slots begin at its Modul_Offset 1).
  static void AddDemoSlaves(int32_t pbNo) {
    Select("ZEP0B10.GSD", 0);
    Buffer io("IO");
    ASSERT_GE(PBCORE_AddSlave(pbNo, 3, &io.text), 0);
    Select("ZEP0B11.GSD", 0);
    Buffer modular("Modular");
    ASSERT_GE(PBCORE_AddSlave(pbNo, 4, &modular.text), 0);
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, 4), 0);
    ASSERT_EQ(PBCORE_AddSlaveModule(2, 2), 2);
    ASSERT_EQ(PBCORE_AddSlaveModule(3, 4), 3);
    ASSERT_EQ(PBCORE_AddSlaveModule(4, 5), 4);
  }

  void Online() {
    AddMaster(1, "Line");
    AddDemoSlaves(1);
    Buffer version("1.0.0");
    ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 1);
    ASSERT_GT(PBCORE_CfgDownload(1), 0);
    int32_t remaining = 1;
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
    ASSERT_TRUE(WaitFor([] {
      Buffer b;
      int32_t state = PBCORE_SLAVE_DIAG_STATE_ONLY;
      return PBCORE_GetSlaveDiag(3, &state, &b.text) == 1 && state == PBCORE_SLAVE_STATE_OK;
    }));
  }

  template <class F>
  static bool WaitFor(F condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
  }

  static std::string Inputs(int32_t station, int32_t module, int32_t format) {
    Buffer b;
    int32_t state = 0;
    const int32_t n = PBCORE_GetModuleIOInStr(station, module, format, &state, &b.text);
    return n < 0 ? "error " + std::to_string(n) : b.Str();
  }
  static std::string Outputs(int32_t station, int32_t module) {
    Buffer b;
    int32_t state = 0;
    const int32_t n = PBCORE_GetModuleIOOutStr(station, module, PBCORE_VALUE_DEC, &state, &b.text);
    return n < 0 ? "error " + std::to_string(n) : b.Str();
  }
  static int32_t Write(int32_t station, int32_t module, int32_t format, const std::string& text) {
    Buffer b(text);
    return PBCORE_SetModuleIOOutStr(station, module, format, &b.text);
  }

  std::string CommLog() const { return ReadFile(folder / "QVM_IO.log"); }
};

TEST_F(Answers, ProcessDataOfAStationThatIsNotConfiguredIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Online());
  ASSERT_EQ(Write(3, 1, PBCORE_VALUE_DEC, "7;8"), 1);
  ASSERT_TRUE(WaitFor([] { return Inputs(3, 1, PBCORE_VALUE_DEC) == "7;8"; }));
  // Station 9 is not in the project: no other station's bytes come back.
  Buffer b("untouched");
  int32_t state = -1;
  EXPECT_EQ(PBCORE_GetModuleIOInStr(9, 1, PBCORE_VALUE_DEC, &state, &b.text), PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(b.Str(), "untouched");
  EXPECT_EQ(PBCORE_GetModuleIOOutStr(9, 1, PBCORE_VALUE_DEC, &state, &b.text), PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(Write(9, 1, PBCORE_VALUE_DEC, "1;2"), PBCORE_ERR_NO_ELEMENT);
  // An unknown format answers no empty text.
  EXPECT_EQ(PBCORE_GetModuleIOInStr(3, 1, 6, &state, &b.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(b.Str(), "untouched");
}

TEST_F(Answers, AnOutputTextThatDoesNotFitWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(Online());
  ASSERT_EQ(Write(3, 1, PBCORE_VALUE_DEC, "7;8"), 1);
  ASSERT_TRUE(WaitFor([] { return Inputs(3, 1, PBCORE_VALUE_DEC) == "7;8"; }));
  struct Case {
    int32_t format;
    const char* text;
  };
  for (const Case& c : {Case{PBCORE_VALUE_DEC, "1;2;3"}, Case{PBCORE_VALUE_DEC, "1;x"}, Case{PBCORE_VALUE_DEC, "x"},
                        Case{PBCORE_VALUE_DEC, ""}, Case{PBCORE_VALUE_DEC, ";;"}, Case{PBCORE_VALUE_HEX, "0x1;0xZZ"},
                        Case{PBCORE_VALUE_BIN, "00000001;2"}, Case{PBCORE_VALUE_STRING, "ABC"}}) {
    EXPECT_EQ(Write(3, 1, c.format, c.text), PBCORE_ERR_GENERAL) << c.format << " " << c.text;
  }
  EXPECT_EQ(Outputs(3, 1), "7;8");
  // Fewer values than bytes: the rest is 0.
  EXPECT_EQ(Write(3, 1, PBCORE_VALUE_DEC, "5"), 1);
  EXPECT_TRUE(WaitFor([] { return Inputs(3, 1, PBCORE_VALUE_DEC) == "5;0"; }));

  // Writes given no text fail and write no zeros.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  int32_t base = -1;
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_GET, &base), 1);
  Buffer empty;
  EXPECT_EQ(PBCORE_SetDPRAddressData(base, 2, PBCORE_VALUE_DEC, &empty.text), PBCORE_ERR_GENERAL);
  Buffer unparsable("1;x");
  EXPECT_EQ(PBCORE_SetDPRAddressData(base, 2, PBCORE_VALUE_DEC, &unparsable.text), PBCORE_ERR_GENERAL);
  Buffer tag("Word@15@0@0@1@7@0@1");
  ASSERT_EQ(PBCORE_AddModuleTag(1, OUTPUT_TAG, &tag.text), 1);
  EXPECT_EQ(PBCORE_SetTagDPRDataOutput(3, 1, 1, &empty.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(PBCORE_DPV1WriteData(4, 1, 1, 2, &empty.text), PBCORE_ERR_GENERAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Outputs(3, 1), "5;0");
}

TEST_F(Answers, OnlineRequestsThatCannotBeMetSendNothing) {
  ASSERT_NO_FATAL_FAILURE(Online());
  const std::string before = CommLog();
  Buffer gsd("ZEP0B10.GSD");
  for (const auto& [from, to] :
       {std::pair{3, 127}, std::pair{3, -1}, std::pair{-1, 5}, std::pair{200, 5}, std::pair{3, 1000}}) {
    EXPECT_EQ(PBCORE_SetSlaveAddress(from, to, 0, &gsd.text), PBCORE_ERR_GENERAL) << from << " " << to;
  }
  Buffer config;
  EXPECT_EQ(PBCORE_GetConfigData(9, &config.text), PBCORE_ERR_NO_ELEMENT);
  const std::string after = CommLog();
  EXPECT_EQ(after.find("FB_APPL_SET_SLAVE_ADDRESS", before.size()), std::string::npos);
  EXPECT_EQ(after.find("FB_APPL_GET_SLAVE_CONFIG", before.size()), std::string::npos);
  // A configured station is asked; so is one the network scan found.
  EXPECT_EQ(PBCORE_GetConfigData(4, &config.text), 1);
  EXPECT_EQ(config.Str(), "017@033@081@");
  EXPECT_EQ(PBCORE_GetConfigData(6, &config.text), PBCORE_ERR_NO_ELEMENT);
  Buffer record;
  ASSERT_GT(PBCORE_GetFirstLLModuleInfo(&record.text), 0);
  EXPECT_EQ(PBCORE_GetConfigData(6, &config.text), 1);
  EXPECT_EQ(config.Str(), "209@");
  EXPECT_EQ(PBCORE_GetConfigData(9, &config.text), PBCORE_ERR_NO_ELEMENT);

  // An unknown monitor mode changes nothing: the monitor goes on.
  EXPECT_EQ(PBCORE_MonitorModify(4, 1), PBCORE_ERR_GENERAL);
  EXPECT_EQ(PBCORE_MonitorModify(-1, 1), PBCORE_ERR_GENERAL);
  EXPECT_EQ(Write(3, 1, PBCORE_VALUE_DEC, "9;9"), 1);
  EXPECT_TRUE(WaitFor([] { return Inputs(3, 1, PBCORE_VALUE_DEC) == "9;9"; }));
}

TEST_F(Answers, ATagNeedsAName) {
  AddMaster(1, "Line");
  AddDemoSlaves(1);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  for (const char* text : {"", "@2@0@0@0@7@0@0", ",2,0,0,0,7,0,0"}) {
    Buffer tag(text);
    EXPECT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &tag.text), PBCORE_ERR_GENERAL) << text;
  }
  Buffer b;
  EXPECT_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, &b.text), 0);
  Buffer named("Named@2@0@0@0@7@0@0");
  ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &named.text), 1);
  Buffer unnamed("@2@0@0@0@7@0@0");
  EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, &unnamed.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), "Named@2@0@0@0@7@0@0");
}

TEST_F(Answers, FailuresLeaveTheirOwnText) {
  // A module that finds no memory left (-3) says so, not what failed before.
  Buffer small(itest::SourceDir() + "/engine/include/tests/data/TSTSMALL.GSD");
  ASSERT_EQ(PBCORE_Install(&small.text), 1);
  Buffer name("Small");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &name.text), 1);
  Select("ZEP0B11.GSD", 0);
  Buffer slave("Modular");
  ASSERT_GE(PBCORE_AddSlave(1, 4, &slave.text), 0);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 2), 2);  // 2 input bytes fill the input area
  Select("NOSUCH.GSD", -1);
  ASSERT_EQ(itest::LastErrorText(), "GSD entry not found");
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  EXPECT_EQ(PBCORE_AddSlaveModule(3, 2), PBCORE_ERR_DPR_NO_SPACE);
  EXPECT_NE(itest::LastErrorText(), "GSD entry not found");
  EXPECT_NE(itest::LastErrorText(), "");

  // A link library without one of its functions (-30) names it.
  PBCORE_Exit();
  Buffer setup("libfakelink_no_pathname.so?" + folder.string());
  EXPECT_EQ(PBCORE_Setup(&setup.text), PBCORE_ERR_LIBRARY_FUNCTION);
  EXPECT_NE(itest::LastErrorText().find("QVS_PathName"), std::string::npos) << itest::LastErrorText();
}

TEST_F(Answers, LoadingOverAProjectLeavesEachStationOnce) {
  AddMaster(1, "Line");
  AddDemoSlaves(1);
  Buffer save((folder / "P.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  const std::string path = save.Str();
  // The same file again, and after the project grew a station.
  Buffer load(path);
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  Select("ZEP0B10.GSD", 0);
  Buffer extra("Extra");
  ASSERT_GE(PBCORE_AddSlave(1, 7, &extra.text), 0);
  load.Set(path);
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);

  std::multiset<int32_t> addresses;
  Buffer b;
  int32_t address = 0;
  for (int32_t r = PBCORE_GetFirstSlave(1, &address, &b.text); r == 1; r = PBCORE_GetNextSlave(&address, &b.text))
    addresses.insert(address);
  EXPECT_EQ(addresses, (std::multiset<int32_t>{3, 4}));
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

// The load tells the callback the caller set how far it has come, ending at
// 1000; once the callback is taken back nothing more is told.
TEST_F(Answers, ALoadTellsItsProgressToTheCallbackSet) {
  AddMaster(1, "Line");
  AddDemoSlaves(1);
  Buffer save((folder / "P.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  const std::string path = save.Str();
  std::vector<int32_t> told;
  const PbcoreLoadProgress collect = [](void* context, int32_t permille) {
    static_cast<std::vector<int32_t>*>(context)->push_back(permille);
  };
  ASSERT_EQ(PBCORE_SetLoadProgress(collect, &told), 1);
  Buffer load(path);
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.back(), 1000);
  ASSERT_EQ(PBCORE_SetLoadProgress(nullptr, nullptr), 1);
  told.clear();
  load.Set(path);
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  EXPECT_TRUE(told.empty());
}

// A file of several master systems is read, checked and built a master system
// at a time: each stage tells values between its ends, not only the ends
// (100 read, 450 checked, 1000 built), and the values only rise.
TEST_F(Answers, TheLoadOfSeveralMasterSystemsTellsProgressWithinEachStage) {
  for (int32_t n : {1, 2, 3}) {
    AddMaster(n, "Line " + std::to_string(n));
    AddDemoSlaves(n);
  }
  Buffer save((folder / "P.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  const std::string path = save.Str();
  std::vector<int32_t> told;
  ASSERT_EQ(
      PBCORE_SetLoadProgress(
          [](void* context, int32_t permille) { static_cast<std::vector<int32_t>*>(context)->push_back(permille); },
          &told),
      1);
  Buffer load(path);
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  ASSERT_EQ(PBCORE_SetLoadProgress(nullptr, nullptr), 1);
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()) && std::adjacent_find(told.begin(), told.end()) == told.end());
  EXPECT_EQ(told.back(), 1000);
  const auto within = [&told](int32_t from, int32_t to) {
    return std::count_if(told.begin(), told.end(), [&](int32_t p) { return p > from && p < to; });
  };
  // Checked: every master system but the largest before it.
  EXPECT_GE(within(100, 450), 2);
  // Built: each master system ends before the file does.
  EXPECT_GE(within(450, 1000), 3);
}

TEST_F(Answers, TitlesThatCleanAlikeGiveTwoDatabaseFiles) {
  AddMaster(1, "Line/1");
  AddDemoSlaves(1);
  AddMaster(2, "Line1");
  AddDemoSlaves(2);
  AddMaster(3, "Hall 2");
  Buffer save((folder / "P.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "P"))
    if (entry.path().extension() == ".ddb") files.insert(entry.path().filename().string());
  EXPECT_EQ(files.size(), 3u);
  // A title that needs no cleaning keeps its name.
  EXPECT_EQ(files.count("P.xml_Line1.ddb") + files.count("P.xml_Hall 2.ddb"), 2u);
}

TEST_F(Answers, ControlCharactersInTextsSurviveTheProjectFile) {
  // A GSD module name holding 0x01 and a tab, and a slave comment with a NUL-free control mix.
  std::string gsd = ReadFile(itest::DemoGsdDir() + "/ZEP0B11.GSD");
  const std::string name = "DI 16 x DC 24 V";
  const size_t at = gsd.find("\"" + name + "\"");
  ASSERT_NE(at, std::string::npos);
  gsd.replace(at + 1, name.size(),
              std::string("DI\x01"
                          "16\x02\tV\x1f"));
  const std::filesystem::path file = folder / "CTRL0B11.GSD";
  std::ofstream(file, std::ios::binary) << gsd;
  Install(file.string());
  AddMaster(1, "Line");
  Select("CTRL0B11.GSD", 0);
  Buffer slave("Modular");
  ASSERT_GE(PBCORE_AddSlave(1, 4, &slave.text), 0);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 2), 2);
  Buffer comment(std::string("a\x03z\rend\n"));
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, &comment.text), 1);

  Buffer save((folder / "C.xml").string() + "@" + folder.string() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  const std::filesystem::path saved = save.Str();
  const std::string first = ReadFile(saved);
  std::string why;
  EXPECT_TRUE(ParsesAsXml(first, why)) << why;

  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Buffer load(saved.string());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  Buffer b;
  ASSERT_EQ(PBCORE_GetSlaveModuleName(2, &b.text), 2);
  EXPECT_EQ(b.Str(), std::string("DI\x01"
                                 "16\x02\tV\x1f"));
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), std::string("a\x03z\rend\n"));

  save.Set((folder / "C.xml").string() + "@" + folder.string() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  EXPECT_EQ(ReadFile(saved), first);
}

TEST_F(Answers, LongTextsCrossWholeAndAnAnswerIsFetchedWithoutRepeatingItsCall) {
  AddMaster(1, "Line");
  AddDemoSlaves(1);
  // Texts at the bound, read into buffers of half their length.
  constexpr int32_t kRoom = PBCORE_TEXT_BOUND / 2;
  std::string comment(PBCORE_TEXT_BOUND, 'c');
  comment.replace(PBCORE_TEXT_BOUND - 5, 5, "\r\nend");
  const std::string longName(PBCORE_TEXT_BOUND, 'n');
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer in(comment, 20000);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, &in.text), 1);
  in.Set(longName);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, &in.text), 1);

  // An answer longer than the buffer is cut to it and kept whole.
  Buffer b({}, kRoom);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), comment.substr(0, kRoom));
  EXPECT_EQ(PBCORE_GetWholeAnswer(&b.text), PBCORE_TEXT_BOUND);
  EXPECT_EQ(b.Str(), comment.substr(0, kRoom));
  Buffer whole({}, PBCORE_TEXT_BOUND);
  EXPECT_EQ(PBCORE_GetWholeAnswer(&whole.text), PBCORE_TEXT_BOUND);
  EXPECT_EQ(whole.Str(), comment);
  // From another thread the answer is not there to take.
  int32_t elsewhere = 0;
  std::thread([&] {
    Buffer other({}, PBCORE_TEXT_BOUND);
    elsewhere = PBCORE_GetWholeAnswer(&other.text);
  }).join();
  EXPECT_EQ(elsewhere, -1);
  // The next call forgets it; an answer that fits keeps nothing.
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_WDOGBIT, PBCORE_PROPERTY_GET, &b.text), 1);
  const std::string flag = b.Str();
  EXPECT_EQ(PBCORE_GetWholeAnswer(&whole.text), 0);
  EXPECT_EQ(whole.Str(), comment);
  EXPECT_EQ(b.Str(), flag);

  // A walk's answer is fetched without moving the walk on: the next slave
  // still follows.
  int32_t address = 0;
  ASSERT_EQ(PBCORE_GetFirstSlave(1, &address, &b.text), 1);
  ASSERT_EQ(address, 3);
  Buffer entry({}, PBCORE_TEXT_BOUND + 20);
  EXPECT_EQ(PBCORE_GetWholeAnswer(&entry.text), static_cast<int32_t>(longName.size() + 12));
  EXPECT_EQ(entry.Str(), longName + "@ZEP0B10.GSD");
  ASSERT_EQ(PBCORE_GetNextSlave(&address, &b.text), 1);
  EXPECT_EQ(address, 4);
  EXPECT_EQ(b.Str(), "Modular@ZEP0B11.GSD");

  // The project file holds the whole texts; a load takes them up to the bound.
  Buffer save((folder / "L.xml").string() + "@" + folder.string() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  const std::filesystem::path saved = save.Str();
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Buffer load(saved.string());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer read({}, 20000);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &read.text), 1);
  EXPECT_EQ(read.Str(), comment.substr(0, PBCORE_TEXT_BOUND));
  EXPECT_EQ(PBCORE_GetWholeAnswer(&read.text), 0);
}

TEST_F(Answers, LogsAreNotWrittenThroughALink) {
  // A log name that is a link to another file: the engine's log replaces the
  // link and the file it pointed at stays as it was.
  const std::filesystem::path target = folder / "precious.txt";
  std::ofstream(target) << "keep";
  PBCORE_Exit();
  std::filesystem::create_symlink(target, folder / "QVM_DLL.log");
  Buffer setup("libqvmlink.so?" + folder.string());
  ASSERT_EQ(PBCORE_Setup(&setup.text), 0);
  Install(itest::DemoGsdDir() + "/ZEPF0A1C.GSD");
  AddMaster(1, "Line");
  Buffer save((folder / "L.xml").string() + "@" + folder.string());
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0);
  Buffer load(save.Str());
  ASSERT_EQ(PBCORE_LoadXML(&load.text), 1);
  EXPECT_EQ(ReadFile(target), "keep");
}

}  // namespace
