// A GSD file replaced by a revised file of the same name in a running engine:
// once the revised file is installed, a project loaded afterwards, the
// catalog's module list, the rules and the download read the revised file,
// exactly as an engine that never saw the old one does. A project whose
// station uses the file keeps it: the removal is refused and nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedClient.h"
#include "model/ConfigDatabase.h"

namespace {

using itest::Notes;
using itest::ReadFile;
using itest::WriteFile;

namespace fs = std::filesystem;
using itest::Buffer;

constexpr const char* kFile = "ZEP0B11.GSD";
constexpr const char* kIoFile = "ZEP0B10.GSD";

// Replaces the one occurrence of `from` in `text`; false when there is none.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// The modular station's file revised: the 8-bit input module's configuration
// byte, the output modules' constant parameter bytes and a lower output
// limit, so that a station of the old file with a 16-bit output module is marked.
std::string Revised(std::string text) {
  EXPECT_TRUE(
      ReplaceOnce(text, "Module = \"DI 8 x DC 24 V\" 0x10\r\n1\r\n", "Module = \"DI 8 x DC 24 V\" 0x13\r\n1\r\n"));
  for (const char* position : {"3", "4"})
    EXPECT_TRUE(ReplaceOnce(text, std::string(position) + "\r\nExt_User_Prm_Data_Const(0) = 0x00\r\n",
                            std::string(position) + "\r\nExt_User_Prm_Data_Const(0) = 0x10\r\n"));
  EXPECT_TRUE(ReplaceOnce(text, "Max_Output_Len      = 64", "Max_Output_Len      = 1"));
  EXPECT_TRUE(ReplaceOnce(text, "Model_Name          = \"ZIO-M modular station\"",
                          "Model_Name          = \"ZIO-M modular station rev. 2\""));
  return text;
}

// The Slave element of the station at `address`, as the file spells it.
std::string SlaveElement(const std::string& file, int32_t address) {
  const size_t at = file.find("<Address Value=\"" + std::to_string(address) + "\"/>");
  if (at == std::string::npos) return {};
  const size_t begin = file.rfind("<Slave>", at);
  return begin == std::string::npos ? std::string() : file.substr(begin, file.find("</Slave>", at) - begin);
}

// Everything a client reads of the loaded project and the file: the load
// notes, the marks, the station's modules with their bytes, the catalog's
// module list, what a save writes and what the download sends.
struct Reading {
  std::vector<std::string> notes;
  std::vector<std::string> marks;
  std::vector<std::string> modules;
  std::vector<std::string> catalogModules;
  std::string model;
  std::string saved;
  std::vector<uint8_t> download;
  int32_t databaseResult = 0;
  int32_t initChecksum = 0;
};

class ReplacedGsdFile : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // The demo catalog copied into the test's folder (with `revised` for the
  // modular station's file when given) and installed whole.
  void InstallCatalog(const std::string& revised = {}) {
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
      fs::copy_file(fs::path(itest::DemoGsdDir()) / file, catalog_ / file, fs::copy_options::overwrite_existing);
      if (!revised.empty() && std::string(file) == kFile) WriteFile(catalog_ / file, revised);
      Install((catalog_ / file).string());
    }
  }

  // The demo catalog as InstallCatalog installs it, but for the IO station's
  // file, which holds `io` (none: it is not installed, though in the folder).
  void InstallCatalogWithIo(const std::optional<std::string>& io) {
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
      fs::copy_file(fs::path(itest::DemoGsdDir()) / file, catalog_ / file, fs::copy_options::overwrite_existing);
      if (std::string(file) == kIoFile) {
        if (!io) continue;
        WriteFile(catalog_ / file, *io);
      }
      Install((catalog_ / file).string());
    }
  }

  // `bytes` written as the catalog's file `file` and installed over its name.
  void InstallOver(const std::string& file, const std::string& bytes) {
    WriteFile(catalog_ / file, bytes);
    Install((catalog_ / file).string());
  }

  // A master with the IO station at 3 and the modular station at 5 with an
  // 8-bit input and a 16-bit output module; saved as `name`: the path written.
  fs::path MakeProject(const std::string& name) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer master("Master");
    EXPECT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
    AddSlave(3, "ZEP0B10.GSD");
    AddSlave(5, kFile);
    // Position 1 is slot 0, before the file's first slot.
    EXPECT_EQ(PBCORE_AddSlaveModule(2, 1), 2) << itest::LastErrorText();
    EXPECT_EQ(PBCORE_AddSlaveModule(3, 4), 3) << itest::LastErrorText();
    EXPECT_EQ(Marks(), std::vector<std::string>{});
    return Save(name);
  }

  void AddSlave(int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer name(file);
    ASSERT_GE(PBCORE_AddSlave(1, address, &name.text), 0) << file << ": " << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
  }

  // Saves the project as `name`: the path written (a folder of that name holds it).
  fs::path Save(const std::string& name) {
    Buffer save((folder / (name + ".xml")).string() + "@" + catalog_.string() + "@3.1.0");
    const int32_t result = PBCORE_SaveXML(&save.text);
    EXPECT_TRUE(result == 0 || result == PBCORE_SAVED_WITH_WARNING) << itest::LastErrorText();
    return save.Str();
  }

  // The file's removal and the revised file installed under its name, as the
  // catalog's install does it.
  void ReplaceFile(const std::string& revised) {
    Buffer name(kFile);
    ASSERT_EQ(PBCORE_DeInstall(&name.text), 1) << itest::LastErrorText();
    WriteFile(catalog_ / kFile, revised);
    Install((catalog_ / kFile).string());
  }

  static std::vector<std::string> Marks() {
    std::vector<std::string> marks;
    int32_t station = 0;
    int32_t module = 0;
    Buffer reason;
    for (int32_t n = PBCORE_GetFirstMark(1, &station, &module, &reason.text); n > 0 && marks.size() < 100;
         n = PBCORE_GetNextMark(&station, &module, &reason.text))
      marks.push_back(std::to_string(station) + "/" + std::to_string(module) + ": " + reason.Str());
    return marks;
  }

  static std::vector<std::string> CatalogModules() {
    std::vector<std::string> modules;
    Select(kFile, 0);
    Buffer text;
    for (int32_t n = PBCORE_GetGSDFirstModuleName(1, &text.text); n > 0 && modules.size() < 100;
         n = PBCORE_GetGSDNextModuleName(1, &text.text))
      modules.push_back(text.Str());
    return modules;
  }

  // The project file at `file` loaded and read.
  Reading Load(const fs::path& file) {
    Reading r;
    Buffer path(file.string());
    EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
    Buffer line;
    while (r.notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) r.notes.push_back(line.Str());
    r.marks = Marks();
    EXPECT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    Buffer text;
    Select(kFile, 0);
    if (PBCORE_GetGSDProperty(2, &text.text) == 1) r.model = text.Str();
    for (int32_t m = 0; m <= PBCORE_GetSlaveModuleCnt(); ++m) {
      std::string module = std::to_string(m) + ":";
      if (m > 0 && PBCORE_GetSlaveModuleName(m, &text.text) > 0) module += text.Str();
      if (m > 0 && PBCORE_GetModuleCfgData(m, &text.text) >= 0) module += " cfg " + text.Str();
      if (PBCORE_GetModuleUserPrmData(m, &text.text) >= 0) module += " prm " + text.Str();
      r.modules.push_back(module);
    }
    r.catalogModules = CatalogModules();
    pb::DownloadDatabase database;
    r.databaseResult = pb::BuildDownloadDatabase(pb::GetEngine(), database);
    r.download.assign(database.masterRecord.begin(), database.masterRecord.end());
    for (const auto& [address, slave] : database.slaves) {
      r.download.push_back(address);
      r.download.insert(r.download.end(), slave.packed.begin(), slave.packed.end());
    }
    r.initChecksum = PBCORE_InitMaster(0, 1, -1);
    // The project file written again, without the paths that differ between the two engines.
    std::string saved = ReadFile(Save("again"));
    for (size_t at = saved.find(folder.string()); at != std::string::npos; at = saved.find(folder.string()))
      saved.replace(at, folder.string().size(), "<folder>");
    r.saved = saved;
    return r;
  }

  // What an engine that only ever saw the revised file reads of the same project file.
  Reading Fresh(const fs::path& projectFile, const std::string& revised) {
    const std::string project = ReadFile(projectFile);
    StopEngine();
    StartEngine("trellan-replaced-gsd-", {});
    InstallCatalog(revised);
    fs::create_directories(projectFile.parent_path());
    WriteFile(projectFile, project);
    return Load(projectFile);
  }

  static void ExpectSame(const Reading& replaced, const Reading& fresh) {
    EXPECT_EQ(replaced.notes, fresh.notes);
    EXPECT_EQ(replaced.marks, fresh.marks);
    EXPECT_EQ(replaced.modules, fresh.modules);
    EXPECT_EQ(replaced.catalogModules, fresh.catalogModules);
    EXPECT_EQ(replaced.model, fresh.model);
    EXPECT_EQ(replaced.databaseResult, fresh.databaseResult);
    EXPECT_EQ(replaced.download, fresh.download);
    EXPECT_EQ(replaced.initChecksum, fresh.initChecksum);
    EXPECT_EQ(replaced.saved, fresh.saved);
  }

  fs::path catalog_;
};

TEST_F(ReplacedGsdFile, AProjectLoadedAfterTheFileWasReplacedReadsTheRevisedFile) {
  StartEngine("trellan-replaced-gsd-", {});
  InstallCatalog();
  const std::string revised = Revised(ReadFile(catalog_ / kFile));
  const fs::path project = MakeProject("made");
  const Reading old = Load(project);
  ASSERT_TRUE(old.marks.empty()) << old.marks.front();

  // The project closed, the file replaced, the project opened again.
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  ReplaceFile(revised);
  const Reading replaced = Load(project);
  // The revised file's limit marks the station with the output module.
  EXPECT_FALSE(replaced.marks.empty());
  EXPECT_NE(replaced.catalogModules, old.catalogModules);
  ExpectSame(replaced, Fresh(project, revised));
}

TEST_F(ReplacedGsdFile, AnotherProjectOpenedMeanwhileLetsTheFileBeReplaced) {
  // The project with the modular station open; another one of the IO
  // station alone opened in its place; the file replaced; the first opened again.
  StartEngine("trellan-replaced-gsd-", {});
  InstallCatalog();
  const std::string revised = Revised(ReadFile(catalog_ / kFile));
  const fs::path project = MakeProject("made");
  Select("ZEPF0A1C.GSD", 1);
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Buffer master("Other");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
  AddSlave(3, "ZEP0B10.GSD");
  const fs::path other = Save("other");
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Load(project);
  Buffer path(other.string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
  ReplaceFile(revised);
  const Reading replaced = Load(project);
  EXPECT_FALSE(replaced.marks.empty());
  ExpectSame(replaced, Fresh(project, revised));
}

TEST_F(ReplacedGsdFile, AStationAddedAfterTheFileWasReplacedReadsTheRevisedFile) {
  // The project closed, the file replaced, and a new project made of it.
  StartEngine("trellan-replaced-gsd-", {});
  InstallCatalog();
  const std::string revised = Revised(ReadFile(catalog_ / kFile));
  MakeProject("old");
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  ReplaceFile(revised);
  Select("ZEPF0A1C.GSD", 1);
  Buffer master("Master");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
  AddSlave(5, kFile);
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2) << itest::LastErrorText();
  // Outputs past the revised file's limit are refused; the output module
  // that fits has the revised file's parameter byte.
  EXPECT_LT(PBCORE_AddSlaveModule(3, 4), 0);
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 3), 3) << itest::LastErrorText();
  Buffer bytes;
  ASSERT_EQ(PBCORE_GetModuleCfgData(2, &bytes.text), 1);
  EXPECT_EQ(bytes.Str(), "019");
  ASSERT_EQ(PBCORE_GetModuleUserPrmData(3, &bytes.text), 1);
  EXPECT_EQ(bytes.Str(), "016");
  const fs::path project = Save("new");
  const Reading replaced = Load(project);
  ExpectSame(replaced, Fresh(project, revised));
}

TEST_F(ReplacedGsdFile, AFileTheOpenProjectUsesIsNotRemovedAndNothingChanges) {
  StartEngine("trellan-replaced-gsd-", {});
  InstallCatalog();
  const std::string original = ReadFile(catalog_ / kFile);
  const fs::path project = MakeProject("made");
  const Reading before = Load(project);
  Buffer name(kFile);
  EXPECT_EQ(PBCORE_DeInstall(&name.text), PBCORE_ERR_GSD_IN_USE);
  // The program keeps the installed file then; a revised copy elsewhere
  // changes nothing either.
  WriteFile(folder / kFile, Revised(original));
  EXPECT_EQ(Marks(), before.marks);
  EXPECT_EQ(CatalogModules(), before.catalogModules);
  const Reading after = Load(project);
  ExpectSame(after, before);
}

// What the open project and the reload of its save read of one master system:
// its marks, its bus parameters, the checksum of its master record and what a
// save answers.
struct MasterSystemState {
  std::vector<std::string> marks;
  std::string busParameters;
  int32_t initChecksum = 0;
  int32_t saveResult = 0;
  bool operator==(const MasterSystemState&) const = default;
};

void PrintTo(const MasterSystemState& s, std::ostream* out) {
  *out << "marks {";
  for (const std::string& mark : s.marks) *out << " \"" << mark << "\"";
  *out << " } BUSPAR " << s.busParameters << " InitMaster(0) " << s.initChecksum << " save " << s.saveResult;
}

TEST_F(ReplacedGsdFile, AModuleBeforeTheFirstSlotOfTheRevisedFileReopensMarkedAndIsMendedByTheCalls) {
  // A revision of the modular station's file makes it a compact station,
  // whose one module stands in slot 0; the project is made with it.
  StartEngine("trellan-replaced-gsd-", {});
  std::string compact = ReadFile(fs::path(itest::DemoGsdDir()) / kFile);
  ASSERT_TRUE(ReplaceOnce(compact, "Modular_Station     = 1", "Modular_Station     = 0"));
  InstallCatalog(compact);
  Select("ZEPF0A1C.GSD", 1);
  Buffer master("Master");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1);
  AddSlave(7, kFile);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  ASSERT_EQ(Marks(), std::vector<std::string>{});

  // The catalog emptied and the modular file installed again: its slots
  // begin at 1 (Modul_Offset), so the module in slot 0 is marked.
  ASSERT_EQ(PBCORE_DeInstallAll(), 1);
  InstallCatalog();
  const auto read = [this](const std::string& name) {
    MasterSystemState s;
    s.marks = Marks();
    Buffer text;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, &text.text), 1);
    s.busParameters = text.Str();
    s.initChecksum = PBCORE_InitMaster(0, 1, -1);
    Buffer save((folder / (name + ".xml")).string() + "@" + catalog_.string() + "@3.1.0");
    s.saveResult = PBCORE_SaveXML(&save.text);
    return std::pair{s, fs::path(save.Str())};
  };
  const auto [open, saved] = read("open");
  ASSERT_EQ(open.marks.size(), 1u);
  EXPECT_NE(open.marks[0].find("7/1: "), std::string::npos) << open.marks[0];
  EXPECT_NE(open.marks[0].find("the slots of ZEP0B11.GSD begin at 1"), std::string::npos) << open.marks[0];
  EXPECT_EQ(open.saveResult, PBCORE_SAVED_WITH_WARNING);

  // The reload keeps the module where it stands, marked as the open project
  // marked it, and answers as the open project did.
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Buffer path(saved.string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
  std::vector<std::string> notes;
  for (Buffer line; notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0;) notes.push_back(line.Str());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("the slots of ZEP0B11.GSD begin at 1"), std::string::npos) << notes[0];
  EXPECT_EQ(read("reloaded").first, open);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 7), 0);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  Buffer name;
  EXPECT_EQ(PBCORE_GetSlaveModuleName(1, &name.text), 1);
  EXPECT_EQ(name.Str(), "DI 8 x DC 24 V");

  // Each mend the calls give takes the mark away: the module moved to slot 1,
  // or removed (which leaves the station without a module: marked for that,
  // until one comes).
  for (const bool move : {true, false}) {
    ASSERT_EQ(PBCORE_LoadXML(&path.Set(saved.string())), 1) << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(1, 7), 0);
    ASSERT_EQ(move ? PBCORE_MoveSlaveModule(2, 1) : PBCORE_RemSlaveModule(1), 1) << itest::LastErrorText();
    const std::vector<std::string> left = move ? std::vector<std::string>{}
                                               : std::vector<std::string>{
                                                     "7/0: station 7: has no modules with input or output data, and a "
                                                     "station without them is not downloaded"};
    EXPECT_EQ(Marks(), left) << (move ? "moved" : "removed");
    EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), move ? 2 : 0);
  }
}

// The IO station's file revised in what only the configuration checksum
// counts (its sync and freeze support, its ident number): the project holds
// the same whichever came first, and a save writes the same, so the change
// test answers alike on every road: the revision installed over the demo
// file with the project open, installed before the load, or installed after
// a load without the file. Another ident number is said at the catalog
// change, for each station of the file (a download addresses another device
// now); nothing is marked, as the project holds no ident of its own.
TEST_F(ReplacedGsdFile, ARevisionOnlyTheChecksumCountsGivesTheSameAnswersOnEveryRoad) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    bool identSaid;
  };
  const Case cases[] = {
      {"no sync mode", "Sync_Mode_supp      = 1", "Sync_Mode_supp      = 0", false},
      {"no freeze mode", "Freeze_Mode_supp    = 1", "Freeze_Mode_supp    = 0", false},
      {"another ident number", "Ident_Number        = 0x0B10", "Ident_Number        = 0x0B1A", true},
  };
  const std::string identNote =
      "master system 1 (BusNo 0), station 3: its GSD file ZEP0B10.GSD gives another ident number, 0x0B1A in place "
      "of 0x0B10: a download sends the new one, which a device of the old one refuses (Ident_Number)";
  StartEngine("trellan-replaced-gsd-", {});
  InstallCatalog();
  const std::string demo = ReadFile(catalog_ / kIoFile);
  const fs::path project = MakeProject("made");
  const std::string made = ReadFile(project);
  StopEngine();
  // The configuration checksum a save writes.
  const auto checksum = [](const std::string& saved) {
    const std::string tag = "<UINT32ChkSum Value=\"";
    const size_t at = saved.find(tag);
    return at == std::string::npos ? std::string() : saved.substr(at, saved.find('"', at + tag.size()) - at);
  };

  struct Answers {
    std::vector<std::string> notes;  // of the catalog change, or of the load where there is none
    std::vector<std::string> marks;
    int32_t changed = -1;
    std::string saved;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string revised = demo;
    ASSERT_TRUE(ReplaceOnce(revised, c.from, c.to));
    // The catalog the road starts from, and whether the revision comes after the load.
    const auto road = [&](const std::optional<std::string>& io, bool revisedAfter) {
      StartEngine("trellan-replaced-gsd-", {});
      InstallCatalogWithIo(io);
      fs::create_directories(project.parent_path());
      WriteFile(project, made);
      Buffer path(project.string());
      EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
      Answers a;
      a.notes = Notes();
      if (revisedAfter) {
        InstallOver(kIoFile, revised);
        a.notes = Notes();
      }
      a.marks = Marks();
      a.changed = PBCORE_Project_Changed();
      a.saved = ReadFile(Save("again"));
      StopEngine();
      return a;
    };
    const Answers over = road(demo, true);
    const Answers first = road(revised, false);
    const Answers afterMissing = road(std::nullopt, true);
    for (const Answers* a : {&over, &first, &afterMissing}) {
      EXPECT_EQ(a->changed, 0);
      EXPECT_EQ(a->marks, std::vector<std::string>{});
      EXPECT_EQ(a->saved, first.saved);
    }
    EXPECT_NE(checksum(first.saved), checksum(made)) << "the revision changes nothing the checksum counts";
    EXPECT_EQ(over.notes, c.identSaid ? std::vector<std::string>{identNote} : std::vector<std::string>{});
    EXPECT_EQ(first.notes, std::vector<std::string>{});
  }
}

// A station copied or cut before its file is revised is pasted as the
// revised file gives it: as the project's stations took it at the catalog
// change, and as the reload of a save holds it (its model name here). The
// paste's trial answers as the paste does.
TEST_F(ReplacedGsdFile, AStationPastedAfterARevisionOfItsFileIsWhatItsReloadHolds) {
  const std::string revisedModel = "<Model_Name Value=\"ZIO-M modular station rev. 2\"/>";
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "copied");
    StartEngine("trellan-replaced-gsd-", {});
    InstallCatalog();
    MakeProject("made");
    ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    ASSERT_EQ(cut ? PBCORE_CutSlave() : PBCORE_CopySlave(), 1);
    std::string revised = ReadFile(catalog_ / kFile);
    ASSERT_TRUE(ReplaceOnce(revised, "Model_Name          = \"ZIO-M modular station\"",
                            "Model_Name          = \"ZIO-M modular station rev. 2\""));
    InstallOver(kFile, revised);
    Buffer answer;
    EXPECT_EQ(PBCORE_TestPasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
    ASSERT_GE(PBCORE_PasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
    const fs::path saved = Save("open");
    const std::string open = ReadFile(saved);
    EXPECT_NE(SlaveElement(open, 9).find(revisedModel), std::string::npos) << SlaveElement(open, 9);
    if (!cut) EXPECT_NE(SlaveElement(open, 5).find(revisedModel), std::string::npos) << SlaveElement(open, 5);

    ASSERT_EQ(PBCORE_RemMaster(1), 1);
    Buffer path(saved.string());
    ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    EXPECT_EQ(SlaveElement(ReadFile(Save("reloaded")), 9), SlaveElement(open, 9));
    StopEngine();
  }
}

}  // namespace
