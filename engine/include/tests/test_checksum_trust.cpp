// The checksum a project file holds, trusted while one of the master
// system's own GSD files is missing, is trusted by what its own load read
// and what changed its records since: never by which call came next, by a
// call the engine refused, or by a call that only reads. A load changes only
// the trust of the master systems it brings. The trust covers everything
// the checksum counts: the values the installed GSD files give the records
// must be those it was counted with. A save with nothing changed writes back
// the checksum the file held.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "HeldChecksumClient.h"
#include "core/Crc32.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Every;
using itest::EveryBut;
using itest::Kind;
using itest::KindName;
using itest::kSlow;

// The elements named `name` of `bytes`, in order, as written.
std::vector<std::string> Elements(const std::string& bytes, const std::string& name) {
  std::vector<std::string> found;
  const std::string open = "<" + name + " Value=";
  for (size_t at = bytes.find(open); at != std::string::npos; at = bytes.find(open, at + 1))
    found.push_back(bytes.substr(at, bytes.find("/>", at) + 2 - at));
  return found;
}

std::string FirstElement(const std::string& bytes, const std::string& name) {
  const std::vector<std::string> found = Elements(bytes, name);
  return found.empty() ? std::string() : found.front();
}

// `bytes` without the first element named `name` (and its line break).
std::string Without(std::string bytes, const std::string& name) {
  const std::string element = FirstElement(bytes, name);
  if (!element.empty()) bytes.erase(bytes.find(element), element.size() + 2);
  return bytes;
}

// `bytes` with the source of its first master element counted anew of what
// the element holds before it, as a save writes it: the CRC-32 of
// everything between the element's first line break and the source.
std::string WithSourceOf(std::string bytes) {
  const std::string source = FirstElement(bytes, "UINT32ChkSumSource");
  const size_t from = bytes.find("<Master>\r\n") + 10;
  const size_t to = bytes.find(source);
  const auto crc = static_cast<int32_t>(pb::Crc32(std::string_view(bytes).substr(from, to - from)));
  bytes.replace(to, source.size(), "<UINT32ChkSumSource Value=\"" + std::to_string(crc) + "\"/>");
  return bytes;
}

class ChecksumTrust : public itest::HeldChecksum {
 protected:
  // How master system 1 comes into the project.
  enum class Road {
    Opened,
    LoadedAtOnceAfterALoad,
    LoadedAtOnceBeforeALoad,
    LoadedAfterACall,
    LoadedAtOnceSavedAndReopened,
    ARefusedCallBetween,
    AReadingCallBetween,
  };
  // What the second load of a road brings.
  enum class Brings { OthersOnly, ItsOwn };

  static const char* RoadName(Road road) {
    switch (road) {
      case Road::Opened:
        return "opened";
      case Road::LoadedAtOnceAfterALoad:
        return "a load into the open project at once after its load";
      case Road::LoadedAtOnceBeforeALoad:
        return "its load into the open project at once after another load";
      case Road::LoadedAfterACall:
        return "a load into the open project after a call (InitMaster(0))";
      case Road::LoadedAtOnceSavedAndReopened:
        return "a load at once after its load, saved and reopened";
      case Road::ARefusedCallBetween:
        return "refused calls, then a load";
      case Road::AReadingCallBetween:
        return "a reading call (GetMaster, Project_Changed), then a load";
    }
    return "";
  }

  // Master system 16 alone, saved with every file: a station of the slow
  // station's file among its stations.
  std::string SixteenAlone() {
    Start();
    InstallFiles(Every());
    AddMaster(16, 1);
    AddSlave(16, 3, "ZEP0B10.GSD");
    AddSlave(16, 5, kSlow);
    return Save("sixteen.xml");
  }

  // The project `made` taken down `road` with `files` installed; the second
  // load brings `second`.
  void TakenDown(const std::string& made, const std::string& second, Road road, const std::vector<std::string>& files) {
    Emptied(files);
    if (road == Road::LoadedAtOnceBeforeALoad) Load(second, "second.xml");
    Load(made);
    switch (road) {
      case Road::LoadedAtOnceBeforeALoad:
      case Road::Opened:
        break;
      case Road::LoadedAtOnceAfterALoad:
      case Road::LoadedAtOnceSavedAndReopened:
        Load(second, "second.xml");
        break;
      case Road::LoadedAfterACall:
        PBCORE_InitMaster(0, 1, -1);
        Load(second, "second.xml");
        break;
      case Road::ARefusedCallBetween: {
        const int32_t changed = PBCORE_Project_Changed();
        // The master taken anew at the address of master system 2's master
        // (which takes the slot anew before it finds the address in use), a
        // station added at an address in use, a rate there is none of, a
        // station moved onto another.
        int32_t secondMaster = 0;
        if (Buffer held; PBCORE_GetMaster(2, &secondMaster, &held.text) == 1) {
          Select("ZEPF0A1C.GSD", 1);
          Buffer name("Another master");
          EXPECT_EQ(PBCORE_AddMaster(1, secondMaster, &name.text), PBCORE_ERR_ADDRESS_USED);
        }
        Select("ZEP0B10.GSD", 0);
        Buffer station("Another station");
        EXPECT_LT(PBCORE_AddSlave(1, 4, &station.text), 0);
        EXPECT_LT(itest::MasterSet(1, PBMASTER_BAUD, "99"), 0);
        EXPECT_GE(PBCORE_SetActiveSlave(1, 3), 0);
        EXPECT_LT(PBCORE_MoveSlave(1, 4), 0);
        EXPECT_EQ(PBCORE_Project_Changed(), changed) << "a refused call changes nothing";
        Load(second, "second.xml");
        break;
      }
      case Road::AReadingCallBetween: {
        Buffer name;
        int32_t station = 0;
        EXPECT_EQ(PBCORE_GetMaster(1, &station, &name.text), 1);
        PBCORE_Project_Changed();
        Load(second, "second.xml");
        break;
      }
    }
    if (road == Road::LoadedAtOnceSavedAndReopened) {
      const std::string saved = Save("both.xml");
      Emptied(files);
      Load(saved, "reopened.xml");
    }
    itest::Notes();
  }

  // The MultiMasterDP project of the tables, its drive given a module so
  // that master system 2 is downloaded too.
  std::string MultiMaster() {
    Made(Kind::MultiMaster);
    EXPECT_GE(PBCORE_SetActiveSlave(2, 41), 0);
    EXPECT_EQ(PBCORE_AddSlaveModule(1, 3), 1) << itest::LastErrorText();
    return Save("multi.xml");
  }

  // That project with master system 1 on the driver path's module and master
  // system 2 on the serial path's, saved with every file and each master
  // system downloaded to its own module.
  std::string MultiMasterOnTwoModules() {
    std::string made = MultiMaster();
    const auto onPath = [&made](int32_t pbNo, int32_t path, const std::string& serial) {
      const size_t master = made.find("BusNo=\"" + std::to_string(pbNo - 1) + "\"");
      ASSERT_NE(master, std::string::npos);
      for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                         "<lPathId Value=\"0\"/>", "<lPathId Value=\"" + std::to_string(path) + "\"/>"},
                                     {"<SNRValid Value=\"-1\"/>", "<SNRValid Value=\"1\"/>"}}) {
        const size_t at = made.find(from, master);
        ASSERT_NE(at, std::string::npos) << from;
        made.replace(at, from.size(), to);
      }
      const size_t number = made.find("<SerialNumber Value=\"", master);
      ASSERT_NE(number, std::string::npos);
      made.replace(number, made.find("/>", number) + 2 - number, "<SerialNumber Value=\"" + serial + "\"/>");
    };
    onPath(1, 1, std::to_string(0x00A10001));
    onPath(2, 2, std::to_string(0x00A10002));
    Start();
    InstallFiles(Every());
    Load(made);
    made = Save("paths.xml");
    for (const int32_t pbNo : {1, 2}) DownloadOf(pbNo);
    return made;
  }

  // Monitor mode of master system `pbNo` on its own module entered (and left
  // again): the answer, and the last error text where it refused.
  static int32_t MonitorOf(int32_t pbNo, std::string& why) {
    Buffer version("3.1.0");
    EXPECT_GE(PBCORE_GetPathSelection(pbNo, &version.text), 0) << itest::LastErrorText();
    const int32_t entered = PBCORE_MonitorModify(1, pbNo);
    why = entered < 0 ? itest::LastErrorText() : std::string();
    if (entered >= 0) PBCORE_MonitorModify(0, pbNo);
    PBCORE_EndInit();
    return entered;
  }
};

// Every road master system 1 comes by, whatever the second load brings, with
// the slow station's file missing or every file there, under single master
// and MultiMasterDP. Nothing of master system 1 changed, and the module holds
// it, so monitor mode opens and the save writes the checksum the file held,
// with its source; but where master systems the load brought share its bus
// (MultiMasterDP counts every master system's token time): the module no
// longer holds what a download would send, and the engine says so, or which
// file it needs to tell.
TEST_F(ChecksumTrust, AMasterSystemsTrustIsDecidedByItsOwnLoadAndItsChangesAlone) {
  const std::string sixteen = SixteenAlone();
  for (const Kind kind : {Kind::SingleMaster, Kind::MultiMaster}) {
    const std::string made = kind == Kind::MultiMaster ? MultiMaster() : Made(kind);
    const std::string checksum = FirstElement(made, "UINT32ChkSum");
    ASSERT_FALSE(FirstElement(made, "UINT32ChkSumSource").empty());
    Downloaded(made);
    for (const Road road :
         {Road::Opened, Road::LoadedAtOnceAfterALoad, Road::LoadedAtOnceBeforeALoad, Road::LoadedAfterACall,
          Road::LoadedAtOnceSavedAndReopened, Road::ARefusedCallBetween, Road::AReadingCallBetween}) {
      for (const Brings brings : {Brings::OthersOnly, Brings::ItsOwn}) {
        if (road == Road::Opened && brings == Brings::ItsOwn) continue;
        const bool holds = road == Road::Opened || brings == Brings::ItsOwn || kind != Kind::MultiMaster;
        for (const bool missing : {true, false}) {
          SCOPED_TRACE(std::string(KindName(kind)) + ", " + RoadName(road) +
                       (road == Road::Opened           ? ""
                        : brings == Brings::OthersOnly ? ", the second load brings master system 16 alone"
                                                       : ", the second load brings the project again") +
                       (missing ? ", the slow station's file missing" : ", every file installed"));
          TakenDown(made, brings == Brings::OthersOnly ? sixteen : made, road, missing ? EveryBut(kSlow) : Every());
          std::string why;
          const int32_t answer = Monitor(why);
          const std::string saved = Save("saved.xml");
          if (holds) {
            EXPECT_GE(answer, 0) << why;
            EXPECT_EQ(FirstElement(saved, "UINT32ChkSum"), checksum);
            EXPECT_FALSE(FirstElement(saved, "UINT32ChkSumSource").empty()) << "the checksum is vouched for";
          } else if (missing) {
            EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
            EXPECT_NE(why.find(kSlow), std::string::npos) << why;
            EXPECT_NE(why.find("install it"), std::string::npos) << why;
            EXPECT_EQ(FirstElement(saved, "UINT32ChkSum"), "<UINT32ChkSum Value=\"0\"/>");
          } else {
            EXPECT_EQ(answer, PBCORE_ERR_CHECKSUM) << why;
          }
        }
      }
    }
  }
}

// The bus times of master system 2 of a MultiMasterDP bus count the stations
// of master system 1, one of whose files is missing: once a change of the
// bus was counted without that file, master system 2 cannot tell its
// checksum either and names the file, on the module that holds its project.
TEST_F(ChecksumTrust, AMasterSystemWhoseBusTimesWaitForAFileNamesIt) {
  const std::string made = MultiMasterOnTwoModules();
  const auto monitor = [](int32_t pbNo, std::string& why) { return MonitorOf(pbNo, why); };
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  std::string why;
  EXPECT_GE(monitor(2, why), 0) << why;
  // The rate there and back: what is counted meanwhile leaves the slow station out.
  const std::string rate = itest::MasterGet(1, PBMASTER_BAUD);
  ASSERT_EQ(itest::MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText();
  ASSERT_EQ(itest::MasterSet(1, PBMASTER_BAUD, rate), 1) << itest::LastErrorText();
  itest::Notes();
  for (const int32_t pbNo : {1, 2}) {
    SCOPED_TRACE("master system " + std::to_string(pbNo));
    EXPECT_EQ(monitor(pbNo, why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find(kSlow), std::string::npos) << why;
    EXPECT_NE(why.find("install it"), std::string::npos) << why;
  }
  // The file's arrival tells: both modules hold their projects.
  InstallFiles({kSlow});
  itest::Notes();
  for (const int32_t pbNo : {1, 2}) EXPECT_GE(monitor(pbNo, why), 0) << "master system " << pbNo << ": " << why;
}

// Master system 2 of a MultiMasterDP bus counts the token time and the
// highest address of master system 1, one of whose stations' file is
// missing. A change of master system 1 counted meanwhile leaves that
// station's timing out: where it reaches what master system 2 sends, master
// system 2 cannot tell its checksum and names the file (never the checksum
// error of a count without it), kept open and after a save reopened alike.
TEST_F(ChecksumTrust, TheOtherMasterSystemOfAWaitingBusAnswersAlikeOnEveryRoad) {
  const std::string made = MultiMasterOnTwoModules();
  struct BusChange {
    const char* name;
    std::function<void()> make;
    bool reachesTheOther;  // the bus's token time or highest address
  };
  const std::vector<BusChange> changes = {
      {"a station added", [] { AddSlave(1, 7, "ZEP0B10.GSD"); }, true},
      {"a station moved to 50",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
         ASSERT_GE(PBCORE_MoveSlave(1, 50), 0) << itest::LastErrorText();
       },
       true},
      {"a station removed",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
         ASSERT_EQ(PBCORE_RemSlave(), 1) << itest::LastErrorText();
       },
       true},
      {"a module added",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
         ASSERT_EQ(PBCORE_AddSlaveModule(3, 1), 3) << itest::LastErrorText();
       },
       true},
      {"a module removed",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
         ASSERT_EQ(PBCORE_RemSlaveModule(2), 1) << itest::LastErrorText();
       },
       true},
      {"the master moved", [] { ASSERT_GE(PBCORE_MoveMaster(1, 60), 0) << itest::LastErrorText(); }, true},
      {"the rate", [] { ASSERT_EQ(itest::MasterSet(1, PBMASTER_BAUD, "4"), 1) << itest::LastErrorText(); }, true},
      {"the master's comment",
       [] { ASSERT_EQ(itest::MasterSet(1, PBMASTER_COMMENT, "Checked"), 1) << itest::LastErrorText(); }, false},
  };
  for (const BusChange& change : changes) {
    std::optional<bool> enteredKeptOpen;
    for (const bool reopened : {false, true}) {
      SCOPED_TRACE(std::string(change.name) + (reopened ? ", saved and reopened" : ", kept open"));
      Emptied(EveryBut(kSlow));
      Load(made);
      itest::Notes();
      change.make();
      if (reopened) {
        const std::string saved = Save("changed.xml");
        Emptied(EveryBut(kSlow));
        Load(saved, "reopened.xml");
      }
      itest::Notes();
      std::string why;
      const int32_t answer = MonitorOf(2, why);
      if (answer < 0) {
        EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
        EXPECT_NE(why.find(kSlow), std::string::npos) << why;
        EXPECT_NE(why.find("install it"), std::string::npos) << why;
      }
      if (change.reachesTheOther) {
        EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
      } else {
        EXPECT_GE(answer, 0) << why;
      }
      if (enteredKeptOpen) {
        EXPECT_EQ(answer >= 0, *enteredKeptOpen) << "one answer on both roads";
      }
      enteredKeptOpen = answer >= 0;
    }
  }
}

// A GSD file revised since the save, installed while the slow station's file
// is missing, gives the records other values than the checksum was counted
// with: monitor mode opens exactly where the module holds what a download
// with every file would send, whether the revised file came before the load
// or over the installed entry after it.
TEST_F(ChecksumTrust, ARevisedGsdFileIsOutsideTheTrust) {
  struct Revision {
    const char* what;
    const char* file;
    std::string from;
    std::string to;
    bool reachesTheRecords;
  };
  const std::vector<Revision> revisions = {
      {"the station's ident", "ZEP0B10.GSD", "Ident_Number        = 0x0B10", "Ident_Number        = 0x0B20", true},
      {"Fail_Safe", "ZEP0B10.GSD", "Fail_Safe           = 0", "Fail_Safe           = 1", true},
      {"a longer slave interval", "ZEP0B10.GSD", "Min_Slave_Intervall = 1", "Min_Slave_Intervall = 200", true},
      {"the master's poll time-out", "ZEPF0A1C.GSD", "Min_Poll_Timeout    = 10", "Min_Poll_Timeout    = 20", true},
      // The line's token time is the slow station's slave interval's until
      // the sum of the delays passes it.
      {"a station delay long enough to count at the line's rate", "ZEP0B10.GSD", "MaxTsdr_1.5M        = 150",
       "MaxTsdr_1.5M        = 40000", true},
      {"a comment", "ZEP0B10.GSD", "Fail_Safe           = 0", "Fail_Safe           = 0 ; revised", false},
  };
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  for (const Revision& revision : revisions) {
    const fs::path file = catalog_ / revision.file;
    const std::string original = itest::ReadFile(file);
    std::string revised = original;
    const size_t at = revised.find(revision.from);
    ASSERT_NE(at, std::string::npos) << revision.from;
    revised.replace(at, revision.from.size(), revision.to);
    for (const bool beforeTheLoad : {true, false}) {
      SCOPED_TRACE(std::string(revision.what) +
                   (beforeTheLoad ? ", revised before the load" : ", installed over the entry after the load"));
      if (beforeTheLoad) itest::WriteFile(file, revised);
      Emptied(EveryBut(kSlow));
      Load(made);
      if (!beforeTheLoad) {
        itest::WriteFile(file, revised);
        InstallFiles({revision.file});
      }
      itest::Notes();
      std::string why;
      const int32_t answer = Monitor(why);
      if (revision.reachesTheRecords) {
        EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
        EXPECT_NE(why.find(kSlow), std::string::npos) << why;
        EXPECT_NE(why.find("install it"), std::string::npos) << why;
      } else {
        EXPECT_GE(answer, 0) << why;
      }
      // The slow station's file tells whether the module holds it.
      InstallFiles({kSlow});
      itest::Notes();
      EXPECT_EQ(Monitor(why) >= 0, !revision.reachesTheRecords) << why;
      itest::WriteFile(file, original);
    }
  }
}

// Neither a file of an earlier version (no source) loaded into an open
// project, nor a station moved to an address that keeps the stations'
// order, is trusted while the slow station's file is missing: the module
// may hold another configuration, or does.
TEST_F(ChecksumTrust, WhatCannotVouchForItsChecksumIsNotTrustedOnAnyRoad) {
  const std::string sixteen = SixteenAlone();
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  const auto notTrusted = [this](const char* what) {
    SCOPED_TRACE(what);
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find(kSlow), std::string::npos) << why;
    EXPECT_NE(why.find("install it"), std::string::npos) << why;
  };
  std::string earlier = made;
  for (const char* name : {"UINT32ChkSumSource", "UINT32ChkSumGSDShares"}) {
    const std::string element = FirstElement(earlier, name);
    ASSERT_FALSE(element.empty()) << name;
    earlier.erase(earlier.find(element), element.size() + 2);
  }
  Emptied(EveryBut(kSlow));
  Load(sixteen);
  Load(earlier, "earlier.xml");
  itest::Notes();
  notTrusted("an earlier version's file loaded into an open project");

  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_GE(PBCORE_MoveSlave(1, 7), 0) << itest::LastErrorText();
  notTrusted("the last station moved from 6 to 7, kept open");
  const std::string moved = Save("moved.xml");
  Emptied(EveryBut(kSlow));
  Load(moved, "moved.xml");
  itest::Notes();
  notTrusted("the last station moved from 6 to 7, saved and reopened");

  // Moved to an address that keeps the stations' order and the highest
  // address: the records are another configuration all the same.
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_GE(PBCORE_MoveSlave(1, 2), 0) << itest::LastErrorText();
  notTrusted("the first station moved from 3 to 2, kept open");
  const std::string movedDown = Save("moved-down.xml");
  Emptied(EveryBut(kSlow));
  Load(movedDown, "moved-down.xml");
  itest::Notes();
  notTrusted("the first station moved from 3 to 2, saved and reopened");

  // A file of the version before the shares: its source counted of the
  // element without them, as that version wrote it. It vouches for the
  // records but not for what the files gave them.
  ASSERT_EQ(WithSourceOf(made), made) << "the source counts what the element holds before it";
  const std::string previous = WithSourceOf(Without(made, "UINT32ChkSumGSDShares"));
  Emptied(EveryBut(kSlow));
  Load(previous, "previous.xml");
  itest::Notes();
  notTrusted("a file of the version before the shares, its source counted without them");
  // With every file it is counted, and the module holds it.
  Emptied(Every());
  Load(previous, "previous.xml");
  itest::Notes();
  std::string why;
  EXPECT_GE(Monitor(why), 0) << why;
}

// A file of an earlier version opened while a station's file is missing:
// monitor mode says which file it needs, that installing it is the way, and
// that the file is of an earlier version, which one save on a computer that
// holds every file mends. After that save the module is monitored with the
// file missing.
TEST_F(ChecksumTrust, AnEarlierVersionsFileSaysWhyAndHowOneSaveMendsIt) {
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  std::string earlierValues = made;
  const std::string shares = FirstElement(made, "UINT32ChkSumGSDShares");
  earlierValues.replace(earlierValues.find(shares), shares.size(),
                        "<UINT32ChkSumGSDValues Value=\"38FB2284 C1A85D4E 164E583B 164E583B 4C0B1F52\"/>");
  for (const auto& [what, earlier] :
       {std::pair<std::string, std::string>{"no source",
                                            Without(Without(made, "UINT32ChkSumSource"), "UINT32ChkSumGSDShares")},
        {"the values an earlier version counted", earlierValues}}) {
    SCOPED_TRACE(what);
    Emptied(EveryBut(kSlow));
    Load(earlier, "earlier.xml");
    itest::Notes();
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find("GSD file " + std::string(kSlow) + " is not installed: install it"), std::string::npos) << why;
    EXPECT_NE(why.find("saved by an earlier version"), std::string::npos) << why;
    EXPECT_NE(why.find("saved once on a computer where every GSD file it names is installed"), std::string::npos)
        << why;
    EXPECT_EQ(why.find("replace the station"), std::string::npos) << why;

    // One save where every file is there.
    Emptied(Every());
    Load(earlier, "earlier.xml");
    itest::Notes();
    const std::string saved = Save("saved-once.xml");
    Emptied(EveryBut(kSlow));
    Load(saved, "saved-once.xml");
    itest::Notes();
    EXPECT_GE(Monitor(why), 0) << why;
  }
  // A file that vouches for its checksum says nothing of an earlier
  // version where a change ends the trust.
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_GE(PBCORE_MoveSlave(1, 2), 0) << itest::LastErrorText();
  std::string why;
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  EXPECT_EQ(why.find("earlier version"), std::string::npos) << why;
}

// A file the engine did not trust (a revised station file installed beside
// the missing one), saved with no change, writes back the checksum, the
// shares and the source it held, byte for byte; so does one that spells its
// checksum unsigned, which is trusted as written.
TEST_F(ChecksumTrust, ASaveWithNoChangeWritesBackWhatVouchesForTheChecksum) {
  const std::string made = Made(Kind::SingleMaster);
  Downloaded(made);
  const fs::path file = catalog_ / "ZEP0B10.GSD";
  const std::string original = itest::ReadFile(file);
  std::string revised = original;
  revised.replace(revised.find("Ident_Number        = 0x0B10"), 28, "Ident_Number        = 0x0B20");
  itest::WriteFile(file, revised);
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  const std::string saved = Save("not-trusted.xml");
  for (const char* name : {"UINT32ChkSum", "UINT32ChkSumGSDShares", "UINT32ChkSumSource"}) {
    EXPECT_FALSE(FirstElement(made, name).empty()) << name;
    EXPECT_EQ(FirstElement(saved, name), FirstElement(made, name)) << name;
  }
  std::string why;
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << "not trusted: " << why;
  itest::WriteFile(file, original);

  // The checksum spelled unsigned, as a file may hold it, saved once with
  // every file: trusted with the slow station's file missing, and written
  // back as spelled.
  std::string spelled;
  for (int32_t k = 0; spelled.empty() && k < 64; ++k) {
    Made(Kind::SingleMaster);
    ASSERT_EQ(itest::MasterSet(1, PBMASTER_NAME, "Master " + std::to_string(k)), 1);
    const std::string bytes = Save("named.xml");
    const std::string element = FirstElement(bytes, "UINT32ChkSum");
    const std::string value = element.substr(element.find('"') + 1, element.rfind('"') - element.find('"') - 1);
    if (value.front() != '-') continue;
    spelled = bytes;
    spelled.replace(spelled.find(element), element.size(),
                    "<UINT32ChkSum Value=\"" + std::to_string(4294967296LL + std::stoll(value)) + "\"/>");
  }
  ASSERT_FALSE(spelled.empty()) << "a project whose checksum is past 2^31";
  const std::string unsignedElement = FirstElement(spelled, "UINT32ChkSum");
  Downloaded(spelled);
  const std::string once = Save("spelled-once.xml");
  EXPECT_EQ(FirstElement(once, "UINT32ChkSum"), unsignedElement);
  Emptied(EveryBut(kSlow));
  Load(once, "spelled-once.xml");
  itest::Notes();
  EXPECT_GE(Monitor(why), 0) << why;
  const std::string again = Save("spelled-again.xml");
  for (const char* name : {"UINT32ChkSum", "UINT32ChkSumGSDShares", "UINT32ChkSumSource"})
    EXPECT_EQ(FirstElement(again, name), FirstElement(once, name)) << name;
}

// Stations added out of address order: each file's share goes by address,
// on the save and on the load alike, so the trust holds for the project as
// it is and ends for a revised file of any of them.
TEST_F(ChecksumTrust, StationsAddedOutOfAddressOrderAreWeighedByAddress) {
  Start();
  InstallFiles(Every());
  AddMaster(1, 1);
  AddSlave(1, 6, "ZEP0B13.GSD", 1, 1);
  AddSlave(1, 3, "ZEP0B10.GSD");
  AddSlave(1, 5, kSlow);
  AddSlave(1, 4, "ZEP0B11.GSD", 2, 5);
  const std::string made = Save("out-of-order.xml");
  Downloaded(made);
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  std::string why;
  EXPECT_GE(Monitor(why), 0) << why;
  const fs::path file = catalog_ / "ZEP0B13.GSD";
  const std::string original = itest::ReadFile(file);
  std::string revised = original;
  const size_t at = revised.find("Max_Diag_Data_Len");
  ASSERT_NE(at, std::string::npos);
  const size_t end = revised.find('\n', at);
  revised.replace(at, end - at, "Max_Diag_Data_Len   = 33");
  itest::WriteFile(file, revised);
  Emptied(EveryBut(kSlow));
  Load(made);
  itest::Notes();
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  itest::WriteFile(file, original);
}

// A file of an earlier version (no source of its checksum) opened with a
// station's file missing and saved without a change writes back the
// checksum it held, byte for byte: this version does not trust it while the
// file is missing, an earlier one does, and the module may hold it.
TEST_F(ChecksumTrust, ASaveWithNoChangeWritesBackTheChecksumTheFileHeld) {
  const fs::path legacy = fs::path(itest::SourceDir()) / "engine/model/projectfile/tests/legacy";
  // The checksum element of each master system that names `file`.
  const auto checksumsNaming = [](const std::string& bytes, const std::string& file) {
    std::vector<std::string> found;
    for (size_t at = bytes.find("<PROFIBUS"); at != std::string::npos;) {
      const size_t end = bytes.find("</PROFIBUS>", at);
      const std::string master = bytes.substr(at, end - at);
      if (master.find("<GSDFileName Value=\"" + file + "\"/>") != std::string::npos)
        found.push_back(FirstElement(master, "UINT32ChkSum"));
      at = bytes.find("<PROFIBUS", end);
    }
    return found;
  };
  int32_t tried = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(legacy)) {
    if (entry.path().extension() != ".xml") continue;
    const std::string bytes = itest::ReadFile(entry.path());
    if (bytes.find("UINT32ChkSum") == std::string::npos || bytes.find("<Slave>") == std::string::npos) continue;
    // The file of the file's first station stays out of the catalog.
    const std::string station = FirstElement(bytes.substr(bytes.find("<Slave>")), "GSDFileName");
    const std::string missing = station.substr(station.find('"') + 1, station.rfind('"') - station.find('"') - 1);
    const std::vector<std::string> held = checksumsNaming(bytes, missing);
    SCOPED_TRACE(entry.path().filename().string() + ", " + missing + " missing");
    ASSERT_FALSE(held.empty());
    Start();
    InstallFiles(EveryBut(missing));
    Load(bytes);
    itest::Notes();
    const std::string saved = Save("saved.xml");
    EXPECT_EQ(checksumsNaming(saved, missing), held);
    // Saved again once reopened: still the same.
    Emptied(EveryBut(missing));
    Load(saved, "saved.xml");
    itest::Notes();
    EXPECT_EQ(checksumsNaming(Save("again.xml"), missing), held);
    ++tried;
  }
  EXPECT_GT(tried, 10) << "the earlier versions' files";
}

}  // namespace
