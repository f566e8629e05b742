// Projects that the program and the engine of an earlier version saved
// (engine/model/projectfile/tests/legacy, README.md there says how each was
// made) open with today's engine: each rule a file breaks is a load note and a
// mark on the master or station concerned, and such a master system is not
// downloaded; a file that breaks no rule opens without a mark. Several files
// are tried against a revision of a GSD file, installed into a copy of the
// demo catalog as a user installs an update.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;

// The module a mark concerns.
constexpr int32_t kStationAsAWhole = 0;
constexpr int32_t kAnyModule = -2;
constexpr int32_t kMaster = -1;

struct Place {
  int32_t pbNo;
  int32_t station;  // kMaster: the master itself
  int32_t module = kAnyModule;
};

struct Mark {
  int32_t pbNo;
  int32_t station;
  int32_t module;
  std::string text;
};

struct Case {
  const char* file;
  const char* revision;            // a folder of gsd-revisions/, or nullptr for the demo catalog
  std::vector<Place> marked;       // each must carry a mark
  std::vector<Place> mayBeMarked;  // may carry one too; no other place may
  std::vector<std::string> noted;  // texts a load note must hold, each in some note
};

fs::path LegacyFolder() {
  return fs::path(itest::SourceDir()) / "engine/model/projectfile/tests/legacy";
}

std::string Describe(const Mark& m) {
  return "master system " + std::to_string(m.pbNo) + ", station " + std::to_string(m.station) + ", module " +
         std::to_string(m.module) + ": " + m.text;
}

bool Matches(const Place& p, const Mark& m) {
  return p.pbNo == m.pbNo && p.station == m.station && (p.module == kAnyModule || p.module == m.module);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return all;
}

class LegacyProjects : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // The demo catalog, copied, with the revised files of `revision` over it,
  // installed whole.
  void StartWithCatalog(const char* revision) {
    StartEngine("trellan-legacy-", {});
    const fs::path catalog = folder / "GSD";
    fs::create_directories(catalog);
    for (const char* file : kCatalog) fs::copy_file(fs::path(itest::DemoGsdDir()) / file, catalog / file);
    if (revision != nullptr)
      for (const fs::directory_entry& revised : fs::directory_iterator(LegacyFolder() / "gsd-revisions" / revision))
        fs::copy_file(revised.path(), catalog / revised.path().filename(), fs::copy_options::overwrite_existing);
    // A file that contradicts its own parameter length installs with a
    // warning naming the contradiction; every other file plainly.
    for (const char* file : kCatalog) {
      Buffer path((catalog / file).string());
      const int32_t installed = PBCORE_Install(&path.text);
      if (installed == PBCORE_INSTALLED_WITH_WARNING)
        EXPECT_NE(itest::LastErrorText().find("Max_User_Prm_Data_Len"), std::string::npos) << file;
      else
        EXPECT_EQ(installed, 1) << file;
    }
  }

  // Loads a copy of the fixture (a save would write beside it) and answers
  // its load notes.
  std::vector<std::string> Load(const std::string& file) {
    const fs::path copy = folder / "project" / file;
    fs::create_directories(copy.parent_path());
    fs::copy_file(LegacyFolder() / file, copy);
    Buffer path(copy.string());
    const int32_t result = PBCORE_LoadXML(&path.text);
    EXPECT_EQ(result, 1) << file << ": " << path.Str() << " / " << itest::LastErrorText();
    std::vector<std::string> notes;
    Buffer line;
    while (notes.size() < 1000 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
    return notes;
  }

  static std::vector<int32_t> UsedMasterSystems() {
    std::vector<int32_t> used;
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      Buffer b;
      int32_t station = 0;
      if (PBCORE_GetMaster(pbNo, &station, &b.text) == 1) used.push_back(pbNo);
    }
    return used;
  }

  static std::vector<Mark> MarksOf(int32_t pbNo) {
    std::vector<Mark> marks;
    Buffer text;
    int32_t station = 0;
    int32_t module = 0;
    const int32_t count = PBCORE_GetFirstMark(pbNo, &station, &module, &text.text);
    EXPECT_GE(count, 0) << "master system " << pbNo;
    for (int32_t n = count > 0 ? 1 : 0; n > 0 && marks.size() < 1000;
         n = PBCORE_GetNextMark(&station, &module, &text.text)) {
      marks.push_back({pbNo, station, module, text.Str()});
      EXPECT_EQ(n, static_cast<int32_t>(marks.size()));
    }
    EXPECT_EQ(static_cast<int32_t>(marks.size()), std::max(count, 0)) << "master system " << pbNo;
    return marks;
  }

  static std::string ModuleName(int32_t pbNo, int32_t station, int32_t module) {
    Buffer name;
    if (PBCORE_SetActiveSlave(pbNo, station) < 0 || PBCORE_GetSlaveModuleCnt() < 0 ||
        PBCORE_GetSlaveModuleName(module, &name.text) != module)
      return {};
    return name.Str();
  }

  // A master system with a mark is refused with -33 and the reason lists its
  // marked stations; one without is not refused for marks.
  static void TryDownload(int32_t pbNo, const std::vector<Mark>& marks) {
    const int32_t steps = PBCORE_CfgDownload(pbNo);
    if (!marks.empty()) {
      EXPECT_EQ(steps, PBCORE_ERR_MARKED) << "master system " << pbNo;
      const std::string reason = itest::LastErrorText();
      for (const Mark& m : marks) {
        if (m.station == kMaster) continue;
        EXPECT_NE(reason.find("station " + std::to_string(m.station)), std::string::npos)
            << "master system " << pbNo << ": " << reason;
      }
      return;
    }
    EXPECT_GT(steps, 0) << "master system " << pbNo << ": " << itest::LastErrorText();
    int32_t remaining = steps;
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    EXPECT_EQ(result, 0) << "master system " << pbNo << ": " << itest::LastErrorText();
  }

  void Check(const Case& c) {
    SCOPED_TRACE(std::string(c.file) + (c.revision ? std::string(" with ") + c.revision : std::string()));
    StartWithCatalog(c.revision);
    const std::vector<std::string> notes = Load(c.file);
    const std::string allNotes = Joined(notes);

    std::vector<Mark> marks;
    const std::vector<int32_t> used = UsedMasterSystems();
    for (int32_t pbNo : used) {
      const std::vector<Mark> own = MarksOf(pbNo);
      marks.insert(marks.end(), own.begin(), own.end());
    }
    std::vector<std::string> described;
    for (const Mark& m : marks) described.push_back(Describe(m));
    const std::string allMarks = Joined(described);

    for (const Place& p : c.marked) {
      const auto found = std::find_if(marks.begin(), marks.end(), [&](const Mark& m) { return Matches(p, m); });
      EXPECT_NE(found, marks.end()) << "no mark on master system " << p.pbNo << ", station " << p.station << ", module "
                                    << p.module << "; marks:\n"
                                    << allMarks;
      const std::string where = "master system " + std::to_string(p.pbNo);
      const std::string station = "station " + std::to_string(p.station);
      const bool named = std::any_of(notes.begin(), notes.end(), [&](const std::string& n) {
        return n.find(where) != std::string::npos && (p.station == kMaster || n.find(station) != std::string::npos);
      });
      EXPECT_TRUE(named) << "no load note names " << where << (p.station == kMaster ? "" : ", " + station)
                         << "; notes:\n"
                         << allNotes;
    }
    for (const Mark& m : marks) {
      const auto expected = [&](const Place& p) { return Matches(p, m); };
      EXPECT_TRUE(std::any_of(c.marked.begin(), c.marked.end(), expected) ||
                  std::any_of(c.mayBeMarked.begin(), c.mayBeMarked.end(), expected))
          << "unexpected mark: " << Describe(m);
      EXPECT_FALSE(m.text.empty()) << Describe(m);
      if (m.station != kMaster) {
        EXPECT_NE(m.text.find("station " + std::to_string(m.station)), std::string::npos) << Describe(m);
      }
      if (m.module > 0) {
        // The module is named as the module list shows it: by its slot (its
        // number less one) or by its name.
        const std::string name = ModuleName(m.pbNo, m.station, m.module);
        EXPECT_TRUE(m.text.find("slot " + std::to_string(m.module - 1)) != std::string::npos ||
                    (!name.empty() && m.text.find(name) != std::string::npos))
            << Describe(m);
      }
    }
    for (const std::string& text : c.noted)
      EXPECT_NE(allNotes.find(text), std::string::npos) << "no load note holds \"" << text << "\"; notes:\n"
                                                        << allNotes;

    for (int32_t pbNo : used) {
      std::vector<Mark> own;
      std::copy_if(marks.begin(), marks.end(), std::back_inserter(own), [&](const Mark& m) { return m.pbNo == pbNo; });
      TryDownload(pbNo, own);
    }
  }

  static constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD",
                                             "ZEP0B13.GSD"};
};

// Files that break no rule of the demo catalog.
TEST_F(LegacyProjects, FilesThatBreakNoRuleOpenWithoutAMark) {
  const std::vector<Case> cases = {
      {"plant.xml", nullptr, {}, {}, {}},
      {"program_four_stations.xml", nullptr, {}, {}, {}},
      {"program_two_rates.xml", nullptr, {}, {}, {}},
      {"gsd_revision_base.xml", nullptr, {}, {}, {}},
      // Texts past today's bound are cut with a note; that breaks no rule.
      {"long_texts.xml", nullptr, {}, {}, {"master system 1", "station 3", "PB_Name", "Comment"}},
      // An empty flag is read as its default, with a note.
      {"empty_group_and_watchdog.xml", nullptr, {}, {}, {"station 4", "Group_Ident", "WDogBit"}},
  };
  for (const Case& c : cases) {
    Check(c);
    StopEngine();
  }
}

// Files made by the program or the calls of that version, which took what
// they should have refused.
TEST_F(LegacyProjects, FilesThatCallsMadeAgainstTheRulesOpenMarked) {
  const std::vector<Case> cases = {
      // A freeze-group slave without sync mode pasted into a sync group, by
      // the calls and by the program's copy and paste.
      {"paste_into_sync_group.xml", nullptr, {{1, 8, kStationAsAWhole}}, {}, {}},
      {"program_paste_into_sync_group.xml", nullptr, {{1, 7, kStationAsAWhole}}, {}, {}},
      // Moved to a master system at 45.45 kbit/s, which ZEP0B13.GSD lacks.
      {"move_to_rate_not_supported.xml", nullptr, {{2, 6, kStationAsAWhole}}, {}, {}},
      // Moved into a master system whose group 1 is a sync group.
      {"move_into_sync_group.xml", nullptr, {{2, 6, kStationAsAWhole}}, {}, {}},
      // Hot standby on the second master of a MultiMasterDP bus: the first
      // master stands on that bus too and may be marked as well.
      {"hot_standby_multimaster.xml", nullptr, {{2, kMaster}}, {{1, kMaster}}, {}},
      // Station 4: a module copied into slot 9 (position 10), past Max_Module 8;
      // station 5: one moved there; station 6: a tag on bytes 4..7 of a module
      // of 4 bytes; station 7: a module in slot 0, before the first slot
      // (Modul_Offset 1), kept where it stands and marked there.
      {"module_slots_and_tags.xml", nullptr, {{1, 4, 10}, {1, 5, 10}, {1, 6, 1}, {1, 7, 1}}, {}, {"station 7"}},
      // No parameter bytes, and one, where ZEP0B10.GSD asks for 3; station 5
      // holds 3 good bytes.
      {"prm_bytes_by_calls.xml", nullptr, {{1, 3, kStationAsAWhole}, {1, 4, kStationAsAWhole}}, {}, {}},
  };
  for (const Case& c : cases) {
    Check(c);
    StopEngine();
  }
}

// Files edited by hand or by another tool, as users' files are.
TEST_F(LegacyProjects, EditedFilesOpenMarked) {
  const std::vector<Case> cases = {
      // Eight bytes 0xFF, a value 999999, references 99 and -1; station 7 untouched.
      {"prm_bytes_edited.xml",
       nullptr,
       {{1, 3, kStationAsAWhole}, {1, 4, kStationAsAWhole}, {1, 5, kStationAsAWhole}, {1, 6, kStationAsAWhole}},
       {},
       {}},
      // The counter module (position 3) without its configuration byte 0xD1.
      {"cfgdata_empty.xml", nullptr, {{1, 4, 3}}, {}, {}},
  };
  for (const Case& c : cases) {
    Check(c);
    StopEngine();
  }
}

// Fixtures of the program's other tests as they stood before their values
// were changed so that the stricter load took them.
TEST_F(LegacyProjects, FixturesOfOtherTestsAsTheyWereOpenMarked) {
  const std::vector<Case> cases = {
      // The report's fixture: station 5 holds two parameter bytes where
      // ZEP0B10.GSD asks for 3 and modules its compact file does not define;
      // master system 2 a rate code 5 and a profile 4 that no master has. The
      // nameless module with tags of station 7 (Group_Ident and WDogBit empty)
      // and the drive without parameter bytes (station 9) may be marked too.
      {"Line1.xml", nullptr, {{1, 5}, {2, kMaster}}, {{1, 7}, {2, 9}}, {"station 7"}},
      // The dialogs' fixture: 31.25 kbit/s (rate code 10), which no demo GSD
      // file offers, so each station may be marked beside the master; station
      // 4 has a module in slot 0, before its first slot.
      {"extreme_values.xml", nullptr, {{1, kMaster}}, {{1, 3}, {1, 4}, {1, 9}}, {"station 4"}},
  };
  for (const Case& c : cases) {
    Check(c);
    StopEngine();
  }
}

// Bus titles that the load's own conversions make alike: cut at the bound, or
// letters outside Latin-1. The load either names them apart (with a note) or
// marks both master systems for a title twice.
TEST_F(LegacyProjects, TitlesMadeAlikeByTheLoadAreNamedApartOrMarked) {
  for (const char* file : {"titles_equal_within_bound.xml", "titles_outside_latin1.xml"}) {
    Check({file, nullptr, {}, {{1, kMaster}, {2, kMaster}}, {"PB_Name"}});
    Buffer first("", 20000);
    Buffer second("", 20000);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_GET, &first.text), 1);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(2, PBTITEL, PBCORE_PROPERTY_GET, &second.text), 1);
    const bool alike = first.Str() == second.Str();
    EXPECT_EQ(!MarksOf(1).empty(), alike) << file;
    EXPECT_EQ(!MarksOf(2).empty(), alike) << file;
    StopEngine();
  }
}

// The project saved against the demo catalog, tried against a revision of one
// of its GSD files (same name, same ident): master at 1.5 Mbit/s, ZEP0B10 in
// sync group 1 (station 3), ZEP0B11 with modules in slots 1, 2 and 4
// (station 4, positions 2, 3 and 5; DI 8, AI 2 and DO 8, the last two with a
// parameter byte each beside the station's own two).
TEST_F(LegacyProjects, AGsdRevisionMarksTheStationsItNoLongerAllows) {
  const std::vector<Case> cases = {
      {"gsd_revision_base.xml", "no_1.5M", {{1, 4, kStationAsAWhole}}, {}, {"station 4"}},
      {"gsd_revision_base.xml", "max_module_3", {{1, 4, 5}}, {}, {"station 4"}},
      {"gsd_revision_base.xml", "max_input_len_4", {{1, 4}}, {}, {"station 4"}},
      {"gsd_revision_base.xml", "max_user_prm_len_2", {{1, 4}}, {}, {"station 4"}},
      {"gsd_revision_base.xml", "no_sync_mode", {{1, 3, kStationAsAWhole}}, {}, {"station 3"}},
      // A file whose own parameter bytes (3) exceed its Max_User_Prm_Data_Len
      // (2): it installs all the same, and the station made from it is marked.
      {"gsd_revision_base.xml", "own_prm_past_max", {{1, 3}}, {}, {"station 3"}},
  };
  for (const Case& c : cases) {
    Check(c);
    StopEngine();
  }
}

}  // namespace
