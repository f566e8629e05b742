// What waits for a GSD file that is not installed waits whole, and a call
// that reads changes nothing. While a station's file is missing the bus
// times stand as the project file holds them, and so does the configuration
// checksum the module is compared with: a call that only reads or answers
// values (a GET, a recount, the checksum) leaves what a save writes and the
// change test as they were, whatever the profile; monitor mode opens on a
// project whose module holds its configuration; and a change's notes go with
// the change (an undo takes them back).
//
// ZEP0B1F.GSD (engine/include/tests/data) is the demo I/O station with a
// longer station delay and a slave interval of 100 (the demo files at most
// 6): a count that forgets it gives other bus times and another master
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "HeldChecksumClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Every;
using itest::EveryBut;
using itest::HeldChecksum;
using itest::Joined;
using itest::Kind;
using itest::KindName;
using itest::kSlow;
using itest::LineDifference;
using itest::MasterGet;
using itest::MasterSet;
using itest::WhatWaits;

// The calls that read or count the bus times, each on master system `pbNo`
// as a client makes it (the property GET first selects it).
struct Read {
  const char* name;
  std::function<void(int32_t pbNo)> call;
};

std::vector<Read> Reads() {
  const auto recount = [](int32_t stored) {
    return [stored](int32_t pbNo) {
      MasterGet(pbNo, PBMASTER_NAME);
      uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
      PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, stored);
    };
  };
  std::vector<Read> reads = {
      {"ReCalculateTTr(..., 0)", recount(0)},
      {"ReCalculateTTr(..., 1)", recount(1)},
      {"GetWD_Factor",
       [](int32_t pbNo) {
         MasterGet(pbNo, PBMASTER_NAME);
         uint32_t count = 0;
         PBCORE_GetWD_Factor(&count);
       }},
      {"CalcMasterHSA",
       [](int32_t pbNo) {
         MasterGet(pbNo, PBMASTER_NAME);
         uint32_t hsa = 0;
         PBCORE_CalcMasterHSA(&hsa);
       }},
      {"every master GET",
       [](int32_t pbNo) {
         for (int32_t id = PBMASTER_NAME; id <= PBMASTER_HSBY_SWITCHOVERTIME; ++id) MasterGet(pbNo, id);
       }},
      {"InitMaster(0)",
       [](int32_t pbNo) {
         Buffer name;
         int32_t station = 0;
         PBCORE_GetMaster(pbNo, &station, &name.text);
         PBCORE_InitMaster(0, station, -1);
       }},
      {"GetPBAddresses",
       [](int32_t pbNo) {
         Buffer text;
         PBCORE_GetPBAddresses(pbNo, &text.text);
       }},
      {"TestPasteSlave",
       [](int32_t pbNo) {
         Buffer text;
         PBCORE_TestPasteSlave(pbNo, 90, &text.text);
       }},
  };
  return reads;
}

// Every call that reads or counts the bus times, on every profile, with
// every file installed and with each station file missing (loaded without
// it, or the catalog emptied under the open project): what a save writes and
// the change test are the same before the call and after it.
TEST_F(WhatWaits, ACallThatReadsChangesNothingASaveWrites) {
  for (const Kind kind : {Kind::SingleMaster, Kind::DpFms, Kind::MultiMaster, Kind::UserDefined, Kind::HotStandby}) {
    SCOPED_TRACE(KindName(kind));
    const std::string made = Made(kind);
    ASSERT_FALSE(made.empty());
    std::vector<std::string> missing = {"", "ZEP0B10.GSD", "ZEP0B11.GSD", kSlow, "ZEP0B13.GSD"};
    if (kind == Kind::MultiMaster) missing.emplace_back("ZEP0B12.GSD");
    for (const std::string& file : missing) {
      for (const bool emptied : {false, true}) {
        if (file.empty() && emptied) continue;
        SCOPED_TRACE(file.empty() ? std::string("every file installed")
                                  : file + (emptied ? " taken away under the open project" : " missing at the load"));
        Open(made, EveryBut(file), emptied);
        // A client has the station copied for its paste test.
        ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
        ASSERT_EQ(PBCORE_CopySlave(), 1) << itest::LastErrorText();
        const int32_t changedBefore = PBCORE_Project_Changed();
        const std::string before = Save("before.xml");
        for (const Read& read : Reads()) {
          for (const int32_t pbNo : {1, 2}) {
            if (pbNo == 2 && kind != Kind::MultiMaster) continue;
            SCOPED_TRACE(std::string(read.name) + " on master system " + std::to_string(pbNo));
            read.call(pbNo);
            EXPECT_EQ(PBCORE_Project_Changed(), changedBefore);
            EXPECT_EQ(LineDifference(Save("after.xml"), before), "");
          }
        }
      }
    }
  }
}

// The user-defined profile's watchdog is the user's: with the rack's file
// missing, a recount that calculates a watchdog answers it and stores
// nothing, and the file's installation later has nothing of it to note.
TEST_F(WhatWaits, TheUserDefinedWatchdogIsTheUsersWhileAFileIsMissing) {
  const std::string made = Made(Kind::UserDefined);
  Open(made, EveryBut("ZEP0B11.GSD"), false);
  const std::string busParameters = MasterGet(1, PBMASTER_BUSPAR);
  ASSERT_EQ(busParameters.substr(busParameters.rfind('@')), "@2000");
  uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);
  EXPECT_NE(watchdog, 2000u) << "the calculated watchdog";
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 1), 1);
  EXPECT_EQ(watchdog, 2000u);
  EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), busParameters);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  InstallFiles({"ZEP0B11.GSD"});
  EXPECT_EQ(Joined(itest::Notes()), "");
  EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), busParameters);
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  EXPECT_EQ(LineDifference(Save("saved.xml"), made), "");
}

// While the bus times wait, a recount answers the times the project file
// holds (the stored watchdog, and the watchdog count that stands for it),
// as it answers them with every file there.
TEST_F(WhatWaits, ARecountWhileWaitingAnswersTheHeldTimes) {
  for (const Kind kind : {Kind::SingleMaster, Kind::HotStandby, Kind::UserDefined}) {
    SCOPED_TRACE(KindName(kind));
    const std::string made = Made(kind);
    const auto answers = [] {
      uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0, count = 0;
      std::string text;
      MasterGet(1, PBMASTER_NAME);
      for (const int32_t stored : {0, 1}) {
        EXPECT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, stored), 1);
        text += std::to_string(ttr) + " " + std::to_string(total) + " " + std::to_string(watchdog) + " " +
                std::to_string(tid1) + " " + std::to_string(tid2) + "; ";
      }
      EXPECT_EQ(PBCORE_GetWD_Factor(&count), 1);
      return text + "factor " + std::to_string(count);
    };
    Open(made, Every(), false);
    const std::string every = answers();
    for (const bool emptied : {false, true}) {
      Open(made, EveryBut(kSlow), emptied);
      EXPECT_EQ(answers(), every) << (emptied ? "taken away" : "missing at the load");
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
    }
  }
}

// Master system 1 of a MultiMasterDP bus waits for a station file of master
// system 2 (its token time counts it). With its own files there its checksum
// and download database are counted, and a save reopened writes the same:
// the slave interval is its own stations', whatever waits; also where the
// station removed was its last one.
TEST_F(WhatWaits, AMasterSystemWaitingForAnothersFileSavesTheSameChecksumReopened) {
  // Master system 1 with the I/O station alone, master system 2 with the drive.
  Start();
  InstallFiles(Every());
  AddMaster(1, 1);
  AddSlave(1, 3, "ZEP0B10.GSD");
  AddMaster(2, 2);
  AddSlave(2, 5, "ZEP0B12.GSD");
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  const std::string alone = Save("alone.xml");
  for (const auto& [what, bytes, title, removed, missing] :
       {std::tuple<const char*, std::string, std::string, int32_t, std::string>{
            "master system 1's only station removed", alone, "Line 1", 3, "ZEP0B12.GSD"},
        {"a station of four removed", Made(Kind::MultiMaster), "Line 1", 3, "ZEP0B12.GSD"}}) {
    SCOPED_TRACE(what);
    Open(bytes, Every(), false);
    ASSERT_GE(PBCORE_SetActiveSlave(1, removed), 0);
    ASSERT_EQ(PBCORE_RemSlave(), 1) << itest::LastErrorText();
    const std::string every = Save("every.xml");
    const std::string everyDatabase = Database(title);
    ASSERT_FALSE(everyDatabase.empty()) << saved_ << ": " << itest::LastErrorText();
    ASSERT_EQ(PBCORE_DeInstallAll(), 1);
    InstallFiles(EveryBut(missing));
    itest::Notes();
    int32_t answer = 0;
    const std::string waiting = Save("waiting.xml", &answer);
    EXPECT_EQ(answer, PBCORE_SAVED_WITH_WARNING) << "master system 2's database is not written";
    EXPECT_EQ(LineDifference(waiting, every), "");
    EXPECT_EQ(LineDifference(Database(title), everyDatabase), "");

    Open(waiting, EveryBut(missing), false);
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    EXPECT_EQ(LineDifference(Save("reopened.xml"), every), "");
    EXPECT_EQ(LineDifference(Database(title), everyDatabase), "");
    InstallFiles({missing});
    EXPECT_EQ(LineDifference(Save("brought.xml"), every), "");
  }
}

// The master record (InitMaster(0) answers its checksum) takes the slave
// interval of each station's file and the master's poll time-out: while one
// of those files is missing the engine cannot tell it, whichever road the
// file went, and says which file it needs, never another checksum.
TEST_F(WhatWaits, TheMasterRecordWaitsForEveryFileItTakesFrom) {
  const std::string made = Made(Kind::SingleMaster);
  Open(made, Every(), false);
  const int32_t every = PBCORE_InitMaster(0, 1, -1);
  for (const std::string& missing : {std::string(kSlow), std::string("ZEP0B13.GSD"), std::string("ZEPF0A1C.GSD")}) {
    for (const bool emptied : {false, true}) {
      SCOPED_TRACE(missing + (emptied ? " taken away under the open project" : " missing at the load"));
      Open(made, EveryBut(missing), emptied);
      EXPECT_EQ(PBCORE_InitMaster(0, 1, -1), PBCORE_ERR_GENERAL);
      const std::string why = itest::LastErrorText();
      EXPECT_NE(why.find(missing), std::string::npos) << why;
      EXPECT_NE(why.find("install it"), std::string::npos) << why;
      InstallFiles({missing});
      EXPECT_EQ(PBCORE_InitMaster(0, 1, -1), every);
    }
  }
}

// A project downloaded with every file installed and opened where one
// station's file is missing enters monitor mode: the module holds exactly
// its configuration, whose checksum the project file holds. Once a change
// reaches what the download would send, the engine cannot tell, and says
// which file it needs instead of a checksum error.
TEST_F(WhatWaits, MonitorModeOpensWhereTheModuleHoldsTheProjectAndAFileIsMissing) {
  const std::string made = Made(Kind::SingleMaster);
  Open(made, Every(), false);
  Buffer version("3.1.0");
  ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 1) << itest::LastErrorText();
  int32_t remaining = PBCORE_CfgDownload(1);
  ASSERT_GT(remaining, 0) << itest::LastErrorText();
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  ASSERT_EQ(result, 0) << itest::LastErrorText();
  ASSERT_EQ(PBCORE_EndInit(), 1);

  for (const std::string& missing : {std::string(kSlow), std::string("ZEP0B13.GSD")}) {
    for (const bool emptied : {false, true}) {
      SCOPED_TRACE(missing + (emptied ? " taken away under the open project" : " missing at the load"));
      // The module keeps its database; only the engine's project and catalog go.
      PBCORE_DeInstallAll();
      InstallFiles(emptied ? Every() : EveryBut(missing));
      Load(made);
      if (emptied) {
        ASSERT_EQ(PBCORE_DeInstallAll(), 1);
        InstallFiles(EveryBut(missing));
      }
      itest::Notes();
      ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0) << itest::LastErrorText();
      EXPECT_GE(PBCORE_MonitorModify(1, 1), 0) << itest::LastErrorText();
      PBCORE_MonitorModify(0, 1);
      PBCORE_EndInit();
      // The checksum held is what a save writes, monitored or not.
      const std::string checksum = "<UINT32ChkSum Value=";
      const std::string monitored = Save("monitored.xml");
      EXPECT_EQ(monitored.substr(monitored.find(checksum), 40), made.substr(made.find(checksum), 40));

      // The encoder's name is no part of what the module holds; its address is.
      ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
      Buffer name("Encoder");
      ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, &name.text), 1);
      ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0) << itest::LastErrorText();
      EXPECT_GE(PBCORE_MonitorModify(1, 1), 0) << itest::LastErrorText();
      PBCORE_MonitorModify(0, 1);
      PBCORE_EndInit();
      ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
      ASSERT_EQ(PBCORE_CutSlave(), 1) << itest::LastErrorText();
      ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0) << itest::LastErrorText();
      EXPECT_EQ(PBCORE_MonitorModify(1, 1), PBCORE_ERR_GENERAL);
      const std::string why = itest::LastErrorText();
      EXPECT_NE(why.find(missing), std::string::npos) << why;
      EXPECT_NE(why.find("install it"), std::string::npos) << why;
      EXPECT_EQ(why.find("Checksum error"), std::string::npos) << why;
      PBCORE_EndInit();
    }
  }
}

// A change's notes go with it: the master dialog's undo takes back the note
// of the rate change it undoes, and a note read right after the change is
// that change's.
TEST_F(WhatWaits, AnUndoTakesBackTheNotesOfWhatItUndoes) {
  const std::string made = Made(Kind::SingleMaster);
  Open(made, EveryBut(kSlow), false);
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0) << itest::LastErrorText();
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  ASSERT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
  EXPECT_EQ(MasterGet(1, PBMASTER_BAUD), "6");
  EXPECT_EQ(Joined(itest::Notes()), "");
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0) << itest::LastErrorText();
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  const std::vector<std::string> notes = itest::Notes();
  ASSERT_EQ(notes.size(), 1u) << Joined(notes);
  EXPECT_NE(notes[0].find("station 5 (ZEP0B1F.GSD)"), std::string::npos) << notes[0];
  // Read before the undo: the undo has nothing left to take back, and the
  // catalog change after it says only what it does.
  ASSERT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
  EXPECT_EQ(Joined(itest::Notes()), "");
  InstallFiles({kSlow});
  for (const std::string& note : itest::Notes()) EXPECT_EQ(note.find("500"), std::string::npos) << note;
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

// A change that leaves the token time as it stands but changes what the
// watchdog counts (the hot-standby switch-over time, a factor) is counted
// from the token time the project file holds, and noted: the save writes
// what a count with every file gives.
TEST_F(WhatWaits, AWatchdogOnlyChangeWhileAFileIsMissingIsNoted) {
  const std::string made = Made(Kind::HotStandby);
  for (const std::string& change : {std::string("900@2@2@2@2@2@2@2@2@2@2"), std::string("300@3@3@3@3@3@3@3@3@3@3")}) {
    SCOPED_TRACE(change);
    Open(made, Every(), false);
    ASSERT_EQ(MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, change), 1) << itest::LastErrorText();
    itest::Notes();
    const std::string every = MasterGet(1, PBMASTER_BUSPAR);
    const std::string everySaved = Save("every.xml");
    ASSERT_NE(every, "");
    for (const bool emptied : {false, true}) {
      SCOPED_TRACE(emptied ? "taken away" : "missing at the load");
      Open(made, EveryBut(kSlow), emptied);
      const std::string before = MasterGet(1, PBMASTER_BUSPAR);
      ASSERT_EQ(MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, change), 1) << itest::LastErrorText();
      EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), every);
      EXPECT_EQ(before.substr(0, before.rfind('@')), every.substr(0, every.rfind('@'))) << "the token time stands";
      const std::vector<std::string> notes = itest::Notes();
      ASSERT_EQ(notes.size(), 1u) << Joined(notes);
      EXPECT_NE(notes[0].find("mRecord_Watchdog " + before.substr(before.rfind('@') + 1) + " -> " +
                              every.substr(every.rfind('@') + 1)),
                std::string::npos)
          << notes[0];
      EXPECT_NE(notes[0].find("station 5 (ZEP0B1F.GSD)"), std::string::npos) << notes[0];
      EXPECT_EQ(notes[0].find("mRecord_TTR"), std::string::npos) << notes[0];
      InstallFiles({kSlow});
      EXPECT_EQ(Joined(itest::Notes()), "");
      EXPECT_EQ(LineDifference(Save("brought.xml"), everySaved), "");
    }
  }
}

// The master dialog's undo after a catalog change that brought the missing
// file: the change's note of the bus times weighed what the undo throws away
// (a rate set meanwhile); the undo takes it back and says what the change
// brings to what it puts back, as the catalog change says it where the dialog
// changed nothing: nothing for the project made with every file, the
// recalculation for one saved while the file was missing.
TEST_F(WhatWaits, AnUndoAfterACatalogChangeNotesWhatTheChangeBringsToWhatItPutsBack) {
  const std::string made = Made(Kind::SingleMaster);
  Open(made, EveryBut(kSlow), false);
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  const std::string waiting = Save("waiting.xml");
  for (const auto& [what, bytes, recalculated] : {std::tuple<const char*, std::string, bool>{"made", made, false},
                                                  {"saved while the file was missing", waiting, true}}) {
    SCOPED_TRACE(what);
    std::vector<std::string> notes[2];
    std::string busParameters[2];
    for (const bool undone : {false, true}) {
      Open(bytes, EveryBut(kSlow), false);
      if (undone) {
        ASSERT_EQ(PBCORE_SaveMasterProp(1), 0) << itest::LastErrorText();
        ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, recalculated ? "6" : "4"), 1) << itest::LastErrorText();
      }
      InstallFiles({kSlow});
      if (undone) {
        ASSERT_EQ(PBCORE_UndoMaPropModifications(), 0) << itest::LastErrorText();
      }
      notes[undone] = itest::Notes();
      busParameters[undone] = MasterGet(1, PBMASTER_BUSPAR);
    }
    EXPECT_EQ(busParameters[1], busParameters[0]);
    EXPECT_EQ(Joined(notes[1]), Joined(notes[0]));
    EXPECT_EQ(notes[0].size(), recalculated ? 1u : 0u) << Joined(notes[0]);
  }
}

// A watchdog-only change's note says where the token time it counted from
// came from: the project file a load read, what stood when the file went
// missing under the open project, or the count of an earlier change (the
// hot-standby switch, counted meanwhile).
TEST_F(WhatWaits, AWatchdogOnlyChangesNoteNamesWhereTheTokenTimeCameFrom) {
  const std::string hotStandby = Made(Kind::HotStandby);
  const std::string single = Made(Kind::SingleMaster);
  for (const auto& [road, bytes, emptied, from] :
       {std::tuple<const char*, std::string, bool, std::string>{
            "loaded without the file", hotStandby, false, "the token time the project file holds, which waits for"},
        {"the file taken away under the open project", hotStandby, true,
         "the token time that stood when the GSD files of the stations (station 5 (ZEP0B1F.GSD)) went missing"},
        {"after the hot-standby switch, counted meanwhile", single, false,
         "the token time an earlier change counted without the timing of the stations whose GSD file is missing, "
         "or describes a master (station 5 (ZEP0B1F.GSD))"}}) {
    SCOPED_TRACE(road);
    Open(bytes, EveryBut(kSlow), emptied);
    if (bytes == single) {
      ASSERT_EQ(MasterSet(1, PBMASTER_HOT_STANDBY, "1"), 1) << itest::LastErrorText();
    }
    itest::Notes();
    ASSERT_EQ(MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, "300@3@3@3@3@3@3@3@3@3@3"), 1) << itest::LastErrorText();
    const std::vector<std::string> notes = itest::Notes();
    ASSERT_EQ(notes.size(), 1u) << Joined(notes);
    EXPECT_NE(notes[0].find("master: the watchdog is counted from " + from), std::string::npos) << notes[0];
  }
}

// Under the user-defined profile the watchdog is the user's while a
// station's file is missing: a bus parameter SET that changes it alone
// stands, the save writes it, and it stands reopened and once the file
// comes.
TEST_F(WhatWaits, AUserDefinedWatchdogSetStandsWhileAFileIsMissing) {
  const std::string made = Made(Kind::UserDefined);
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "taken away" : "missing at the load");
    Open(made, EveryBut(kSlow), emptied);
    const std::string before = MasterGet(1, PBMASTER_BUSPAR);
    ASSERT_EQ(before.substr(before.rfind('@')), "@2000");
    const std::string set = before.substr(0, before.rfind('@')) + "@2500";
    ASSERT_EQ(MasterSet(1, PBMASTER_BUSPAR, set), 1) << itest::LastErrorText();
    EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), set);
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    const std::string saved = Save("watchdog.xml");
    EXPECT_NE(saved.find("<mRecord_Watchdog Value=\"2500\"/>"), std::string::npos);
    Open(saved, EveryBut(kSlow), false);
    EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR), set);
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    InstallFiles({kSlow});
    EXPECT_EQ(MasterGet(1, PBMASTER_BUSPAR).substr(MasterGet(1, PBMASTER_BUSPAR).rfind('@')), "@2500");
  }
}

// Three master systems on one MultiMasterDP bus, one station file of master
// system 1 missing: master systems 2 and 3 keep their token times as the
// project file holds them, whichever road, and the project is unchanged.
TEST_F(WhatWaits, ThreeMasterSystemsOnOneBusKeepTheirTimesWhileOneFileIsMissing) {
  Start();
  InstallFiles(Every());
  for (const auto& [pbNo, station] : {std::pair{1, 1}, {2, 40}, {3, 80}}) AddMaster(pbNo, station);
  AddSlave(1, 5, kSlow);
  AddSlave(2, 41, "ZEP0B10.GSD");
  AddSlave(3, 81, "ZEP0B13.GSD", 1, 1);
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  const std::string made = Save("three.xml");
  std::vector<std::string> every;
  for (const int32_t pbNo : {1, 2, 3}) every.push_back(MasterGet(pbNo, PBMASTER_BUSPAR));
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "taken away" : "missing at the load");
    Open(made, EveryBut(kSlow), emptied);
    for (const int32_t pbNo : {1, 2, 3}) EXPECT_EQ(MasterGet(pbNo, PBMASTER_BUSPAR), every[pbNo - 1]) << pbNo;
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    EXPECT_EQ(LineDifference(Save("saved.xml"), made), "");
  }
}

// The note of a count that leaves a station out names it, also where the
// station's project file names a master module's GSD file; and a
// hot-standby switch weighs the token time the bus parameters answered.
TEST_F(WhatWaits, ACountedChangesNoteNamesEveryStationLeftOutAndTheTimesAnswered) {
  std::string made = Made(Kind::SingleMaster);
  const size_t slow = made.find("<GSDFileName Value=\"ZEP0B1F.GSD\"/>");
  ASSERT_NE(slow, std::string::npos);
  std::string named = made;
  named.replace(slow, std::string("<GSDFileName Value=\"ZEP0B1F.GSD\"/>").size(),
                "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>");
  Open(named, Every(), false);
  ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  std::vector<std::string> notes = itest::Notes();
  ASSERT_EQ(notes.size(), 1u) << Joined(notes);
  // The file is installed, of the other kind: it is not said to be missing alone.
  EXPECT_NE(notes[0].find("whose GSD file is missing, or describes a master (station 5 (ZEPF0A1C.GSD))"),
            std::string::npos)
      << notes[0];

  Open(made, EveryBut(kSlow), false);
  const std::string before = MasterGet(1, PBMASTER_BUSPAR);
  const std::string ttr =
      before.substr(0, before.rfind('@')).substr(before.substr(0, before.rfind('@')).rfind('@') + 1);
  ASSERT_EQ(MasterSet(1, PBMASTER_HOT_STANDBY, "1"), 1) << itest::LastErrorText();
  notes = itest::Notes();
  ASSERT_EQ(notes.size(), 1u) << Joined(notes);
  EXPECT_NE(notes[0].find("mRecord_TTR " + ttr + " -> "), std::string::npos) << notes[0] << "\nanswered " << before;
}

TEST_F(HeldChecksum, MonitorModeOpensOnlyWhereTheModuleHoldsTheProject) {
  const std::string other = OtherProject();
  for (const Kind kind : {Kind::SingleMaster, Kind::UserDefined}) {
    const std::string made = Made(kind);
    Downloaded(made);
    std::vector<Change> changes = ChangesOfTheRecords();
    for (Change& change : ChangesOfNoRecord()) changes.push_back(std::move(change));
    for (const Change& change : changes) {
      for (const Road road : kRoads) {
        const bool holds = !change.reachesTheRecords(kind) || road == Road::Undone;
        for (const bool missing : {true, false}) {
          SCOPED_TRACE(std::string(KindName(kind)) + ", " + change.name + ", " + RoadName(road) +
                       (missing ? ", the slow station's file missing" : ", every file installed"));
          std::string why;
          const int32_t answer = AnswerAfter(made, other, missing ? EveryBut(kSlow) : Every(), change, road, why);
          if (holds) {
            EXPECT_GE(answer, 0) << why;
          } else if (missing) {
            EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
            EXPECT_NE(why.find(kSlow), std::string::npos) << why;
            EXPECT_NE(why.find("install it"), std::string::npos) << why;
          } else {
            EXPECT_EQ(answer, PBCORE_ERR_CHECKSUM) << why;
          }
          if (!missing) continue;
          // The file's arrival tells: the module holds the project exactly
          // where the answer without it opened monitor mode.
          InstallFiles({kSlow});
          itest::Notes();
          EXPECT_EQ(Monitor(why) >= 0, holds) << why;
        }
      }
    }
  }
}

// A file that cannot vouch for its checksum while a file is missing: one of
// an earlier version (no source), one without the checksum, with 0 or a
// text there, or with the checksum or the project changed by hand. The
// engine says which file it needs; with every file there monitor mode opens,
// the checksum counted from the records.
TEST_F(HeldChecksum, AFileThatCannotVouchForItsChecksumNamesTheFileItNeeds) {
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  const auto element = [&made](const std::string& name) {
    const size_t at = made.find("<" + name + " Value=");
    return at == std::string::npos ? std::string() : made.substr(at, made.find("/>", at) + 2 - at);
  };
  const std::string checksum = element("UINT32ChkSum");
  const std::string source = element("UINT32ChkSumSource");
  ASSERT_FALSE(checksum.empty());
  ASSERT_FALSE(source.empty()) << "a save that can tell the checksum writes its source";
  const auto edit = [](std::string bytes, const std::string& from, const std::string& to) {
    const size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
  };
  const auto edited = [&made, &edit](const std::string& from, const std::string& to) { return edit(made, from, to); };
  const std::string values = element("UINT32ChkSumGSDShares");
  ASSERT_FALSE(values.empty()) << "a save that can tell the checksum writes what the files gave it";
  const std::string address = "<Address Value=\"3\"/>";
  const std::string zero = "<UINT32ChkSum Value=\"0\"/>";
  for (const auto& [what, bytes, note, held] :
       {std::tuple<const char*, std::string, std::string, std::string>{
            "an earlier version's (no source)", edit(edited(source, ""), values, ""), "", checksum},
        {"with a source, without what the files gave", edited(values, ""), "", checksum},
        {"without the checksum", edited(checksum, ""), "UINT32ChkSum is missing", zero},
        {"checksum 0", edited(checksum, zero), "", zero},
        {"checksum a text", edited(checksum, "<UINT32ChkSum Value=\"abc\"/>"), "is not a whole number", zero},
        {"checksum changed by hand", edited(checksum, "<UINT32ChkSum Value=\"12345\"/>"), "",
         "<UINT32ChkSum Value=\"12345\"/>"},
        {"what the files gave changed by hand",
         edited(values, values.substr(0, 30) + (values[30] == '0' ? "1" : "0") + values.substr(31)), "", checksum},
        {"a station's address changed by hand", edited(address, "<Address Value=\"9\"/>"), "", checksum}}) {
    SCOPED_TRACE(what);
    Emptied(EveryBut(kSlow));
    Load(bytes);
    const std::string notes = Joined(itest::Notes());
    if (!note.empty()) {
      EXPECT_NE(notes.find(note), std::string::npos) << notes;
    }
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find(kSlow), std::string::npos) << why;
    EXPECT_NE(why.find("install it"), std::string::npos) << why;
    EXPECT_EQ(why.find("Checksum error"), std::string::npos) << why;
    // A save with nothing changed writes back the checksum the file held,
    // and the source it held, which is not the CRC of what it wrote: no
    // later load trusts it.
    const std::string saved = Save("saved.xml");
    EXPECT_NE(saved.find(held), std::string::npos) << held;
    const auto sourceOf = [](const std::string& file) {
      const size_t at = file.find("<UINT32ChkSumSource Value=");
      return at == std::string::npos ? std::string() : file.substr(at, file.find("/>", at) + 2 - at);
    };
    EXPECT_EQ(sourceOf(saved), sourceOf(bytes));
    Emptied(EveryBut(kSlow));
    Load(saved, "saved.xml");
    itest::Notes();
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << "saved and reopened: " << why;

    Emptied(Every());
    Load(bytes);
    itest::Notes();
    if (std::string(what) == "a station's address changed by hand") {
      EXPECT_EQ(Monitor(why), PBCORE_ERR_CHECKSUM) << why;
    } else {
      EXPECT_GE(Monitor(why), 0) << why;
    }
  }
  // The file as saved vouches for it, whichever of the master system's own
  // files is missing.
  for (const std::string& missing : {std::string(kSlow), std::string("ZEP0B13.GSD"), std::string("ZEPF0A1C.GSD")}) {
    Emptied(EveryBut(missing));
    Load(made);
    const std::string notes = Joined(itest::Notes());
    EXPECT_EQ(PBCORE_Project_Changed(), 0) << missing << notes;
    std::string why;
    EXPECT_GE(Monitor(why), 0) << missing << ": " << why;
  }
}

// A load into an open project takes the wait of the master systems it
// brings and no other: master system 1, changed while the slow station's
// file is missing, still cannot tell its checksum after master system 5 is
// loaded beside it; the master system 5 loaded keeps what its file vouches
// for.
TEST_F(HeldChecksum, ALoadIntoAnOpenProjectLeavesTheOthersWaitAsItWas) {
  const std::string other = OtherProject();
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  Emptied(EveryBut(kSlow));
  Load(made);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1) << itest::LastErrorText();
  std::string why;
  ASSERT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  Load(other, "other.xml");
  itest::Notes();
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  EXPECT_NE(why.find(kSlow), std::string::npos) << why;
  const std::string saved = Save("both.xml");
  // Master system 1 writes no checksum, master system 5 the one its file held.
  const size_t five = saved.find("BusNo=\"4\"");
  ASSERT_NE(five, std::string::npos);
  EXPECT_NE(saved.substr(0, five).find("<UINT32ChkSum Value=\"0\"/>"), std::string::npos);
  const size_t held = other.find("<UINT32ChkSum Value=");
  EXPECT_NE(saved.find(other.substr(held, other.find("/>", held) + 2 - held), five), std::string::npos);
}

}  // namespace
