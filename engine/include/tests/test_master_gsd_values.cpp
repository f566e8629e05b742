// What the master's GSD file owns (the master module's memory areas and
// their offsets, memory type, ident number, addressing mode and byte order)
// is the file's whatever the calls before: a project file that lacks a value
// or holds another opens with the file's and a note naming both, the GETs
// answer what InitMaster sends and a save writes, and a master system whose
// master module's file is not named is given one in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SimulatedClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::ReadFile;
using itest::WriteFile;

constexpr const char* kMasterFile = "ZEPF0A1C.GSD";
constexpr const char* kNote =
    "master system 1 (BusNo 0), master: the values of the master's GSD file ZEPF0A1C.GSD are taken from it, and a "
    "save writes them so: ";

// What a client can ask of master system 1: its GETs, its master, the record
// InitMaster sends, its marks and the project's GSD files.
struct Answers {
  std::vector<std::string> gets;
  std::string master;
  int32_t init = 0;
  std::vector<std::string> marks;
  std::vector<std::string> walk;
};

std::vector<std::string> Marks(int32_t pbNo) {
  std::vector<std::string> marks;
  int32_t station = 0;
  int32_t module = 0;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &reason.text); n > 0 && marks.size() < 100;
       n = PBCORE_GetNextMark(&station, &module, &reason.text))
    marks.push_back(std::to_string(station) + "/" + std::to_string(module) + ": " + reason.Str());
  return marks;
}

std::string Get(int32_t pbNo, int32_t property) {
  Buffer text;
  const int32_t result = PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_GET, &text.text);
  return result == 1 ? text.Str() : "answer " + std::to_string(result);
}

int32_t Set(int32_t pbNo, int32_t property, const std::string& value) {
  Buffer text(value);
  return PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_SET, &text.text);
}

// The GETs first, before any call that reads a GSD file for its own ends.
Answers Read(int32_t pbNo = 1) {
  Answers a;
  for (const int32_t id :
       {PBMASTER_DPR_LENGTH_INPUT, PBMASTER_DPR_LENGTH_OUTPUT, PBMASTER_DPR_OFFSET_INPUT, PBMASTER_DPR_OFFSET_OUTPUT,
        PBMASTER_DPR_ADDRESSING_MODE, PBMASTER_DPR_STORAGE_FORMAT, PBMASTER_NAME, PBTITEL, PBMASTER_COMMENT, REPEATER,
        PBMASTER_BAUD, PBMASTER_PROFILE, PBMASTER_BUSPAR})
    a.gets.push_back(std::to_string(id) + "=" + Get(pbNo, id));
  Buffer text;
  int32_t station = 0;
  const int32_t got = PBCORE_GetMaster(pbNo, &station, &text.text);
  a.master = std::to_string(got) + " " + std::to_string(station) + " " + text.Str();
  for (int32_t n = PBCORE_GetFirstProjectGSDName(&text.text); n == 1 && a.walk.size() < 20;
       n = PBCORE_GetNextProjectGSDName(&text.text))
    a.walk.push_back(text.Str());
  if (PBCORE_GetMaster(pbNo, &station, &text.text) == 1) a.init = PBCORE_InitMaster(0, station, -1);
  a.marks = Marks(pbNo);
  return a;
}

void ExpectSame(const Answers& a, const Answers& b) {
  EXPECT_EQ(a.gets, b.gets);
  EXPECT_EQ(a.master, b.master);
  EXPECT_EQ(a.walk, b.walk);
  EXPECT_EQ(a.init, b.init);
  EXPECT_EQ(a.marks, b.marks);
}

// The element `name` of the first Master element, as the file spells it
// (with its line end); npos when the file has none.
std::pair<size_t, size_t> ElementSpan(const std::string& file, const std::string& name) {
  const size_t begin = file.find("<" + name + " ");
  if (begin == std::string::npos) return {std::string::npos, 0};
  const size_t close = file.find('>', begin);
  size_t end = file[close - 1] == '/' ? close + 1 : file.find("</" + name + ">", begin) + name.size() + 3;
  if (end < file.size() && file[end] == '\r') ++end;
  if (end < file.size() && file[end] == '\n') ++end;
  return {begin, end - begin};
}

std::string WithoutElement(std::string file, const std::string& name) {
  const auto [at, size] = ElementSpan(file, name);
  if (at != std::string::npos) file.erase(at, size);
  return file;
}

std::string WithValue(std::string file, const std::string& name, int64_t value) {
  const auto [at, size] = ElementSpan(file, name);
  if (at != std::string::npos) file.replace(at, size, "<" + name + " Value=\"" + std::to_string(value) + "\"/>\r\n");
  return file;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class MasterGsdValues : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // A fresh engine with the demo catalog (copied, each file edited by `revise`) installed.
  void Start(const std::function<std::string(const std::string&, std::string)>& revise = {}) {
    StopEngine();
    StartEngine("trellan-master-gsd-", {});
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    for (const char* file : kCatalog) {
      std::string text = ReadFile(fs::path(itest::DemoGsdDir()) / file);
      if (revise) text = revise(file, text);
      WriteFile(catalog_ / file, text);
    }
    InstallAll();
  }

  void InstallAll() {
    for (const char* file : kCatalog) Install((catalog_ / file).string());
  }

  // Master system 1: the demo master at 1, an encoder at 6 with its module.
  void MakeProject() {
    Select(kMasterFile, 1);
    Buffer master("M1");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1) << itest::LastErrorText();
    Select("ZEP0B13.GSD", 0);
    Buffer name("Encoder");
    ASSERT_GE(PBCORE_AddSlave(1, 6, &name.text), 0) << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1) << itest::LastErrorText();
  }

  // The project written to `file` in the test's folder: the file's bytes.
  // `answer` 2: a master system is marked, and no download database is written for it.
  std::string Save(const std::string& file, int32_t answer = 0) {
    Buffer save((folder / file).string() + "@" + catalog_.string() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), answer) << itest::LastErrorText();
    return ReadFile(save.Str());  // the path written
  }

  // `bytes` written to `file` and loaded: the load's notes.
  static std::vector<std::string> LoadBytes(const fs::path& file, const std::string& bytes) {
    WriteFile(file, bytes);
    Buffer path(file.string());
    EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
    std::vector<std::string> notes;
    Buffer line;
    while (notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
    return notes;
  }

  static constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD",
                                             "ZEP0B13.GSD"};
  fs::path catalog_;
};

// How the project file is loaded.
enum class Order { InstallThenLoad, LoadAfterCatalogFilledAgain, SecondLoad };

const char* OrderName(Order order) {
  switch (order) {
    case Order::InstallThenLoad:
      return "Install, then LoadXML";
    case Order::LoadAfterCatalogFilledAgain:
      return "LoadXML after DeInstallAll and Install";
    case Order::SecondLoad:
      return "a second LoadXML in the same engine";
  }
  return "";
}

struct ValueCase {
  const char* element;
  std::optional<int64_t> value;  // none: the element left out
  const char* change;            // what the note names; nullptr: the file's value, no note
};

// For each value the master's GSD file owns, left out, as the file gives it
// and another, in each order of calls: the project opens with the file's
// value (the note naming what the load changed), and its GETs, InitMaster's
// record, marks, save and change test are those of the project made by the calls.
TEST_F(MasterGsdValues, AValueOfTheMastersFileIsTheFilesWhateverTheOrderOfCalls) {
  Start();
  MakeProject();
  const Answers made = Read();
  ASSERT_TRUE(made.marks.empty()) << made.marks.front();
  ASSERT_EQ(made.gets[0], std::to_string(PBMASTER_DPR_LENGTH_INPUT) + "=1024");
  const std::string saved = Save("again.xml");

  const std::vector<ValueCase> cases = {
      {"IdentNumber", std::nullopt, "IdentNumber missing -> 2588"},
      {"IdentNumber", 2588, nullptr},
      {"IdentNumber", 6384, "IdentNumber 6384 -> 2588"},
      {"IdentNumber", 0, "IdentNumber 0 -> 2588"},
      {"IdentNumber", 65535, "IdentNumber 65535 -> 2588"},
      {"WordAddr_Mode", std::nullopt, nullptr},  // missing, read as 0: the file's
      {"WordAddr_Mode", 1, "WordAddr_Mode 1 -> 0"},
      {"WordAddr_Mode", 255, "WordAddr_Mode 255 -> 0"},
      {"Motorola__Format", std::nullopt, nullptr},
      {"Motorola__Format", 1, "Motorola__Format 1 -> 0"},
      {"Dual_Port_Ram_Type", 1, "Dual_Port_Ram_Type 1 -> 0"},
      {"Adressing_Size_Inp", std::nullopt, "Adressing_Size_Inp missing -> 1024"},
      {"Adressing_Size_Inp", 0, "Adressing_Size_Inp 0 -> 1024"},
      {"Adressing_Size_Inp", 2048, "Adressing_Size_Inp 2048 -> 1024"},
      {"Adressing_Size_Outp", std::nullopt, "Adressing_Size_Outp missing -> 1024"},
      {"Adressing_Size_Outp", 0, "Adressing_Size_Outp 0 -> 1024"},
      {"Adressing_Offset_Inp", std::nullopt, nullptr},
      {"Adressing_Offset_Outp", std::nullopt, nullptr},
  };
  for (const ValueCase& c : cases) {
    const std::string file = c.value ? WithValue(saved, c.element, *c.value) : WithoutElement(saved, c.element);
    ASSERT_NE(ElementSpan(saved, c.element).first, std::string::npos) << c.element;
    for (const Order order : {Order::InstallThenLoad, Order::LoadAfterCatalogFilledAgain, Order::SecondLoad}) {
      SCOPED_TRACE(std::string(c.element) + " " + (c.value ? std::to_string(*c.value) : "missing") + ", " +
                   OrderName(order));
      Start();
      if (order == Order::LoadAfterCatalogFilledAgain) {
        LoadBytes(folder / "made.xml", saved);
        ASSERT_EQ(PBCORE_DeInstallAll(), 1);
        InstallAll();
      }
      if (order == Order::SecondLoad) LoadBytes(folder / "project.xml", file);
      const std::vector<std::string> notes = LoadBytes(folder / "project.xml", file);
      EXPECT_EQ(notes, c.change ? std::vector<std::string>{kNote + std::string(c.change)} : std::vector<std::string>{});
      EXPECT_EQ(PBCORE_Project_Changed(), c.change ? 1 : 0);
      ExpectSame(Read(), made);
      EXPECT_EQ(Save("again.xml"), saved);
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
      // Its save opens as it was left.
      EXPECT_EQ(LoadBytes(folder / "reopened.xml", saved), std::vector<std::string>{});
    }
  }
}

// The offsets are the installation's (the program sets them for its master
// module): one a project holds is its own, shown, sent and saved as it is.
TEST_F(MasterGsdValues, AnOffsetTheProjectHoldsIsKept) {
  Start();
  MakeProject();
  const std::string saved = Save("made.xml");
  const std::string file = WithValue(WithValue(saved, "Adressing_Offset_Inp", 16), "Adressing_Offset_Outp", 32);
  Start();
  EXPECT_EQ(LoadBytes(folder / "project.xml", file), std::vector<std::string>{});
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_INPUT), "16");
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_OUTPUT), "32");
  const Answers loaded = Read();
  EXPECT_TRUE(loaded.marks.empty());
  const std::string again = Save("again.xml");
  EXPECT_NE(again.find("<Adressing_Offset_Inp Value=\"16\"/>"), std::string::npos);
  Start();
  EXPECT_EQ(LoadBytes(folder / "again.xml", again), std::vector<std::string>{});
  ExpectSame(Read(), loaded);
}

// An offset outside its field, which a file can hold, opens marked: the GET
// answers it as the file and the mark spell it, a save writes it back so, and
// its SET mends it.
TEST_F(MasterGsdValues, AnOffsetOutsideItsFieldIsAnsweredAsTheFileHoldsIt) {
  Start();
  MakeProject();
  const std::string file =
      WithValue(WithValue(Save("made.xml"), "Adressing_Offset_Inp", -1), "Adressing_Offset_Outp", -2147483648LL);
  Start();
  LoadBytes(folder / "project.xml", file);
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_INPUT), "-1");
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_OUTPUT), "-2147483648");
  const std::vector<std::string> marks = Marks(1);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NE(marks[0].find(" -1 "), std::string::npos) << marks[0];
  EXPECT_NE(marks[1].find(" -2147483648 "), std::string::npos) << marks[1];
  const std::string saved = Save("marked.xml", PBCORE_SAVED_WITH_WARNING);
  EXPECT_NE(saved.find("<Adressing_Offset_Inp Value=\"-1\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<Adressing_Offset_Outp Value=\"-2147483648\"/>"), std::string::npos);
  // What the GET answers is what the load of that save answers.
  Start();
  LoadBytes(folder / "marked.xml", saved);
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_INPUT), "-1");
  EXPECT_EQ(Marks(1), marks);
  EXPECT_EQ(Set(1, PBMASTER_DPR_OFFSET_INPUT, "0"), 1) << itest::LastErrorText();
  EXPECT_EQ(Set(1, PBMASTER_DPR_OFFSET_OUTPUT, "0"), 1) << itest::LastErrorText();
  EXPECT_TRUE(Marks(1).empty());
}

// The catalog emptied and filled again with the project open: the master's
// GETs, its GSD file in the project walk, InitMaster's record and the marks
// answer as before, the GETs asked before anything else reads the file.
TEST_F(MasterGsdValues, ACatalogFilledAgainLeavesTheMastersAnswers) {
  Start();
  MakeProject();
  const Answers before = Read();
  ASSERT_EQ(before.walk.front(), "ZEPF0A1C.GSD@ZEPF0A1C");
  ASSERT_EQ(PBCORE_DeInstallAll(), 1);
  InstallAll();
  ExpectSame(Read(), before);
  ExpectSame(Read(), before);  // asked again: the same
}

// A revision of the master's file installed with the project open gives the
// master its values; the open project and a fresh load of its save agree.
TEST_F(MasterGsdValues, ARevisedMasterFileInstalledWithTheProjectOpenGivesItsValues) {
  const auto revise = [](const std::string& file, std::string text) {
    if (file != std::string(kMasterFile)) return text;
    text = Replaced(text, "Adressing_Size_Inp  = 1024", "Adressing_Size_Inp  = 512");
    return Replaced(text, "Ident_Number        = 0x0A1C", "Ident_Number        = 0x0A1D");
  };
  Start();
  MakeProject();
  ASSERT_EQ(PBCORE_DeInstallAll(), 1);
  WriteFile(catalog_ / kMasterFile, revise(kMasterFile, ReadFile(catalog_ / kMasterFile)));
  InstallAll();
  EXPECT_EQ(Get(1, PBMASTER_DPR_LENGTH_INPUT), "512");
  const Answers open = Read();
  const std::string saved = Save("made.xml");
  EXPECT_NE(saved.find("<Adressing_Size_Inp Value=\"512\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<IdentNumber Value=\"2589\"/>"), std::string::npos);
  Start(revise);
  EXPECT_EQ(LoadBytes(folder / "made.xml", saved), std::vector<std::string>{});
  ExpectSame(Read(), open);
}

// A project opened while its master's file is not installed keeps what it
// holds (marked); the file installed then gives the master its values.
TEST_F(MasterGsdValues, TheMastersFileInstalledAfterTheLoadGivesItsValues) {
  Start();
  MakeProject();
  const Answers made = Read();
  const std::string saved = Save("again.xml");
  const std::string file = WithValue(WithoutElement(saved, "Adressing_Size_Inp"), "IdentNumber", 6384);
  StopEngine();
  StartEngine("trellan-master-gsd-", {});
  catalog_ = folder / "GSD";
  fs::create_directories(catalog_);
  for (const char* name : kCatalog) WriteFile(catalog_ / name, ReadFile(fs::path(itest::DemoGsdDir()) / name));
  for (const char* name : kCatalog)
    if (name != std::string(kMasterFile)) Install((catalog_ / name).string());
  LoadBytes(folder / "project.xml", file);
  EXPECT_FALSE(Marks(1).empty());
  Install((catalog_ / kMasterFile).string());
  // The project walk lists the files in the catalog's order, the master's last now.
  Answers adopted = Read();
  std::rotate(adopted.walk.begin(), adopted.walk.end() - 1, adopted.walk.end());
  ExpectSame(adopted, made);
  EXPECT_EQ(Save("again.xml"), saved);
}

// The offsets are the project's once it holds them: one a project file
// lacks waits for the master's file while it is missing, but a SET meanwhile
// gives the project its own, which the file's installation leaves as set
// (the other offset, not set, is the file's). The master's file here sets
// offsets of its own, which the project file's elements left out.
TEST_F(MasterGsdValues, AnOffsetSetWhileTheMastersFileIsMissingStaysTheProjects) {
  const auto revise = [](const std::string& file, std::string text) {
    if (file != std::string(kMasterFile)) return text;
    text = Replaced(text, "Adressing_Offset_Inp  = 0", "Adressing_Offset_Inp  = 8");
    return Replaced(text, "Adressing_Offset_Outp = 0", "Adressing_Offset_Outp = 16");
  };
  Start(revise);
  MakeProject();
  const std::string file =
      WithoutElement(WithoutElement(Save("made.xml"), "Adressing_Offset_Inp"), "Adressing_Offset_Outp");
  StopEngine();
  StartEngine("trellan-master-gsd-", {});
  catalog_ = folder / "GSD";
  fs::create_directories(catalog_);
  for (const char* name : kCatalog)
    WriteFile(catalog_ / name, revise(name, ReadFile(fs::path(itest::DemoGsdDir()) / name)));
  for (const char* name : kCatalog)
    if (name != std::string(kMasterFile)) Install((catalog_ / name).string());
  LoadBytes(folder / "project.xml", file);
  ASSERT_FALSE(Marks(1).empty());
  EXPECT_EQ(Set(1, PBMASTER_DPR_OFFSET_INPUT, "64"), 1) << itest::LastErrorText();
  Install((catalog_ / kMasterFile).string());
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_INPUT), "64");
  EXPECT_EQ(Get(1, PBMASTER_DPR_OFFSET_OUTPUT), "16");
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
  // The project walk lists the files in the catalog's order, the master's last here.
  Answers open = Read();
  std::rotate(open.walk.begin(), open.walk.end() - 1, open.walk.end());
  const std::string saved = Save("set.xml");
  EXPECT_NE(saved.find("<Adressing_Offset_Inp Value=\"64\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<Adressing_Offset_Outp Value=\"16\"/>"), std::string::npos);
  Start(revise);
  EXPECT_EQ(LoadBytes(folder / "set.xml", saved), std::vector<std::string>{});
  ExpectSame(Read(), open);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

// The master system of a project whose master module's file is not named is
// given the catalog's current master file in place: its title, master name,
// comment, repeaters, rate, profile and station stay; it takes the file's
// values, the mark goes, and the change is seen and saved. A test of the call
// answers the same and changes nothing.
TEST_F(MasterGsdValues, SetMasterGsdFileNamesTheMastersFileInPlace) {
  Start();
  const fs::path legacy = fs::path(itest::SourceDir()) / "engine/model/projectfile/tests/legacy";
  LoadBytes(folder / "Line1.xml", ReadFile(legacy / "Line1.xml"));
  const std::string notNamed = "the master module's GSD file is not named";
  const auto holds = [](const std::vector<std::string>& marks, const std::string& text) {
    for (const std::string& mark : marks)
      if (mark.find(text) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(holds(Marks(2), notNamed));
  const Answers before = Read(2);
  const int32_t changedBefore = PBCORE_Project_Changed();

  Select(kMasterFile, 1);
  Buffer trial;
  EXPECT_EQ(PBCORE_SetMasterGSDFile(2, 1, &trial.text), 1) << itest::LastErrorText();
  ExpectSame(Read(2), before);
  EXPECT_EQ(PBCORE_Project_Changed(), changedBefore);

  Select(kMasterFile, 1);
  Buffer text;
  ASSERT_EQ(PBCORE_SetMasterGSDFile(2, 0, &text.text), 1) << itest::LastErrorText();
  EXPECT_EQ(text.Str(), trial.Str());
  EXPECT_EQ(text.Str(),
            "master's GSD file: (none) -> ZEPF0A1C.GSD\r\nmodel name: (none) -> Ferrix-M DP Master\r\n"
            "ident number: none -> 0x0A1C\r\ninput area: 0 -> 1024 bytes\r\noutput area: 0 -> 1024 bytes");
  const Answers named = Read(2);
  EXPECT_EQ(named.master, "1 2 Second master@ZEPF0A1C.GSD");
  EXPECT_EQ(Get(2, PBTITEL), "Line B");
  EXPECT_EQ(Get(2, PBMASTER_COMMENT), "Hall 3");
  EXPECT_EQ(Get(2, REPEATER), "1");
  EXPECT_EQ(Get(2, PBMASTER_BAUD), "5");
  EXPECT_EQ(Get(2, PBMASTER_DPR_LENGTH_INPUT), "1024");
  int32_t station = 0;
  Buffer slave;
  EXPECT_EQ(PBCORE_GetFirstSlave(2, &station, &slave.text), 1);
  EXPECT_EQ(station, 9);
  EXPECT_FALSE(holds(named.marks, notNamed));
  EXPECT_EQ(PBCORE_Project_Changed(), 1);

  // Its save opens as it was left.
  const std::string saved = Save("named.xml", PBCORE_SAVED_WITH_WARNING);
  EXPECT_NE(saved.find("<GSDFileName Value=\"ZEPF0A1C.GSD\"/>\r\n<mRecord_Data_rate Value=\"5\"/>"), std::string::npos);
  Start();
  EXPECT_FALSE(holds(LoadBytes(folder / "named.xml", saved), notNamed));
  ExpectSame(Read(2), named);
}

// Another master file named for a master system: what the file cannot hold
// is refused with its rule's reason and changes nothing; what it can is
// taken with its values, its use moves from the old file, and the master
// dialog's undo point ends (a test of the call leaves it).
TEST_F(MasterGsdValues, SetMasterGsdFileRefusesWhatTheFileCannotHold) {
  Start();
  MakeProject();
  ASSERT_EQ(Set(1, PBMASTER_BAUD, "6"), 1) << itest::LastErrorText();
  const std::string master = ReadFile(catalog_ / kMasterFile);
  const auto install = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = master;
    for (const auto& [from, to] : edits) text = Replaced(text, from, to);
    WriteFile(catalog_ / name, text);
    Install((catalog_ / name).string());
  };
  install("ZEPW0A1S.GSD", {{"Adressing_Size_Inp  = 1024", "Adressing_Size_Inp  = 2"}});
  install("ZEPW0A1R.GSD", {{"1.5M_supp           = 1", "1.5M_supp           = 0"}});
  install("ZEPW0A1W.GSD", {{"Adressing_Mode      = 0", "Adressing_Mode      = 1"},
                           {"Adressing_Size_Outp = 1024", "Adressing_Size_Outp = 256"},
                           {"Ident_Number        = 0x0A1C", "Ident_Number        = 0x0A1D"}});
  const Answers before = Read();

  Buffer text("kept");
  EXPECT_EQ(PBCORE_SetMasterGSDFile(0, 0, &text.text), -20);
  EXPECT_EQ(PBCORE_SetMasterGSDFile(3, 0, &text.text), -13);
  EXPECT_EQ(itest::LastErrorText(), "master system 3 holds no master");
  Select("ZEP0B13.GSD", 0);
  EXPECT_EQ(PBCORE_SetMasterGSDFile(1, 0, &text.text), -1);
  EXPECT_EQ(itest::LastErrorText(),
            "the current GSD file ZEP0B13.GSD describes a slave, not a master module: it is not named as a master "
            "module's file");
  Select("ZEPW0A1S.GSD", 1);
  for (const int32_t test : {1, 0}) {
    EXPECT_EQ(PBCORE_SetMasterGSDFile(1, test, &text.text), PBCORE_ERR_DPR_ADDRESS_TAKEN) << test;
    EXPECT_NE(itest::LastErrorText().find("bytes 0..3 lie outside the master's input area of 2 bytes"),
              std::string::npos)
        << itest::LastErrorText();
  }
  Select("ZEPW0A1R.GSD", 1);
  EXPECT_EQ(PBCORE_SetMasterGSDFile(1, 0, &text.text), PBCORE_ERR_MASTER_BAUDRATE);
  EXPECT_NE(itest::LastErrorText().find("does not support the baud rate"), std::string::npos) << itest::LastErrorText();
  EXPECT_EQ(text.Str(), "kept");
  ExpectSame(Read(), before);

  // Taken: a trial keeps the undo point, the change ends it.
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  Select("ZEPW0A1W.GSD", 1);
  EXPECT_EQ(PBCORE_SetMasterGSDFile(1, 1, &text.text), 1) << itest::LastErrorText();
  ExpectSame(Read(), before);
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  Select("ZEPW0A1W.GSD", 1);
  ASSERT_EQ(PBCORE_SetMasterGSDFile(1, 0, &text.text), 1) << itest::LastErrorText();
  EXPECT_EQ(text.Str(),
            "master's GSD file: ZEPF0A1C.GSD -> ZEPW0A1W.GSD\r\nident number: 0x0A1C -> 0x0A1D\r\n"
            "addressing mode: 0 -> 1\r\noutput area: 1024 -> 256 bytes");
  // The master system is there as it was: the refusal says what ended the undo point.
  EXPECT_EQ(PBCORE_UndoMaPropModifications(), -1);
  EXPECT_EQ(itest::LastErrorText(),
            "PBCORE_UndoMaPropModifications changes nothing: the master's GSD file of a master system its undo point "
            "was taken of was named anew since (PBCORE_SetMasterGSDFile)");
  const Answers taken = Read();
  EXPECT_EQ(taken.master, "1 1 M1@ZEPW0A1W.GSD");
  EXPECT_EQ(taken.walk, (std::vector<std::string>{"ZEP0B13.GSD@ZEP0B13", "ZEPW0A1W.GSD@ZEPF0A1C"}));
  EXPECT_TRUE(taken.marks.empty()) << taken.marks.front();
  EXPECT_EQ(Get(1, PBMASTER_DPR_ADDRESSING_MODE), "1");
  EXPECT_EQ(PBCORE_Project_Changed(), 1);

  // The same file named again changes nothing and says so.
  Select("ZEPW0A1W.GSD", 1);
  ASSERT_EQ(PBCORE_SetMasterGSDFile(1, 0, &text.text), 1) << itest::LastErrorText();
  EXPECT_EQ(text.Str(), "");
  ExpectSame(Read(), taken);
}

// A master file that states no area size (or one of the two) gives a master
// no memory areas: no master is added from it, nor is it named in place as a
// master module's file. Each refusal names the keywords the file lacks, as
// its installation's warning does, and changes nothing.
TEST_F(MasterGsdValues, AMasterFileWithoutAreaSizesMakesNoMaster) {
  Start();
  const std::string master = ReadFile(catalog_ / kMasterFile);
  const auto without = [&](const std::vector<std::string>& keywords) {
    std::string text = master;
    for (const std::string& keyword : keywords) {
      const size_t at = text.find(keyword);
      EXPECT_NE(at, std::string::npos) << keyword;
      if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    }
    return text;
  };
  struct Case {
    const char* file;
    std::vector<std::string> removed;
    const char* missing;  // as the installation's warning and the refusals name them
  };
  const Case cases[] = {
      {"ZEPN0A1C.GSD", {"Adressing_Size_Inp", "Adressing_Size_Outp"}, "Adressing_Size_Inp, Adressing_Size_Outp"},
      {"ZEPI0A1C.GSD", {"Adressing_Size_Inp"}, "Adressing_Size_Inp"},
      {"ZEPO0A1C.GSD", {"Adressing_Size_Outp"}, "Adressing_Size_Outp"},
  };
  for (const Case& c : cases) {
    WriteFile(catalog_ / c.file, without(c.removed));
    Buffer path((catalog_ / c.file).string());
    ASSERT_EQ(PBCORE_Install(&path.text), PBCORE_INSTALLED_WITH_WARNING) << c.file;
    EXPECT_NE(itest::LastErrorText().find(std::string("states no ") + c.missing + ":"), std::string::npos)
        << itest::LastErrorText();
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string named = std::string("the master's GSD file ") + c.file + " states no " + c.missing + ": ";
    Select(c.file, 1);
    Buffer name("M");
    EXPECT_EQ(PBCORE_AddMaster(1, 1, &name.text), PBCORE_ERR_GENERAL);
    EXPECT_EQ(itest::LastErrorText().rfind(named + "no master is added from it", 0), 0u) << itest::LastErrorText();
    Buffer text;
    int32_t station = 0;
    EXPECT_EQ(PBCORE_GetMaster(1, &station, &text.text), -1);
    Buffer slave("Station 3");
    Select("ZEP0B12.GSD", 0);
    EXPECT_EQ(PBCORE_AddSlave(1, 3, &slave.text), PBCORE_ERR_MODULE_TIMEOUT);
    EXPECT_EQ(itest::LastErrorText(), "master system 1 holds no master");
  }

  // A master system made from the file that states them is not given another that does not.
  MakeProject();
  const Answers before = Read();
  const int32_t changed = PBCORE_Project_Changed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const int32_t test : {1, 0}) {
      Select(c.file, 1);
      Buffer text("kept");
      EXPECT_EQ(PBCORE_SetMasterGSDFile(1, test, &text.text), PBCORE_ERR_GENERAL);
      EXPECT_EQ(itest::LastErrorText().rfind(std::string("the master's GSD file ") + c.file + " states no " +
                                                 c.missing + ": it is not named as a master module's file",
                                             0),
                0u)
          << itest::LastErrorText();
      EXPECT_EQ(text.Str(), "kept");
    }
  }
  ExpectSame(Read(), before);
  EXPECT_EQ(PBCORE_Project_Changed(), changed);
}

}  // namespace
