// A project outlives the GSD files it was made with. A project saved with the
// demo catalog opens after a GSD file was replaced by a revision (same name,
// same ident) that no longer allows what the project holds: each rule it then
// breaks is a load note and a mark on the station, and nothing is changed on
// the way. So does a file edited by hand past what its GSD files allow.
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "ProjectFileTestSupport.h"

namespace pb::test {
namespace {

using Mark = std::tuple<int32_t, int32_t, std::string>;  // station, module, reason

std::string Replaced(std::string text, const std::string& from, const std::string& to, size_t start = 0) {
  const size_t at = text.find(from, start);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class GsdRevisionTest : public ProjectFileTest {
 protected:
  // A GSD file of parameter bytes without structure: the meter fixture with
  // four bytes of its own.
  static std::string MeterGsd() {
    return Replaced(ReadFile(std::string(TRELLAN_GSD_FIXTURE_DIR) + "/meter96.gsd"), "User_Prm_Data_Len   = 0",
                    "User_Prm_Data_Len   = 4\nUser_Prm_Data = 0x01,0x02,0x03,0x04");
  }

  // An engine as after a restart with the demo catalog and the meter in the
  // catalog folder, `revised` (file name, contents) put over its file first;
  // the answer of each install.
  std::vector<int32_t> InstallCatalog(const std::string& revisedFile = {}, const std::string& revised = {}) {
    ResetEngine();
    std::filesystem::remove_all(catalog());
    std::filesystem::create_directory(catalog());
    for (const auto& file : std::filesystem::directory_iterator(TRELLAN_DEMO_GSD_DIR))
      std::filesystem::copy_file(file.path(), catalog() + "/" + file.path().filename().string());
    WriteFile(catalog() + "/METER96.GSD", MeterGsd());
    if (!revisedFile.empty()) WriteFile(catalog() + "/" + revisedFile, revised);
    std::vector<int32_t> answers;
    for (const auto& file : std::filesystem::directory_iterator(catalog())) {
      Text path(file.path().string());
      answers.push_back(PBCORE_Install(path.t()));
    }
    return answers;
  }

  void AddModule(int32_t address, int32_t position, const std::string& file, const std::string& name) {
    ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
    ASSERT_GE(PBCORE_AddSlaveModule(position, GsdModuleNo(file, name)), 1) << name;
  }
  void SetValue(int32_t address, int32_t moduleNo, int32_t prmNo, double value) {
    ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
    Text name;
    ASSERT_GE(PBCORE_GetFirstUserPrmDataRefText(moduleNo, name.t()), prmNo);
    Text def;
    ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(prmNo, def.t()), 0);
    ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(value), 1);
  }

  // The project of the revisions, built by the calls the program makes with
  // the demo catalog and saved: a master at 1.5 Mbit/s; ZEP0B10 at 3 in sync
  // group 1; ZEP0B11 at 4 with DI 8, AI 2 and DO 8 in slots 1, 2 and 4 and
  // an AO 2 in slot 5 with a substitute value of 5000; ZEP0B13 at 6 with 8192
  // steps per revolution; the meter at 7.
  std::string SaveBase() {
    EXPECT_EQ(InstallCatalog(), std::vector<int32_t>(6, 1));
    MakeCurrent("ZEPF0A1C.GSD");
    Text name("Line 1");
    EXPECT_EQ(PBCORE_AddMaster(1, 1, name.t()), 1);
    Text rate("6");
    EXPECT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, rate.t()), 1);
    Text sync("1@0@0@0@0@0@0@0");
    EXPECT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, sync.t()), 1);
    AddSlave(1, 3, "ZEP0B10.GSD", "Compact I/O");
    Text member("1@0@0@0@0@0@0@0");
    EXPECT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, member.t()), 1);
    AddSlave(1, 4, "ZEP0B11.GSD", "Modular I/O");
    AddModule(4, 2, "ZEP0B11.GSD", "DI 8 x DC 24 V");
    AddModule(4, 3, "ZEP0B11.GSD", "AI 2 x U/I 12 bit");
    AddModule(4, 5, "ZEP0B11.GSD", "DO 8 x DC 24 V / 0.5 A");
    AddModule(4, 6, "ZEP0B11.GSD", "AO 2 x U/I 12 bit");
    SetValue(4, 6, 3, 5000);
    AddSlave(1, 6, "ZEP0B13.GSD", "Encoder");
    AddModule(6, 1, "ZEP0B13.GSD", "Position 32 bit");
    SetValue(6, 0, 3, 8192);
    AddSlave(1, 7, "METER96.GSD", "Meter");
    AddModule(7, 1, "METER96.GSD", "62 words in, 2 bytes out");
    std::string saved;
    EXPECT_EQ(Save(SaveText(dir() + "/Base.xml"), &saved), 0);
    return ReadFile(saved);
  }

  struct Outcome {
    int32_t result = 0;
    std::string answer;
    std::vector<std::string> notes;
    std::vector<Mark> marks;  // of master system 1
    int32_t changed = 0;
  };
  Outcome LoadBytes(const std::string& bytes) {
    const std::string path = dir() + "/Opened.xml";
    WriteFile(path, bytes);
    Outcome outcome;
    Text t(path);
    outcome.result = PBCORE_LoadXML(t.t());
    outcome.answer = t.Str();
    for (Text line; PBCORE_LoadXML_GetLoadInfo(line.t()) == 0; line = Text()) outcome.notes.push_back(line.Str());
    int32_t station = 0;
    int32_t module = 0;
    Text reason;
    for (int32_t n = PBCORE_GetFirstMark(1, &station, &module, reason.t()); n > 0;
         n = PBCORE_GetNextMark(&station, &module, reason.t()))
      outcome.marks.emplace_back(station, module, reason.Str());
    outcome.changed = PBCORE_Project_Changed();
    return outcome;
  }
  // What a file breaking one rule opens with: its note, which names the
  // elements of the files the rule reads in parentheses at its end, and the
  // mark that says the same in the dialogs' words: without the master system
  // and without those names.
  static void ExpectOneRule(const Outcome& opened, int32_t station, int32_t module, const std::string& note) {
    EXPECT_EQ(opened.result, 1) << opened.answer;
    EXPECT_EQ(opened.notes, std::vector<std::string>{"master system 1 (BusNo 0), " + note});
    ASSERT_TRUE(note.ends_with(")")) << note;
    EXPECT_EQ(opened.marks, std::vector<Mark>{Mark(station, module, note.substr(0, note.rfind(" (")))});
    EXPECT_EQ(opened.changed, 0);
  }
};

TEST_F(GsdRevisionTest, AProjectOpensWithTheRevisionsOfItsGsdFilesNotedAndMarked) {
  const std::string base = SaveBase();
  // The project the calls built breaks nothing.
  InstallCatalog();
  const Outcome plain = LoadBytes(base);
  ASSERT_EQ(plain.result, 1) << plain.answer;
  EXPECT_TRUE(plain.notes.empty());
  EXPECT_TRUE(plain.marks.empty());
  EXPECT_EQ(plain.changed, 0);

  const auto demo = [](const std::string& file) { return ReadFile(std::string(TRELLAN_DEMO_GSD_DIR) + "/" + file); };
  struct Case {
    const char* what;
    std::string file;
    std::string revised;
    int32_t station;
    int32_t module;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a module the file no longer defines", "ZEP0B11.GSD",
       Replaced(demo("ZEP0B11.GSD"), "\"DO 8 x DC 24 V / 0.5 A\"", "\"DO 8 x DC 24 V / 2 A\""), 4, 5,
       "station 4, slot 4 \"DO 8 x DC 24 V / 0.5 A\": the GSD file ZEP0B11.GSD defines no module of that name "
       "(Module)"},
      {"a module's configuration bytes changed", "ZEP0B11.GSD",
       Replaced(demo("ZEP0B11.GSD"), "\"DI 8 x DC 24 V\" 0x10", "\"DI 8 x DC 24 V\" 0x90"), 4, 2,
       "station 4, slot 1 \"DI 8 x DC 24 V\": its configuration bytes 0x10 differ from 0x90, those its module "
       "definition in ZEP0B11.GSD gives; the file's defaults mend it: SetModuleUserPrmData(2, \"\") (CfgData; "
       "Module)"},
      {"a parameter's range narrowed", "ZEP0B13.GSD",
       Replaced(demo("ZEP0B13.GSD"), "Unsigned16 4096 1-8192", "Unsigned16 1024 1-4096"), 6, 0,
       "station 6, parameter 3 \"Steps per revolution\": 8192 is outside 1..4096 (Value; ExtUserPrmData 3 of "
       "ZEP0B13.GSD)"},
      {"a bit area's range narrowed below a value its texts still name", "ZEP0B10.GSD",
       Replaced(demo("ZEP0B10.GSD"), "BitArea(0-1) 1 0-2", "BitArea(0-1) 2 2-2"), 3, 0,
       "station 3, parameter 2 \"Input delay\": \"0.5 ms\" is no longer allowed; allowed: \"10 ms\" (Value; "
       "ExtUserPrmData 2 of ZEP0B10.GSD)"},
      {"a shorter User_Prm_Data_Len", "METER96.GSD",
       Replaced(MeterGsd(), "User_Prm_Data_Len   = 4\nUser_Prm_Data = 0x01,0x02,0x03,0x04",
                "User_Prm_Data_Len   = 2\nUser_Prm_Data = 0x01,0x02"),
       7, 0,
       "station 7: holds 4 parameter bytes where the GSD file METER96.GSD gives the station 2; the file's defaults "
       "mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults (m_FinalUserPrmData; "
       "User_Prm_Data_Len)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InstallCatalog(c.file, c.revised), std::vector<int32_t>(6, 1));
    ExpectOneRule(LoadBytes(base), c.station, c.module, c.reason);
  }
}

// A GSD file whose own parameter bytes pass its Max_User_Prm_Data_Len, which
// the earlier version installed: it installs with a warning, and the project
// made with it opens with its station marked.
TEST_F(GsdRevisionTest, AFileThatContradictsItselfInstallsAndMarksItsStations) {
  const std::string base = SaveBase();
  const std::string revised = Replaced(ReadFile(std::string(TRELLAN_DEMO_GSD_DIR) + "/ZEP0B10.GSD"),
                                       "Max_User_Prm_Data_Len = 3", "Max_User_Prm_Data_Len = 2");
  const std::vector<int32_t> answers = InstallCatalog("ZEP0B10.GSD", revised);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), PBCORE_INSTALLED_WITH_WARNING), 1);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 5);
  // The note and the mark say that the file contradicts itself, and that no
  // change of the station mends it: a corrected file (installed with the project closed) or
  // another station does.
  ExpectOneRule(LoadBytes(base), 3, 0,
                "station 3: the GSD file ZEP0B10.GSD contradicts itself: it gives the station 3 parameter bytes of "
                "its own, more than the 2 it allows. No change of the station mends that: close the project, install a "
                "corrected GSD file and open the project again, or replace the station with one of another GSD file "
                "(Max_User_Prm_Data_Len)");
}

// A parameter whose value its revised file no longer allows (the range
// narrowed below a value a text still names) offers in its list only the
// texts the file allows now: the value it holds is answered with its text at
// no position, and cannot be set again once changed away from.
TEST_F(GsdRevisionTest, AParameterOffersOnlyTheValuesItsRevisedFileAllows) {
  const std::string base = SaveBase();
  // The project holds "0.5 ms" (1); the revision adds "20 ms" and allows 2 and 3 only.
  const std::string demo = ReadFile(std::string(TRELLAN_DEMO_GSD_DIR) + "/ZEP0B10.GSD");
  ASSERT_EQ(InstallCatalog("ZEP0B10.GSD", Replaced(Replaced(demo, "BitArea(0-1) 1 0-2", "BitArea(0-1) 2 2-3"),
                                                   "Text(2) = \"10 ms\"", "Text(2) = \"10 ms\"\nText(3) = \"20 ms\"")),
            std::vector<int32_t>(6, 1));
  const Outcome opened = LoadBytes(base);
  ASSERT_EQ(opened.marks,
            std::vector<Mark>{Mark(3, 0,
                                   "station 3, parameter 2 \"Input delay\": \"0.5 ms\" is no longer allowed; allowed: "
                                   "\"10 ms\", \"20 ms\"")});
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Text name;
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, name.t()), 3);
  const auto entries = [] {
    std::vector<std::string> listed;
    for (Text entry; PBCORE_GetUserPrmDataStructureDefText(entry.t()) > 0; entry = Text())
      listed.push_back(entry.Str());
    return listed;
  };
  Text def;
  EXPECT_EQ(PBCORE_GetUserPrmDataStructureDef(2, def.t()), 2);
  EXPECT_EQ(def.Str(), "~0.5 ms@1@-1");
  EXPECT_EQ(entries(), (std::vector<std::string>{"10 ms@2", "20 ms@3"}));
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(3), 1);
  EXPECT_EQ(PBCORE_GetUserPrmDataStructureDef(2, def.t()), 2);
  EXPECT_EQ(def.Str(), "~20 ms@3@1");
  // The value left is refused by its text, naming those allowed.
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(1), -1);
  EXPECT_EQ(LastReason(), "parameter \"Input delay\": \"0.5 ms\" is no longer allowed; allowed: \"10 ms\", \"20 ms\"");
  EXPECT_EQ(PBCORE_GetUserPrmDataStructureDef(2, def.t()), 2);
  EXPECT_EQ(def.Str(), "~20 ms@3@1");
  // The value set mends the mark at once.
  Text marked;
  int32_t station = 0;
  int32_t module = 0;
  EXPECT_EQ(PBCORE_GetFirstMark(1, &station, &module, marked.t()), 0) << marked.Str();
}

// A length rule is the station's (one note, one mark on the station), and the
// modules that carry the bytes counted are marked besides, each with its
// share, so that the module list shows where they lie; the others are not.
// Modules are named by the slot the module list shows (position less one).
TEST_F(GsdRevisionTest, ALengthRuleMarksTheStationAndEachModuleThatCarriesTheBytes) {
  const std::string base = SaveBase();
  const auto revised = [](const std::string& from, const std::string& to) {
    return Replaced(ReadFile(std::string(TRELLAN_DEMO_GSD_DIR) + "/ZEP0B11.GSD"), from, to);
  };
  struct Case {
    std::string revised;
    std::string station;
    std::vector<Mark> modules;
  };
  // The note names the GSD file's keyword; the marks say it in the dialogs' words.
  const std::string limit = ", more than the 4 that the GSD file ZEP0B11.GSD allows";
  const std::vector<Case> cases = {
      {revised("Max_Input_Len       = 64", "Max_Input_Len       = 4"),
       "station 4: its modules carry 5 input bytes" + limit + " (Max_Input_Len)",
       {Mark(4, 2, "station 4, slot 1 \"DI 8 x DC 24 V\": carries 1 of the 5 input bytes" + limit),
        Mark(4, 3, "station 4, slot 2 \"AI 2 x U/I 12 bit\": carries 4 of the 5 input bytes" + limit)}},
      {revised("Max_Output_Len      = 64", "Max_Output_Len      = 4"),
       "station 4: its modules carry 5 output bytes" + limit + " (Max_Output_Len)",
       {Mark(4, 5, "station 4, slot 4 \"DO 8 x DC 24 V / 0.5 A\": carries 1 of the 5 output bytes" + limit),
        Mark(4, 6, "station 4, slot 5 \"AO 2 x U/I 12 bit\": carries 4 of the 5 output bytes" + limit)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    EXPECT_EQ(InstallCatalog("ZEP0B11.GSD", c.revised), std::vector<int32_t>(6, 1));
    const Outcome opened = LoadBytes(base);
    EXPECT_EQ(opened.result, 1) << opened.answer;
    EXPECT_EQ(opened.notes, std::vector<std::string>{"master system 1 (BusNo 0), " + c.station});
    std::vector<Mark> marks{Mark(4, 0, c.station.substr(0, c.station.rfind(" (")))};
    marks.insert(marks.end(), c.modules.begin(), c.modules.end());
    EXPECT_EQ(opened.marks, marks);
  }

  // The module marks are no rules of their own: a module of the station moved
  // to another slot breaks nothing new, and taking away the bytes too many
  // mends the station and its modules at once.
  InstallCatalog("ZEP0B11.GSD", cases[0].revised);
  ASSERT_EQ(LoadBytes(base).marks.size(), 3u);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  EXPECT_EQ(PBCORE_MoveSlaveModule(4, 3), 1) << LastReason();
  const auto marked = [] {
    std::vector<int32_t> modules;
    int32_t station = 0;
    int32_t module = 0;
    Text reason;
    for (int32_t n = PBCORE_GetFirstMark(1, &station, &module, reason.t()); n > 0;
         n = PBCORE_GetNextMark(&station, &module, reason.t()))
      modules.push_back(module);
    return modules;
  };
  EXPECT_EQ(marked(), (std::vector<int32_t>{0, 2, 4}));
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  EXPECT_EQ(PBCORE_RemSlaveModule(2), 1) << LastReason();
  EXPECT_TRUE(marked().empty());
}

// A marked master system gets no download database: a hosting program that
// downloads from the files beside the project would send what the engine
// refuses to download. The save writes the project file, removes a stale
// database, and answers a warning naming the master system and its marks;
// the first save after the mend writes the database again.
TEST_F(GsdRevisionTest, AMarkedMasterSystemGetsNoDownloadDatabaseUntilItIsMended) {
  const std::string base = SaveBase();
  InstallCatalog("ZEP0B11.GSD", Replaced(ReadFile(std::string(TRELLAN_DEMO_GSD_DIR) + "/ZEP0B11.GSD"),
                                         "Max_Output_Len      = 64", "Max_Output_Len      = 4"));
  const std::string folder = dir() + "/Marked";
  std::filesystem::create_directory(folder);
  const std::string project = folder + "/Marked.xml";
  const std::string database = project + "_.ddb";  // the master system has no title
  WriteFile(project, base);
  WriteFile(database, "stale");
  ASSERT_EQ(Load(project), 1);

  ASSERT_EQ(Save(SaveText(project)), PBCORE_SAVED_WITH_WARNING);
  EXPECT_EQ(LastReason(),
            "master system 1: no download database is written: it breaks these rules: station 4: its "
            "modules carry 5 output bytes, more than the 4 that the GSD file ZEP0B11.GSD allows; "
            "the project is saved and this master system is not downloaded until they are mended");
  EXPECT_FALSE(std::filesystem::exists(database));
  EXPECT_EQ(ReadFile(project), base);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  // The mend: the AO module's 4 output bytes go.
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(PBCORE_RemSlaveModule(6), 1) << LastReason();
  ASSERT_EQ(Save(SaveText(project)), 0) << LastReason();
  EXPECT_TRUE(std::filesystem::exists(database));
}

// A file edited past what its GSD files allow opens the same way.
TEST_F(GsdRevisionTest, AFileEditedPastItsGsdFilesOpensNotedAndMarked) {
  const std::string base = SaveBase();
  const size_t compact = base.find("<Address Value=\"3\"/>");
  const size_t encoder = base.find("<Address Value=\"6\"/>");
  ASSERT_NE(compact, std::string::npos);
  ASSERT_NE(encoder, std::string::npos);
  const std::string delay =  // the input delay of the compact station's own parameters
      "<m_ExtUserPrmDataOffset Value=\"1\"/>\r\n<m_ExtUserPrmDataRef Value=\"2\"/>\r\n<Value Value=\"1\"/>";
  struct Case {
    const char* what;
    std::string edited;
    int32_t station;
    int32_t module;
    std::string reason;
    // The station sends no data after the edit: marked and noted for that
    // too, and first, as a rule of the station as a whole.
    bool sendsNothing = false;
  };
  const std::vector<Case> cases = {
      {"eight parameter bytes where the file gives three",
       Replaced(base, "<m_FinalUserPrmData Value=\"0x00 0x01 0x00\"/>",
                "<m_FinalUserPrmData Value=\"0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF\"/>", compact),
       3, 0,
       "station 3: holds 8 parameter bytes where the GSD file ZEP0B10.GSD gives the station 3; the file's defaults "
       "mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults (m_FinalUserPrmData; "
       "Ext_User_Prm_Data_Const, Ext_User_Prm_Data_Ref)"},
      {"a value of 999999",
       Replaced(base, delay,
                "<m_ExtUserPrmDataOffset Value=\"1\"/>\r\n<m_ExtUserPrmDataRef Value=\"2\"/>\r\n<Value "
                "Value=\"999999\"/>",
                compact),
       3, 0,
       "station 3, parameter 2 \"Input delay\": 999999 is outside 0..3, what its type holds (Value; ExtUserPrmData "
       "2 of ZEP0B10.GSD)"},
      {"a reference to no definition",
       Replaced(base, delay,
                "<m_ExtUserPrmDataOffset Value=\"1\"/>\r\n<m_ExtUserPrmDataRef Value=\"99\"/>\r\n<Value Value=\"1\"/>",
                compact),
       3, 0,
       "station 3, parameter 2: the GSD file ZEP0B10.GSD defines no parameter 99 (m_ExtUserPrmDataRef 99; "
       "ExtUserPrmData)"},
      {"a reference of -1",
       Replaced(base, delay,
                "<m_ExtUserPrmDataOffset Value=\"1\"/>\r\n<m_ExtUserPrmDataRef Value=\"-1\"/>\r\n<Value Value=\"1\"/>",
                compact),
       3, 0,
       "station 3, parameter 2: the GSD file ZEP0B10.GSD defines no parameter -1 (m_ExtUserPrmDataRef -1; "
       "ExtUserPrmData)"},
      {"a named module without configuration bytes",
       Replaced(base, "<CfgData Value=\"0xD1\"/>", "<CfgData Value=\"\"/>", encoder), 6, 1,
       "station 6, slot 0 \"Position 32 bit\": the module has no configuration bytes, where a module sends at least "
       "one; the file's defaults mend it: SetModuleUserPrmData(1, \"\") (CfgData)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallCatalog();
    // Bytes edited by hand change what the save writes of the configuration
    // (its checksum; without configuration bytes, the bus times too).
    const Outcome opened = LoadBytes(c.edited);
    EXPECT_EQ(opened.result, 1) << opened.answer;
    EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(), "master system 1 (BusNo 0), " + c.reason),
              opened.notes.end());
    // The mark says it without the elements the note names.
    std::vector<Mark> marks{Mark(c.station, c.module, c.reason.substr(0, c.reason.rfind(" (")))};
    const std::string noData = "station " + std::to_string(c.station) +
                               ": has no modules with input or output data, and a station without them is not "
                               "downloaded";
    if (c.sendsNothing) marks.insert(marks.begin(), Mark(c.station, 0, noData));
    EXPECT_EQ(opened.marks, marks);
    EXPECT_EQ(
        std::count_if(opened.notes.begin(), opened.notes.end(),
                      [](const std::string& note) { return note.find("input or output data") != std::string::npos; }),
        c.sendsNothing ? 1 : 0);
    if (c.sendsNothing) {
      EXPECT_NE(std::find(opened.notes.begin(), opened.notes.end(),
                          "master system 1 (BusNo 0), " + noData + " (Module, CfgData)"),
                opened.notes.end())
          << ::testing::PrintToString(opened.notes);
    }
  }
}

}  // namespace
}  // namespace pb::test
