// Loading project files: what a load restores, the legacy readings of older
// files, the GSD folder a file names, the load-info lines and the change test.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ProjectFileTestSupport.h"
#include "core/Crc32.h"
#include "model/projectfile/ProjectFileInternal.h"

namespace pb::test {
namespace {

// Field `n` of an "@"-separated answer.
std::string Split(const std::string& text, size_t n) {
  size_t from = 0;
  for (size_t i = 0; i < n && from != std::string::npos; ++i) {
    from = text.find('@', from);
    if (from != std::string::npos) ++from;
  }
  return from == std::string::npos ? std::string() : text.substr(from, text.find('@', from) - from);
}

class ProjectLoadTest : public ProjectFileTest {
 protected:
  // A fresh engine with the catalog of the small project (as after a restart).
  void Restart() { RestartWithCatalog({"rack8.gsd", "meter96.gsd"}); }
  std::string SavedSmallProject() {
    BuildSmallProject();
    std::string saved;
    EXPECT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
    return saved;
  }
  std::string Golden(const std::string& name) { return std::string(PROJECTFILE_GOLDEN_DIR) + "/" + name; }
  // The meter's file as the legacy project was made with it: it offered the
  // module the project holds too.
  void InstallLegacyMeter() {
    InstallFixture("meter96.gsd");
    ModuleRecord legacy;
    legacy.Name = "Legacy module";
    legacy.CfgData = {0x13};
    legacy.AnalyzeCfgData();
    Entry("meter96.gsd").Modules.push_back(legacy);
  }
  std::vector<std::string> LoadInfoLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
      Text t;
      if (PBCORE_LoadXML_GetLoadInfo(t.t()) != 0) break;
      lines.push_back(t.Str());
    }
    return lines;
  }
};

TEST_F(ProjectLoadTest, ALoadRestoresTheProject) {
  const std::string saved = SavedSmallProject();
  Restart();
  ASSERT_EQ(Load(saved), 1);

  EXPECT_EQ(engine().project.file.ProjectGuiVersion, "2.1.0");
  EXPECT_EQ(engine().project.file.SavedProjectCrc, Crc32(ReadFile(saved)));
  MasterRecord& m = Master(1);
  EXPECT_EQ(m.Name, "Line 1");
  EXPECT_EQ(m.PB_Name, "Hall A");
  EXPECT_EQ(m.Comment,
            "Pr\xfc"
            "fstand");
  EXPECT_EQ(m.Block.GroupSync, 0x81);
  EXPECT_EQ(m.Block.GroupFreeze, 0x04);
  EXPECT_EQ(m.Block.IdentNumber, 0x18F0);
  EXPECT_TRUE(Master(6).IsUsed());
  EXPECT_FALSE(Master(2).IsUsed());
  ASSERT_EQ(m.Slaves.size(), 2u);
  EXPECT_EQ(m.Slaves[0].Name, "Meter");
  const SlaveRecord& rack = m.Slaves[1];
  EXPECT_EQ(rack.Comment, "Station, left; cabinet");
  EXPECT_EQ(rack.Group_Ident, 0x05);
  EXPECT_EQ(rack.Model_Name, "Rack 8 head");
  ASSERT_EQ(rack.Modules.size(), 3u);
  EXPECT_TRUE(rack.Modules[1].IsEmpty());
  const ModuleRecord& in = rack.Modules[0];
  EXPECT_EQ(in.InputBytes, 1u);
  EXPECT_EQ(in.InputDPRAddress, 10);
  ASSERT_EQ(in.m_InputTagList.size(), 1u);
  EXPECT_EQ(in.m_InputTagList[0].Name, "Speed");
  EXPECT_EQ(in.m_InputTagList[0].Type, 2u);
  EXPECT_EQ(in.m_InputTagList[0].EndPos, 7);
  EXPECT_TRUE(in.m_OutputTagList.empty());
  ASSERT_EQ(rack.Modules[2].m_OutputTagList.size(), 1u);
  EXPECT_EQ(rack.Modules[2].m_OutputTagList[0].Name, "Ready");

  // The memory the modules use is taken again, before any allocation call.
  EXPECT_EQ(m.InputMap.cells[10], DprOccupancyMap::kTaken);
  EXPECT_EQ(m.InputMap.cells[11], DprOccupancyMap::kFree);
  EXPECT_EQ(m.OutputMap.cells[4], DprOccupancyMap::kTaken);
  EXPECT_EQ(m.InputMap.cells[40], DprOccupancyMap::kTaken);
  EXPECT_EQ(m.InputMap.cells[163], DprOccupancyMap::kTaken);
  EXPECT_EQ(m.InputMap.cells[164], DprOccupancyMap::kFree);
  EXPECT_EQ(m.OutputMap.cells[13], DprOccupancyMap::kTaken);

  // Every master and slave counts as a use of its GSD file.
  EXPECT_EQ(Entry("ferrixm.gsd").ProjectUseCount, 2u);
  EXPECT_EQ(Entry("rack8.gsd").ProjectUseCount, 1u);
  EXPECT_EQ(Entry("meter96.gsd").ProjectUseCount, 1u);
}

// A station or master whose GSD file is not installed opens as the file holds
// it, marked; it saves as it was read, and counts as its file's use once that
// is installed.
TEST_F(ProjectLoadTest, AStationOrMasterWhoseGsdFileIsNotInstalledOpensMarked) {
  const std::string saved = SavedSmallProject();
  const std::string file = ReadFile(saved);
  const MasterRecord made = Master(1);
  ResetEngineForTests();
  ResetGsdForSetup(engine());
  InstallFixture("rack8.gsd");
  InstallMasterEntry();
  ASSERT_EQ(Load(saved), 1);
  const SlaveRecord& meter = Master(1).Slaves[static_cast<size_t>(Master(1).FindSlaveByAddress(3))];
  const SlaveRecord& before = made.Slaves[static_cast<size_t>(made.FindSlaveByAddress(3))];
  EXPECT_EQ(meter.GSDFileName, "meter96.gsd");
  EXPECT_EQ(meter.Name, "Meter");
  EXPECT_EQ(meter.Model_Name, before.Model_Name);
  ASSERT_EQ(meter.Modules.size(), 1u);
  EXPECT_EQ(meter.Modules[0].CfgData, before.Modules[0].CfgData);
  EXPECT_EQ(meter.Modules[0].InputDPRAddress, 40);
  EXPECT_EQ(meter.Modules[0].OutputDPRAddress, 12);
  EXPECT_EQ(meter.GlobalModule.m_FinalUserPrmData, before.GlobalModule.m_FinalUserPrmData);
  // The small project's station 5 has marks of its own; station 3 has one.
  const auto marksOf = [&](size_t slot, int32_t station) {
    std::vector<RuleBreak> of;
    for (const RuleBreak& mark : MasterSystemRuleBreaks(engine(), slot))
      if (mark.station == station) of.push_back(mark);
    return of;
  };
  const std::vector<RuleBreak> marks = marksOf(0, 3);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].code, PBCORE_ERR_GSD_NOT_INSTALLED);
  EXPECT_EQ(marks[0].reason.rfind("station 3: GSD file meter96.gsd is not installed", 0), 0u) << marks[0].reason;
  const std::vector<std::string> notes = LoadInfoLines();
  EXPECT_NE(std::find(notes.begin(), notes.end(), "master system 1 (BusNo 0), " + marks[0].reason), notes.end());

  // Saved again: the file as it was, the bus times aside (the missing file's
  // station delays are not known). The master system's download database
  // cannot be built without the file; the project file is written all the same.
  std::string again;
  const int32_t saveAnswer = Save(SaveText(dir() + "/Again.xml"), &again);
  EXPECT_EQ(saveAnswer, PBCORE_SAVED_WITH_WARNING);
  const auto slaves = [](const std::string& bytes) {
    return bytes.substr(bytes.find("<Slave>"), bytes.rfind("</Slave>") - bytes.find("<Slave>"));
  };
  EXPECT_EQ(slaves(ReadFile(again)), slaves(file));

  // Installed, the file counts its station and the station its file's values.
  InstallFixture("meter96.gsd");
  EXPECT_TRUE(marksOf(0, 3).empty());
  EXPECT_EQ(Entry("meter96.gsd").ProjectUseCount, 1u);

  // A master whose file is missing is marked alike.
  ResetEngineForTests();
  ResetGsdForSetup(engine());
  InstallFixture("rack8.gsd");
  InstallFixture("meter96.gsd");
  ASSERT_EQ(Load(saved), 1);
  for (const size_t slot : {size_t{0}, size_t{5}}) {
    const std::vector<RuleBreak> master = marksOf(slot, kMasterStation);
    ASSERT_EQ(master.size(), 1u) << slot;
    EXPECT_EQ(master[0].station, kMasterStation);
    // Installing the file or naming another in place keeps the master
    // system; the road that loses it comes last.
    EXPECT_EQ(master[0].reason,
              "master: GSD file ferrixm.gsd is not installed: install it, or name a master module's GSD file in place "
              "with SetMasterGSDFile (the master system keeps its title, settings and stations), or add a master "
              "system with its master module and move the stations to it");
  }
}

// A load that fails changes nothing in memory, however far it read: the master
// systems it had read already and the one it failed in stay as they were, and
// so do the GSD use counts, the program version and the saved state.
TEST_F(ProjectLoadTest, ARefusedLoadChangesNothingInMemory) {
  const std::string file = ReadFile(SavedSmallProject());  // slot 1: slaves 3 and 5; slot 6: none
  // The project in memory: slot 1 with slaves 5 and 9 (the file's 3 removed),
  // slot 6 renamed, saved under a file of its own.
  AddSlave(1, 9, "meter96.gsd", "Meter 9");
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  // The meter's module, on the memory the removed station freed.
  ASSERT_GE(PBCORE_SetActiveSlave(1, 9), 0);
  ASSERT_GE(PBCORE_AddSlaveModule(1, GsdModuleNo("meter96.gsd", "62 words in, 2 bytes out")), 1);
  Master(6).PB_Name = "Hall C";
  ASSERT_EQ(Save(SaveText(dir() + "/Memory.xml")), 0);
  const std::string model = BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"));
  const uint32_t savedCrc = engine().project.file.SavedProjectCrc;
  const auto useCounts = [&] {
    return std::vector<uint32_t>{Entry("ferrixm.gsd").ProjectUseCount, Entry("rack8.gsd").ProjectUseCount,
                                 Entry("meter96.gsd").ProjectUseCount};
  };
  const std::vector<uint32_t> uses = useCounts();
  ASSERT_EQ(uses, (std::vector<uint32_t>{2, 1, 1}));

  // The file with one text replaced (the n-th occurrence of `from`, counting from 0).
  const auto faulty = [&](const std::string& from, const std::string& to, int nth = 0) {
    std::string bytes = file;
    size_t at = bytes.find(from);
    for (int i = 0; i < nth && at != std::string::npos; ++i) at = bytes.find(from, at + 1);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    // An older version, which the master reader would have taken as the project's.
    bytes.replace(bytes.find("<GUIVersion Value=\"2.1.0\"/>"), 27, "<GUIVersion Value=\"1.1.3\"/>");
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
    std::string answer;  // what the answer text holds
  };
  const std::vector<Case> cases = {
      {"slave 5 twice in slot 1", faulty("<Address Value=\"3\"/>", "<Address Value=\"5\"/>"), -1,
       "master system 1 (BusNo 0), station 5: two slaves at station address 5"},
      {"slot 1 read, slot 6 malformed", faulty("<mRecord_TS Value=\"2\"/>", "<mRecord_TS Value=\"300\"/>"), -1,
       "master system 6 (BusNo 5), master: mRecord_TS: station address 300 is outside 0..126"},
      {"slot 1 read, a bus number out of range", faulty("BusNo=\"5\"", "BusNo=\"16\""), -1,
       "BusNo 16 is outside 0..15"},
  };
  for (const projectfile::LoadRoute route :
       {projectfile::LoadRoute::kByMasterSystems, projectfile::LoadRoute::kWholeDocument}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (route == projectfile::LoadRoute::kByMasterSystems ? ", by master systems" : ", whole document"));
      const std::string path = dir() + "/Faulty.xml";
      WriteFile(path, c.bytes);
      const ProjectFileAnswer answer = projectfile::LoadProjectBy(engine(), path, route, nullptr);
      EXPECT_EQ(answer.result, c.result);
      ASSERT_TRUE(answer.text.has_value());
      EXPECT_NE(answer.text->find(c.answer), std::string::npos) << *answer.text;

      Text addresses;
      ASSERT_EQ(PBCORE_GetPBAddresses(1, addresses.t()), 1);
      EXPECT_EQ(addresses.Str(), "1@5@9");
      EXPECT_EQ(Master(6).PB_Name, "Hall C");
      EXPECT_EQ(useCounts(), uses);
      EXPECT_EQ(engine().project.file.ProjectGuiVersion, "2.1.0");
      EXPECT_EQ(engine().project.file.SavedProjectCrc, savedCrc);
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
      EXPECT_EQ(BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")), model);
    }
  }

  // The sound file loads over it: its master systems replace what the slots held.
  WriteFile(dir() + "/Sound.xml", file);
  ASSERT_EQ(Load(dir() + "/Sound.xml"), 1);
  Text addresses;
  ASSERT_EQ(PBCORE_GetPBAddresses(1, addresses.t()), 1);
  EXPECT_EQ(addresses.Str(), "1@3@5");
  EXPECT_EQ(Master(6).PB_Name, "Hall B");
  EXPECT_EQ(useCounts(), uses);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

TEST_F(ProjectLoadTest, LegacyFileReadsItsOlderForms) {
  InstallLegacyMeter();
  InstallMasterEntry();
  const std::string path = dir() + "/legacy.xml";
  WriteFile(path, ReadFile(Golden("legacy_project.xml")));
  std::string answer;
  ASSERT_EQ(Load(path, &answer), 1);
  EXPECT_EQ(engine().project.file.ProjectGuiVersion, "1.1.3");

  const MasterRecord& m = Master(3);           // BusNo 2
  EXPECT_EQ(m.Profile, kProfileSingleMaster);  // MultiMasterDP of a 1.1 file
  EXPECT_EQ(m.GSDFileName, "FerrixM.gsd");     // kept as the file spells it
  EXPECT_EQ(m.Model_Name, "Ferrix-M DP");
  EXPECT_EQ(m.Block.StationAddress, 1);
  EXPECT_EQ(m.Block.BaudRate, 6);
  EXPECT_EQ(m.Block.GroupSync, 10);  // a decimal mask of an older file
  EXPECT_EQ(static_cast<uint32_t>(m.SerialNumber), 0x80000001u);
  EXPECT_EQ(m.Block.IdentNumber, 0x18F0);  // the file's: its element holds Val, no Value
  EXPECT_EQ(m.Comment,
            "Pr\xfc"
            "fstand");  // a single-byte file reads as it was meant

  ASSERT_EQ(m.Slaves.size(), 1u);
  const SlaveRecord& s = m.Slaves[0];
  EXPECT_EQ(s.Name, "Z\xe4hler");
  EXPECT_EQ(s.GSDFileName, "METER96.GSD");  // as the project spells it, whatever the catalog spells
  EXPECT_EQ(s.Model_Name, "Meter 96");      // never read from the file
  EXPECT_EQ(s.Group_Ident, 5);
  EXPECT_EQ(s.NrInputBytes, 99u);  // as read, until the next save
  ASSERT_EQ(s.Modules.size(), 1u);
  const ModuleRecord& mod = s.Modules[0];
  EXPECT_EQ(mod.InputBytes, 4u);
  ASSERT_EQ(mod.m_InputTagList.size(), 2u);
  EXPECT_EQ(mod.m_InputTagList[0].Name, "Counter");
  EXPECT_EQ(mod.m_InputTagList[0].Type, 14u);  // UINT
  EXPECT_EQ(mod.m_InputTagList[0].Format, 1);
  EXPECT_EQ(mod.m_InputTagList[1].Type, 0u);
  for (int cell : {10, 11, 12, 13}) EXPECT_EQ(m.InputMap.cells[static_cast<size_t>(cell)], DprOccupancyMap::kTaken);
  EXPECT_EQ(m.InputMap.cells[14], DprOccupancyMap::kFree);

  // What an older version did not write (a hot-standby switch, a freeze
  // group, the station's watchdog and activation and what its GSD file
  // gives, a tag's format) is read as it stands for, each with its note; so
  // is the ident number, whose element holds no Value.
  // The file's master has no Name: it is read as the module's model name.
  // Its areas' sizes are missing (a file of an older version): they are its GSD file's.
  // Its bus times are missing: each is read as the value it stands for, and
  // noted as that value would be where a save writes another; its HSA is
  // read as its highest station address, and said so.
  EXPECT_EQ(LoadInfoLines(),
            (std::vector<std::string>{"master system 3 (BusNo 2), master: IdentNumber has no Value attribute, only "
                                      "Val=\"6384\", which is passed over; it is read as missing",
                                      "master system 3 (BusNo 2), station 7, slot 0 \"Legacy module\", input tag 1: "
                                      "Tag: no valid Tag! VariantType: 18 -> DataType: UINT",
                                      "master system 3 (BusNo 2), station 7, slot 0 \"Legacy module\", input tag 2: "
                                      "Tag: Level VariantType 25 -> DataType: EMPTY",
                                      "master system 3 (BusNo 2), station 7, slot 0 \"Legacy module\", input tag 2: "
                                      "Format is missing; it is read as 0",
                                      "master system 3 (BusNo 2), station 7: WDogBit is missing; it is read as 1, "
                                      "the watchdog on",
                                      "master system 3 (BusNo 2), station 7: Active is missing; it is read as 1, "
                                      "the station active",
                                      "master system 3 (BusNo 2), station 7: Diag_Update_Delay is missing; it is "
                                      "read as 0, what the station's GSD file meter96.gsd gives",
                                      "master system 3 (BusNo 2), station 7: Check_Cfg_Mode_DPV1 is missing; it is "
                                      "read as 0, what the station's GSD file meter96.gsd gives",
                                      "master system 3 (BusNo 2), master: Profile 2 (MultiMasterDP) "
                                      "is read as 0 (single master): version 1.1.3, which saved "
                                      "this file, stored MultiMasterDP for single-master buses",
                                      "master system 3 (BusNo 2), master: HotStandby is missing; it is read as 0, "
                                      "no hot-standby master",
                                      "master system 3 (BusNo 2), master: UINT32ChkSum is missing; it is read as "
                                      "no configuration checksum: a save writes it anew",
                                      "master system 3 (BusNo 2), master: mRecord_Group_Freeze is missing; it is "
                                      "read as no group (00000000)",
                                      "master system 3 (BusNo 2), master: the values of the master's GSD "
                                      "file ferrixm.gsd are taken from it, and a save writes them so: "
                                      "Adressing_Size_Inp missing -> 1024, Adressing_Size_Outp missing -> 1024",
                                      "master system 3 (BusNo 2), master: Name is empty; it is "
                                      "read as \"Ferrix-M DP\"",
                                      "master system 3 (BusNo 2), master: mRecord_HSA is missing; it is read as 7, "
                                      "the highest station address of the master system",
                                      "master system 3 (BusNo 2), master: the bus times are "
                                      "recalculated from the stations and the profile, and a save "
                                      "writes them so: mRecord_TTR 20000 -> 13264, mRecord_Watchdog "
                                      "0 -> 30000, mRecord_Max_retry_limit 3 -> 1"}));
  Text t;
  EXPECT_EQ(PBCORE_LoadXML_GetLoadInfo(t.t()), 1);
  EXPECT_EQ(answer, path);  // the buffer stays as it was
}

TEST_F(ProjectLoadTest, OlderProgramVersionsReadMultiMasterAsSingleMaster) {
  const std::string templ =
      "<ZEP_PROFIBUS_CONFIGURATION><GUIVersion Value=\"@V\"/><PROFIBUS BusNo=\"0\"><Master>"
      "<mRecord_TS Value=\"1\"/><GSDFileName Value=\"ferrixm.gsd\"/><Profile Value=\"@P\"/><mRecord_HSA Value=\"126\"/>"
      "</Master></PROFIBUS></ZEP_PROFIBUS_CONFIGURATION>";
  struct Case {
    std::string version;
    std::string profile;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"1.1", "2", 0},   {"1.1.3", "2", 0}, {"1.10", "2", 0}, {"1.2.0", "2", 0}, {"1.2.1", "2", 2},
      {"1.3.0", "2", 2}, {"", "2", 2},      {"1.1", "1", 1},  {"1.1", "3", 3},
  };
  for (const Case& c : cases) {
    ResetEngineForTests();
    InstallMasterEntry();
    std::string xml = templ;
    xml.replace(xml.find("@V"), 2, c.version);
    xml.replace(xml.find("@P"), 2, c.profile);
    WriteFile(dir() + "/v.xml", xml);
    std::string answer;
    ASSERT_EQ(Load(dir() + "/v.xml", &answer), 1) << c.version << ": " << answer;
    EXPECT_EQ(Master(1).Profile, c.expected) << c.version << " profile " << c.profile;
    // The reading is a note of its own.
    const std::vector<std::string> notes = LoadInfoLines();
    const std::string note =
        "master system 1 (BusNo 0), master: Profile 2 (MultiMasterDP) is read as 0 (single "
        "master): version " +
        c.version + ", which saved this file, stored MultiMasterDP for single-master buses";
    EXPECT_EQ(std::count(notes.begin(), notes.end(), note), std::to_string(c.expected) == c.profile ? 0 : 1)
        << c.version;
  }
}

TEST_F(ProjectLoadTest, GsdFolderOfAFile) {
  const std::string saved = SavedSmallProject();
  Text t(saved);
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(t.t()), 1);
  EXPECT_EQ(t.Str(), catalog());

  WriteFile(dir() + "/two.xml",
            "<ZEP_PROFIBUS_CONFIGURATION><GSDPathName Value=\"a\"/><GSDPathName Value=\"b\"/>"
            "</ZEP_PROFIBUS_CONFIGURATION>");
  Text two(dir() + "/two.xml");
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(two.t()), 1);
  EXPECT_EQ(two.Str(), "");

  for (const std::string& content :
       {std::string("<Other/>"), std::string("<r><ZEP_PROFIBUS_CONFIGURATION/><ZEP_PROFIBUS_CONFIGURATION/></r>"),
        std::string("not xml at all"), std::string()}) {
    WriteFile(dir() + "/bad.xml", content);
    Text bad(dir() + "/bad.xml");
    EXPECT_EQ(PBCORE_LoadXML_GSDPath(bad.t()), -1) << content;
    EXPECT_EQ(bad.Str(), dir() + "/bad.xml") << content;  // buffer unchanged
    Text bad2(dir() + "/bad.xml");
    EXPECT_EQ(PBCORE_LoadXML(bad2.t()), -1) << content;
  }
  Text missing(dir() + "/missing.xml");
  EXPECT_EQ(PBCORE_LoadXML(missing.t()), -1);
}

TEST_F(ProjectLoadTest, LoadInfoLinesAreHandedOutOnceAfterEachLoad) {
  InstallLegacyMeter();
  InstallMasterEntry();
  const std::string path = dir() + "/legacy.xml";
  WriteFile(path, ReadFile(Golden("legacy_project.xml")));
  ASSERT_EQ(Load(path), 1);
  Text first;
  ASSERT_EQ(PBCORE_LoadXML_GetLoadInfo(first.t()), 0);  // one of sixteen lines fetched
  // The next load's remarks are its own, from their first line, whether the
  // last load's were read to their end or not.
  ASSERT_EQ(Load(path), 1);
  const std::vector<std::string> lines = LoadInfoLines();
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front(), first.Str());
  EXPECT_TRUE(LoadInfoLines().empty());
  // A load that fails has no remarks: none of the last load's come after it.
  ASSERT_EQ(Load(path), 1);
  ASSERT_EQ(PBCORE_LoadXML_GetLoadInfo(first.t()), 0);
  EXPECT_EQ(Load(dir() + "/missing.xml"), -1);
  EXPECT_TRUE(LoadInfoLines().empty());
}

TEST_F(ProjectLoadTest, ChangeTestFollowsSavesAndEdits) {
  BuildSmallProject();
  EXPECT_EQ(PBCORE_Project_Changed(), 1);  // nothing saved yet
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);

  const auto listing = [&] {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = listing();
  engine().project.CurrentMaster = 5;
  engine().project.CurrentSlave = 1;
  engine().gsd.CurrentGsdIndex = 1;
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  EXPECT_EQ(listing(), before);  // worked in memory
  EXPECT_EQ(engine().project.CurrentMaster, 5);
  EXPECT_EQ(engine().project.CurrentSlave, 1);
  EXPECT_EQ(engine().gsd.CurrentGsdIndex, 1);

  Master(1).Slaves[0].Comment = "moved";  // the rack: a save leaves the slaves in their order
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  // A value its parameter bytes do not hold marks the station: the project
  // is saved all the same, its master system without a download database.
  Master(1).Slaves[0].Modules[0].ExtUserPrmDataObjectRef[0].Value = 3;
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  ASSERT_EQ(Save(SaveText(saved)), PBCORE_SAVED_WITH_WARNING);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  Master(1).Slaves[0].Modules[0].m_InputTagList[0].Name = "Velocity";
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  ASSERT_EQ(Save(SaveText(saved)), PBCORE_SAVED_WITH_WARNING);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  // A loaded project is unchanged until it is edited.
  Restart();
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  Master(6).Block.GroupSync = 1;
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
}

// Removing every master system leaves a project without a file (closing a
// project does so): what is built next is new and changed until it is saved or
// a file is loaded, even where it equals the file last saved.
TEST_F(ProjectLoadTest, AProjectEmptiedOfItsMasterSystemsHasNoFileAnyMore) {
  std::string saved;
  BuildSmallProject();
  ASSERT_EQ(Save(SaveText(dir() + "/S5.xml"), &saved), 0);
  ASSERT_EQ(PBCORE_Project_Changed(), 0);

  // Removing one of two master systems keeps the file: the project differs from it.
  ASSERT_EQ(PBCORE_RemMaster(6), 1);
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);  // nothing to save

  // The same project built again, byte for byte what the file holds.
  BuildSmallProject();
  ASSERT_EQ(BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")), ReadFile(saved));
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  ASSERT_EQ(Save(SaveText(dir() + "/S6.xml")), 0);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  // Emptied again, a load gives the project its file back.
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  ASSERT_EQ(PBCORE_RemMaster(6), 1);
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

// Free module elements at the end of a station's list, as earlier versions
// left them, are no modules: the project opens without them and unchanged,
// counting its modules changes nothing, and a save writes what the file would
// hold without them.
TEST_F(ProjectLoadTest, FreeModuleElementsAtTheEndOfAStationAreNoModules) {
  const std::string saved = SavedSmallProject();
  // The rack at address 5, whose second slot is free.
  const auto rack = [this]() -> SlaveRecord& {
    auto& slaves = Master(1).Slaves;
    return *std::find_if(slaves.begin(), slaves.end(), [](const SlaveRecord& s) { return s.Address == 5; });
  };
  const size_t modules = rack().Modules.size();
  rack().Modules.resize(modules + 2);
  const std::string trailing = dir() + "/trailing.xml";
  WriteFile(trailing, BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")));

  Restart();
  ASSERT_EQ(Load(trailing), 1);
  EXPECT_EQ(LoadInfoLines(), std::vector<std::string>{});
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  EXPECT_EQ(rack().Modules.size(), modules);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), static_cast<int32_t>(modules));
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  std::filesystem::remove_all(dir() + "/Plant");
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml")), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), ReadFile(dir() + "/Plant/Plant.xml")), "");
}

TEST_F(ProjectLoadTest, ChildrenInAnotherOrderReadTheSame) {
  const std::string saved = SavedSmallProject();
  // Move the slaves of master 1 in front of its values: they are read by name.
  std::string xml = ReadFile(saved);
  const size_t masterStart = xml.find("<Master>\r\n") + 10;
  const size_t slavesStart = xml.find("<Slave>");
  const size_t slavesEnd = xml.find("<WordAddr_Mode");
  const std::string values = xml.substr(masterStart, slavesStart - masterStart);
  const std::string slaves = xml.substr(slavesStart, slavesEnd - slavesStart);
  xml.replace(masterStart, slavesEnd - masterStart, slaves + values);
  const std::string moved = dir() + "/moved.xml";
  WriteFile(moved, xml);

  Restart();
  ASSERT_EQ(Load(moved), 1);
  std::filesystem::remove_all(dir() + "/Plant");
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml")), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), ReadFile(dir() + "/Plant/Plant.xml")), "");
}

TEST_F(ProjectLoadTest, ByteListsWithLowerCaseHexDigitsReadTheSame) {
  const std::string saved = SavedSmallProject();
  // Every byte list written in lower case, as a hand-edited or older file may have it.
  std::string xml = ReadFile(saved);
  size_t lists = 0;
  for (const char* name : {"<CfgData Value=\"", "<m_ExtUserPrmDataConst Value=\"", "<m_FinalUserPrmData Value=\""}) {
    for (size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + 1)) {
      const size_t from = at + std::strlen(name);
      const size_t to = xml.find('"', from);
      for (size_t i = from; i < to; ++i) xml[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(xml[i])));
      if (to > from) ++lists;
    }
  }
  ASSERT_GE(lists, 6u);
  // Every hex letter, a to f, is among them: c0, 7d and 5f, and ab, de put in here.
  xml.replace(xml.find("<m_ExtUserPrmDataConst Value=\"0x15 0x5f 0x00 0x00\""),
              std::strlen("<m_ExtUserPrmDataConst Value=\"0x15 0x5f 0x00 0x00\""),
              "<m_ExtUserPrmDataConst Value=\"0x15 0x5f 0xab 0xde\"");
  const std::string lower = dir() + "/lower.xml";
  WriteFile(lower, xml);

  Restart();
  ASSERT_EQ(Load(lower), 1);
  const ModuleRecord& meter = Master(1).Slaves[0].Modules[0];
  EXPECT_EQ(meter.CfgData, (std::vector<uint8_t>{0xC0, 0x01, 0x7D}));
  EXPECT_EQ(meter.InputBytes, 124u);
  const ModuleRecord& in = Master(1).Slaves[1].Modules[0];
  EXPECT_EQ(in.m_ExtUserPrmDataConst, (std::vector<uint8_t>{0x15, 0x5F, 0xAB, 0xDE}));
  EXPECT_EQ(in.m_FinalUserPrmData, (std::vector<uint8_t>{0x15, 0x5F, 0x05, 0x00}));
}

// A bus parameter that only the project file gives (a user-defined master's
// timing and watchdog, a DP/FMS master's Delta_TTR: no count gives them
// anew) and that the file lacks is read as a master just added holds it at
// the master's rate, each with its note; the watchdog is counted from the
// bus times as Recalculate counts it, also from the token time the file
// holds while a station's file is missing. Read as the record's default
// (a watchdog of 0, the slot time of 1.5 Mbit/s at 500 kbit/s), it stood without a
// word, and a save wrote it.
TEST_F(ProjectLoadTest, ABusParameterOnlyTheFileGivesIsReadAsANewMastersWhereTheFileLacksIt) {
  BuildSmallProject();
  const auto set = [](int32_t pbNo, int32_t id, const std::string& value) {
    Text t(value);
    return PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, t.t());
  };
  const auto busParameters = [](int32_t pbNo) {
    Text t;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, t.t()), 1);
    return t.Str();
  };
  // Master system 1 at 500 kbit/s, user-defined; master system 6 DP/FMS at 1.5 Mbit/s.
  ASSERT_EQ(set(1, PBMASTER_BAUD, "4"), 1) << LastReason();
  ASSERT_EQ(set(1, PBMASTER_PROFILE, "3"), 1) << LastReason();
  ASSERT_EQ(set(1, PBMASTER_BUSPAR, "1234@20@700@7@9@25@5@126@33@30000@400000"), 1) << LastReason();
  ASSERT_EQ(set(6, PBMASTER_PROFILE, "1"), 1) << LastReason();
  const std::string dpFms = busParameters(6);
  std::vector<std::string> fields;
  for (size_t from = 0;;) {
    const size_t at = dpFms.find('@', from);
    fields.push_back(dpFms.substr(from, at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  ASSERT_EQ(fields.size(), 11u) << dpFms;
  fields[8] = "44";
  std::string withDelta;
  for (const std::string& field : fields) withDelta += (withDelta.empty() ? "" : "@") + field;
  ASSERT_EQ(set(6, PBMASTER_BUSPAR, withDelta), 1) << LastReason();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Kept.xml"), &saved), 0) << LastReason();
  const std::string file = ReadFile(saved);

  // What a master just added holds at 500 kbit/s and at 1.5 Mbit/s.
  const std::string ms1 = "master system 1 (BusNo 0), master: ";
  const std::string ms6 = "master system 6 (BusNo 5), master: ";
  const std::string at500k = ", what a master just added holds at 500 kBit/sec";
  struct Missing {
    size_t master;  // 0: the first Master element, 1: the second
    const char* element;
    const char* read;  // as the bus parameters answer it, field by field
    std::string note;
  };
  const std::vector<Missing> cases = {
      {0, "mRecord_Tsl", "200@20@700@7@9@25@5", ms1 + "mRecord_Tsl is missing; it is read as 200" + at500k},
      {0, "mRecord_MinTSDR", "1234@11@700@7@9@25@5", ms1 + "mRecord_MinTSDR is missing; it is read as 11" + at500k},
      {0, "mRecord_MaxTSDR", "1234@20@100@7@9@25@5", ms1 + "mRecord_MaxTSDR is missing; it is read as 100" + at500k},
      {0, "mRecord_TQui", "1234@20@700@0@9@25@5", ms1 + "mRecord_TQui is missing; it is read as 0" + at500k},
      {0, "mRecord_TSet", "1234@20@700@7@1@25@5", ms1 + "mRecord_TSet is missing; it is read as 1" + at500k},
      {0, "mRecord_G", "1234@20@700@7@9@10@5", ms1 + "mRecord_G is missing; it is read as 10" + at500k},
      {0, "mRecord_Max_retry_limit", "1234@20@700@7@9@25@1",
       ms1 + "mRecord_Max_retry_limit is missing; it is read as 1" + at500k},
  };
  const auto without = [&](size_t master, const char* element) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(file.c_str(), pugi::parse_default | pugi::parse_declaration));
    pugi::xml_node m = document.document_element().child("PROFIBUS");
    for (size_t n = 0; n < master; ++n) m = m.next_sibling("PROFIBUS");
    m = m.child("Master");
    EXPECT_TRUE(m.remove_child(element)) << element;
    const std::string path = dir() + "/without-" + element + ".xml";
    document.save_file(path.c_str(), "", pugi::format_raw);
    return path;
  };
  const auto noteOf = [](const std::vector<std::string>& notes, const std::string& element) {
    std::vector<std::string> found;
    for (const std::string& line : notes)
      if (line.find(element) != std::string::npos) found.push_back(line);
    return found;
  };
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.element);
    Restart();
    ASSERT_EQ(Load(without(c.master, c.element)), 1) << LastReason();
    EXPECT_EQ(noteOf(LoadInfoLines(), c.element), std::vector<std::string>{c.note});
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    EXPECT_TRUE(busParameters(1).starts_with(std::string(c.read) + "@")) << busParameters(1);
    // The rest stands as the file has it.
    EXPECT_TRUE(busParameters(1).ends_with("@33@" + Split(busParameters(1), 9) + "@400000")) << busParameters(1);
  }
  // Delta_TTR: a user-defined master's and a DP/FMS master's.
  for (const size_t master : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(master);
    Restart();
    ASSERT_EQ(Load(without(master, "mRecord_Delta_TTR")), 1) << LastReason();
    const std::string at = master == 0 ? at500k : ", what a master just added holds at 1500 kBit/sec";
    EXPECT_EQ(
        noteOf(LoadInfoLines(), "mRecord_Delta_TTR"),
        std::vector<std::string>{(master == 0 ? ms1 : ms6) + "mRecord_Delta_TTR is missing; it is read as 0" + at});
    EXPECT_EQ(Split(busParameters(master == 0 ? 1 : 6), 8), "0");
    EXPECT_EQ(Split(busParameters(master == 0 ? 6 : 1), 8), master == 0 ? "44" : "33");
  }

  // The watchdog: counted as Recalculate counts it, with every file and
  // while the meter's file is missing (from the token time the file holds,
  // which a count with every file gave), and said so; its save reads back
  // the same, without a note.
  Restart();
  ASSERT_EQ(Load(saved), 1) << LastReason();
  LoadInfoLines();
  ASSERT_EQ(Split(busParameters(1), 10), "400000");
  uint32_t ttr = 0;
  uint32_t counted = 0;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, nullptr, &counted, nullptr, nullptr, 0), 1);
  ASSERT_NE(counted, 0u);
  for (const bool meterMissing : {false, true}) {
    SCOPED_TRACE(meterMissing ? "the meter's file missing" : "every file");
    if (meterMissing)
      RestartWithCatalog({"rack8.gsd"});
    else
      Restart();
    ASSERT_EQ(Load(without(0, "mRecord_Watchdog")), 1) << LastReason();
    const std::vector<std::string> notes = noteOf(LoadInfoLines(), "mRecord_Watchdog");
    ASSERT_EQ(notes.size(), 1u);
    // The file held no 0: the note says it was missing.
    EXPECT_NE(notes[0].find("mRecord_Watchdog missing -> " + std::to_string(counted)), std::string::npos) << notes[0];
    EXPECT_EQ(Split(busParameters(1), 10), std::to_string(counted));
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    std::string again;
    ASSERT_GE(Save(SaveText(dir() + "/Again.xml"), &again), 0) << LastReason();
    ASSERT_EQ(Load(again), 1) << LastReason();
    EXPECT_EQ(noteOf(LoadInfoLines(), "mRecord_Watchdog"), std::vector<std::string>{});
    EXPECT_EQ(Split(busParameters(1), 10), std::to_string(counted));
  }
}

// The notes a change takes back leave those not read yet, every copy, in
// their order; a note read already stays read. A catalog change takes back
// a note of each of thousands of stations at once.
TEST(TakeBackUnreadNotes, TakesTheUnreadCopiesOfWhatItTakes) {
  const auto station = [](int address) { return "station " + std::to_string(address) + ": file missing"; };
  for (const int taken : {1, 3, 40, 2000}) {
    SCOPED_TRACE(taken);
    LoadInfoList list;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
    for (int address = 1; address <= taken; ++address) gone.push_back(station(address));
    list.lines = {station(1), "read: kept"};
    list.readPosition = 2;
    for (int address = taken + 1; address <= taken + 5; ++address) {
      list.lines.push_back(station(address));
      kept.push_back(station(address));
    }
    for (const std::string& line : gone) list.lines.push_back(line);
    list.lines.push_back(station(1));
    list.lines.push_back("the master's area");
    TakeBackUnreadNotes(list, gone);
    std::vector<std::string> expected = {station(1), "read: kept"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    expected.push_back("the master's area");
    EXPECT_EQ(list.lines, expected);
    EXPECT_EQ(list.readPosition, 2u);
  }
}

}  // namespace
}  // namespace pb::test
