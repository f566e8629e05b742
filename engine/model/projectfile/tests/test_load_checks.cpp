// A project file is held to the checks of the calls that set the same values:
// a file whose configuration no call would make is refused with a reason that
// names the master system, the station and the element, and leaves the project
// in memory as it was; where a sound reading exists, the file loads with a note
// that names each change. Every edit starts from a project the calls built.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "ProjectFileTestSupport.h"
#include "model/ProjectRules.h"
#include "model/projectfile/ProjectFile.h"

namespace pb::test {
namespace {

// The n-th (from 0) occurrence of `from` replaced by `to`.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to, int nth = 0) {
  size_t at = bytes.find(from);
  for (int i = 0; i < nth && at != std::string::npos; ++i) at = bytes.find(from, at + 1);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// The first value element of that name as the file holds it, and one with that value.
std::string Element(const std::string& bytes, const std::string& name) {
  const size_t at = bytes.find("<" + name + " Value=");
  EXPECT_NE(at, std::string::npos) << name;
  return at == std::string::npos ? std::string("<" + name) : bytes.substr(at, bytes.find("/>", at) + 2 - at);
}
std::string Valued(const std::string& name, const std::string& value) {
  return "<" + name + " Value=\"" + value + "\"/>";
}

// A free slot of a station's module list as a save writes it.
constexpr const char* kFreeSlot =
    "<Module>\r\n<Name Value=\"\"/>\r\n<CfgData Value=\"\"/>\r\n<m_ExtUserPrmData Value=\"\"/>\r\n"
    "<m_ExtUserPrmDataConst Value=\"\"/>\r\n<m_FinalUserPrmData Value=\"\"/>\r\n\r\n<InputDPRAddress "
    "Value=\"-\"/>\r\n<OutputDPRAddress Value=\"-\"/>\r\n\r\n</Module>";

// The n-th (from 0) occurrence of a value element, with its line break, taken out.
std::string Without(const std::string& bytes, const std::string& element, int nth = 0) {
  return Replaced(bytes, element + "\r\n", "", nth);
}

class LoadCheckTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    Restart();
  }
  void Restart() { RestartWithCatalog({"rack8.gsd", "meter96.gsd", "counter32.gsd"}); }

  // Modules put into the slave one after the other from position `first`, as the module catalog does.
  void AddModules(int32_t pbNo, int32_t address, const std::string& file, const std::vector<std::string>& names,
                  int32_t first = 1) {
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_GE(PBCORE_AddSlaveModule(first + static_cast<int32_t>(i), GsdModuleNo(file, names[i])), 1) << names[i];
  }
  void AddTag(int32_t pbNo, int32_t address, int32_t moduleNo, int32_t direction, const std::string& text) {
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    Text t(text);
    ASSERT_EQ(PBCORE_AddModuleTag(moduleNo, direction, t.t()), 1) << text;
  }
  void SetTitle(int32_t pbNo, const std::string& title) {
    Text t(title);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, t.t()), 1);
  }

  // Two master systems built by the calls the program makes, and saved: master system 1 (station 1) with a compact
  // counter at 3 (input bytes 0..3) and a rack at 4 (inputs 4..7 and 8..11, output 0; tags Level and Lamp); master
  // system 2 (station 2) with a rack at 4 (inputs 0..3, tag Flow) and a meter at 7.
  std::string SaveBase() {
    AddMaster(1, 1, "Line 1");
    SetTitle(1, "Hall A");
    AddMaster(2, 2, "Line 2");
    SetTitle(2, "Hall B");
    AddSlave(1, 3, "counter32.gsd", "Counter 3");
    AddSlave(1, 4, "rack8.gsd", "Rack 4");
    AddModules(1, 4, "rack8.gsd", {"AI 2 x 12 bit", "AI 2 x 12 bit", "DO 8 x 24 V"});
    AddTag(1, 4, 1, INPUT_TAG, "Level@15@0@0@1@7@0@0");
    AddTag(1, 4, 3, OUTPUT_TAG, "Lamp@1@0@3@0@3@0@0");
    AddSlave(2, 4, "rack8.gsd", "Rack 4b");
    AddModules(2, 4, "rack8.gsd", {"AI 2 x 12 bit"});
    AddTag(2, 4, 1, INPUT_TAG, "Flow@15@0@0@1@7@0@0");
    AddSlave(2, 7, "meter96.gsd", "Meter 7");
    AddModules(2, 7, "meter96.gsd", {"62 words in, 2 bytes out"});
    std::string saved;
    EXPECT_EQ(Save(SaveText(dir() + "/Base.xml"), &saved), 0);
    return ReadFile(saved);
  }

  // The project file a save writes of `bytes` as loaded into a fresh engine.
  std::string BuildProjectFileBytesOf(const std::string& bytes) {
    Restart();
    const Outcome outcome = LoadBytes(bytes, "Reference.xml");
    EXPECT_EQ(outcome.result, 1) << outcome.answer;
    return outcome.model;
  }

  // The answer of a master property's GET; the current master system becomes pbNo.
  static std::string MasterAnswer(int32_t pbNo, int32_t id) {
    Text t;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, t.t()), 1) << id;
    return t.Str();
  }
  // What InitMaster sends of master system pbNo: the checksum of its master record.
  static int32_t SentChecksum(int32_t pbNo) {
    MasterAnswer(pbNo, PBMASTER_NAME);
    return PBCORE_InitMaster(0, 1, -1);
  }
  static std::string SlaveAnswer(int32_t pbNo, int32_t address, int32_t id) {
    EXPECT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    Text t;
    EXPECT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, t.t()), 1) << id;
    return t.Str();
  }
  // Reads every property and the parameter bytes of a station: the project is
  // as it was before, for the change test, for a save and for its marks.
  void ExpectReadingChangesNothing(int32_t pbNo, int32_t address) {
    const int32_t changed = PBCORE_Project_Changed();
    const std::string model = BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"));
    const size_t marks = MasterSystemRuleBreaks(engine(), static_cast<size_t>(pbNo - 1)).size();
    for (const int32_t id : {SLAVE_NAME, SLAVE_COMMENT, SLAVE_GSDFILENAME, SLAVE_GROUP_IDENT, SLAVE_WDOGBIT,
                             SLAVE_DPV1_DATA, SLAVE_DPV1_ACTIVATE, SLAVE_ACTIVATE})
      SlaveAnswer(pbNo, address, id);
    const size_t modules =
        Master(pbNo)
            .Slaves[static_cast<size_t>(Master(pbNo).FindSlaveByAddress(static_cast<uint32_t>(address)))]
            .Modules.size();
    for (int32_t module = 0; module <= static_cast<int32_t>(modules); ++module) {
      Text bytes;
      EXPECT_GE(PBCORE_GetModuleUserPrmData(module, bytes.t()), 0) << module;
    }
    EXPECT_EQ(PBCORE_Project_Changed(), changed);
    EXPECT_EQ(FirstDifference(BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")), model), "");
    EXPECT_EQ(MasterSystemRuleBreaks(engine(), static_cast<size_t>(pbNo - 1)).size(), marks);
  }

  // An engine whose catalog is the demo catalog, copied into the scratch folder.
  void RestartWithDemoCatalog() {
    ResetEngine();
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(TRELLAN_DEMO_GSD_DIR)) {
      const std::string target = catalog() + "/" + file.path().filename().string();
      std::filesystem::copy_file(file.path(), target, std::filesystem::copy_options::overwrite_existing, ec);
      Text path(target);
      ASSERT_GE(PBCORE_Install(path.t()), 0) << target;
    }
  }

  // What a load left: its answer, its notes and the project as a save writes it.
  struct Outcome {
    int32_t result = 0;
    std::string answer;
    std::vector<std::string> notes;
    // The marks of each master system right after the load: (master system, station, module, reason).
    std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> marks;
    std::string model;
    int32_t changed = 0;
  };
  Outcome LoadBytes(const std::string& bytes, const std::string& name = "Edited.xml") {
    const std::string path = dir() + "/" + name;
    WriteFile(path, bytes);
    Outcome outcome;
    Text t(path);
    outcome.result = PBCORE_LoadXML(t.t());
    outcome.answer = t.Str();
    for (;;) {
      Text line;
      if (PBCORE_LoadXML_GetLoadInfo(line.t()) != 0) break;
      outcome.notes.push_back(line.Str());
    }
    for (int32_t pbNo = 1; pbNo <= kMasterSlotCount; ++pbNo) {
      int32_t station = 0;
      int32_t module = 0;
      Text reason;
      for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, reason.t()); n > 0;
           n = PBCORE_GetNextMark(&station, &module, reason.t()))
        outcome.marks.emplace_back(pbNo, station, module, reason.Str());
    }
    outcome.model = BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"));
    outcome.changed = PBCORE_Project_Changed();
    return outcome;
  }
};

// A single-master bus has no Delta_TTR: its bus parameters answer the
// profile's, 0. A file that holds another (or a MultiMasterDP file of an
// earlier version, read as single master) is brought to it by the load, with
// a note, so that what is answered, sent and saved is one value.
TEST_F(LoadCheckTest, ADeltaTtrTheProfileDoesNotTakeIsBroughtToItsValueWithANote) {
  const std::string base = SaveBase();
  Restart();
  const Outcome plain = LoadBytes(base, "Base.xml");
  ASSERT_EQ(plain.result, 1) << plain.answer;
  const std::string answered = MasterAnswer(1, PBMASTER_BUSPAR);
  const int32_t sent = SentChecksum(1);
  const std::string delta = Replaced(base, "<mRecord_Delta_TTR Value=\"0\"/>", "<mRecord_Delta_TTR Value=\"5000\"/>");
  const std::string earlier =
      Replaced(Replaced(delta, "<GUIVersion Value=\"2.1.0\"/>", "<GUIVersion Value=\"1.2.0\"/>"),
               "<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>");
  const std::string note =
      "master system 1 (BusNo 0), master: the bus times are recalculated from the stations and the profile, and a "
      "save writes them so: mRecord_Delta_TTR 5000 -> 0";
  for (const auto& [what, bytes] : {std::pair{"single master", delta}, std::pair{"MultiMasterDP of 1.2.0", earlier}}) {
    SCOPED_TRACE(what);
    Restart();
    const Outcome opened = LoadBytes(bytes);
    ASSERT_EQ(opened.result, 1) << opened.answer;
    ASSERT_FALSE(opened.notes.empty());
    EXPECT_EQ(opened.notes.back(), note);
    EXPECT_EQ(opened.changed, 1);
    EXPECT_EQ(Master(1).Block.Delta_TTR, 0u);
    EXPECT_EQ(MasterAnswer(1, PBMASTER_BUSPAR), answered);
    EXPECT_EQ(SentChecksum(1), sent);
    EXPECT_EQ(FirstDifference(opened.model, plain.model), "");
  }
}

// A DP-V1 station's switches are sent in its parameter bytes: what a file holds
// of the one against the other is brought in line by the load, with a note, so
// that reading the bytes (or anything else) changes nothing. A switch holding
// neither 0 nor 1 is a broken rule: it stays marked through every read.
TEST_F(LoadCheckTest, ADpv1StationsSwitchesAreBroughtInLineWithItsBytesAtTheLoad) {
  RestartWithDemoCatalog();
  MakeCurrent("ZEPF0A1C.GSD");
  Text name("Press line");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, name.t()), 1);
  AddSlave(1, 5, "ZEP0B12.GSD", "Drive");
  AddModules(1, 5, "ZEP0B12.GSD", {"PPO 1: 4 PKW + 2 PZD"});
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Drive.xml"), &saved), 0);
  const std::string base = ReadFile(saved);
  ASSERT_NE(base.find("<DPV1_Activated Value=\"1\"/>"), std::string::npos);
  const Outcome plain = LoadBytes(base, "Drive.xml");
  ASSERT_TRUE(plain.notes.empty());

  const Outcome edited = LoadBytes(Replaced(base, "<DPV1_Activated Value=\"1\"/>", "<DPV1_Activated Value=\"0\"/>"));
  ASSERT_EQ(edited.result, 1) << edited.answer;
  EXPECT_EQ(edited.notes, (std::vector<std::string>{
                              "master system 1 (BusNo 0), station 5: the DP-V1 settings are brought in line with the "
                              "station's parameter bytes and its GSD file: DPV1_Activated 0 -> 1"}));
  EXPECT_TRUE(edited.marks.empty());
  EXPECT_EQ(edited.changed, 1);
  EXPECT_EQ(SlaveAnswer(1, 5, SLAVE_DPV1_ACTIVATE), "1");
  EXPECT_EQ(FirstDifference(edited.model, plain.model), "");
  ExpectReadingChangesNothing(1, 5);

  const Outcome broken =
      LoadBytes(Replaced(Replaced(base, "<DPV1_Activated Value=\"1\"/>", "<DPV1_Activated Value=\"255\"/>"),
                         "<Diagnostic_Alarm_supp Value=\"0\"/>", "<Diagnostic_Alarm_supp Value=\"3000000000\"/>"));
  ASSERT_EQ(broken.result, 1) << broken.answer;
  EXPECT_EQ(broken.marks.size(), 2u);
  EXPECT_EQ(SlaveAnswer(1, 5, SLAVE_DPV1_ACTIVATE), "255");
  ExpectReadingChangesNothing(1, 5);
  EXPECT_EQ(SlaveAnswer(1, 5, SLAVE_DPV1_ACTIVATE), "255");
  const std::string model = BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"));
  EXPECT_NE(model.find("<DPV1_Activated Value=\"255\"/>"), std::string::npos);
  EXPECT_NE(model.find("<Diagnostic_Alarm_supp Value=\"3000000000\"/>"), std::string::npos);
}

// A missing element is read as the value it stands for, with the note that
// value gets: a bus time the save recalculates is noted as an explicit one is.
TEST_F(LoadCheckTest, AMissingElementIsReadAsTheValueItStandsForWithItsNote) {
  const std::string base = SaveBase();
  const size_t at = base.find("<mRecord_Watchdog Value=\"");
  const std::string element = base.substr(at, base.find("/>", at) + 2 - at);
  Restart();
  const Outcome zero = LoadBytes(Replaced(base, element, "<mRecord_Watchdog Value=\"0\"/>"));
  ASSERT_EQ(zero.result, 1) << zero.answer;
  ASSERT_EQ(zero.notes.size(), 1u);
  EXPECT_NE(zero.notes[0].find("mRecord_Watchdog 0 -> "), std::string::npos) << zero.notes[0];
  const std::string shownZero = MasterAnswer(1, PBMASTER_BUSPAR);
  Restart();
  const Outcome missing = LoadBytes(Without(base, element));
  ASSERT_EQ(missing.result, 1) << missing.answer;
  EXPECT_EQ(missing.notes, zero.notes);
  EXPECT_EQ(missing.changed, 1);
  EXPECT_EQ(MasterAnswer(1, PBMASTER_BUSPAR), shownZero);
  EXPECT_EQ(FirstDifference(missing.model, zero.model), "");
}

// The change test compares what the project holds: a file another build wrote,
// or one that spells a character another way, reads as unchanged right after
// it opens, and as changed once the project is.
TEST_F(LoadCheckTest, AProjectOpensUnchangedWhicheverBuildWroteItAndHoweverItIsSpelled) {
  const std::string base = SaveBase();
  ASSERT_NE(base.find("<DLLVersion Value=\"1.0.0 test\"/>"), std::string::npos);
  const std::string otherBuild =
      Replaced(base, "<DLLVersion Value=\"1.0.0 test\"/>", "<DLLVersion Value=\"1.0.0 of another day\"/>");
  const std::string spelled =
      Replaced(Replaced(base, "<PB_Name Value=\"Hall A\"/>", "<PB_Name Value=\"Hall &gt; A\"/>"),
               "<Name Value=\"Rack 4\"/>", "<Name Value=\"Rack&#32;4\"/>");
  for (const auto& [what, bytes] : {std::pair{"another build", otherBuild}, std::pair{"another spelling", spelled}}) {
    SCOPED_TRACE(what);
    Restart();
    const Outcome opened = LoadBytes(bytes);
    ASSERT_EQ(opened.result, 1) << opened.answer;
    EXPECT_TRUE(opened.notes.empty());
    EXPECT_EQ(opened.changed, 0);
    SetTitle(2, "Hall C");
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    SetTitle(2, "Hall B");
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
  }
  EXPECT_EQ(MasterAnswer(1, PBTITEL), "Hall > A");
}

TEST_F(LoadCheckTest, AFileTheModelCannotHoldIsRefusedNamingWhere) {
  const std::string base = SaveBase();
  // The project in memory is the base file as loaded: a refused file must leave it so.
  Restart();
  const Outcome loaded = LoadBytes(base, "Base.xml");
  ASSERT_EQ(loaded.result, 1) << loaded.answer;
  ASSERT_TRUE(loaded.notes.empty());
  ASSERT_EQ(loaded.changed, 0);
  const auto useCounts = [&] {
    std::vector<uint32_t> counts;
    for (const GsdLibraryEntry& entry : engine().gsd.GsdLibrary) counts.push_back(entry.ProjectUseCount);
    return counts;
  };
  const std::vector<uint32_t> uses = useCounts();

  const std::string counterModule = [&] {
    const size_t from = base.find("<Module>", base.find("<Address Value=\"3\"/>"));
    return base.substr(from, base.find("</Module>", from) + 9 - from);
  }();
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    std::string reason;
  };
  const std::string m1 = "master system 1 (BusNo 0), ";
  const std::vector<Case> cases = {
      {"two PROFIBUS elements with one BusNo",
       [](const std::string& f) { return Replaced(f, "BusNo=\"1\"", "BusNo=\"0\""); },
       "master system 1 (BusNo 0): a second PROFIBUS element with BusNo 0"},
      {"two Master elements in one PROFIBUS",
       [](const std::string& f) { return Replaced(f, "</PROFIBUS><PROFIBUS BusNo=\"1\">\r\n", ""); },
       "master system 1 (BusNo 0): the PROFIBUS element holds more than one Master element"},
      {"a slave at the master's station address",
       [](const std::string& f) { return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"1\"/>"); },
       m1 + "station 1: Address 1 is the master's station address"},
      {"two slaves at one station address",
       [](const std::string& f) { return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"3\"/>"); },
       m1 + "station 3: two slaves at station address 3"},
      {"a tag format beyond 0..3",
       [](const std::string& f) { return Replaced(f, "<Format Value=\"0\"/>", "<Format Value=\"300\"/>"); },
       m1 + "station 4, module 1, input tag 1: Format 300 is outside 0..3"},
      {"a slave address in hexadecimal",
       [](const std::string& f) { return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"0x04\"/>"); },
       m1 + "Slave element 2: Address \"0x04\" is not a whole number"},
      {"a slave address in words",
       [](const std::string& f) { return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"four\"/>"); },
       m1 + "Slave element 2: Address \"four\" is not a whole number"},
      {"a slave without address", [](const std::string& f) { return Without(f, "<Address Value=\"4\"/>"); },
       m1 + "Slave element 2: no Address element"},
      {"a baud rate in hexadecimal",
       [](const std::string& f) {
         return Replaced(f, "<mRecord_Data_rate Value=\"6\"/>", "<mRecord_Data_rate Value=\"0x6\"/>");
       },
       m1 + "master: mRecord_Data_rate \"0x6\" is not a whole number"},
      {"a watchdog beyond 32 bits",
       [](const std::string& f) {
         const size_t at = f.find("<mRecord_Watchdog Value=\"");
         const size_t start = at + 25;
         std::string edited = f;
         edited.replace(start, f.find('"', start) - start, "99999999999");
         return edited;
       },
       m1 + "master: mRecord_Watchdog 99999999999 is outside 0..4294967295, what a project can hold of it (the field "
            "takes 0..2147483647)"},
      {"a group mask that is no mask",
       [](const std::string& f) {
         return Replaced(f, "<mRecord_Group_Sync Value=\"00000000\"/>", "<mRecord_Group_Sync Value=\"00000x11\"/>");
       },
       m1 + "master: mRecord_Group_Sync \"00000x11\" is no group mask (eight digits 0 or 1, bit 7 first)"},
      {"a station address beyond 126",
       [](const std::string& f) { return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"127\"/>"); },
       m1 + "Slave element 2: Address: station address 127 is outside 0..126"},
      {"a tag name with a field separator",
       [](const std::string& f) { return Replaced(f, "<Name Value=\"Lamp\"/>", "<Name Value=\"Lamp,1\"/>"); },
       m1 + "station 4, module 3, output tag 1: Name: the tag name \"Lamp,1\" holds a character that separates the "
            "fields of a tag (@ , ;)"},
      {"a tag position with bit 9",
       [](const std::string& f) { return Replaced(f, "<StartPos Value=\"3\"/>", "<StartPos Value=\"9\"/>"); },
       m1 + "station 4, module 3, output tag 1: StartPos: tag first bit 9 is outside 0..7"},
      {"a tag type of no name",
       [](const std::string& f) { return Replaced(f, "<typeName Value=\"WORD\"/>", "<typeName Value=\"word\"/>"); },
       m1 + "station 4, module 1, input tag 1: typeName \"word\" names no tag type"},
      {"an address range that is no range",
       [](const std::string& f) {
         return Replaced(f, "<InputDPRAddress Value=\"4..7\"/>", "<InputDPRAddress Value=\"four\"/>");
       },
       m1 + "station 4, module 1: InputDPRAddress \"four\" is no address range (-, a start address, or start..end)"},
      {"a module past the master module's memory",
       [](const std::string& f) {
         return Replaced(f, "<InputDPRAddress Value=\"4..7\"/>", "<InputDPRAddress Value=\"8190..8193\"/>");
       },
       m1 + "station 4, slot 0 \"AI 2 x 12 bit\": InputDPRAddress 8190: bytes 8190..8193 lie outside the 8192 bytes of "
            "a master "
            "module's memory"},
      {"a value attribute twice",
       [](const std::string& f) { return Replaced(f, "<WDogBit Value=\"1\"/>", "<WDogBit Value=\"1\" Value=\"0\"/>"); },
       m1 + "station 3: element WDogBit holds its Value attribute twice, which is not well-formed XML"},
      {"an Address element twice",
       [](const std::string& f) {
         return Replaced(f, "<Address Value=\"4\"/>", "<Address Value=\"4\"/>\r\n<Address Value=\"9\"/>");
       },
       m1 + "station 4: a second Address element: the Slave element holds one"},
      {"a TTR of twenty nines",
       [](const std::string& f) {
         const size_t start = f.find("<mRecord_TTR Value=\"") + 20;
         std::string edited = f;
         edited.replace(start, f.find('"', start) - start, "99999999999999999999");
         return edited;
       },
       m1 + "master: mRecord_TTR 99999999999999999999 is outside 0..4294967295, what a project can hold of it (the "
            "field takes 0..2147483647)"},
      {"a tag format of -1",
       [](const std::string& f) { return Replaced(f, "<Format Value=\"0\"/>", "<Format Value=\"-1\"/>"); },
       m1 + "station 4, module 1, input tag 1: Format -1 is outside 0..3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome refused = LoadBytes(c.edit(base));
    EXPECT_EQ(refused.result, PBCORE_ERR_GENERAL);
    EXPECT_EQ(refused.answer, c.reason);
    EXPECT_EQ(engine().error.Snapshot().lastErrorText, c.reason);
    EXPECT_TRUE(refused.notes.empty());
    EXPECT_EQ(FirstDifference(refused.model, loaded.model), "");
    EXPECT_EQ(refused.changed, 0);
    EXPECT_EQ(useCounts(), uses);
  }
}

// A file that breaks a rule of its GSD files or of the bus opens: each rule
// it breaks is a note that names where, and a mark on the master or station
// concerned, readable through the interface; the value stays as the file
// holds it (a save writes it back) until the user mends it.
TEST_F(LoadCheckTest, AFileThatBreaksARuleOpensWithANoteAndAMark) {
  const std::string base = SaveBase();
  Restart();
  ASSERT_EQ(LoadBytes(base, "Base.xml").result, 1);
  const auto useCounts = [&] {
    std::vector<uint32_t> counts;
    for (const GsdLibraryEntry& entry : engine().gsd.GsdLibrary) counts.push_back(entry.ProjectUseCount);
    return counts;
  };
  const std::vector<uint32_t> uses = useCounts();
  const std::string counterModule = [&] {
    const size_t from = base.find("<Module>", base.find("<Address Value=\"3\"/>"));
    return base.substr(from, base.find("</Module>", from) + 9 - from);
  }();
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    std::string note;  // the rule's note; the mark's reason is the note after its master system
    int32_t station = kMasterStation;
    int32_t module = 0;
  };
  const std::string m1 = "master system 1 (BusNo 0), ";
  const std::vector<Case> cases = {
      {"memory ranges that overlap across slaves",
       [](const std::string& f) {
         return Replaced(f, "<InputDPRAddress Value=\"4..7\"/>", "<InputDPRAddress Value=\"0..3\"/>");
       },
       m1 + "station 4, slot 0 \"AI 2 x 12 bit\": bytes 0..3 of the input area share bytes with bytes 0..3 of station "
            "3, slot 0 \"2 words in\" (InputDPRAddress 0)",
       4, 1},
      // A module whose configuration grew over its neighbour's bytes: both are
      // marked, so the one that grew is named, not only its neighbour.
      {"a module grown over the next station's bytes",
       [](const std::string& f) { return Replaced(f, "<CfgData Value=\"0x51\"/>", "<CfgData Value=\"0x53\"/>"); },
       m1 + "station 3, slot 0 \"2 words in\": bytes 0..7 of the input area share bytes with bytes 4..7 of station 4, "
            "slot 0 \"AI 2 x 12 bit\" (InputDPRAddress 0)",
       3, 1},
      {"memory ranges that overlap within one slave",
       [](const std::string& f) {
         return Replaced(f, "<InputDPRAddress Value=\"8..11\"/>", "<InputDPRAddress Value=\"6..9\"/>");
       },
       m1 + "station 4, slot 1 \"AI 2 x 12 bit\": bytes 6..9 of the input area share bytes with bytes 4..7 of station "
            "4, slot 0 \"AI 2 x 12 bit\" (InputDPRAddress 6)",
       4, 2},
      {"a module past the master's memory area",
       [](const std::string& f) {
         return Replaced(f, "<InputDPRAddress Value=\"8..11\"/>", "<InputDPRAddress Value=\"1022..1025\"/>");
       },
       m1 + "station 4, slot 1 \"AI 2 x 12 bit\": bytes 1022..1025 lie outside the master's input area of 1024 bytes "
            "(InputDPRAddress 1022)",
       4, 2},
      {"a negative input offset",
       [](const std::string& f) {
         return Replaced(f, "<Adressing_Offset_Inp Value=\"0\"/>", "<Adressing_Offset_Inp Value=\"-5\"/>");
       },
       m1 + "master: input offset -5 is outside 0..2147482623 (Adressing_Offset_Inp)", kMasterStation, 0},
      {"a tag past its module's bytes",
       [](const std::string& f) { return Replaced(f, "<EndPos Value=\"17\"/>", "<EndPos Value=\"57\"/>"); },
       m1 + "station 4, slot 0 \"AI 2 x 12 bit\", input tag 1 \"Level\": tag 0.0..5.7 lies outside the module's 4 "
            "input bytes (StartPos 0, EndPos 57)",
       4, 1},
      {"60 modules in a compact station",
       [&](const std::string& f) {
         std::string more;
         for (int i = 1; i < 60; ++i) more += counterModule;
         return Replaced(f, counterModule, counterModule + more);
       },
       m1 + "station 3: holds 60 modules, where the GSD file counter32.gsd describes a compact station of one module "
            "(Modular_Station 0)",
       3, 0},
      {"a module past the station's last slot",
       [](const std::string& f) {
         std::string free;
         for (int i = 0; i < 8; ++i) free += kFreeSlot;
         return Replaced(f, "<Module>\r\n<Name Value=\"AI 2 x 12 bit\"/>",
                         free + "<Module>\r\n<Name Value=\"AI 2 x 12 bit\"/>");
       },
       m1 + "station 4, slot 8 \"AI 2 x 12 bit\": rack8.gsd takes at most 8 modules, in slots 0..7 (Max_Module)", 4, 9},
      {"a rate a slave's GSD file does not support",
       [](const std::string& f) {
         return Replaced(f, "<mRecord_Data_rate Value=\"6\"/>", "<mRecord_Data_rate Value=\"9\"/>");
       },
       m1 + "station 3: the station's GSD file counter32.gsd does not support the baud rate 12000 kBit/sec of the "
            "master (mRecord_Data_rate 9)",
       3, 0},
      {"a freeze group whose member has no freeze mode",
       [](const std::string& f) {
         return Replaced(
             Replaced(f, "<mRecord_Group_Freeze Value=\"00000000\"/>", "<mRecord_Group_Freeze Value=\"00000001\"/>"),
             "<Group_Ident Value=\"00000000\"/>", "<Group_Ident Value=\"00000001\"/>");
       },
       m1 + "station 3: group 1 is a freeze group, and the station's GSD file has no freeze mode (counter32.gsd; "
            "Group_Ident 00000001)",
       3, 0},
      {"a watchdog switch of 2",
       [](const std::string& f) { return Replaced(f, "<WDogBit Value=\"1\"/>", "<WDogBit Value=\"2\"/>"); },
       m1 + "station 3: the switch \"Watchdog\" holds 2, neither 0 nor 1 (WDogBit)", 3, 0},
      {"an activation of 7",
       [](const std::string& f) { return Replaced(f, "<Active Value=\"1\"/>", "<Active Value=\"7\"/>"); },
       m1 + "station 3: the switch \"Slave activated\" holds 7, neither 0 nor 1 (Active)", 3, 0},
      {"an alarm count of no alarm mode",
       [](const std::string& f) {
         return Replaced(f, "<Alarm_Sequence_Mode_Count Value=\"0\"/>", "<Alarm_Sequence_Mode_Count Value=\"3\"/>");
       },
       m1 + "station 3: alarm count 3 is none of 0, 1, 2, 4, 8, 12, 16, 24 and 32 (Alarm_Sequence_Mode_Count)", 3, 0},
      {"an unknown profile",
       [](const std::string& f) { return Replaced(f, "<Profile Value=\"0\"/>", "<Profile Value=\"7\"/>"); },
       m1 + "master: the bus profile is none of those the master's properties list (Single master, DP/FMS master, "
            "Multi-master DP, User defined): choose one there (Profile 7)",
       kMasterStation, 0},
      {"a baud-rate code that names no rate",
       [](const std::string& f) {
         return Replaced(f, "<mRecord_Data_rate Value=\"6\"/>", "<mRecord_Data_rate Value=\"5\"/>");
       },
       m1 + "master: the baud rate is none of those the master's properties list (9,6 kBit/sec to 12000 kBit/sec, and "
            "45,45 kBit/sec): choose one there (mRecord_Data_rate 5)",
       kMasterStation, 0},
      {"an alarm count the GSD file does not allow",
       [](const std::string& f) {
         return Replaced(f, "<Alarm_Sequence_Mode_Count Value=\"0\"/>", "<Alarm_Sequence_Mode_Count Value=\"8\"/>");
       },
       m1 + "station 3: the alarm count 8 is not one the GSD file counter32.gsd allows: 0 or 1 "
            "(Alarm_Sequence_Mode_Count; the file's Alarm_Sequence_Mode_Count 0)",
       3, 0},
      {"an alarm the GSD file does not support",
       [](const std::string& f) {
         return Replaced(f, "<Process_Alarm_supp Value=\"0\"/>", "<Process_Alarm_supp Value=\"1\"/>");
       },
       m1 + "station 3: DP-V1 settings: process alarm is not supported (counter32.gsd)", 3, 0},
      {"HSA below the stations under DPFMSMaster",
       [](const std::string& f) {
         return Replaced(Replaced(f, "<Profile Value=\"0\"/>", "<Profile Value=\"1\"/>"), "<mRecord_HSA Value=\"4\"/>",
                         "<mRecord_HSA Value=\"3\"/>");
       },
       m1 + "master: the highest station address 3 lies below 4, the highest address of the stations, which the "
            "bus profile DP/FMS master does not allow (mRecord_HSA)",
       kMasterStation, 0},
      {"a hot-standby master on a MultiMasterDP bus",
       [](const std::string& f) {
         return Replaced(Replaced(f, "<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>"), "<HotStandby Value=\"0\"/>",
                         "<HotStandby Value=\"1\"/>", 1);
       },
       "master system 2 (BusNo 1), master: a hot-standby master cannot run on the Multi-master DP bus of master "
       "system 1 \"Hall A\" (HotStandby 1; Profile 2)",
       kMasterStation, 0},
      {"a bus title twice",
       [](const std::string& f) { return Replaced(f, "<PB_Name Value=\"Hall B\"/>", "<PB_Name Value=\"Hall A\"/>"); },
       "master system 2 (BusNo 1), master: the bus title \"Hall A\" is the title of master system 1 too (PB_Name)",
       kMasterStation, 0},
      {"more output bytes than the GSD file allows",
       [](const std::string& f) {
         return Replaced(f, "<CfgData Value=\"0x20\"/>", "<CfgData Value=\"0x2F 0x2F 0x2F 0x2F 0x2F\"/>");
       },
       m1 + "station 4: its modules carry 80 output bytes, more than the 64 that the GSD file rack8.gsd allows "
            "(Max_Output_Len)",
       4, 0},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string edited = c.edit(base);
    const Outcome opened = LoadBytes(edited);
    ASSERT_EQ(opened.result, 1) << opened.answer;
    EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(), c.note), opened.notes.end())
        << ::testing::PrintToString(opened.notes);
    // The mark is the note without its master system and without the
    // elements of the files the note names at its end, where it names any.
    const size_t comma = c.note.find("), ") + 3;
    const size_t elements = c.note.ends_with(")") ? c.note.rfind(" (") : std::string::npos;
    const int32_t pbNo = std::stoi(c.note.substr(std::string("master system ").size()));
    const auto marked = [&](const std::string& reason) {
      return std::find(opened.marks.begin(), opened.marks.end(), std::make_tuple(pbNo, c.station, c.module, reason)) !=
             opened.marks.end();
    };
    EXPECT_TRUE(marked(c.note.substr(comma, elements - comma)) || marked(c.note.substr(comma)))
        << ::testing::PrintToString(opened.marks);
    EXPECT_EQ(useCounts(), uses);
  }
}

// The end of the master's memory area: a module whose last byte is the area's
// last byte stands inside it; one byte further it lies outside and is marked,
// in byte addressing and in word addressing (where a module begins on a word
// address, so that only a module of an odd length can end on the last byte).
TEST_F(LoadCheckTest, AModuleOneBytePastTheAreaIsMarkedAndOneEndingOnItsLastByteIsNot) {
  const std::string base = SaveBase();
  const auto wordMode = [](std::string f, int mode) {
    const std::string key = "<WordAddr_Mode Value=\"";
    const size_t at = f.find(key) + key.size();
    f.replace(at, f.find('"', at) - at, std::to_string(mode));
    return f;
  };
  struct Case {
    int mode;          // WordAddr_Mode of master system 1
    std::string from;  // the address element of station 4's module
    std::string to;
    int32_t module;
    bool marked;
  };
  // Module 2 "AI 2 x 12 bit" sends 4 input bytes, module 3 "DO 8 x 24 V" one
  // output byte; both areas hold 1024 bytes.
  const std::string ai = "<InputDPRAddress Value=\"8..11\"/>";
  const std::string doo = "<OutputDPRAddress Value=\"0\"/>";
  const std::vector<Case> cases = {
      {0, ai, "<InputDPRAddress Value=\"1020..1023\"/>", 2, false},
      {0, ai, "<InputDPRAddress Value=\"1021..1024\"/>", 2, true},
      {0, doo, "<OutputDPRAddress Value=\"1023\"/>", 3, false},
      {0, doo, "<OutputDPRAddress Value=\"1024\"/>", 3, true},
      {1, ai, "<InputDPRAddress Value=\"1020..1023\"/>", 2, false},
      {1, doo, "<OutputDPRAddress Value=\"1022\"/>", 3, false},
      {1, doo, "<OutputDPRAddress Value=\"1024\"/>", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("WordAddr_Mode " + std::to_string(c.mode) + ", " + c.to);
    Restart();
    const Outcome opened = LoadBytes(wordMode(Replaced(base, c.from, c.to), c.mode));
    ASSERT_EQ(opened.result, 1) << opened.answer;
    const auto outside = std::find_if(opened.marks.begin(), opened.marks.end(), [&](const auto& mark) {
      return std::get<0>(mark) == 1 && std::get<1>(mark) == 4 && std::get<2>(mark) == c.module &&
             std::get<3>(mark).find("lie outside the master's") != std::string::npos;
    });
    EXPECT_EQ(outside != opened.marks.end(), c.marked) << ::testing::PrintToString(opened.marks);
    if (!c.marked) {
      EXPECT_TRUE(opened.marks.empty()) << ::testing::PrintToString(opened.marks);
    }
  }
}

// Files of earlier versions wrote a switch or a group mask empty; the load
// reads each as its default and says so, and the project opens unmarked.
TEST_F(LoadCheckTest, AnEmptyFlagOfAnEarlierFileIsReadAsItsDefaultWithANote) {
  const std::string base = SaveBase();
  Restart();
  const Outcome opened = LoadBytes(Replaced(Replaced(base, "<WDogBit Value=\"1\"/>", "<WDogBit Value=\"\"/>"),
                                            "<Group_Ident Value=\"00000000\"/>", "<Group_Ident Value=\"\"/>"));
  ASSERT_EQ(opened.result, 1) << opened.answer;
  EXPECT_EQ(opened.notes,
            (std::vector<std::string>{
                "master system 1 (BusNo 0), station 3: Group_Ident is empty; it is read as no group "
                "(00000000)",
                "master system 1 (BusNo 0), station 3: WDogBit is empty; it is read as 1, the watchdog on"}));
  EXPECT_TRUE(opened.marks.empty());
  EXPECT_EQ(Master(1).Slaves[0].WDogBit, 1u);
  EXPECT_EQ(Master(1).Slaves[0].Group_Ident, 0);
  // A save writes them as the base holds them.
  EXPECT_EQ(FirstDifference(opened.model, BuildProjectFileBytesOf(base)), "");
}

// A master an earlier version saved without its name or its GSD file: the
// name is read as the module's model name with a note (the module is sent
// it, and an unnamed master is an empty place); a master system without its
// master module's file opens marked, and its save keeps it so.
TEST_F(LoadCheckTest, AMasterWithoutNameOrGsdFileOpens) {
  const std::string base = SaveBase();
  Restart();
  const Outcome unnamed = LoadBytes(Without(base, "<Name Value=\"Line 1\"/>"));
  ASSERT_EQ(unnamed.result, 1) << unnamed.answer;
  const std::string model = Master(1).Model_Name;
  ASSERT_FALSE(model.empty());
  EXPECT_EQ(
      unnamed.notes,
      (std::vector<std::string>{"master system 1 (BusNo 0), master: Name is empty; it is read as \"" + model + "\""}));
  EXPECT_EQ(Master(1).Name, model);
  EXPECT_TRUE(unnamed.marks.empty());

  Restart();
  const Outcome noFile = LoadBytes(Without(base, "<GSDFileName Value=\"ferrixm.gsd\"/>"));
  ASSERT_EQ(noFile.result, 1) << noFile.answer;
  ASSERT_EQ(noFile.marks.size(), 1u);
  EXPECT_EQ(std::get<0>(noFile.marks[0]), 1);
  EXPECT_EQ(std::get<1>(noFile.marks[0]), kMasterStation);
  EXPECT_EQ(std::get<3>(noFile.marks[0]),
            "master: the master module's GSD file is not named: name a master module's GSD file in place with "
            "SetMasterGSDFile (the master system keeps its title, settings and stations), or add a master system "
            "with its master module and move the stations to it");
  const std::string note =
      "master system 1 (BusNo 0), master: the master module's GSD file is not named: name a master module's GSD "
      "file in place with SetMasterGSDFile (the master system keeps its title, settings and stations), or add a "
      "master system with its master module and move the stations to it (no GSDFileName element)";
  EXPECT_NE(std::find(noFile.notes.begin(), noFile.notes.end(), note), noFile.notes.end())
      << ::testing::PrintToString(noFile.notes);
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);

  // A master added under no name is refused: nothing would tell it from an empty place.
  Text empty("");
  MakeCurrent("ferrixm.gsd");
  EXPECT_EQ(PBCORE_AddMaster(3, 5, empty.t()), -1);
  EXPECT_FALSE(Master(3).IsUsed());
}

// A master without a name whose GSD file is still to give its model's name:
// the note names the file and why it gives none yet, not installed or one
// of a slave installed under its name.
TEST_F(LoadCheckTest, AMasterWithoutANameSaysWhyItsFileGivesNoModelNameYet) {
  const std::string base = SaveBase();
  for (const auto& [file, why] :
       {std::pair<std::string, std::string>{"nosuch.gsd",
                                            " until its GSD file nosuch.gsd, which is not installed, "
                                            "gives its model's name"},
        {"counter32.gsd",
         " until a master module's GSD file counter32.gsd gives its model's name (the one "
         "installed describes a slave)"}}) {
    SCOPED_TRACE(file);
    Restart();
    const std::string edited =
        Replaced(Without(Without(base, "<Model_Name Value=\"Ferrix-M DP\"/>"), "<Name Value=\"Line 1\"/>"),
                 "<GSDFileName Value=\"ferrixm.gsd\"/>", "<GSDFileName Value=\"" + file + "\"/>");
    const Outcome opened = LoadBytes(edited);
    ASSERT_EQ(opened.result, 1) << opened.answer;
    const std::string note = "master system 1 (BusNo 0), master: Name is empty; it is read as \"Master\"" + why;
    EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(), note), opened.notes.end())
        << ::testing::PrintToString(opened.notes);
  }
}

// An element missing from a station or a module, or a checksum that is no
// number, refuses nothing: each is read as the value it stands for, with a
// note, and marked where that value breaks a rule. A module's configuration
// bytes are its GSD file's module's of that name; a station whose file is not
// named is one whose file is missing, mended by replacing it; the checksum a
// save computes anew.
TEST_F(LoadCheckTest, MissingElementsOfStationsAndModulesOpen) {
  const std::string base = SaveBase();
  Restart();
  const Outcome loaded = LoadBytes(base, "Base.xml");
  ASSERT_EQ(loaded.result, 1) << loaded.answer;
  const std::string m1 = "master system 1 (BusNo 0), ";
  const std::string notNamed =
      "station 4: the station's GSD file is not named: replace the station by one whose GSD file is installed";
  using Mark = std::tuple<int32_t, int32_t, int32_t, std::string>;
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    std::string note;          // the load's note of the missing element
    std::vector<Mark> marks;   // as the load leaves them
    bool savedAsBase = false;  // the save writes what the unedited file holds
  };
  const std::vector<Case> cases = {
      {"a module without CfgData",
       [](const std::string& f) { return Without(f, "<CfgData Value=\"0x51\"/>"); },
       m1 + "station 3, slot 0 \"2 words in\": no CfgData element; it is read as 0x51, those of the module \"2 words "
            "in\" in "
            "counter32.gsd",
       {},
       true},
      {"a module without CfgData that its file does not define",
       [](const std::string& f) {
         return Replaced(Without(f, "<CfgData Value=\"0x51\"/>"), "<Name Value=\"2 words in\"/>",
                         "<Name Value=\"4 words in\"/>");
       },
       m1 + "station 3, slot 0 \"4 words in\": no CfgData element; it is read as no configuration bytes: counter32.gsd "
            "defines "
            "no module \"4 words in\"",
       // Its one module sends nothing now: the station is marked for that too.
       {{1, 3, 0, "station 3: has no modules with input or output data, and a station without them is not downloaded"},
        {1, 3, 1,
         "station 3, slot 0 \"4 words in\": the module has no configuration bytes, where a module sends at least "
         "one"},
        {1, 3, 1, "station 3, slot 0 \"4 words in\": the GSD file counter32.gsd defines no module of that name"}}},
      {"a module without CfgData of a station whose file is not installed",
       [](const std::string& f) {
         return Replaced(Without(f, "<CfgData Value=\"0x51\"/>"), "<GSDFileName Value=\"counter32.gsd\"/>",
                         "<GSDFileName Value=\"nosuch.gsd\"/>");
       },
       m1 + "station 3, slot 0 \"2 words in\": no CfgData element; it is read as no configuration bytes: the station's "
            "GSD file "
            "is not installed",
       {{1, 3, 0,
         "station 3: GSD file nosuch.gsd is not installed: install it, or replace the station by one whose GSD file "
         "is installed"}}},
      {"a module without CfgData of a station whose file names a master module's",
       [](const std::string& f) {
         return Replaced(Without(f, "<CfgData Value=\"0x51\"/>"), "<GSDFileName Value=\"counter32.gsd\"/>",
                         "<GSDFileName Value=\"ferrixm.gsd\"/>");
       },
       m1 + "station 3, slot 0 \"2 words in\": no CfgData element; it is read as no configuration bytes: the station's "
            "GSD file ferrixm.gsd describes a master module",
       {{1, 3, 0,
         "station 3: GSD file ferrixm.gsd describes a master module, not a slave: install the station's file under "
         "that name, or replace the station by one whose GSD file is installed"}}},
      {"a slave without GSDFileName",
       [](const std::string& f) { return Without(f, "<GSDFileName Value=\"rack8.gsd\"/>"); },
       m1 + notNamed + " (no GSDFileName element)",
       {{1, 4, 0, notNamed}}},
      {"a slave with an empty GSDFileName",
       [](const std::string& f) {
         return Replaced(f, "<GSDFileName Value=\"rack8.gsd\"/>", "<GSDFileName Value=\"\"/>");
       },
       m1 + notNamed + " (no GSDFileName element)",
       {{1, 4, 0, notNamed}}},
      {"a checksum that is no number",
       [](const std::string& f) {
         const size_t start = f.find("<UINT32ChkSum Value=\"") + 21;
         std::string edited = f;
         edited.replace(start, f.find('"', start) - start, "x");
         return edited;
       },
       m1 + "master: UINT32ChkSum \"x\" is not a whole number; it is passed over: a save writes the configuration "
            "checksum anew",
       {},
       true},
      {"a checksum's source that is no number",
       [](const std::string& f) {
         return Replaced(f, Element(f, "UINT32ChkSumSource"), Valued("UINT32ChkSumSource", "x"));
       },
       m1 + "master: UINT32ChkSumSource is not a whole number; it is passed over: a save writes it anew with the "
            "configuration checksum",
       {},
       true},
      {"a checksum's source past 32 bits",
       [](const std::string& f) {
         return Replaced(f, Element(f, "UINT32ChkSumSource"), Valued("UINT32ChkSumSource", "5241555627"));
       },
       m1 +
           "master: UINT32ChkSumSource 5241555627 is outside -2147483648..4294967295; it is passed over: a save writes "
           "it anew with the configuration checksum",
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const Outcome opened = LoadBytes(c.edit(base));
    ASSERT_EQ(opened.result, 1) << opened.answer;
    EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(), c.note), opened.notes.end())
        << ::testing::PrintToString(opened.notes);
    EXPECT_EQ(opened.marks, c.marks);
    if (c.savedAsBase) {
      EXPECT_EQ(FirstDifference(opened.model, loaded.model), "");
      // The load changed what the file held: a save writes it so.
      EXPECT_EQ(opened.changed, 1);
    }
    // The save reopens as it stands, its marks carried.
    Restart();
    const Outcome reopened = LoadBytes(opened.model, "Saved.xml");
    ASSERT_EQ(reopened.result, 1) << reopened.answer;
    EXPECT_EQ(reopened.marks, c.marks);
    EXPECT_EQ(FirstDifference(reopened.model, opened.model), "");
  }

  // Replacing the station whose file is not named mends its mark.
  Restart();
  ASSERT_EQ(LoadBytes(Without(base, "<GSDFileName Value=\"rack8.gsd\"/>")).result, 1);
  EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1) << engine().error.Snapshot().lastErrorText;
  AddSlave(1, 4, "rack8.gsd", "Rack 4");
  // The new station sends nothing until a module comes.
  ASSERT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 1u);
  EXPECT_EQ(MasterSystemRuleBreaks(engine(), 0)[0].rule, kNoDataRule);
  AddModules(1, 4, "rack8.gsd", {"AI 2 x 12 bit"});
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
}

// A master system without its HSA reads the HSA its profile gives, or the
// least its stations allow, with a note, under every profile: the record's
// default 0 is no HSA, and the bus parameters the master dialog sends back
// would be refused for it. The single master's, which its bus times compute,
// is said so too, not left for the bus-time note as if the file held 0.
TEST_F(LoadCheckTest, AMissingHsaIsReadAsTheOneItsProfileGives) {
  const std::string base = SaveBase();
  const std::string m2 = "master system 2 (BusNo 1), master: mRecord_HSA is missing; it is read as ";
  const struct {
    const char* profile;
    const char* hsa;
    std::string note;
  } cases[] = {{"0", "7", m2 + "7, the highest station address of the master system"},
               {"3", "7", m2 + "7, the highest station address of the master system"},
               {"1", "126", m2 + "126, the HSA of the bus profile DP/FMS master"},
               {"4", "7", m2 + "7, the highest station address of the master system"}};
  const size_t at = base.find("<mRecord_HSA Value=", base.find("BusNo=\"1\""));
  ASSERT_NE(at, std::string::npos);
  const std::string withoutHsa = base.substr(0, at) + base.substr(base.find('\n', at) + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    Restart();
    const Outcome opened = LoadBytes(
        Replaced(withoutHsa, "<Profile Value=\"0\"/>", std::string("<Profile Value=\"") + c.profile + "\"/>", 1));
    ASSERT_EQ(opened.result, 1) << opened.answer;
    EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(), c.note), opened.notes.end())
        << ::testing::PrintToString(opened.notes);
    for (const std::string& note : opened.notes) EXPECT_EQ(note.find("mRecord_HSA 0 ->"), std::string::npos) << note;
    const std::string busParameters = MasterAnswer(2, PBMASTER_BUSPAR);
    std::vector<std::string> fields;
    for (size_t from = 0, to = 0; to != std::string::npos; from = to + 1)
      fields.push_back(busParameters.substr(from, (to = busParameters.find('@', from)) - from));
    ASSERT_EQ(fields.size(), 11u) << busParameters;
    EXPECT_EQ(fields[7], c.hsa);
    // The bus parameters as answered are taken back.
    Text same(busParameters);
    EXPECT_EQ(PBCORE_GetSetMasterProperty(2, PBMASTER_BUSPAR, PBCORE_PROPERTY_SET, same.t()), 1)
        << engine().error.Snapshot().lastErrorText;
  }
}

// Two titles the file holds apart become one by the load's own conversions
// (cut at the bound, characters beyond Latin-1 read as "?"): the project
// opens, the title twice is a note and a mark on both master systems.
TEST_F(LoadCheckTest, TitlesTheLoadMakesEqualOpenWithAMark) {
  const std::string base = SaveBase();
  std::string longTitle(PBCORE_TEXT_BOUND, 'T');
  const std::vector<std::pair<std::string, std::string>> titles = {
      {longTitle + "A", longTitle + "B"},
      {"Line \xC4\x80", "Line \xC4\x81"},  // Ā and ā, as the file's UTF-8 holds them
  };
  for (const auto& [first, second] : titles) {
    SCOPED_TRACE(first.substr(0, 8));
    Restart();
    const Outcome opened =
        LoadBytes(Replaced(Replaced(base, "<PB_Name Value=\"Hall A\"/>", "<PB_Name Value=\"" + first + "\"/>"),
                           "<PB_Name Value=\"Hall B\"/>", "<PB_Name Value=\"" + second + "\"/>"));
    ASSERT_EQ(opened.result, 1) << opened.answer;
    const auto marked = [&](int32_t pbNo) {
      return std::any_of(opened.marks.begin(), opened.marks.end(), [&](const auto& mark) {
        return std::get<0>(mark) == pbNo && std::get<1>(mark) == kMasterStation &&
               std::get<3>(mark).find("is the title of master system") != std::string::npos;
      });
    };
    EXPECT_TRUE(marked(1));
    EXPECT_TRUE(marked(2));
  }
}

// A file whose bus times are not those its stations and profile give (one
// generated elsewhere, or saved with fewer stations) opens unmarked, and a note
// says which values a save writes anew, so the question to save is explained.
TEST_F(LoadCheckTest, BusTimesASaveRecalculatesAreNoted) {
  const std::string base = SaveBase();
  Restart();
  const auto value = [&](const std::string& bytes, const std::string& element) {
    const size_t start = bytes.find("<" + element + " Value=\"") + element.size() + 9;
    return bytes.substr(start, bytes.find('"', start) - start);
  };
  std::string edited = base;
  for (const auto& [element, to] : std::vector<std::pair<std::string, std::string>>{
           {"mRecord_TTR", "500"}, {"mRecord_Watchdog", "1000"}, {"mRecord_HSA", "3"}}) {
    const std::string from = "<" + element + " Value=\"" + value(base, element) + "\"/>";
    edited = Replaced(edited, from, "<" + element + " Value=\"" + to + "\"/>");
  }
  const Outcome opened = LoadBytes(edited);
  ASSERT_EQ(opened.result, 1) << opened.answer;
  EXPECT_EQ(
      opened.notes,
      (std::vector<std::string>{"master system 1 (BusNo 0), master: the bus times are recalculated from the "
                                "stations and the profile, and a save writes them so: mRecord_TTR 500 -> " +
                                value(base, "mRecord_TTR") + ", mRecord_Watchdog 1000 -> " +
                                value(base, "mRecord_Watchdog") + ", mRecord_HSA 3 -> " + value(base, "mRecord_HSA")}));
  EXPECT_TRUE(opened.marks.empty());
  EXPECT_EQ(opened.changed, 1);
  EXPECT_EQ(FirstDifference(opened.model, BuildProjectFileBytesOf(base)), "");
}

// A tag name is the project's once; a file may hold one twice (a tag put into
// a catalog module once went into every module made from it). The later tag
// is named anew, as a pasted one is, and the note says so.
TEST_F(LoadCheckTest, ATagNameHeldTwiceIsNamedAnewWithANote) {
  const std::string base = SaveBase();
  Restart();
  const Outcome twice = LoadBytes(Replaced(base, "<Name Value=\"Flow\"/>", "<Name Value=\"Level\"/>"));
  ASSERT_EQ(twice.result, 1) << twice.answer;
  EXPECT_EQ(
      twice.notes,
      (std::vector<std::string>{
          "master system 2 (BusNo 1), station 4, slot 0 \"AI 2 x 12 bit\", input tag 1 \"Level\": another tag of the "
          "project has this name; it is named \"Level_4\" now"}));
  // The whole project is the base with that one name.
  const std::string path = dir() + "/Base/Base.xml";
  Text t(path);
  ASSERT_EQ(PBCORE_LoadXML(t.t()), 1);
  Master(2).Slaves[0].Modules[0].m_InputTagList[0].Name = "Level_4";
  EXPECT_EQ(FirstDifference(twice.model, BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"))), "");
  EXPECT_EQ(twice.changed, 1);  // the file still holds the name twice until it is saved
}

// A tag without a Name element is named as a tag record is named, "no valid
// Tag!", and each such tag says so: the first as well as a second, which is
// named anew besides.
TEST_F(LoadCheckTest, ATagWithoutANameIsNamedWithANoteTheFirstAsTheSecond) {
  const std::string base = SaveBase();
  Restart();
  const Outcome nameless =
      LoadBytes(Replaced(Replaced(base, "<Name Value=\"Flow\"/>", ""), "<Name Value=\"Level\"/>", ""));
  ASSERT_EQ(nameless.result, 1) << nameless.answer;
  EXPECT_EQ(nameless.notes, (std::vector<std::string>{"master system 1 (BusNo 0), station 4, slot 0 \"AI 2 x 12 bit\", "
                                                      "input tag 1: no Name element; the tag is named "
                                                      "\"no valid Tag!\"",
                                                      "master system 2 (BusNo 1), station 4, slot 0 \"AI 2 x 12 bit\", "
                                                      "input tag 1: no Name element; the tag is named "
                                                      "\"no valid Tag!\"",
                                                      "master system 2 (BusNo 1), station 4, slot 0 \"AI 2 x 12 bit\", "
                                                      "input tag 1 \"no valid Tag!\": another tag of the "
                                                      "project has this name; it is named \"no valid Tag!_4\" now"}));
  // A save writes the names the notes give.
  EXPECT_NE(nameless.model.find("<Name Value=\"no valid Tag!\"/>"), std::string::npos);
  EXPECT_NE(nameless.model.find("<Name Value=\"no valid Tag!_4\"/>"), std::string::npos);
}

// Every text of a project one character longer than the bound: it loads cut
// to the bound, a note names it, and the file stays as it is until a save.
TEST_F(LoadCheckTest, ATextLongerThanTheBoundIsCutWithANote) {
  const std::string base = SaveBase();
  std::string longText;
  for (size_t i = 0; longText.size() <= PBCORE_TEXT_BOUND; ++i) longText += "word" + std::to_string(i) + " ";
  longText.resize(PBCORE_TEXT_BOUND + 1);
  const std::string kept = longText.substr(0, PBCORE_TEXT_BOUND);
  const std::string shown = longText.substr(0, 40) + "...";
  struct Case {
    const char* what;
    std::string from;  // the element as the base file holds it
    std::string owner;
    std::function<const std::string&()> text;
  };
  const std::vector<Case> cases = {
      {"master name", "<Name Value=\"Line 1\"/>", "master system 1 (BusNo 0), master: Name",
       [&]() -> const std::string& { return Master(1).Name; }},
      {"master model name", "<Model_Name Value=\"Ferrix-M DP\"/>", "master system 1 (BusNo 0), master: Model_Name",
       [&]() -> const std::string& { return Master(1).Model_Name; }},
      {"bus title", "<PB_Name Value=\"Hall B\"/>", "master system 2 (BusNo 1), master: PB_Name",
       [&]() -> const std::string& { return Master(2).PB_Name; }},
      {"master comment", "<Comment Value=\"\"/>", "master system 1 (BusNo 0), master: Comment",
       [&]() -> const std::string& { return Master(1).Comment; }},
      {"slave designation", "<Name Value=\"Rack 4\"/>", "master system 1 (BusNo 0), station 4: Name",
       [&]() -> const std::string& { return Master(1).Slaves[1].Name; }},
      {"slave comment", "<Comment Value=\"\"/>\r\n<GSDFileName Value=\"meter96.gsd\"/>",
       "master system 2 (BusNo 1), station 7: Comment",
       [&]() -> const std::string& { return Master(2).Slaves[1].Comment; }},
      {"module name", "<Name Value=\"DO 8 x 24 V\"/>",
       "master system 1 (BusNo 0), station 4, slot 2 \"" + shown + "\": Name",
       [&]() -> const std::string& { return Master(1).Slaves[1].Modules[2].Name; }},
      {"tag name", "<Name Value=\"Flow\"/>",
       "master system 2 (BusNo 1), station 4, slot 0 \"AI 2 x 12 bit\", input tag 1: Name",
       [&]() -> const std::string& { return Master(2).Slaves[0].Modules[0].m_InputTagList[0].Name; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    // A file may name a module past the bound: the module, cut at the load, is still that file's.
    ModuleRecord named = GsdModuleNamed("rack8.gsd", "DO 8 x 24 V");
    named.Name = longText;
    Entry("rack8.gsd").Modules.push_back(named);
    // The element's value replaced by the long text, whatever else the match holds.
    const size_t value = c.from.find("Value=\"") + 7;
    const std::string to = c.from.substr(0, value) + longText + c.from.substr(c.from.find('"', value));
    const std::string bytes = Replaced(base, c.from, to);
    const Outcome cut = LoadBytes(bytes);
    ASSERT_EQ(cut.result, 1) << cut.answer;
    EXPECT_EQ(c.text(), kept);
    EXPECT_EQ(cut.notes,
              (std::vector<std::string>{c.owner + " \"" + shown + "\" holds " + std::to_string(PBCORE_TEXT_BOUND + 1) +
                                        " characters, more than a text of a project may hold; it is cut to " +
                                        std::to_string(PBCORE_TEXT_BOUND)}));
    EXPECT_EQ(ReadFile(dir() + "/Edited.xml"), bytes);
    EXPECT_EQ(cut.changed, 1);
  }
  // A text at the bound is the project's as it stands.
  Restart();
  const Outcome atBound = LoadBytes(Replaced(base, "<Name Value=\"Rack 4\"/>", "<Name Value=\"" + kept + "\"/>"));
  ASSERT_EQ(atBound.result, 1);
  EXPECT_TRUE(atBound.notes.empty());
  EXPECT_EQ(Master(1).Slaves[1].Name, kept);
  EXPECT_EQ(atBound.changed, 0);
}

// A project of every station type of the demo catalog, built by the calls the
// program makes (modules, tags, groups, DP-V1 settings, bus title, comments),
// passes every check: it loads with no note and saves back byte for byte.
TEST_F(LoadCheckTest, AProjectOfEveryDemoStationTypeLoadsWithoutANote) {
  ResetEngine();
  for (const auto& file : std::filesystem::directory_iterator(TRELLAN_DEMO_GSD_DIR)) {
    const std::string target = catalog() + "/" + file.path().filename().string();
    std::filesystem::copy_file(file.path(), target);
    Text path(target);
    ASSERT_GE(PBCORE_Install(path.t()), 0) << target;
  }
  MakeCurrent("ZEPF0A1C.GSD");
  Text name("Press line");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, name.t()), 1);
  SetTitle(1, "Hall C");
  Text groups("1@0@0@0@0@0@0@0");
  ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_SET, groups.t()), 1);
  AddSlave(1, 3, "ZEP0B10.GSD", "Compact I/O");
  AddSlave(1, 4, "ZEP0B11.GSD", "Modular I/O");
  // The modular station's slots begin at its module offset, 1: its first position stays free.
  AddModules(1, 4, "ZEP0B11.GSD", {"DI 16 x DC 24 V", "DO 8 x DC 24 V / 0.5 A", "AI 2 x U/I 12 bit"}, 2);
  AddTag(1, 4, 2, INPUT_TAG, "Start@1@0@0@0@0@0@0");
  AddTag(1, 4, 4, INPUT_TAG, "Pressure@15@2@0@3@7@0@1");
  AddSlave(1, 5, "ZEP0B12.GSD", "Drive");
  AddModules(1, 5, "ZEP0B12.GSD", {"PPO 1: 4 PKW + 2 PZD"});
  AddTag(1, 5, 1, OUTPUT_TAG, "Setpoint@8@8@0@9@7@0@0");
  AddSlave(1, 6, "ZEP0B13.GSD", "Encoder");
  AddModules(1, 6, "ZEP0B13.GSD", {"Position 32 bit"});
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
  Text member("1@0@0@0@0@0@0@0");
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, member.t()), 1);
  Text comment("Encoder of the press, cabinet 2");
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, comment.t()), 1);
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Demo.xml"), &saved), 0);
  const std::string bytes = ReadFile(saved);

  ResetEngine();
  for (const auto& file : std::filesystem::directory_iterator(catalog())) {
    Text path(file.path().string());
    ASSERT_GE(PBCORE_Install(path.t()), 0);
  }
  const Outcome loaded = LoadBytes(bytes, "Demo.xml");
  ASSERT_EQ(loaded.result, 1) << loaded.answer;
  EXPECT_TRUE(loaded.notes.empty());
  EXPECT_EQ(loaded.changed, 0);
  EXPECT_EQ(Master(1).Slaves.size(), 4u);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), bytes), "");

  // Without its free first position the station's modules stand one slot
  // lower, the first below the module offset. The project opens with every
  // module where the file puts it, the first marked as the open project
  // marks a module its station's file no longer has a slot for (its file
  // revised since), and the file is left as it is.
  const size_t station = bytes.find("<Address Value=\"4\"/>");
  ASSERT_NE(station, std::string::npos);
  const size_t free = bytes.find(kFreeSlot, station);
  ASSERT_NE(free, std::string::npos);
  std::string edited = bytes;
  edited.erase(free, std::string(kFreeSlot).size());
  const Outcome shifted = LoadBytes(edited, "Shifted.xml");
  ASSERT_EQ(shifted.result, 1) << shifted.answer;
  EXPECT_EQ(shifted.notes,
            (std::vector<std::string>{"master system 1 (BusNo 0), station 4, slot 0 \"DI 16 x DC 24 V\": the slots "
                                      "of ZEP0B11.GSD begin at 1 (Modul_Offset)"}));
  EXPECT_EQ(ReadFile(dir() + "/Shifted.xml"), edited);
  const int32_t at = Master(1).FindSlaveByAddress(4);
  ASSERT_GE(at, 0);
  const SlaveRecord& modular = Master(1).Slaves[static_cast<size_t>(at)];
  ASSERT_EQ(modular.Modules.size(), 3u);
  EXPECT_EQ(modular.Modules[0].Name, "DI 16 x DC 24 V");
  EXPECT_EQ(modular.Modules[0].m_InputTagList.size(), 1u);
  EXPECT_EQ(modular.Modules[1].Name, "DO 8 x DC 24 V / 0.5 A");
  EXPECT_EQ(modular.Modules[2].Name, "AI 2 x U/I 12 bit");
}

}  // namespace
}  // namespace pb::test
