// The open project and a fresh load of its save hold the same, whatever road
// led there: a load into a project already open, the master dialog's undo
// after the catalog changed, InitMaster between calls. And a change reaches
// only the master systems of its bus.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SimulatedClient.h"
#include "state/Engine.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Joined;
using itest::MasterGet;
using itest::MasterSet;
using itest::Notes;

constexpr const char* kMasterFile = "ZEPF0A1C.GSD";
const std::vector<std::string> kDemoCatalog = {kMasterFile, "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"};

// What a caller reads of every master system in use: the bus's values and
// bus parameters, what the master's file gives, InitMaster's checksum (asked
// after the GETs) and the marks.
struct Reading {
  std::vector<std::string> masters;
  std::vector<std::string> marks;
  bool operator==(const Reading&) const = default;
};

Reading Read() {
  Reading r;
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
    Buffer name;
    int32_t station = 0;
    if (PBCORE_GetMaster(pbNo, &station, &name.text) != 1) continue;
    std::string line = std::to_string(pbNo) + ": " + name.Str() + ", rate " + MasterGet(pbNo, PBMASTER_BAUD) +
                       ", profile " + MasterGet(pbNo, PBMASTER_PROFILE) + ", bus parameters " +
                       MasterGet(pbNo, PBMASTER_BUSPAR) + ", input area " + MasterGet(pbNo, PBMASTER_DPR_LENGTH_INPUT) +
                       ", output area " + MasterGet(pbNo, PBMASTER_DPR_LENGTH_OUTPUT);
    r.masters.push_back(line + ", InitMaster(0) " + std::to_string(PBCORE_InitMaster(0, station, -1)));
    int32_t module = 0;
    for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &name.text); n > 0 && r.marks.size() < 100;
         n = PBCORE_GetNextMark(&station, &module, &name.text))
      r.marks.push_back(std::to_string(pbNo) + "/" + std::to_string(station) + ": " + name.Str());
  }
  return r;
}

std::string Shown(const Reading& r) {
  return "masters:\n" + Joined(r.masters) + "marks:\n" + Joined(r.marks);
}

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class OpenProjectAgrees : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // A fresh engine with `catalog` installed from the catalog folder (the
  // shipped demo catalog unless a test made its own).
  void Start(const std::vector<std::string>& catalog = kDemoCatalog) {
    StopEngine();
    StartEngine("trellan-open-agrees-", {});
    catalog_ = catalog;
    for (const std::string& file : catalog) Install(CatalogPath(file));
  }
  std::string CatalogPath(const std::string& file) const {
    return ((ownCatalog_.empty() ? fs::path(itest::DemoGsdDir()) : ownCatalog_) / file).string();
  }

  static void AddMaster(int32_t pbNo, int32_t station, const std::string& profile) {
    Select(kMasterFile, 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1) << itest::LastErrorText();
    ASSERT_EQ(MasterSet(pbNo, PBTITEL, "Line " + std::to_string(pbNo)), 1);
    ASSERT_EQ(MasterSet(pbNo, PBMASTER_PROFILE, profile), 1) << itest::LastErrorText();
  }
  static void AddSlave(int32_t pbNo, int32_t address, const std::string& file = "ZEP0B10.GSD") {
    Select(file, 0);
    Buffer name("IO " + std::to_string(address));
    ASSERT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0) << itest::LastErrorText();
  }
  // The project saved to `name` in the test's folder: the file's bytes.
  std::string Save(const std::string& name) {
    Buffer save((folder / name).string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    EXPECT_GE(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    return itest::ReadFile(save.Str());
  }
  // `bytes` written to `name` and loaded: the load's notes.
  std::vector<std::string> Load(const std::string& name, const std::string& bytes) {
    itest::WriteFile(folder / name, bytes);
    Buffer path((folder / name).string());
    EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
    return Notes();
  }

  // The open project read, saved, read again, and its save loaded into a
  // fresh engine with the same catalog: each reading the same, the save
  // unchanged by the readings between, and the reload unchanged.
  void ExpectReloadAgrees() {
    const Reading open = Read();
    const std::string saved = Save("saved.xml");
    EXPECT_EQ(Read(), open) << Shown(Read()) << "open:\n" << Shown(open);
    EXPECT_EQ(Save("saved.xml"), saved) << "a reading between two saves changed what the save writes";
    Start(catalog_);
    const std::vector<std::string> notes = Load("saved.xml", saved);
    const Reading reloaded = Read();
    EXPECT_EQ(reloaded, open) << Shown(reloaded) << "open:\n" << Shown(open) << "reload notes:\n" << Joined(notes);
    EXPECT_EQ(PBCORE_Project_Changed(), 0) << Joined(notes);
    EXPECT_EQ(Save("saved.xml"), saved) << "the reload saves otherwise; its notes:\n" << Joined(notes);
  }

  std::vector<std::string> catalog_;
  fs::path ownCatalog_;
};

// A file of master systems loaded into a project open with others: every
// master system on the bus of those it loads (here all, one being
// MultiMasterDP) has its bus times renewed as after any change, whether the
// open one was built by the calls or loaded, so that the GETs, InitMaster and
// the save agree with the reload of the save.
TEST_F(OpenProjectAgrees, ALoadIntoAnOpenProjectRenewsTheBusTimesOfItsBus) {
  // The files: master system 3 alone; master system 1 alone under
  // MultiMasterDP; master systems 1 and 2 of one MultiMasterDP bus at rates
  // 6 and 4 (a disagreement the load marks).
  Start();
  AddMaster(3, 5, "0");
  AddSlave(3, 9);
  AddSlave(3, 10, "ZEP0B13.GSD");
  const std::string third = Save("third.xml");
  Start();
  AddMaster(1, 1, "2");
  AddSlave(1, 5);
  AddSlave(1, 6, "ZEP0B13.GSD");
  const std::string first = Save("first.xml");
  Start();
  AddMaster(1, 1, "2");
  AddSlave(1, 3);
  AddMaster(2, 2, "2");
  AddSlave(2, 4);
  const std::string bus = Save("bus.xml");
  const size_t second = bus.find("<PROFIBUS BusNo=\"1\">");
  ASSERT_NE(second, std::string::npos);
  const std::string busRates = bus.substr(0, second) + Replaced(bus.substr(second), "<mRecord_Data_rate Value=\"6\"/>",
                                                                "<mRecord_Data_rate Value=\"4\"/>");

  {
    SCOPED_TRACE("two master systems made by the calls, a third loaded");
    Start();
    AddMaster(1, 1, "2");
    AddSlave(1, 3);
    AddMaster(2, 2, "2");
    AddSlave(2, 4);
    const std::string before = MasterGet(1, PBMASTER_BUSPAR);
    Load("third.xml", third);
    EXPECT_FALSE(Read().marks.empty()) << "the bus's profiles disagree";
    EXPECT_NE(MasterGet(1, PBMASTER_BUSPAR), before) << "the token time of the bus holds master system 3's stations";
    ExpectReloadAgrees();
  }
  {
    SCOPED_TRACE("two master systems loaded, the first removed, another first loaded");
    Start();
    Load("bus.xml", busRates);
    ASSERT_EQ(PBCORE_RemMaster(1), 1) << itest::LastErrorText();
    Load("first.xml", first);
    ExpectReloadAgrees();
  }
}

// The rate of a master system not yet on the MultiMasterDP bus it shares
// (the profiles disagree, marked) sets how long it holds the token, which the
// bus's masters count in their token time: a rate SET renews theirs too.
TEST_F(OpenProjectAgrees, ARateSetRenewsTheTokenTimeOfTheBussMasters) {
  Start();
  AddMaster(1, 1, "2");
  const std::string first = Save("first.xml");
  ASSERT_EQ(PBCORE_RemMaster(1), 1) << itest::LastErrorText();
  AddMaster(2, 2, "0");
  ASSERT_EQ(MasterSet(2, PBMASTER_BAUD, "9"), 1) << itest::LastErrorText();
  Load("first.xml", first);
  EXPECT_FALSE(Read().marks.empty()) << "the bus's profiles disagree";
  const std::string before = MasterGet(1, PBMASTER_BUSPAR);
  ASSERT_EQ(MasterSet(2, PBMASTER_BAUD, "6"), 1) << itest::LastErrorText();
  EXPECT_NE(MasterGet(1, PBMASTER_BUSPAR), before) << "master system 2 holds the token for another time now";
  ExpectReloadAgrees();
}

// A master system of a MultiMasterDP bus whose file gives it another profile
// (the bus's values disagree, marked) keeps what a SET gives it as the load
// of the save does: the load takes no value of it from the profile it does
// not have (the timing of the bus's rows, an HSA raised to the bus's), so
// the bus parameters, HSA and profile a SET stores on it, and those a SET on
// the bus's other master system gives it, come back from the reload, marks
// and token times alike.
TEST_F(OpenProjectAgrees, ASetOnAMarkedBusComesBackFromTheReload) {
  Start();
  AddMaster(1, 1, "2");
  AddSlave(1, 3);
  AddMaster(2, 40, "2");
  AddSlave(2, 41);
  const std::string bus = Save("bus.xml");
  struct Set {
    int32_t pbNo;
    int32_t id;  // -1: PBCORE_SetMasterHSA on the master system
    std::string value;
  };
  const std::vector<Set> sets = {
      {1, PBMASTER_BUSPAR, "2558@11@108@0@4@2@1@74@4665@123035@99469"},
      {1, PBMASTER_BUSPAR, "2558@11@108@0@4@2@1@5@4665@123035@99469"},
      {1, -1, "5"},
      {1, PBMASTER_PROFILE, "3"},
      {1, PBMASTER_PROFILE, "1"},
      {1, PBMASTER_PROFILE, "0"},
      {1, PBMASTER_PROFILE, "2"},
      {2, PBMASTER_BUSPAR, "2558@11@108@0@4@2@1@74@4665@123035@99469"},
      {2, -1, "90"},
      {2, PBMASTER_BAUD, "4"},
      {2, PBMASTER_PROFILE, "3"},
  };
  for (const char* profile : {"3", "1", "0"}) {
    const std::string marked =
        Replaced(bus, "<Profile Value=\"2\"/>", "<Profile Value=\"" + std::string(profile) + "\"/>");
    for (const Set& set : sets) {
      SCOPED_TRACE("master system 1 of profile " + std::string(profile) + ", SET " + std::to_string(set.id) + " \"" +
                   set.value + "\" on master system " + std::to_string(set.pbNo));
      Start();
      Load("marked.xml", marked);
      ASSERT_FALSE(Read().marks.empty()) << "the bus's profiles disagree";
      const Reading before = Read();
      if (set.id < 0) {
        ASSERT_EQ(MasterGet(set.pbNo, PBMASTER_PROFILE), set.pbNo == 1 ? profile : "2");
        EXPECT_EQ(PBCORE_SetMasterHSA(std::stoi(set.value)), 0) << itest::LastErrorText();
      } else {
        EXPECT_EQ(MasterSet(set.pbNo, set.id, set.value), 1) << itest::LastErrorText();
      }
      // Under the single-master profile the bus parameters are the profile's.
      const bool profileDecides = set.pbNo == 1 && std::string(profile) == "0" && set.id != PBMASTER_PROFILE;
      if (!profileDecides && (set.id != PBMASTER_PROFILE || set.value != profile)) {
        EXPECT_NE(Read(), before) << "the SET took nothing: " << Shown(before);
      }
      ExpectReloadAgrees();
    }
  }
}

// InitMaster's checksum request changes nothing of the project: not the GETs,
// not what the save writes (whether the stations' GSD files are installed or
// not), not the master record of the next download.
TEST_F(OpenProjectAgrees, InitMasterChangesNothing) {
  Start();
  AddMaster(1, 1, "2");
  AddSlave(1, 3);
  AddMaster(2, 2, "2");
  AddSlave(2, 4, "ZEP0B11.GSD");
  const std::string bus = Save("bus.xml");
  Start();
  AddMaster(1, 1, "2");
  AddSlave(1, 5);
  AddSlave(1, 6, "ZEP0B13.GSD");
  const std::string first = Save("first.xml");

  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "ZEP0B11.GSD installed" : "ZEP0B11.GSD not installed");
    std::vector<std::string> catalog = kDemoCatalog;
    if (!installed) std::erase(catalog, "ZEP0B11.GSD");
    Start(catalog);
    Load("bus.xml", bus);
    Load("first.xml", first);
    const std::string busParameters = MasterGet(2, PBMASTER_BUSPAR);
    const std::string saved = Save("saved.xml");
    const int32_t checksum = PBCORE_InitMaster(0, 2, -1);
    EXPECT_EQ(PBCORE_InitMaster(0, 2, -1), checksum);
    EXPECT_EQ(MasterGet(2, PBMASTER_BUSPAR), busParameters);
    EXPECT_EQ(Save("saved.xml"), saved);
    ExpectReloadAgrees();
  }

  // A master system without stations: its minimum slave interval is 0 in
  // the download, and 1 only in the record InitMaster builds.
  Start();
  AddMaster(1, 1, "0");
  void* simulator = dlopen((itest::BinDir() + "/libzepqvs.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(simulator, nullptr);
  const auto database = reinterpret_cast<SIM_ModuleDatabase_t>(dlsym(simulator, "SIM_ModuleDatabase"));
  ASSERT_NE(database, nullptr);
  const auto download = [&] {
    int32_t remaining = PBCORE_CfgDownload(1);
    EXPECT_GT(remaining, 0) << itest::LastErrorText();
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    EXPECT_EQ(result, 0) << itest::LastErrorText();
    SimDatabase received{};
    EXPECT_EQ(database(1, &received), 0);
    return std::vector<uint8_t>(std::begin(received.masterRecord), std::end(received.masterRecord));
  };
  const std::vector<uint8_t> sent = download();
  PBCORE_InitMaster(0, 1, -1);
  EXPECT_EQ(download(), sent);
  dlclose(simulator);
}

// The master dialog's undo after the catalog changed: what the master's GSD
// file owns is taken from the file installed now, as a load takes it, in
// either direction (the demo master file replaced by a revision with another
// input area and ident number, and back); the undo itself is taken, nothing
// is marked, and the reload of the save agrees.
TEST_F(OpenProjectAgrees, AnUndoTakesWhatTheMastersFileOwnsFromTheFileInstalledNow) {
  const fs::path root = fs::temp_directory_path() / ("trellan-undo-catalogs-" + std::to_string(::getpid()));
  const fs::path demo = root / "demo";
  const fs::path revised = root / "revised";
  fs::create_directories(demo);
  fs::create_directories(revised);
  for (const std::string& file : kDemoCatalog) {
    const std::string text = itest::ReadFile(fs::path(itest::DemoGsdDir()) / file);
    itest::WriteFile(demo / file, text);
    itest::WriteFile(revised / file,
                     file != kMasterFile
                         ? text
                         : Replaced(Replaced(text, "Adressing_Size_Inp  = 1024", "Adressing_Size_Inp  = 2048"),
                                    "Ident_Number        = 0x0A1C", "Ident_Number        = 0x0A1D"));
  }
  struct Road {
    fs::path built;     // the catalog the master system is made with
    fs::path undoneIn;  // the catalog installed before the undo
    const char* area;   // the input area of undoneIn's master file
    const char* ident;  // its ident number as the save writes it
  };
  for (const Road& road : {Road{revised, demo, "1024", "2588"}, Road{demo, revised, "2048", "2589"}}) {
    SCOPED_TRACE("made with " + road.built.filename().string() + ", undone with " + road.undoneIn.filename().string());
    ownCatalog_ = road.built;
    Start();
    AddMaster(1, 1, "0");
    AddSlave(1, 3);
    ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
    ASSERT_EQ(PBCORE_DeInstallAll(), 1);
    ownCatalog_ = road.undoneIn;
    for (const std::string& file : kDemoCatalog) Install(CatalogPath(file));
    ASSERT_EQ(MasterGet(1, PBMASTER_DPR_LENGTH_INPUT), road.area);
    EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
    EXPECT_EQ(MasterGet(1, PBMASTER_DPR_LENGTH_INPUT), road.area);
    EXPECT_TRUE(Read().marks.empty()) << Shown(Read());
    EXPECT_NE(Save("undone.xml").find("<IdentNumber Value=\"" + std::string(road.ident) + "\"/>"), std::string::npos);
    ExpectReloadAgrees();
  }
  ownCatalog_.clear();
  fs::remove_all(root);
}

// The master dialog's undo after a catalog change that a loaded project's
// stations follow puts back what the dialog changed (the bus title) and
// keeps what the catalog step took since, as a load of the save takes it: a
// revised file's model name, a file installed under another letter case, a
// master module's file installed under a station's file name. The project
// then answers and saves as after the catalog change alone, and its reload
// agrees.
TEST_F(OpenProjectAgrees, AnUndoKeepsWhatACatalogChangeTookSince) {
  const fs::path root = fs::temp_directory_path() / ("trellan-undo-steps-" + std::to_string(::getpid()));
  const fs::path demo = root / "demo";
  fs::create_directories(demo);
  for (const std::string& file : kDemoCatalog)
    itest::WriteFile(demo / file, itest::ReadFile(fs::path(itest::DemoGsdDir()) / file));
  struct Road {
    const char* what;
    std::string name;  // the file installed
    std::string text;  // what it holds
    const char* replaces;
  };
  const std::string encoder = itest::ReadFile(demo / "ZEP0B13.GSD");
  const std::vector<Road> roads = {
      {"a revised model name", "ZEP0B13.GSD", Replaced(encoder, "\"ZENC 25 multi-turn\"", "\"ZENC 25 rev B\""),
       "ZEP0B13.GSD"},
      {"another letter case", "zep0b10.gsd", itest::ReadFile(demo / "ZEP0B10.GSD"), "ZEP0B10.GSD"},
      {"a master's file under a station's name", "ZEP0B11.GSD", itest::ReadFile(demo / kMasterFile), "ZEP0B11.GSD"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const fs::path changed = root / road.replaces;
    fs::create_directories(changed);
    for (const std::string& file : kDemoCatalog)
      if (file != road.replaces) fs::copy_file(demo / file, changed / file, fs::copy_options::overwrite_existing);
    itest::WriteFile(changed / road.name, road.text);
    const auto install = [&] {
      Buffer path((changed / road.name).string());
      ASSERT_GE(PBCORE_Install(&path.text), 1) << itest::LastErrorText();
    };
    // The project loaded with the demo catalog.
    const auto open = [&] {
      ownCatalog_ = demo;
      Start();
      AddMaster(1, 1, "0");
      AddSlave(1, 3);
      AddSlave(1, 4, "ZEP0B13.GSD");
      AddSlave(1, 5, "ZEP0B11.GSD");
      Load("project.xml", Save("project.xml"));
      ASSERT_EQ(PBCORE_Project_Changed(), 0);
    };
    // The catalog change alone.
    open();
    install();
    const int32_t changedByTheCatalog = PBCORE_Project_Changed();
    const Reading installed = Read();
    const std::string installedSave = Save("installed.xml");
    // The same with the master dialog open around it, and its change (none,
    // or the bus title's) undone. Only a project unchanged at the catalog
    // change has it for its reference, as the change test's reference then.
    for (const bool titleChanged : {false, true}) {
      SCOPED_TRACE(titleChanged ? "the bus title changed in the dialog" : "nothing changed in the dialog");
      open();
      ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
      if (titleChanged) {
        ASSERT_EQ(MasterSet(1, PBTITEL, "Changed in the dialog"), 1) << itest::LastErrorText();
      }
      install();
      EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
      EXPECT_EQ(MasterGet(1, PBTITEL), "Line 1");
      if (!titleChanged) {
        EXPECT_EQ(PBCORE_Project_Changed(), changedByTheCatalog);
      }
      EXPECT_EQ(Read(), installed) << Shown(Read()) << "installed:\n" << Shown(installed);
      EXPECT_EQ(Save("installed.xml"), installedSave) << "the undo put back what the catalog step took";
    }
    if (road.replaces == std::string("ZEP0B13.GSD")) {
      EXPECT_EQ(changedByTheCatalog, 0);
      EXPECT_NE(installedSave.find("ZENC 25 rev B"), std::string::npos);
    }
    ownCatalog_ = changed;
    catalog_ = kDemoCatalog;
    std::replace(catalog_.begin(), catalog_.end(), std::string(road.replaces), road.name);
    ExpectReloadAgrees();
  }
  ownCatalog_.clear();
  fs::remove_all(root);
}

// A module whose configuration bytes the project file lacks, loaded while
// its station's file is missing, takes the file's bytes from the catalog
// step once the file is installed; the master dialog's undo around that
// keeps them, as the reload of its save has them.
TEST_F(OpenProjectAgrees, AnUndoKeepsTheModuleBytesACatalogChangeGave) {
  Start();
  AddMaster(1, 1, "0");
  AddSlave(1, 3);
  std::string project = Save("project.xml");
  const size_t cfg =
      project.find("<CfgData Value=\"0x11 0x21\"/>", project.find("<Module>", project.find("<Address Value=\"3\"/>")));
  ASSERT_NE(cfg, std::string::npos);
  project.erase(cfg, project.find('>', cfg) + 1 - cfg);
  std::vector<std::string> withoutStationFile = kDemoCatalog;
  std::erase(withoutStationFile, "ZEP0B10.GSD");
  Start(withoutStationFile);
  Load("project.xml", project);
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  Install(CatalogPath("ZEP0B10.GSD"));
  const Reading installed = Read();
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
  EXPECT_EQ(Read(), installed) << Shown(Read()) << "installed:\n" << Shown(installed);
  catalog_ = kDemoCatalog;
  ExpectReloadAgrees();
  EXPECT_NE(Save("reloaded.xml").find("<CfgData Value=\"0x11 0x21\"/>"), std::string::npos);
}

// A profile SET reaches the other master systems only where they share a
// bus with it: between the single-master and DP/FMS profiles master system 2
// is left as it is (its record planted with a token time no calculation
// gives shows whether the SET touched it); taking MultiMasterDP brings every
// master system onto one bus, and renews them all.
TEST_F(OpenProjectAgrees, AProfileSetReachesOnlyTheMasterSystemsOfItsBus) {
  Start();
  AddMaster(1, 1, "0");
  AddSlave(1, 3);
  AddMaster(2, 2, "0");
  AddSlave(2, 4);
  const std::string fresh = MasterGet(2, PBMASTER_BUSPAR);
  const auto plant = [] { pb::GetEngine().project.Masters[1].Block.TTR = 4321; };
  plant();
  const std::string planted = MasterGet(2, PBMASTER_BUSPAR);
  ASSERT_NE(planted, fresh);
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "1"), 1) << itest::LastErrorText();
  EXPECT_EQ(MasterGet(2, PBMASTER_BUSPAR), planted);
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "0"), 1) << itest::LastErrorText();
  EXPECT_EQ(MasterGet(2, PBMASTER_BUSPAR), planted);
  // The same SET under MultiMasterDP: the token time holds both master systems' stations.
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  EXPECT_EQ(MasterGet(2, PBMASTER_PROFILE), "2");
  EXPECT_NE(MasterGet(2, PBMASTER_BUSPAR), planted);
  EXPECT_EQ(MasterGet(2, PBMASTER_BUSPAR), MasterGet(1, PBMASTER_BUSPAR));
}

// Entering MultiMasterDP brings every master system onto one bus and leaving
// it takes them all off, each of its own profile, rate and stations before:
// the token times, HSAs and timing of every master system after the SET are
// what a fresh load of the save gives them, on the way in and on the way out.
TEST_F(OpenProjectAgrees, EnteringAndLeavingMultiMasterDpRenewsEveryMasterSystemOfTheBus) {
  const auto build = [this] {
    Start();
    AddMaster(1, 1, "0");
    AddSlave(1, 3);
    AddSlave(1, 4, "ZEP0B13.GSD");
    AddMaster(2, 20, "3");
    ASSERT_EQ(MasterSet(2, PBMASTER_BUSPAR, "2558@11@108@0@4@2@1@90@4665@123035@99469"), 1) << itest::LastErrorText();
    AddSlave(2, 21, "ZEP0B11.GSD");
    AddMaster(3, 30, "1");
    AddSlave(3, 31);
    AddSlave(3, 32, "ZEP0B12.GSD");
    AddSlave(3, 33);
  };
  for (const int32_t pbNo : {1, 2, 3}) {
    SCOPED_TRACE("entering and leaving on master system " + std::to_string(pbNo));
    build();
    const std::string apart = MasterGet(3, PBMASTER_BUSPAR);
    ASSERT_EQ(MasterSet(pbNo, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
    for (int32_t other = 1; other <= 3; ++other) EXPECT_EQ(MasterGet(other, PBMASTER_PROFILE), "2") << other;
    EXPECT_NE(MasterGet(3, PBMASTER_BUSPAR), apart) << "the token time holds the bus's other stations";
    ExpectReloadAgrees();
    ASSERT_EQ(MasterSet(pbNo, PBMASTER_PROFILE, std::to_string(pbNo - 1)), 1) << itest::LastErrorText();
    for (int32_t other = 1; other <= 3; ++other)
      EXPECT_EQ(MasterGet(other, PBMASTER_PROFILE), std::to_string(pbNo - 1)) << other;
    ExpectReloadAgrees();
  }
}

}  // namespace
