// The clients of the tests of what waits for a missing GSD file: the
// projects of the tables (master system 1 with a station of each station
// file, of each profile), made, saved, loaded and downloaded through the
// calls on the simulated master module; and the roads a change of the
// project goes before monitor mode is asked whether the module holds it.
//
// ZEP0B1F.GSD (engine/include/tests/data) is the demo I/O station with a
// longer station delay and a slave interval of 100 (the demo files at most
// 6): a count that forgets it gives other bus times and another master
// record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SlowStationClient.h"

namespace itest {

inline constexpr const char* kSlow = kSlowFile;

inline std::vector<std::string> Every() {
  return DemoFilesWithSlow();
}

inline std::vector<std::string> EveryBut(const std::string& missing) {
  std::vector<std::string> files;
  for (const std::string& file : Every())
    if (file != missing) files.push_back(file);
  return files;
}

// The projects of the tables: master system 1 with a station of each
// station file (the I/O station at 3, the rack at 4 with a module, the slow
// station at 5, the encoder at 6 with its module), of each profile.
enum class Kind { SingleMaster, DpFms, MultiMaster, UserDefined, HotStandby };

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::SingleMaster:
      return "single master";
    case Kind::DpFms:
      return "DP/FMS";
    case Kind::MultiMaster:
      return "MultiMasterDP, a drive under master system 2";
    case Kind::UserDefined:
      return "user-defined, watchdog 2000";
    case Kind::HotStandby:
      return "single master with hot standby";
  }
  return "";
}

class WhatWaits : public SlowStationClient {
 protected:
  void TearDown() override { StopEngine(); }

  // A fresh engine with nothing installed, its catalog folder filled.
  void Start() { StartWithCatalog("trellan-what-waits-"); }
  static void AddMaster(int32_t pbNo, int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1) << LastErrorText();
    ASSERT_EQ(MasterSet(pbNo, PBTITEL, "Line " + std::to_string(pbNo)), 1) << LastErrorText();
  }
  // `module`: a module of the file's catalog added as the station's `number`th.
  static void AddSlave(int32_t pbNo, int32_t address, const std::string& file, int32_t number = 0, int32_t module = 0) {
    Select(file, 0);
    Buffer name(file.substr(0, file.find('.')) + " at " + std::to_string(address));
    ASSERT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0) << file << ": " << LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    if (number > 0) {
      ASSERT_EQ(PBCORE_AddSlaveModule(number, module), number) << file << ": " << LastErrorText();
    }
  }
  // The saved bytes of the project, saved as `name` without taking it as the
  // change test's reference (the save puts it in a folder of that name: its
  // path is kept for the download database beside).
  std::string Save(const std::string& name, int32_t* answer = nullptr) {
    Buffer save((folder / name).string() + "@" + catalog_.string() + "@3.1.0@0");
    const int32_t result = PBCORE_SaveXML(&save.text);
    if (answer != nullptr) *answer = result;
    EXPECT_GE(result, 0) << LastErrorText();
    saved_ = save.Str();
    return ReadFile(saved_);
  }
  // The download database file of master system `title` beside the last save.
  std::string Database(const std::string& title) const { return ReadFile(saved_ + "_" + title + ".ddb"); }
  void Load(const std::string& bytes, const std::string& name = "project.xml") {
    const std::filesystem::path file = folder / "project" / name;
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, bytes);
    Buffer path(file.string());
    ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << LastErrorText();
  }

  // The project of `kind`, made through the calls with every file installed.
  std::string Made(Kind kind) {
    Start();
    InstallFiles(Every());
    AddMaster(1, 1);
    AddSlave(1, 3, "ZEP0B10.GSD");
    AddSlave(1, 4, "ZEP0B11.GSD", 2, 5);
    AddSlave(1, 5, kSlow);
    AddSlave(1, 6, "ZEP0B13.GSD", 1, 1);
    switch (kind) {
      case Kind::SingleMaster:
        break;
      case Kind::DpFms:
        EXPECT_EQ(MasterSet(1, PBMASTER_PROFILE, "1"), 1) << LastErrorText();
        break;
      case Kind::MultiMaster:
        AddMaster(2, 40);
        AddSlave(2, 41, "ZEP0B12.GSD");
        EXPECT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << LastErrorText();
        break;
      case Kind::UserDefined:
        EXPECT_EQ(MasterSet(1, PBMASTER_PROFILE, "3"), 1) << LastErrorText();
        EXPECT_EQ(MasterSet(1, PBMASTER_BUSPAR, "400@12@160@1@2@20@4@100@0@30000@2000"), 1) << LastErrorText();
        EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR).substr(MasterGet(1, PBMASTER_BUSPAR).rfind('@')), "@2000");
        break;
      case Kind::HotStandby:
        EXPECT_EQ(MasterSet(1, PBMASTER_HOT_STANDBY, "1"), 1) << LastErrorText();
        EXPECT_EQ(MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, "300@2@2@2@2@2@2@2@2@2@2"), 1) << LastErrorText();
        break;
    }
    return Save("made.xml");
  }

  // The project opened with `files` installed: loaded with them, or (with
  // `emptied`) loaded with every file and the catalog emptied and filled
  // with them under it. The notes are read.
  void Open(const std::string& bytes, const std::vector<std::string>& files, bool emptied) {
    Start();
    InstallFiles(emptied ? Every() : files);
    Load(bytes);
    if (emptied) {
      EXPECT_EQ(PBCORE_DeInstallAll(), 1);
      InstallFiles(files);
    }
    Notes();
  }

  std::string saved_;
};

// The checksum held while a file is missing stands only where the engine can
// vouch for it. The project is downloaded with every file; then, with the
// slow station's file missing or every file installed, a change is made and
// taken down a road. Monitor mode opens exactly where the module holds what
// a download of the project would send with every file: after a change of
// what the records hold, only where an undo took it back. Otherwise the
// engine says which file it needs (-1), or, with every file there, that the
// checksums differ (-12).
class HeldChecksum : public WhatWaits {
 protected:
  enum class Road { KeptOpen, SavedAndReopened, SavedTwice, LoadIntoTheOpenProject, CatalogRefilled, Undone };

  struct Change {
    const char* name;
    std::function<void()> make;
    // Whether the change reaches what a download sends: the bus parameters
    // are the profile's own but under the user-defined profile.
    bool reachesTheRecords(Kind kind) const { return reaches && (!userDefinedOnly || kind == Kind::UserDefined); }
    bool reaches = true;
    bool userDefinedOnly = false;
  };

  static const char* RoadName(Road road) {
    switch (road) {
      case Road::KeptOpen:
        return "kept open";
      case Road::SavedAndReopened:
        return "saved and reopened";
      case Road::SavedTwice:
        return "saved, reopened, saved and reopened again";
      case Road::LoadIntoTheOpenProject:
        return "another project loaded into the open one";
      case Road::CatalogRefilled:
        return "the catalog emptied and filled again";
      case Road::Undone:
        return "undone";
    }
    return "";
  }

  static constexpr Road kRoads[] = {Road::KeptOpen,        Road::SavedAndReopened,
                                    Road::SavedTwice,      Road::LoadIntoTheOpenProject,
                                    Road::CatalogRefilled, Road::Undone};

  static std::vector<Change> ChangesOfTheRecords() {
    return {
        {"a station added", [] { AddSlave(1, 7, "ZEP0B10.GSD"); }},
        {"a station removed",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
           ASSERT_EQ(PBCORE_RemSlave(), 1) << LastErrorText();
         }},
        {"a station moved",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
           ASSERT_GE(PBCORE_MoveSlave(1, 8), 0) << LastErrorText();
         }},
        {"a station deactivated",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
           Buffer off("0");
           ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_ACTIVATE, PBCORE_PROPERTY_SET, &off.text), 1) << LastErrorText();
         }},
        {"a module added",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
           ASSERT_EQ(PBCORE_AddSlaveModule(3, 1), 3) << LastErrorText();
         }},
        {"a parameter",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
           Buffer bytes("001@002@001");
           ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, &bytes.text), 0) << LastErrorText();
         }},
        {"the rate", [] { ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << LastErrorText(); }},
        {"a bus parameter (the slot time)",
         [] {
           const std::string busParameters = MasterGet(1, PBMASTER_BUSPAR);
           const int32_t slot = std::stoi(busParameters.substr(0, busParameters.find('@')));
           ASSERT_EQ(MasterSet(1, PBMASTER_BUSPAR, std::to_string(slot + 10)), 1) << LastErrorText();
         },
         true, true},
        {"the master's name", [] { ASSERT_EQ(MasterSet(1, PBMASTER_NAME, "Renamed"), 1) << LastErrorText(); }},
    };
  }

  static std::vector<Change> ChangesOfNoRecord() {
    return {
        {"a station's name",
         [] {
           ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
           Buffer name("Encoder");
           ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, &name.text), 1);
         },
         false},
        {"the master's comment", [] { ASSERT_EQ(MasterSet(1, PBMASTER_COMMENT, "Checked"), 1) << LastErrorText(); },
         false},
    };
  }

  // The project as the module takes it: `made` downloaded with every file.
  void Downloaded(const std::string& made) {
    Start();
    InstallFiles(Every());
    Load(made);
    Notes();
    DownloadOf(1);
  }

  // Master system `pbNo` of the open project downloaded over its own path,
  // the path closed again.
  static void DownloadOf(int32_t pbNo) {
    Buffer version("3.1.0");
    ASSERT_GE(PBCORE_GetPathSelection(pbNo, &version.text), 0) << LastErrorText();
    int32_t remaining = PBCORE_CfgDownload(pbNo);
    ASSERT_GT(remaining, 0) << LastErrorText();
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    ASSERT_EQ(result, 0) << LastErrorText();
    ASSERT_EQ(PBCORE_EndInit(), 1);
  }

  // No project and `files` installed; the module keeps its database.
  void Emptied(const std::vector<std::string>& files) {
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) PBCORE_RemMaster(pbNo);
    ASSERT_EQ(PBCORE_DeInstallAll(), 1);
    InstallFiles(files);
    Notes();
  }

  // Monitor mode of master system `pbNo` entered (and left again): the
  // answer, and the last error text where it refused.
  static int32_t Monitor(std::string& why, int32_t pbNo = 1) {
    Buffer version("3.1.0");
    const int32_t selected = PBCORE_GetPathSelection(pbNo, &version.text);
    if (selected < 0) {
      why = "the path: " + LastErrorText();
      return selected;
    }
    const int32_t entered = PBCORE_MonitorModify(1, pbNo);
    why = entered < 0 ? LastErrorText() : std::string();
    if (entered >= 0) PBCORE_MonitorModify(0, pbNo);
    PBCORE_EndInit();
    return entered;
  }

  // `made` opened with `files` installed, `change` made and taken down
  // `road` (`other` holds master system 5 alone): monitor mode's answer.
  int32_t AnswerAfter(const std::string& made, const std::string& other, const std::vector<std::string>& files,
                      const Change& change, Road road, std::string& why) {
    Emptied(files);
    Load(made);
    Notes();
    if (road == Road::Undone) {
      EXPECT_EQ(PBCORE_SaveMasterProp(1), 0) << LastErrorText();
    }
    change.make();
    switch (road) {
      case Road::KeptOpen:
        break;
      case Road::SavedAndReopened:
      case Road::SavedTwice: {
        std::string saved = Save("changed.xml");
        for (int times = road == Road::SavedTwice ? 2 : 1; times > 0; --times) {
          Emptied(files);
          Load(saved, "reopened.xml");
          if (times > 1) saved = Save("saved-again.xml");
        }
        break;
      }
      case Road::LoadIntoTheOpenProject:
        Load(other, "other.xml");
        break;
      case Road::CatalogRefilled:
        EXPECT_EQ(PBCORE_DeInstallAll(), 1);
        InstallFiles(files);
        break;
      case Road::Undone:
        EXPECT_EQ(PBCORE_UndoMaPropModifications(), 0) << LastErrorText();
        break;
    }
    Notes();
    return Monitor(why);
  }

  // Another project, saved with every file: master system 5 alone, with an
  // I/O station and the slow station.
  std::string OtherProject() {
    Start();
    InstallFiles(Every());
    AddMaster(5, 1);
    AddSlave(5, 3, "ZEP0B10.GSD");
    AddSlave(5, 5, kSlow);
    return Save("other.xml");
  }
};

}  // namespace itest
