// Under MultiMasterDP every master's token time holds the stations of the
// bus's other master systems with their GSD files' timing. While a station
// file that one master system alone uses is missing (installed only after
// the load, or the catalog emptied under the open project), the token times
// of every master system of the bus wait for it as the project file holds
// them; its installation brings them to what a load with the catalog as it
// stands then gives: the same GETs, marks, InitMaster checksums,
// Project_Changed and saved bytes, whichever came first, the project or its
// files.
//
// The demo files all have the station delays and slave interval a fresh GSD
// entry has, which a calculation that forgot a file would count all the
// same: ZEP0B1F.GSD (engine/include/tests/data) is a copy of the demo I/O
// station with another name and ident number, and a longer station delay
// and slave interval at every rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SlowStationClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Joined;
using itest::LineDifference;
using itest::MasterGet;
using itest::MasterSet;

const std::vector<std::string>& kDemo = itest::kDemoFiles;
constexpr const char* kSlow = itest::kSlowFile;

std::vector<std::string> WithSlow() {
  return itest::DemoFilesWithSlow();
}

// What a client sees of the open project: per master system its bus's
// values, bus parameters, InitMaster checksum and marks; then the change
// test and what a save writes.
struct Outcome {
  std::vector<std::string> busTimeNotes;  // the notes since the last read that name the bus times
  std::vector<std::string> answers;
  int32_t changed = -1;
  int32_t saveAnswer = 0;
  std::string saved;
};

std::string Shown(const Outcome& o) {
  return Joined(o.answers) + "Project_Changed " + std::to_string(o.changed) + ", save " + std::to_string(o.saveAnswer);
}

// One road to the open project: the files installed before the load, the
// catalog emptied after it (DeInstallAll), and the files installed then.
struct Road {
  const char* name;
  std::vector<std::string> before;
  bool emptied;
  std::vector<std::string> after;
};

class BusTimingOrder : public itest::SlowStationClient {
 protected:
  void TearDown() override { StopEngine(); }

  // A fresh engine with nothing installed and its catalog folder filled: the
  // demo files as shipped and the slow station's file.
  void Start() { StartWithCatalog("trellan-bus-timing-order-"); }
  // A station of `file` with its file's first module.
  static void AddSlave(int32_t pbNo, int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer name(file);
    ASSERT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0) << file << ": " << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    ASSERT_GE(itest::AddFirstModule(), 0) << file << ": " << itest::LastErrorText();
  }
  void Load(const std::string& bytes) {
    const fs::path file = folder / "project" / "project.xml";
    fs::create_directories(file.parent_path());
    itest::WriteFile(file, bytes);
    Buffer path(file.string());
    ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
  }
  // A fresh engine that opens `bytes` down `road`.
  void Travel(const Road& road, const std::string& bytes) {
    Start();
    InstallFiles(road.before);
    Load(bytes);
    if (road.emptied) {
      EXPECT_EQ(PBCORE_DeInstallAll(), 1) << itest::LastErrorText();
    }
    InstallFiles(road.after);
  }

  // Two master systems on one MultiMasterDP bus made through the calls with
  // every file installed; the slow station only under master system 2. The
  // saved bytes.
  std::string Made() {
    Start();
    InstallFiles(WithSlow());
    for (const auto& [pbNo, station] : {std::pair{1, 1}, {2, 40}}) {
      Select("ZEPF0A1C.GSD", 1);
      Buffer name("Master " + std::to_string(pbNo));
      EXPECT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1) << itest::LastErrorText();
      EXPECT_EQ(MasterSet(pbNo, PBTITEL, "Line " + std::to_string(pbNo)), 1) << itest::LastErrorText();
    }
    AddSlave(1, 3, "ZEP0B10.GSD");
    AddSlave(2, 41, kSlow);
    AddSlave(2, 42, "ZEP0B13.GSD");
    EXPECT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
    EXPECT_EQ(MasterGet(2, PBMASTER_PROFILE), "2");
    Buffer save((folder / "made.xml").string() + "@" + catalog_.string() + "@3.1.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    return itest::ReadFile(save.Str());
  }

  Outcome Read() {
    Outcome o;
    Buffer line;
    for (int i = 0; i < 1000 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0; ++i)
      if (line.Str().find("bus times") != std::string::npos) o.busTimeNotes.push_back(line.Str());
    for (int32_t pbNo = 1; pbNo <= 2; ++pbNo) {
      Buffer text;
      int32_t station = 0;
      if (PBCORE_GetMaster(pbNo, &station, &text.text) != 1) {
        o.answers.push_back(std::to_string(pbNo) + ": none");
        continue;
      }
      const std::string where = std::to_string(pbNo) + ": ";
      o.answers.push_back(where + "rate " + MasterGet(pbNo, PBMASTER_BAUD) + ", profile " +
                          MasterGet(pbNo, PBMASTER_PROFILE) + ", bus parameters " + MasterGet(pbNo, PBMASTER_BUSPAR));
      int32_t module = 0;
      for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &text.text); n > 0 && o.answers.size() < 100;
           n = PBCORE_GetNextMark(&station, &module, &text.text))
        o.answers.push_back(where + "mark " + std::to_string(station) + ": " + text.Str());
    }
    // Asked after the GETs, which must leave the checksum as it is.
    for (int32_t pbNo = 1; pbNo <= 2; ++pbNo) {
      Buffer text;
      int32_t station = 0;
      if (PBCORE_GetMaster(pbNo, &station, &text.text) == 1)
        o.answers.push_back(std::to_string(pbNo) + ": InitMaster(0) " +
                            std::to_string(PBCORE_InitMaster(0, station, -1)));
    }
    o.changed = PBCORE_Project_Changed();
    Buffer save((folder / "saved.xml").string() + "@" + catalog_.string() + "@3.1.0");
    o.saveAnswer = PBCORE_SaveXML(&save.text);
    o.saved = itest::ReadFile(save.Str());
    return o;
  }
};

// Each road gives what the load with its final catalog installed first
// gives: the slow station's file installed after the load, or the catalog
// emptied under the project, renews master system 1's token time, which
// counts master system 2's stations, as much as master system 2's own.
TEST_F(BusTimingOrder, TheBusTimesOfEveryMasterSystemFollowTheCatalogWhicheverCameFirst) {
  const std::string made = Made();
  ASSERT_FALSE(made.empty());
  struct Family {
    const char* catalog;  // what is installed at the end
    Road first;           // the catalog installed before the load
    std::vector<Road> others;
  };
  const std::vector<Family> families = {
      {"every file",
       {"installed first", WithSlow(), false, {}},
       {{"the slow station's file installed after the load", kDemo, false, {kSlow}},
        {"every file installed after the load", {}, false, WithSlow()},
        {"the catalog emptied and filled again", WithSlow(), true, WithSlow()}}},
      {"the demo files",
       {"installed first", kDemo, false, {}},
       {{"every file installed, the catalog emptied and the demo files installed again", WithSlow(), true, kDemo}}},
      {"nothing",
       {"nothing installed", {}, false, {}},
       {{"every file installed and the catalog emptied", WithSlow(), true, {}}}},
  };
  std::vector<Outcome> firsts;
  for (const Family& family : families) {
    SCOPED_TRACE(std::string("catalog at the end: ") + family.catalog);
    const auto run = [&](const Road& road) {
      Travel(road, made);
      return Read();
    };
    const Outcome first = run(family.first);
    firsts.push_back(first);
    for (const Road& road : family.others) {
      SCOPED_TRACE(road.name);
      const Outcome other = run(road);
      EXPECT_EQ(other.answers, first.answers) << Shown(other) << "installed first:\n" << Shown(first);
      EXPECT_EQ(other.changed, first.changed) << "Project_Changed";
      EXPECT_EQ(other.saveAnswer, first.saveAnswer);
      EXPECT_EQ(LineDifference(other.saved, first.saved), "") << "the saved bytes";
    }
  }
  // The made project comes back unchanged with its files, and so without
  // the slow station's file, which only master system 2 uses: the token
  // times of both wait for it, master system 1's as much as its own.
  ASSERT_EQ(firsts.size(), 3u);
  for (const size_t family : {0u, 1u, 2u}) {
    SCOPED_TRACE(families[family].catalog);
    EXPECT_EQ(firsts[family].changed, 0);
    EXPECT_EQ(firsts[family].busTimeNotes, std::vector<std::string>{});
    EXPECT_EQ(LineDifference(firsts[family].saved, made), "");
    EXPECT_EQ(firsts[family].answers[0], firsts[0].answers[0]) << "master system 1's bus parameters";
  }
}

// A change the bus times must count while the slow station's file is
// missing (the bus's rate) counts without it, in every master system of the
// bus, and says so; its installation then brings the file's timing with the
// load's note. With the file there the same change gives master system 1
// another token time: the slow station reaches it.
TEST_F(BusTimingOrder, AChangeCountedWhileAFileIsMissingSaysWhichStationsItLeftOut) {
  const std::string made = Made();
  Start();
  InstallFiles(WithSlow());
  Load(made);
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  const Outcome withFile = Read();

  Start();
  InstallFiles(kDemo);
  Load(made);
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  const Outcome without = Read();
  EXPECT_NE(without.answers[0], withFile.answers[0]) << "master system 1's bus parameters";
  ASSERT_EQ(without.busTimeNotes.size(), 2u) << Joined(without.busTimeNotes);
  const std::string counted =
      ", master: the bus times are counted without the timing of the stations whose GSD file is missing, or "
      "describes a master (";
  EXPECT_EQ(without.busTimeNotes[0].rfind(
                "master system 1 (BusNo 0)" + counted + "master system 2 (BusNo 1) station 41 (ZEP0B1F.GSD)), ", 0),
            0u)
      << without.busTimeNotes[0];
  EXPECT_EQ(without.busTimeNotes[1].rfind("master system 2 (BusNo 1)" + counted + "station 41 (ZEP0B1F.GSD)), ", 0), 0u)
      << without.busTimeNotes[1];

  InstallFiles({kSlow});
  const Outcome brought = Read();
  EXPECT_EQ(brought.answers, withFile.answers);
  EXPECT_EQ(LineDifference(brought.saved, withFile.saved), "");
  ASSERT_EQ(brought.busTimeNotes.size(), 2u) << Joined(brought.busTimeNotes);
  EXPECT_NE(brought.busTimeNotes[0].find("the bus times are recalculated"), std::string::npos);
}

// A master system of another profile on a marked MultiMasterDP bus keeps
// its own timing (its user-defined Tsl) down every road: a renewal of the
// bus's token times, a station's file missing or brought, takes nothing of
// it.
TEST_F(BusTimingOrder, AMasterSystemOfAnotherProfileKeepsItsOwnTimingOnEveryRoad) {
  std::string made = Made();
  const size_t second = made.find("<PROFIBUS BusNo=\"1\"");
  ASSERT_NE(second, std::string::npos);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"<Profile Value=\"2\"/>", "<Profile Value=\"3\"/>"},
        {"<mRecord_Tsl Value=\"", "<mRecord_Tsl Value=\"2558\"/><!--"}}) {
    const size_t at = made.find(from, second);
    ASSERT_NE(at, std::string::npos) << from;
    made.replace(at, from.size(), to);
  }
  // The old Tsl value stays behind in a comment.
  const size_t comment = made.find("<!--", second);
  made.replace(made.find("/>", comment), 2, "-->");
  const std::vector<Road> roads = {{"every file installed first", WithSlow(), false, {}},
                                   {"the slow station's file missing", kDemo, false, {}},
                                   {"the slow station's file installed after the load", kDemo, false, {kSlow}},
                                   {"the catalog emptied", WithSlow(), true, {}},
                                   {"the catalog emptied and filled again", WithSlow(), true, WithSlow()}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Travel(road, made);
    EXPECT_EQ(MasterGet(2, PBMASTER_PROFILE), "3");
    EXPECT_EQ(MasterGet(2, PBMASTER_BUSPAR).rfind("2558@", 0), 0u) << MasterGet(2, PBMASTER_BUSPAR);
    const Outcome o = Read();
    EXPECT_NE(o.saved.find("<mRecord_Tsl Value=\"2558\"/>"), std::string::npos);
  }
}

}  // namespace
