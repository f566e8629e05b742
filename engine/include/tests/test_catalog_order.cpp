// A project answers the same whichever came first, the project or its GSD
// files: loaded with the catalog installed, or loaded with the catalog empty
// and the catalog installed after, or with the catalog emptied and filled
// again under it, or with its files installed once more over themselves. Each
// road ends with the same GETs, marks, notes of what changed,
// Project_Changed and saved bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "SimulatedClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::ReadFile;
using itest::WriteFile;

// The demo files as shipped, then two station files of our own
// (engine/include/tests/data): ZEP0B1F.GSD, whose station delay and slave
// interval differ from a fresh GSD entry's at every rate, and ZEP0B1D.GSD, a
// DP-V1 drive that states a diagnosis delay and the DP-V1 configuration check.
// (At 45.45 kbit/s every demo station file's delay differs from a fresh
// entry's.)
constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD",
                                    "ZEP0B13.GSD",  "ZEP0B1F.GSD", "ZEP0B1D.GSD"};
constexpr size_t kDemoFiles = 5;

enum class Road {
  CatalogFirst,
  LoadThenInstall,
  CatalogRefilled,
  InstalledOverItself,
  RevisionAfterLoad,
  RevisionOverTheOld,
  LoadIntoAnotherProject,
  SavedWhileItsFilesWereMissing
};

const char* RoadName(Road road) {
  switch (road) {
    case Road::CatalogFirst:
      return "Install, then LoadXML";
    case Road::LoadThenInstall:
      return "LoadXML with the catalog empty, then Install";
    case Road::CatalogRefilled:
      return "Install, LoadXML, DeInstallAll, Install";
    case Road::InstalledOverItself:
      return "Install, LoadXML, Install of the same files again";
    case Road::RevisionAfterLoad:
      return "Install of the files before their revision, LoadXML, DeInstallAll, Install";
    case Road::RevisionOverTheOld:
      return "Install of the files before their revision, LoadXML, Install of the revised files over them";
    case Road::LoadIntoAnotherProject:
      return "Install, LoadXML of another project, LoadXML";
    case Road::SavedWhileItsFilesWereMissing:
      return "LoadXML with the catalog empty, SaveXML, LoadXML of that save in a fresh engine, Install";
  }
  return "";
}

// What a client can see of the open project at the end of a road.
struct Outcome {
  std::vector<std::string> answers;  // GETs, marks, InitMaster's checksum, by place
  std::set<std::string> notes;       // every note of the road that names no change, but those of files not installed
  // What the notes say changed, by place and value: the first value and the
  // last, as one note or as several one after the other.
  std::map<std::string, std::pair<std::string, std::string>> changes;
  std::vector<std::string> repeated;  // notes said again by a later call of the road
  int32_t changed = -1;
  int32_t saveAnswer = 0;
  std::string saved;
  std::map<std::string, std::string> databases;  // the download database files beside the save, by name
};

std::string MasterGet(int32_t pbNo, int32_t property) {
  Buffer text;
  const int32_t result = PBCORE_GetSetMasterProperty(pbNo, property, PBCORE_PROPERTY_GET, &text.text);
  return std::to_string(result) + " " + text.Str();
}

std::string SlaveGet(int32_t property) {
  Buffer text;
  const int32_t result = PBCORE_GetSetSlaveProperty(property, PBCORE_PROPERTY_GET, &text.text);
  return std::to_string(result) + " " + text.Str();
}

// "master system 1 (BusNo 0), master: the bus times ... so: mRecord_TTR 6928 -> 14389, mRecord_HSA 126 -> 7":
// each change joins the outcome's, after what an earlier note said of the same value.
bool TakeChanges(const std::string& note, Outcome& o) {
  const size_t place = note.find(": ");
  const size_t list = note.rfind(": ");
  if (place == std::string::npos || note.find(" -> ", list) == std::string::npos) return false;
  std::string rest = note.substr(list + 2) + ", ";
  for (size_t at = 0, end; (end = rest.find(", ", at)) != std::string::npos; at = end + 2) {
    const std::string item = rest.substr(at, end - at);
    const size_t arrow = item.find(" -> ");
    const size_t space = item.rfind(' ', arrow - 1);
    if (arrow == std::string::npos || space == std::string::npos) return false;
    const std::string key = note.substr(0, place) + ": " + item.substr(0, space);
    const std::string before = item.substr(space + 1, arrow - space - 1);
    const std::string after = item.substr(arrow + 4);
    auto [it, fresh] = o.changes.try_emplace(key, before, after);
    if (!fresh) it->second.second = after;
    if (it->second.first == it->second.second) o.changes.erase(it);
  }
  return true;
}

void ReadNotes(Outcome& o) {
  Buffer line;
  for (int i = 0; i < 1000 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0; ++i) {
    const std::string note = line.Str();
    if (note.find("is not installed") != std::string::npos || TakeChanges(note, o)) continue;
    if (!o.notes.insert(note).second) o.repeated.push_back(note);
  }
}

std::vector<std::string> ChangeLines(const Outcome& o) {
  std::vector<std::string> lines;
  for (const auto& [key, values] : o.changes) lines.push_back(key + " " + values.first + " -> " + values.second);
  return lines;
}

// A module of the current station: its name, configuration bytes, memory
// places and tags.
void ReadModule(int32_t m, const std::string& at, std::vector<std::string>& out) {
  Buffer text;
  out.push_back(at + "name " + std::to_string(PBCORE_GetSlaveModuleName(m, &text.text)) + " " + text.Str());
  out.push_back(at + "configuration " + std::to_string(PBCORE_GetModuleCfgData(m, &text.text)) + " " + text.Str());
  for (const int32_t operation : {INPUT_DPR_GET, OUTPUT_DPR_GET}) {
    int32_t place = -1;
    const int32_t result = PBCORE_GetSetModuleDPRBase(m, operation, &place);
    out.push_back(at + "place " + std::to_string(operation) + " " + std::to_string(result) + " " +
                  std::to_string(place));
  }
  for (const int32_t direction : {INPUT_TAG, OUTPUT_TAG}) {
    int32_t n = PBCORE_GetFirstTag(m, direction, &text.text);
    for (int32_t i = 0; n > 0 && i < 100; ++i, n = PBCORE_GetNextTag(&text.text))
      out.push_back(at + "tag " + std::to_string(direction) + " " + text.Str());
  }
}

void ReadMasterSystem(int32_t pbNo, std::vector<std::string>& out) {
  const std::string where = "master system " + std::to_string(pbNo) + ": ";
  for (const int32_t id :
       {PBMASTER_NAME, PBMASTER_BAUD, PBMASTER_COMMENT, PBMASTER_GROUP_SYNC, PBMASTER_GROUP_FREEZE, PBMASTER_PROFILE,
        PBMASTER_BUSPAR, REPEATER, PBTITEL, PBMASTER_DPR_ADDRESSING_MODE, PBMASTER_DPR_STORAGE_FORMAT,
        PBMASTER_DPR_OFFSET_INPUT, PBMASTER_DPR_OFFSET_OUTPUT, PBMASTER_DPR_LENGTH_INPUT, PBMASTER_DPR_LENGTH_OUTPUT,
        PBMASTER_HOT_STANDBY, PBMASTER_HSBY_SWITCHOVERTIME})
    out.push_back(where + "property " + std::to_string(id) + " = " + MasterGet(pbNo, id));
  int32_t station = 0;
  int32_t module = 0;
  Buffer text;
  for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &text.text); n > 0 && n < 1000;
       n = PBCORE_GetNextMark(&station, &module, &text.text))
    out.push_back(where + "mark " + std::to_string(station) + "/" + std::to_string(module) + " " + text.Str());
  std::vector<int32_t> stations;
  int32_t address = 0;
  for (int32_t n = PBCORE_GetFirstSlave(pbNo, &address, &text.text); n == 1 && stations.size() < 126;
       n = PBCORE_GetNextSlave(&address, &text.text))
    stations.push_back(address);
  for (const int32_t s : stations) {
    const std::string at = where + "station " + std::to_string(s) + ": ";
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, s), 0);
    for (const int32_t id : {SLAVE_NAME, SLAVE_COMMENT, SLAVE_GSDFILENAME, SLAVE_GROUP_IDENT, SLAVE_WDOGBIT,
                             SLAVE_DPV1_DATA, SLAVE_DPV1_ACTIVATE, SLAVE_ACTIVATE})
      out.push_back(at + "property " + std::to_string(id) + " = " + SlaveGet(id));
    const int32_t modules = PBCORE_GetSlaveModuleCnt();
    out.push_back(at + "modules " + std::to_string(modules));
    for (const auto call : {PBCORE_GetSlaveDPRInAddrStr, PBCORE_GetSlaveDPROutAddrStr}) {
      const int32_t result = call(pbNo, s, &text.text);
      out.push_back(at + "memory " + std::to_string(result) + " " + text.Str());
    }
    for (int32_t m = 0; m <= modules; ++m) {
      const int32_t bytes = PBCORE_GetModuleUserPrmData(m, &text.text);
      out.push_back(at + "module " + std::to_string(m) + " bytes " + std::to_string(bytes) + " " + text.Str());
      if (m > 0) ReadModule(m, at + "module " + std::to_string(m) + " ", out);
    }
  }
  Buffer name;
  if (PBCORE_GetMaster(pbNo, &station, &name.text) == 1)
    out.push_back(where + "checksum " + std::to_string(PBCORE_InitMaster(0, station, -1)));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// "" when alike; else what each side holds that the other does not, in its order.
template <typename List>
std::string Difference(const List& got, const List& wanted) {
  if (got == wanted) return {};
  const std::multiset<std::string> a(got.begin(), got.end());
  const std::multiset<std::string> b(wanted.begin(), wanted.end());
  std::string text;
  for (const std::string& line : got)
    if (!b.contains(line)) text += "\n  only here: " + line;
  for (const std::string& line : wanted)
    if (!a.contains(line)) text += "\n  only catalog first: " + line;
  return text.empty() ? "the same lines in another order" : text;
}

// The master systems of `o` with a station of GSD file `file`.
std::set<int32_t> MasterSystemsNaming(const Outcome& o, const std::string& file) {
  std::set<int32_t> named;
  const std::string fileName = "property " + std::to_string(SLAVE_GSDFILENAME) + " = 1 " + file;
  for (const std::string& answer : o.answers)
    if (answer.size() >= fileName.size() &&
        answer.compare(answer.size() - fileName.size(), fileName.size(), fileName) == 0)
      named.insert(std::stoi(answer.substr(std::string("master system ").size())));
  return named;
}

// The master record checksums (InitMaster mode 0) of `o`; those of the master
// systems `waiting` as the engine answers where it cannot tell them.
std::vector<std::string> Checksums(const Outcome& o, const std::set<int32_t>& waiting = {}) {
  std::vector<std::string> lines;
  for (const std::string& answer : o.answers) {
    const size_t at = answer.find(": checksum ");
    if (at == std::string::npos) continue;
    const int32_t pbNo = std::stoi(answer.substr(std::string("master system ").size()));
    lines.push_back(waiting.contains(pbNo) ? answer.substr(0, at) + ": checksum " + std::to_string(PBCORE_ERR_GENERAL)
                                           : answer);
  }
  return lines;
}

class CatalogOrder : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // A fresh engine with the catalog folder filled (each file as `revise`
  // makes it, and as it was before in a folder beside) and nothing installed.
  void Start() {
    StopEngine();
    StartEngine("trellan-catalog-order-", {});
    catalog_ = folder / "GSD";
    fs::create_directories(catalog_);
    fs::create_directories(folder / "GSD-before");
    for (size_t i = 0; i < std::size(kCatalog); ++i) {
      const char* file = kCatalog[i];
      const std::string text =
          ReadFile(i < kDemoFiles ? fs::path(itest::DemoGsdDir()) / file
                                  : fs::path(itest::SourceDir()) / "engine/include/tests/data" / file);
      WriteFile(folder / "GSD-before" / file, text);
      WriteFile(catalog_ / file, revise_ ? revise_(file, text) : text);
    }
  }

  // Every file of the catalog but the one taken away (missing_), unless
  // `withMissing`.
  void InstallAll(Outcome& notes, const fs::path& from = {}, bool withMissing = false) {
    for (const char* file : kCatalog) {
      if (!withMissing && file == missing_) continue;
      Buffer path(((from.empty() ? catalog_ : from) / file).string());
      const int32_t answer = PBCORE_Install(&path.text);
      EXPECT_TRUE(answer == 1 || answer == PBCORE_INSTALLED_WITH_WARNING) << file << ": " << itest::LastErrorText();
      ReadNotes(notes);
    }
  }

  void Load(const std::string& bytes, Outcome& notes) {
    const fs::path file = folder / "project" / "project.xml";
    fs::create_directories(file.parent_path());
    WriteFile(file, bytes);
    Buffer path(file.string());
    ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
    ReadNotes(notes);
  }

  // LoadXML's answer for `bytes` in a fresh engine, the catalog installed or not.
  int32_t LoadAnswer(const std::string& bytes, bool catalog) {
    Start();
    Outcome ignored;
    if (catalog) InstallAll(ignored);
    const fs::path file = folder / "project" / "project.xml";
    fs::create_directories(file.parent_path());
    WriteFile(file, bytes);
    Buffer path(file.string());
    return PBCORE_LoadXML(&path.text);
  }

  Outcome Run(const std::string& bytes, Road road) {
    const std::string other = road == Road::LoadIntoAnotherProject ? AnotherProjectIn(bytes) : std::string();
    Start();
    Outcome o;
    const bool revision = road == Road::RevisionAfterLoad || road == Road::RevisionOverTheOld;
    const bool catalogAfter = road == Road::LoadThenInstall || road == Road::SavedWhileItsFilesWereMissing;
    // A file taken away is there at first only where the catalog is emptied
    // under the project.
    if (!catalogAfter) InstallAll(o, revision ? folder / "GSD-before" : "", road == Road::CatalogRefilled);
    if (road == Road::LoadIntoAnotherProject) {
      Outcome before;
      Load(other, before);
    }
    Load(bytes, o);
    if (road == Road::SavedWhileItsFilesWereMissing) {
      // What waits for its files is saved as the file had it, and read so again.
      Buffer save((folder / "waiting.xml").string() + "@" + catalog_.string() + "@3.1.0");
      EXPECT_GE(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
      const std::string waiting = ReadFile(save.Str());
      Start();
      o = Outcome{};
      Load(waiting, o);
    }
    if (road == Road::CatalogRefilled || road == Road::RevisionAfterLoad) {
      EXPECT_EQ(PBCORE_DeInstallAll(), 1);
    }
    if (road != Road::CatalogFirst && road != Road::LoadIntoAnotherProject) InstallAll(o);
    if (!missing_.empty() && bringMissing_) {
      Buffer path((catalog_ / missing_).string());
      EXPECT_EQ(PBCORE_Install(&path.text), 1) << missing_ << ": " << itest::LastErrorText();
      ReadNotes(o);
    }
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      Buffer name;
      int32_t station = 0;
      if (PBCORE_GetMaster(pbNo, &station, &name.text) == 1) ReadMasterSystem(pbNo, o.answers);
    }
    o.changed = PBCORE_Project_Changed();
    Buffer save((folder / "saved.xml").string() + "@" + catalog_.string() + "@3.1.0");
    o.saveAnswer = PBCORE_SaveXML(&save.text);
    o.saved = ReadFile(save.Str());
    const fs::path savedPath(save.Str());
    for (const fs::directory_entry& entry : fs::directory_iterator(savedPath.parent_path()))
      if (entry.path().extension() == ".ddb") o.databases[entry.path().filename().string()] = ReadFile(entry.path());
    return o;
  }

  // Every road gives what the catalog-first load gives.
  void ExpectEveryRoadAlike(const std::string& what, const std::string& bytes, std::vector<Road> roads = {}) {
    SCOPED_TRACE(what);
    const Outcome first = Run(bytes, Road::CatalogFirst);
    if (roads.empty()) {
      roads = {Road::LoadThenInstall, Road::CatalogRefilled, Road::InstalledOverItself, Road::LoadIntoAnotherProject};
      if (revise_) roads.insert(roads.end(), {Road::RevisionAfterLoad, Road::RevisionOverTheOld});
    }
    for (const Road road : roads) {
      SCOPED_TRACE(RoadName(road));
      const Outcome other = Run(bytes, road);
      EXPECT_EQ(Difference(other.answers, first.answers), "");
      // A save in between writes what the first load noted: what the project
      // holds comes back, the notes of how the file held it do not.
      if (road != Road::SavedWhileItsFilesWereMissing) {
        EXPECT_EQ(Difference(other.notes, first.notes), "");
        EXPECT_EQ(Difference(ChangeLines(other), ChangeLines(first)), "");
        EXPECT_EQ(other.changed, first.changed) << "Project_Changed";
      }
      // Each installation says what it brings, not again what was said.
      if (road == Road::LoadThenInstall) {
        EXPECT_EQ(other.repeated, std::vector<std::string>{});
      }
      EXPECT_EQ(other.saveAnswer, first.saveAnswer);
      EXPECT_EQ(Difference(Lines(other.saved), Lines(first.saved)), "");
    }
  }

  // Each station's GSD file taken away in turn, the project file whole: down
  // every road the bus times wait for it as the project file holds them, so
  // the bus parameters, what a save writes and Project_Changed are the load's
  // with every file, and so is every road where the file comes at the end,
  // without a note of a change.
  // (`only` names the files to take away; none: every station's.)
  void ExpectEveryStationFileWaits(const std::string& what, const std::string& bytes,
                                   const std::set<std::string>& only = {}) {
    SCOPED_TRACE(what);
    const Outcome all = Run(bytes, Road::CatalogFirst);
    const auto busTimes = [](const Outcome& o) {
      std::vector<std::string> lines;
      const std::string busParameters = "property " + std::to_string(PBMASTER_BUSPAR) + " = ";
      for (const std::string& answer : o.answers)
        if (answer.find(busParameters) != std::string::npos) lines.push_back(answer);
      return lines;
    };
    ASSERT_FALSE(busTimes(all).empty());
    std::set<std::string> files;
    for (size_t at = bytes.find("<Slave>"); at != std::string::npos; at = bytes.find("<Slave>", at + 1)) {
      const size_t name = bytes.find("<GSDFileName Value=\"", at) + 20;
      files.insert(bytes.substr(name, bytes.find('"', name) - name));
    }
    ASSERT_GT(files.size(), 3u);
    for (const std::string& file : only.empty() ? files : only) {
      ASSERT_TRUE(files.contains(file)) << file;
      for (const bool brought : {false, true}) {
        missing_ = file;
        bringMissing_ = brought;
        for (const Road road : {Road::CatalogFirst, Road::LoadThenInstall, Road::CatalogRefilled,
                                Road::LoadIntoAnotherProject, Road::SavedWhileItsFilesWereMissing}) {
          SCOPED_TRACE(file + (brought ? " missing, installed at the end; " : " missing; ") + RoadName(road));
          const Outcome o = Run(bytes, road);
          EXPECT_EQ(Difference(busTimes(o), busTimes(all)), "");
          EXPECT_EQ(o.changed, all.changed) << "Project_Changed";
          EXPECT_EQ(Difference(Lines(o.saved), Lines(all.saved)), "");
          EXPECT_EQ(Difference(ChangeLines(o), ChangeLines(all)), "");
          // The master record and the download database are the files' too: a
          // master system with a station of the file missing cannot tell them
          // and says so; every other one counts them as with every file.
          const std::set<int32_t> waiting = brought ? std::set<int32_t>{} : MasterSystemsNaming(all, file);
          EXPECT_EQ(Difference(Checksums(o), Checksums(all, waiting)), "");
          EXPECT_EQ(o.databases.size(), all.databases.size() - waiting.size());
          for (const auto& [name, content] : o.databases) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(all.databases.contains(name));
            EXPECT_EQ(Difference(Lines(content), Lines(all.databases.at(name))), "");
          }
        }
      }
    }
    missing_.clear();
    bringMissing_ = false;
  }

  // Master system 1 made through the calls with the demo catalog: the demo
  // master at 1, the IO station (ZEP0B10) at 3, the DP-V1 drive (ZEP0B12) at
  // 5 and the encoder (ZEP0B13) at 6, each with its module. Its saved bytes.
  std::string MadeProject() {
    Start();
    Outcome ignored;
    InstallAll(ignored);
    Select("ZEPF0A1C.GSD", 1);
    Buffer master("M1");
    EXPECT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1) << itest::LastErrorText();
    for (const auto& [address, file] : {std::pair{3, "ZEP0B10.GSD"}, {5, "ZEP0B12.GSD"}, {6, "ZEP0B13.GSD"}}) {
      Select(file, 0);
      Buffer name(file);
      EXPECT_GE(PBCORE_AddSlave(1, address, &name.text), 0) << file << ": " << itest::LastErrorText();
      EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
      EXPECT_GE(itest::AddFirstModule(), 0) << file << ": " << itest::LastErrorText();
    }
    Buffer save((folder / "made.xml").string() + "@" + catalog_.string() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    return ReadFile(save.Str());
  }

  // Another project in the slots `bytes` names, made through the calls: a
  // master at another address, a modular station with a module, its memory
  // place moved and a tag, and a drive with its module. Loaded first, every
  // master system of it is replaced by the load. Made with the demo catalog
  // as it is (neither revised nor missing a file), once in each test.
  std::string AnotherProjectIn(const std::string& bytes) {
    std::string slots;
    for (size_t at = bytes.find("<PROFIBUS BusNo=\""); at != std::string::npos;
         at = bytes.find("<PROFIBUS BusNo=\"", at + 1))
      slots += bytes.substr(at + 17, bytes.find('"', at + 17) - at - 17) + " ";
    if (const auto found = others_.find(slots); found != others_.end()) return found->second;
    const auto revise = std::exchange(revise_, nullptr);
    const std::string missing = std::exchange(missing_, std::string());
    Start();
    Outcome ignored;
    InstallAll(ignored);
    std::istringstream numbers(slots);
    for (int32_t busNo = 0; numbers >> busNo;) {
      const int32_t pbNo = busNo + 1;
      Select("ZEPF0A1C.GSD", 1);
      Buffer master("Other " + std::to_string(pbNo));
      EXPECT_EQ(PBCORE_AddMaster(pbNo, 9, &master.text), 1) << itest::LastErrorText();
      Select("ZEP0B11.GSD", 0);
      Buffer station("Rack");
      EXPECT_GE(PBCORE_AddSlave(pbNo, 4, &station.text), 0) << itest::LastErrorText();
      EXPECT_GE(PBCORE_SetActiveSlave(pbNo, 4), 0);
      EXPECT_EQ(PBCORE_AddSlaveModule(2, 5), 2) << itest::LastErrorText();
      int32_t place = 40;
      EXPECT_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &place), 1) << itest::LastErrorText();
      Buffer tag("Other" + std::to_string(pbNo) + "@8@0@0@1@7@0@1");
      EXPECT_EQ(PBCORE_AddModuleTag(2, INPUT_TAG, &tag.text), 1) << itest::LastErrorText();
      Select("ZEP0B12.GSD", 0);
      Buffer drive("Drive");
      EXPECT_GE(PBCORE_AddSlave(pbNo, 8, &drive.text), 0) << itest::LastErrorText();
      EXPECT_GE(PBCORE_SetActiveSlave(pbNo, 8), 0);
      EXPECT_GE(itest::AddFirstModule(), 0) << itest::LastErrorText();
    }
    Buffer save((folder / "other.xml").string() + "@" + catalog_.string() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    revise_ = revise;
    missing_ = missing;
    return others_[slots] = ReadFile(save.Str());
  }

  // Two master systems made through the calls with the demo catalog, with
  // what each kind of element holds: names, groups, a moved memory place,
  // tags on both directions, a DP-V1 drive, a modular station, a master system
  // of the user-defined profile. With `ownFiles` also the stations of the
  // files of our own; with `slowRate` master system 2 keeps the single-master
  // profile at 45.45 kbit/s, where a fresh GSD entry's station delay is not
  // the files'.
  std::string RichProject(bool ownFiles = false, bool slowRate = false) {
    const auto masterSet = [](int32_t pbNo, int32_t id, const std::string& value) {
      Buffer text(value);
      EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, &text.text), 1)
          << id << " " << value << ": " << itest::LastErrorText();
    };
    const auto slaveSet = [](int32_t id, const std::string& value) {
      Buffer text(value);
      EXPECT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &text.text), 1)
          << id << " " << value << ": " << itest::LastErrorText();
    };
    const auto add = [&](int32_t pbNo, int32_t address, const char* file) {
      Select(file, 0);
      Buffer name(std::string("Station ") + std::to_string(address));
      EXPECT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0) << file << ": " << itest::LastErrorText();
      EXPECT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    };
    const auto tag = [](int32_t moduleNo, int32_t direction, const std::string& text) {
      Buffer t(text);
      EXPECT_EQ(PBCORE_AddModuleTag(moduleNo, direction, &t.text), 1) << text << ": " << itest::LastErrorText();
    };
    for (const int32_t pbNo : {1, 2}) {
      Select("ZEPF0A1C.GSD", 1);
      Buffer master("M" + std::to_string(pbNo));
      EXPECT_EQ(PBCORE_AddMaster(pbNo, pbNo, &master.text), 1) << itest::LastErrorText();
    }
    masterSet(1, PBMASTER_COMMENT, "north hall");
    masterSet(1, PBTITEL, "Line 7");
    masterSet(1, PBMASTER_GROUP_FREEZE, "0@1");
    add(1, 3, "ZEP0B10.GSD");
    slaveSet(SLAVE_COMMENT, "left rack");
    slaveSet(SLAVE_GROUP_IDENT, "0@1");
    tag(1, INPUT_TAG, "Level@8@0@0@1@7@0@1");
    tag(1, OUTPUT_TAG, "Valve@1@0@0@0@0@0@0");
    add(1, 5, "ZEP0B12.GSD");
    EXPECT_EQ(PBCORE_AddSlaveModule(1, 2), 1) << itest::LastErrorText();
    slaveSet(SLAVE_DPV1_ACTIVATE, "1");
    slaveSet(SLAVE_DPV1_DATA, "0@1");
    add(1, 6, "ZEP0B13.GSD");
    EXPECT_EQ(PBCORE_AddSlaveModule(1, 1), 1) << itest::LastErrorText();
    if (ownFiles) {
      add(1, 7, "ZEP0B1F.GSD");
      add(1, 8, "ZEP0B1D.GSD");
      EXPECT_EQ(PBCORE_AddSlaveModule(1, 2), 1) << itest::LastErrorText();
      slaveSet(SLAVE_DPV1_ACTIVATE, "1");
    }
    if (slowRate) {
      masterSet(2, PBMASTER_BAUD, "11");
    } else {
      masterSet(2, PBMASTER_PROFILE, "3");
      masterSet(2, PBMASTER_BUSPAR, "400@12@160@1@2@20@4@100@0@30000@70000");
    }
    add(2, 4, "ZEP0B11.GSD");
    EXPECT_EQ(PBCORE_AddSlaveModule(2, 5), 2) << itest::LastErrorText();
    int32_t place = 20;
    EXPECT_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &place), 1) << itest::LastErrorText();
    tag(2, INPUT_TAG, "Pressure@8@0@0@1@7@0@1");
    Buffer save((folder / "rich.xml").string() + "@" + catalog_.string() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    return ReadFile(save.Str());
  }

  fs::path catalog_;
  std::string missing_;        // a file taken away from every installation of the catalog but the first
  bool bringMissing_ = false;  // installed at the end of the road
  std::function<std::string(const std::string&, std::string)> revise_;
  std::map<std::string, std::string> others_;  // AnotherProjectIn's, by the slots they fill
};

// The element `name` of the Slave element at `address` (with address 0 the
// Master element's own, before or after its Slave elements) given the value
// `value`; the element left out with none.
std::string Edited(const std::string& file, int32_t address, const std::string& name,
                   const std::optional<std::string>& value) {
  std::vector<std::pair<size_t, size_t>> spans;
  if (address != 0) {
    const size_t at = file.find("<Address Value=\"" + std::to_string(address) + "\"/>");
    spans.emplace_back(file.rfind("<Slave>", at), file.find("</Slave>", at));
  } else {
    spans.emplace_back(0, file.find("<Slave>"));
    spans.emplace_back(file.rfind("</Slave>"), file.size());
  }
  for (const auto& [from, to] : spans) {
    const size_t begin = file.find("<" + name + " Value=", from);
    if (begin >= to) continue;
    const size_t close = file.find('>', begin);
    size_t end = file[close - 1] == '/' ? close + 1 : file.find("</" + name + ">", close) + name.size() + 3;
    if (file.compare(end, 2, "\r\n") == 0) end += 2;
    std::string edited = file;
    edited.replace(begin, end - begin, value ? "<" + name + " Value=\"" + *value + "\"/>\r\n" : std::string());
    return edited;
  }
  ADD_FAILURE() << "no element " << name << " at " << address;
  return file;
}

fs::path LegacyFolder() {
  return fs::path(itest::SourceDir()) / "engine/model/projectfile/tests/legacy";
}

// The projects earlier versions saved, each with its marks and notes.
TEST_F(CatalogOrder, EarlierVersionsFilesOpenAlikeOnEveryRoad) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(LegacyFolder()))
    if (e.path().extension() == ".xml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 15u);
  for (const fs::path& file : files) ExpectEveryRoadAlike(file.filename().string(), ReadFile(file));
}

}  // namespace

namespace {

struct Edit {
  const char* what;
  int32_t address;  // 0: the master
  const char* element;
  std::optional<std::string> value;  // none: the element left out
  const char* noted;                 // what a note of the catalog-first load holds; nullptr: no note of it
  int32_t changed;                   // Project_Changed after the catalog-first load
  const char* saved;                 // what its save holds instead
};

// Single-field edits of a project made by the calls. The DP-V1 switches the
// drive's parameter bytes (0x80 0x00 0x08) contradict are brought in line
// with a note, whichever came first, the file or the project; a master
// without a model name takes its file's without one.
TEST_F(CatalogOrder, SingleFieldEditsOpenAlikeOnEveryRoad) {
  const std::string made = MadeProject();
  ASSERT_NE(made.find("<Model_Name Value=\"Ferrix-M DP Master\"/>"), std::string::npos);
  const std::vector<Edit> edits = {
      {"as made", 0, "Name", "M1", nullptr, 0, "<Name Value=\"M1\"/>"},
      {"diagnostic alarm on, the bytes off", 5, "Diagnostic_Alarm_supp", "1", "Diagnostic_Alarm_supp 1 -> 0", 1,
       "<Diagnostic_Alarm_supp Value=\"0\"/>"},
      {"DP-V1 off, the bytes on", 5, "DPV1_Activated", "0", "DPV1_Activated 0 -> 1", 1,
       "<DPV1_Activated Value=\"1\"/>"},
      {"an alarm the file does not support", 5, "Update_Alarm_supp", "1", "Update_Alarm_supp 1 -> 0", 1,
       "<Update_Alarm_supp Value=\"0\"/>"},
      {"the DP-V1 configuration check on", 5, "Check_Cfg_Mode_DPV1", "1", "Check_Cfg_Mode_DPV1 1 -> 0", 1,
       "<Check_Cfg_Mode_DPV1 Value=\"0\"/>"},
      {"the master's model name left out", 0, "Model_Name", std::nullopt, nullptr, 0,
       "<Model_Name Value=\"Ferrix-M DP Master\"/>"},
      {"the master's model name empty", 0, "Model_Name", "", nullptr, 0, "<Model_Name Value=\"Ferrix-M DP Master\"/>"},
      {"a value the master's file owns", 0, "WordAddr_Mode", "1", "WordAddr_Mode 1 -> 0", 1,
       "<WordAddr_Mode Value=\"0\""},
      {"a token time of another calculation", 0, "mRecord_TTR", "20000", "mRecord_TTR 20000 -> ", 1,
       "<mRecord_TTR Value=\""},
  };
  for (const Edit& e : edits) {
    const std::string bytes = Edited(made, e.address, e.element, e.value);
    ExpectEveryRoadAlike(e.what, bytes);
    // The sound answer, which every road gives.
    SCOPED_TRACE(e.what);
    const Outcome o = Run(bytes, Road::LoadThenInstall);
    std::string notes;
    for (const std::string& line : ChangeLines(o)) notes += line + "\n";
    for (const std::string& line : o.notes) notes += line + "\n";
    if (e.noted != nullptr) {
      EXPECT_NE(notes.find(e.noted), std::string::npos) << notes;
    }
    EXPECT_EQ(o.changed, e.changed);
    EXPECT_EQ(o.saveAnswer, 0) << itest::LastErrorText();
    EXPECT_NE(o.saved.find(e.saved), std::string::npos) << e.saved;
    // No mark stands: each contradiction was mended on the way.
    for (const std::string& answer : o.answers) EXPECT_EQ(answer.find(" mark "), std::string::npos) << answer;
  }
}

}  // namespace

namespace {

// A master's file without the area sizes owns none: the project's sizes
// stand, with a note that names them, on every road; nothing is marked.
TEST_F(CatalogOrder, AMasterFileWithoutAreaSizesLeavesTheProjectsSizes) {
  const std::string made = MadeProject();
  revise_ = [](const std::string& file, std::string text) {
    if (file != "ZEPF0A1C.GSD") return text;
    for (const char* keyword : {"Adressing_Size_Inp", "Adressing_Size_Outp"}) {
      const size_t at = text.find(keyword);
      EXPECT_NE(at, std::string::npos) << keyword;
      if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    }
    return text;
  };
  ExpectEveryRoadAlike("the demo master file without its area sizes", made);

  Start();
  Buffer path((catalog_ / "ZEPF0A1C.GSD").string());
  EXPECT_EQ(PBCORE_Install(&path.text), PBCORE_INSTALLED_WITH_WARNING);
  EXPECT_NE(itest::LastErrorText().find("states no Adressing_Size_Inp, Adressing_Size_Outp"), std::string::npos)
      << itest::LastErrorText();
  const Outcome o = Run(made, Road::LoadThenInstall);
  EXPECT_NE(std::find(o.answers.begin(), o.answers.end(), "master system 1: property 14 = 1 1024"), o.answers.end());
  EXPECT_NE(std::find(o.answers.begin(), o.answers.end(), "master system 1: property 15 = 1 1024"), o.answers.end());
  for (const std::string& answer : o.answers) EXPECT_EQ(answer.find(" mark "), std::string::npos) << answer;
  EXPECT_EQ(o.notes.count("master system 1 (BusNo 0), master: the master's GSD file ZEPF0A1C.GSD does not state "
                          "these values; the project's stand: Adressing_Size_Inp 1024, Adressing_Size_Outp 1024"),
            1u);
  EXPECT_TRUE(o.changes.empty());
  EXPECT_EQ(o.changed, 0);
  EXPECT_NE(o.saved.find("<Adressing_Size_Inp Value=\"1024\"/>"), std::string::npos);
}

// The notes of a station name it, and a module, as its marks and the
// catalog-first load do: a station whose file came after the load is not
// named with an empty text, and a module is named by its slot and name.
TEST_F(CatalogOrder, NotesNameStationsAndModulesAsTheMarksDo) {
  const std::string empty = ReadFile(LegacyFolder() / "empty_group_and_watchdog.xml");
  for (const Road road : {Road::CatalogFirst, Road::LoadThenInstall}) {
    SCOPED_TRACE(RoadName(road));
    const Outcome o = Run(empty, road);
    EXPECT_EQ(o.notes.count("master system 1 (BusNo 0), station 4: WDogBit is empty; it is read as 1, the watchdog on"),
              1u);
    for (const std::string& note : o.notes) {
      EXPECT_EQ(note.find(": :"), std::string::npos) << note;
      EXPECT_EQ(note.find(": ,"), std::string::npos) << note;
    }
  }
  // The counter module (slot 2) without its configuration bytes: the note of
  // its address and its mark name it alike.
  const Outcome o = Run(ReadFile(LegacyFolder() / "cfgdata_empty.xml"), Road::CatalogFirst);
  const std::string module = "master system 1 (BusNo 0), station 4, slot 2 \"Counter 1 x 32 bit\": ";
  size_t naming = 0;
  for (const std::string& note : o.notes) {
    EXPECT_EQ(note.find(", module "), std::string::npos) << note;
    naming += note.rfind(module, 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(naming, 2u);
}

}  // namespace

namespace {

// Each element of `file` left out in turn: its place ("BusNo 0/Master/Slave[2]/Module[1]/CfgData") and the
// file without it.
std::vector<std::pair<std::string, std::string>> EachElementLeftOut(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> files;
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(file.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata));
  std::vector<std::pair<std::string, pugi::xml_node>> places;
  const std::function<void(pugi::xml_node, const std::string&)> walk = [&](pugi::xml_node node, const std::string& at) {
    std::map<std::string, int> seen;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string name = child.name();
      const std::string place = at + "/" + name + "[" + std::to_string(++seen[name]) + "]";
      if (name != "PROFIBUS" && name != "Master") places.emplace_back(place, child);
      walk(child, name == "PROFIBUS" ? at + "/BusNo " + child.attribute("BusNo").value() : place);
    }
  };
  walk(doc.document_element(), "");
  for (const auto& [place, node] : places) {
    pugi::xml_document copy;
    copy.reset(doc);
    // The same node in the copy: by its place in the document.
    std::vector<size_t> path;
    for (pugi::xml_node n = node; n.parent(); n = n.parent()) {
      size_t index = 0;
      for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) ++index;
      path.insert(path.begin(), index);
    }
    pugi::xml_node target = copy;
    for (const size_t index : path) {
      target = target.first_child();
      for (size_t i = 0; i < index; ++i) target = target.next_sibling();
    }
    target.parent().remove_child(target);
    std::ostringstream text;
    copy.save(text, "", pugi::format_raw);
    files.emplace_back(place, text.str());
  }
  return files;
}

// Each element a saved project holds, left out, opens alike on every road:
// what a load with the GSD files there reads in its place (a module's
// configuration bytes, a station's defaults, the master's name and the
// values its file owns) the file's installation after the load reads too,
// and a load into another open project leaves nothing of that one.
TEST_F(CatalogOrder, EveryElementLeftOutOpensAlikeOnEveryRoad) {
  Start();
  Outcome ignored;
  InstallAll(ignored);
  const std::string rich = RichProject();
  const auto files = EachElementLeftOut(rich);
  ASSERT_GT(files.size(), 200u);
  for (const auto& [place, bytes] : files) {
    // A station without its address, a master without its own: refused
    // alike, with or without the catalog.
    if (LoadAnswer(bytes, true) != 1) {
      EXPECT_EQ(LoadAnswer(bytes, false), -1) << place;
      continue;
    }
    ExpectEveryRoadAlike(place + " left out", bytes,
                         {Road::LoadThenInstall, Road::CatalogRefilled, Road::LoadIntoAnotherProject,
                          Road::SavedWhileItsFilesWereMissing});
  }
  // A master without a name and a model name is named by its file's model.
  const std::string unnamed = Edited(Edited(rich, 0, "Name", ""), 0, "Model_Name", std::nullopt);
  ExpectEveryRoadAlike("the master's name empty, its model name left out", unnamed);
  const Outcome o = Run(unnamed, Road::LoadThenInstall);
  EXPECT_NE(o.saved.find("<Name Value=\"Ferrix-M DP Master\"/>"), std::string::npos);
  EXPECT_EQ(o.notes.count("master system 1 (BusNo 0), master: Name is empty; it is read as \"Ferrix-M DP Master\""),
            1u);

  // Memory offsets the file lacks are the master's file's, which here are
  // others than a new master's. (A load with an earlier revision of the
  // file takes that one's: the project holds them then, as it holds its own.)
  revise_ = [](const std::string& file, std::string text) {
    if (file != "ZEPF0A1C.GSD") return text;
    for (const auto& [keyword, value] : {std::pair{"Adressing_Offset_Inp", "64"}, {"Adressing_Offset_Outp", "32"}}) {
      const size_t at = text.find(keyword);
      text.replace(at, text.find('\n', at) - at, std::string(keyword) + " = " + value + "\r");
    }
    return text;
  };
  const std::string withoutOffsets =
      Edited(Edited(rich, 0, "Adressing_Offset_Inp", std::nullopt), 0, "Adressing_Offset_Outp", std::nullopt);
  ExpectEveryRoadAlike(
      "the master's memory offsets left out", withoutOffsets,
      {Road::LoadThenInstall, Road::CatalogRefilled, Road::InstalledOverItself, Road::LoadIntoAnotherProject});
  const Outcome offsets = Run(withoutOffsets, Road::LoadThenInstall);
  EXPECT_NE(offsets.saved.find("<Adressing_Offset_Inp Value=\"64\"/>"), std::string::npos);
  EXPECT_NE(offsets.saved.find("<Adressing_Offset_Outp Value=\"32\"/>"), std::string::npos);
}

// The stations of the files of our own: a drive's diagnosis delay and
// configuration check left out are its file's (3 and 1, which no demo file
// states), each filled from it on every road; and each station's file taken
// away in turn leaves the bus times as the project file holds them, at
// 1.5 Mbit/s as at 45.45 kbit/s (ZEP0B11.GSD's delay 60 where a fresh GSD
// entry has 400).
TEST_F(CatalogOrder, WhatOurOwnStationFilesGiveWaitsForThemOnEveryRoad) {
  revise_ = nullptr;
  Start();
  Outcome ignored;
  InstallAll(ignored);
  const std::string own = RichProject(true);
  const size_t drive = own.find("<Address Value=\"8\"/>");
  ASSERT_NE(drive, std::string::npos);
  const std::string driveElement = own.substr(drive, own.find("</Slave>", drive) - drive);
  EXPECT_NE(driveElement.find("<Diag_Update_Delay Value=\"3\"/>"), std::string::npos) << driveElement;
  EXPECT_NE(driveElement.find("<Check_Cfg_Mode_DPV1 Value=\"1\"/>"), std::string::npos) << driveElement;
  // Each left out while the other holds what it holds (the diagnosis delay
  // one the file does not state; the configuration check follows the file's
  // DP-V1 settings): the one waits for its file, the other is saved and kept.
  struct Waiting {
    const char* leftOut;
    const char* filled;  // what the file gives it
    const char* other;
    const char* kept;
  };
  for (const Waiting& w : {Waiting{"Diag_Update_Delay", "<Diag_Update_Delay Value=\"3\"/>", "Check_Cfg_Mode_DPV1",
                                   "<Check_Cfg_Mode_DPV1 Value=\"1\"/>"},
                           Waiting{"Check_Cfg_Mode_DPV1", "<Check_Cfg_Mode_DPV1 Value=\"1\"/>", "Diag_Update_Delay",
                                   "<Diag_Update_Delay Value=\"5\"/>"}}) {
    const std::string kept = w.kept;
    const size_t quote = kept.find('"') + 1;
    const std::string bytes =
        Edited(Edited(own, 8, w.other, kept.substr(quote, kept.rfind('"') - quote)), 8, w.leftOut, std::nullopt);
    ExpectEveryRoadAlike(std::string(w.leftOut) + " of the drive left out", bytes,
                         {Road::LoadThenInstall, Road::CatalogRefilled, Road::LoadIntoAnotherProject,
                          Road::SavedWhileItsFilesWereMissing});
    const Outcome o = Run(bytes, Road::SavedWhileItsFilesWereMissing);
    const size_t at = o.saved.find("<Address Value=\"8\"/>");
    ASSERT_NE(at, std::string::npos);
    const std::string element = o.saved.substr(at, o.saved.find("</Slave>", at) - at);
    EXPECT_NE(element.find(w.filled), std::string::npos) << element;
    EXPECT_NE(element.find(w.kept), std::string::npos) << element;
  }
  ExpectEveryStationFileWaits("each station's file missing", own);
  Start();
  InstallAll(ignored);
  ExpectEveryStationFileWaits("ZEP0B11.GSD missing at 45.45 kbit/s", RichProject(true, true), {"ZEP0B11.GSD"});
}

// The module whose configuration bytes the file lacks takes its file's
// module's, and keeps the memory places the file holds, whichever came
// first: no mark, a save without a warning.
TEST_F(CatalogOrder, AModuleWithoutItsBytesKeepsItsPlacesWhenItsFileComesLater) {
  Start();
  Outcome ignored;
  InstallAll(ignored);
  std::string rich = RichProject();
  const size_t station = rich.find("<Address Value=\"3\"/>");
  const size_t module = rich.find("<Module>", station);
  const size_t cfg = rich.find("<CfgData Value=\"0x11 0x21\"/>", module);
  ASSERT_NE(cfg, std::string::npos);
  rich.erase(cfg, rich.find('>', cfg) + 1 - cfg);
  // And the encoder's module, whose output place is none.
  const size_t encoder = rich.find("<Name Value=\"Position 32 bit\"/>");
  ASSERT_NE(encoder, std::string::npos);
  const size_t encoderCfg = rich.find("<CfgData ", encoder);
  rich.erase(encoderCfg, rich.find('>', encoderCfg) + 1 - encoderCfg);
  // Saved while the files are missing, the places are written as read: their
  // ends wait for the bytes.
  Start();
  Outcome waiting;
  Load(rich, waiting);
  Buffer save((folder / "waiting.xml").string() + "@" + catalog_.string() + "@3.1.0");
  EXPECT_GE(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  const std::string saved = ReadFile(save.Str());
  const size_t io = saved.find("<Name Value=\"16 DI / 16 DO\"/>", saved.find("<Address Value=\"3\"/>"));
  ASSERT_NE(io, std::string::npos);
  const std::string ioModule = saved.substr(io, saved.find("</Module>", io) - io);
  EXPECT_EQ(ioModule.find("<CfgData Value=\"0x11 0x21\"/>"), std::string::npos) << ioModule;
  EXPECT_NE(ioModule.find("<InputDPRAddress Value=\"0..1\"/>"), std::string::npos) << ioModule;
  EXPECT_NE(ioModule.find("<OutputDPRAddress Value=\"0..1\"/>"), std::string::npos) << ioModule;
  const size_t position = saved.find("<Name Value=\"Position 32 bit\"/>");
  ASSERT_NE(position, std::string::npos);
  const std::string positionModule = saved.substr(position, saved.find("</Module>", position) - position);
  EXPECT_NE(positionModule.find("<InputDPRAddress Value=\"22..25\"/>"), std::string::npos) << positionModule;
  EXPECT_NE(positionModule.find("<OutputDPRAddress Value=\"-\"/>"), std::string::npos) << positionModule;
  for (const Road road : {Road::CatalogFirst, Road::LoadThenInstall, Road::SavedWhileItsFilesWereMissing}) {
    SCOPED_TRACE(RoadName(road));
    const Outcome o = Run(rich, road);
    EXPECT_EQ(o.saveAnswer, 0) << itest::LastErrorText();
    const size_t saved = o.saved.find("<Module>", o.saved.find("<Address Value=\"3\"/>"));
    const std::string element = o.saved.substr(saved, o.saved.find("</Module>", saved) - saved);
    EXPECT_NE(element.find("<CfgData Value=\"0x11 0x21\"/>"), std::string::npos) << element;
    EXPECT_NE(element.find("<InputDPRAddress Value=\"0..1\"/>"), std::string::npos) << element;
    EXPECT_NE(element.find("<OutputDPRAddress Value=\"0..1\"/>"), std::string::npos) << element;
    for (const std::string& answer : o.answers) EXPECT_EQ(answer.find(" mark "), std::string::npos) << answer;
    EXPECT_EQ(o.notes.count("master system 1 (BusNo 0), station 3, slot 0 \"16 DI / 16 DO\": no CfgData element; it "
                            "is read as 0x11 0x21, those of the module \"16 DI / 16 DO\" in ZEP0B10.GSD"),
              1u);
  }
}

}  // namespace

namespace {

// A file installed again under its name takes its entry's place: whatever a
// call builds from the current GSD file is what a reload of its save builds,
// and a revision of a file the project uses brings the project in line, as
// the catalog emptied and filled again does.
TEST_F(CatalogOrder, AFileInstalledAgainTakesItsEntrysPlace) {
  Start();
  Outcome notes;
  InstallAll(notes);
  // The revision, from another folder: another ident and other areas.
  std::string revised = ReadFile(catalog_ / "ZEPF0A1C.GSD");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"0x0A1C", "0x0A1D"},
                                 {"Adressing_Size_Inp  = 1024", "Adressing_Size_Inp  = 2048"},
                                 {"Adressing_Size_Outp = 1024", "Adressing_Size_Outp = 512"}}) {
    const size_t at = revised.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    revised.replace(at, from.size(), to);
  }
  fs::create_directories(folder / "Revised");
  WriteFile(folder / "Revised" / "ZEPF0A1C.GSD", revised);
  Buffer path((folder / "Revised" / "ZEPF0A1C.GSD").string());
  ASSERT_EQ(PBCORE_Install(&path.text), 1) << itest::LastErrorText();
  Buffer master("M");
  ASSERT_EQ(PBCORE_AddMaster(1, 1, &master.text), 1) << itest::LastErrorText();
  EXPECT_EQ(MasterGet(1, PBMASTER_DPR_LENGTH_INPUT), "1 2048");
  EXPECT_EQ(MasterGet(1, PBMASTER_DPR_LENGTH_OUTPUT), "1 512");
  // The file is the project's now: it stays, its revision standing for it.
  Buffer name("ZEPF0A1C.GSD");
  EXPECT_EQ(PBCORE_DeInstall(&name.text), PBCORE_ERR_GSD_IN_USE);
  Select("ZEP0B10.GSD", 0);
  Buffer station("IO");
  ASSERT_GE(PBCORE_AddSlave(1, 3, &station.text), 0) << itest::LastErrorText();
  // Installed once more, the same file changes nothing of the project.
  const std::string revisedPath = (folder / "Revised" / "ZEPF0A1C.GSD").string();
  Buffer again(revisedPath);
  ASSERT_EQ(PBCORE_Install(&again.text), 1);
  Buffer io((catalog_ / "ZEP0B10.GSD").string());
  ASSERT_EQ(PBCORE_Install(&io.text), 1);
  ReadNotes(notes);
  Buffer save((folder / "revised.xml").string() + "@" + catalog_.string() + "@3.1.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  const int32_t checksum = PBCORE_InitMaster(0, 1, -1);
  const std::string saved = ReadFile(save.Str());

  // A fresh engine with the same calls of Install in the same order reads
  // the project as it was made.
  Start();
  Outcome reload;
  InstallAll(reload);
  fs::create_directories(folder / "Revised");
  WriteFile(revisedPath, revised);
  Buffer revisedAgain(revisedPath);
  ASSERT_EQ(PBCORE_Install(&revisedAgain.text), 1);
  ReadNotes(reload);
  Load(saved, reload);
  EXPECT_TRUE(reload.changes.empty()) << ChangeLines(reload).front();
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  EXPECT_EQ(PBCORE_InitMaster(0, 1, -1), checksum);
  EXPECT_EQ(pb::GetEngine().gsd.GsdLibrary.size(), std::size(kCatalog));

  // The first file back under the open project: the master takes its
  // values again, with a note of each, as a load with it would.
  Buffer first((catalog_ / "ZEPF0A1C.GSD").string());
  ASSERT_EQ(PBCORE_Install(&first.text), 1);
  Outcome back;
  ReadNotes(back);
  EXPECT_EQ(ChangeLines(back), (std::vector<std::string>{
                                   "master system 1 (BusNo 0), master: Adressing_Size_Inp 2048 -> 1024",
                                   "master system 1 (BusNo 0), master: Adressing_Size_Outp 512 -> 1024",
                                   "master system 1 (BusNo 0), master: IdentNumber 2589 -> 2588",
                               }));
  EXPECT_EQ(MasterGet(1, PBMASTER_DPR_LENGTH_INPUT), "1 1024");
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
}

// The catalog emptied and filled again without a file the project uses:
// its stations are marked and noted as a load without the file notes them;
// the files that came back leave no note of their going.
TEST_F(CatalogOrder, AFileThatDoesNotComeBackIsNoted) {
  const std::string made = MadeProject();
  Start();
  Outcome o;
  InstallAll(o);
  Load(made, o);
  ASSERT_EQ(PBCORE_DeInstallAll(), 1);
  for (const char* file : kCatalog) {
    if (std::string(file) == "ZEP0B13.GSD") continue;
    Buffer path((catalog_ / file).string());
    ASSERT_EQ(PBCORE_Install(&path.text), 1) << file;
  }
  std::vector<std::string> notes;
  Buffer line;
  while (notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "master system 1 (BusNo 0), station 6: GSD file ZEP0B13.GSD is not installed: install it, or "
                       "replace the station by one whose GSD file is installed"}));
}

}  // namespace

namespace {

// The change test after a catalog change that changed nothing a note names:
// the project as it is then is unchanged, and the first change after it is a
// change, undone by setting the value back, whether or not the change test
// was asked in between; the save of the change reloads as the change left
// it. Each call that decides by its arguments whether it changes the project
// is one such first change: the master's comment, a station's name, the
// memory place of a station's module.
TEST_F(CatalogOrder, AChangeAfterACatalogChangeIsSeen) {
  const std::string made = MadeProject();
  int32_t madePlace = -1;
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &madePlace), 1);
  ASSERT_NE(madePlace, 200);
  const auto masterComment = [](const std::string& value) {
    Buffer text(value);
    return PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, &text.text) == 1;
  };
  const auto stationName = [](const std::string& value) {
    Buffer text(value.empty() ? "ZEP0B13.GSD" : value);
    return PBCORE_SetActiveSlave(1, 6) >= 0 &&
           PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, &text.text) == 1;
  };
  const auto modulePlace = [madePlace](const std::string& value) {
    int32_t place = value.empty() ? madePlace : 200;
    return PBCORE_SetActiveSlave(1, 6) >= 0 && PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_SET, &place) == 1;
  };
  struct Change {
    const char* what;
    std::function<bool(const std::string&)> set;  // "" sets the value the project was saved with
  };
  for (const Change& change : {Change{"the master's comment", masterComment}, Change{"a station's name", stationName},
                               Change{"a module's memory place", modulePlace}}) {
    for (const bool askedBetween : {false, true}) {
      SCOPED_TRACE(std::string(change.what) + (askedBetween ? ", the change test asked after the installation" : ""));
      Start();
      Outcome o;
      Load(made, o);
      InstallAll(o);
      if (askedBetween) {
        EXPECT_EQ(PBCORE_Project_Changed(), 0);
      }
      ASSERT_TRUE(change.set("edited")) << itest::LastErrorText();
      EXPECT_EQ(PBCORE_Project_Changed(), 1);
      Buffer save((folder / "edited.xml").string() + "@" + catalog_.string() + "@3.1.0");
      ASSERT_GE(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
      const std::string edited = ReadFile(save.Str());
      ASSERT_NE(edited, made);
      ASSERT_TRUE(change.set("")) << itest::LastErrorText();
      EXPECT_EQ(PBCORE_Project_Changed(), 1) << "the project was saved with the change";
      // The save of the change reloads as the change left it.
      Start();
      Outcome reloaded;
      InstallAll(reloaded);
      Load(edited, reloaded);
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
      ASSERT_TRUE(change.set("edited")) << itest::LastErrorText();
      EXPECT_EQ(PBCORE_Project_Changed(), 0) << "the reload holds the change";
      // Back to the project as made, then a catalog change while it is changed leaves it changed.
      Start();
      Load(made, o);
      InstallAll(o);
      ASSERT_TRUE(change.set("edited")) << itest::LastErrorText();
      ASSERT_TRUE(change.set("")) << itest::LastErrorText();
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
      ASSERT_TRUE(change.set("edited")) << itest::LastErrorText();
      ASSERT_EQ(PBCORE_DeInstallAll(), 1);
      InstallAll(o);
      EXPECT_EQ(PBCORE_Project_Changed(), 1);
    }
  }
}

}  // namespace
