// The refusal of monitor mode while a GSD file is missing tells why the
// checksum the project file holds cannot stand in, as the engine knows it,
// names every file it waits for, and a way out that leads where it says:
// one save with every file for a file of an earlier version (monitor mode
// then opens with the file missing), else the file installed (monitor mode
// then opens where the module holds the project, or answers the checksum
// error, which a download mends). A save writes no checksum that the
// records no longer are as read for, and writes back what the file held
// where nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "HeldChecksumClient.h"
#include "RefusalFacts.h"
#include "model/ChecksumWait.h"
#include "model/GsdWaits.h"
#include "state/Engine.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Every;
using itest::Kind;
using itest::kSlow;
using pb::ChecksumDoubt;

constexpr const char* kMasterFile = "ZEPF0A1C.GSD";
// A DP-V1 station of our own (engine/include/tests/data).
constexpr const char* kDpv1 = "TSTDPV1.GSD";
// The program's fixture: the demo project saved by the version before this
// one, with every demo GSD file.
constexpr const char* kVersionBefore = "app/busview/tests/fixtures/version_before_demo.xml";
// A MultiMasterDP bus saved by the version before this one with every file,
// after a download of master system 1 (engine/include/tests/fixtures): that
// version counted the shares of a master system's own files alone.
constexpr const char* kVersionBeforeMulti = "engine/include/tests/fixtures/version_before_multimaster.xml";
// The files of its bus: master system 1's own (the master's, the I/O
// station at 3, the rack at 4), then the stations of master system 2 (the
// slow station at 10, the encoder at 11), whose station delays master
// system 1's token time counts.
const std::vector<std::string> kFilesOfTheMultiBus = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B1F.GSD",
                                                      "ZEP0B13.GSD"};
const std::vector<std::string> kBeyondItsOwnFiles = {"ZEP0B1F.GSD", "ZEP0B13.GSD"};

// The first element named `name` of `bytes`, as written; "" where there is none.
std::string FirstElement(const std::string& bytes, const std::string& name) {
  const size_t at = bytes.find("<" + name + " Value=");
  return at == std::string::npos ? std::string() : bytes.substr(at, bytes.find("/>", at) + 2 - at);
}

// `bytes` with `from` replaced by `to` (once).
std::string Edited(std::string bytes, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size() + (to.empty() ? 2 : 0), to);
  return bytes;
}

// Which of the files the checksum counts are missing.
enum class Missing { Station, Master, Both };

const char* MissingName(Missing missing) {
  switch (missing) {
    case Missing::Station:
      return "the slow station's file missing";
    case Missing::Master:
      return "the master's file missing";
    case Missing::Both:
      return "the master's and the slow station's files missing";
  }
  return "";
}

std::vector<std::string> FilesOf(Missing missing) {
  switch (missing) {
    case Missing::Station:
      return {kSlow};
    case Missing::Master:
      return {kMasterFile};
    case Missing::Both:
      return {kMasterFile, kSlow};
  }
  return {};
}

// What following the way out the refusal names gives monitor mode.
enum class Promise { Monitored, DownloadNeeded };

class ChecksumRefusal : public itest::HeldChecksum {
 protected:
  static std::vector<std::string> EveryBut(const std::vector<std::string>& missing) {
    std::vector<std::string> files;
    for (const std::string& file : Every())
      if (std::find(missing.begin(), missing.end(), file) == missing.end()) files.push_back(file);
    return files;
  }

  // What the engine holds master system 1's checksum as, and why.
  static ChecksumDoubt DoubtOfTheFirst() { return pb::ChecksumDoubtOf(pb::GetEngine(), 0); }

  // Master system 1 waits for `missing`: the refusal names each of them with
  // installing it as the way, and the text stays readable where the program
  // shows it.
  static std::string Refused(const std::vector<std::string>& missing) {
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_EQ(why.find("Checksum error"), std::string::npos) << why;
    EXPECT_LT(why.size(), 1000u) << why;
    for (const std::string& file : missing) {
      const std::string named = file == kMasterFile ? "the master's GSD file " + file + " is not installed: install it"
                                                    : "station 5: GSD file " + file + " is not installed: install it";
      EXPECT_NE(why.find(named), std::string::npos) << named << "\n" << why;
    }
    return why;
  }

  // The MultiMasterDP project of the tables with its drive's module, and a
  // project of master system 16 alone that may share its bus (its own
  // addresses, MultiMasterDP), saved with every file.
  std::string MultiMaster() {
    Made(Kind::MultiMaster);
    EXPECT_GE(PBCORE_SetActiveSlave(2, 41), 0);
    EXPECT_EQ(PBCORE_AddSlaveModule(1, 3), 1) << itest::LastErrorText();
    return Save("multi.xml");
  }
  std::string SixteenAlone() {
    Start();
    InstallFiles(Every());
    AddMaster(16, 60);
    AddSlave(16, 61, "ZEP0B10.GSD");
    EXPECT_EQ(itest::MasterSet(16, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
    return Save("sixteen.xml");
  }

  // The refusal `why` gives an earlier version's checksum as the reason, and
  // its facts hold with `missing` taken away.
  static void RefusedAsEarlierVersion(const std::string& why, const std::vector<std::string>& missing) {
    EXPECT_EQ(DoubtOfTheFirst(), ChecksumDoubt::EarlierVersion);
    EXPECT_NE(why.find("saved by an earlier version"), std::string::npos) << why;
    itest::RefusalFacts facts;
    facts.missing = missing;
    facts.files = Every();
    for (const std::string& fault : itest::RefusalFaults(why, facts)) ADD_FAILURE() << fault << "\n" << why;
  }

  // The way out of an earlier version's checksum: one save with every file
  // installed, then monitored with `missing` taken away again.
  void SavedOnceThenMonitored(const std::string& source, const std::string& name,
                              const std::vector<std::string>& missing) {
    Emptied(Every());
    Load(source, name);
    itest::Notes();
    const std::string saved = Save("saved-once.xml");
    Emptied(EveryBut(missing));
    Load(saved, "saved-once.xml");
    itest::Notes();
    std::string answer;
    EXPECT_GE(Monitor(answer), 0) << "saved once with every file, monitored with the file missing: " << answer;
  }

  // Station 3 deactivated: a change of what the module is sent.
  static void Deactivated() {
    ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
    Buffer off("0");
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_ACTIVATE, PBCORE_PROPERTY_SET, &off.text), 1) << itest::LastErrorText();
  }

  // `file` of the catalog folder with `from` put as `to`; the original back
  // at the end of the scope.
  struct Revised {
    Revised(const fs::path& path, const std::string& from, const std::string& to)
        : path(path), original(itest::ReadFile(path)) {
      std::string revised = original;
      const size_t at = revised.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) revised.replace(at, from.size(), to);
      itest::WriteFile(path, revised);
    }
    ~Revised() { itest::WriteFile(path, original); }
    Revised(const Revised&) = delete;
    Revised& operator=(const Revised&) = delete;
    fs::path path;
    std::string original;
  };
};

// Every reason the engine can hold a checksum without vouching for it, as
// its own states list them, with the slow station's file, the master's or
// both missing: the refusal names every missing file and the reason's way
// out, and following it gives what the text promised.
TEST_F(ChecksumRefusal, EveryReasonNamesEveryMissingFileAndAWayOutThatLeadsThere) {
  const std::string made = Made(Kind::SingleMaster);
  const std::string multi = MultiMaster();
  const std::string sixteen = SixteenAlone();
  for (size_t k = 0; k < pb::kChecksumDoubtCount; ++k) {
    const auto doubt = static_cast<ChecksumDoubt>(k);
    const std::string& project = doubt == ChecksumDoubt::BusOfOtherProjects ? multi : made;
    for (const Missing missing : {Missing::Station, Missing::Master, Missing::Both}) {
      SCOPED_TRACE("reason " + std::to_string(k) + ", " + MissingName(missing));
      const std::vector<std::string> absent = FilesOf(missing);
      Downloaded(project);
      // The project opened with `absent` missing, brought to hold its
      // checksum for `doubt`: the words the refusal says it with, where
      // the way out leads, and the bytes one save with every file makes of
      // (for a file of an earlier version).
      std::string phrase;
      Promise promise = Promise::DownloadNeeded;
      std::string earlier;
      std::optional<Revised> revised;
      const auto bring = [&] {
        Emptied(EveryBut(absent));
        switch (doubt) {
          case ChecksumDoubt::EarlierVersion:
            earlier = Edited(Edited(made, FirstElement(made, "UINT32ChkSumSource"), ""),
                             FirstElement(made, "UINT32ChkSumGSDShares"), "");
            Load(earlier, "earlier.xml");
            phrase = "saved by an earlier version";
            promise = Promise::Monitored;
            break;
          case ChecksumDoubt::NoneHeld: {
            // Changed while the files were missing and saved: the save writes
            // no checksum, and the reopened file holds none.
            Load(made);
            Deactivated();
            const std::string saved = Save("changed.xml");
            EXPECT_EQ(FirstElement(saved, "UINT32ChkSum"), "<UINT32ChkSum Value=\"0\"/>");
            EXPECT_EQ(FirstElement(saved, "UINT32ChkSumSource"), "");
            EXPECT_EQ(FirstElement(saved, "UINT32ChkSumGSDShares"), "");
            Emptied(EveryBut(absent));
            Load(saved, "changed.xml");
            phrase = "holds no configuration checksum";
            break;
          }
          case ChecksumDoubt::NotAsSaved:
            Load(Edited(made, "<Address Value=\"3\"/>", "<Address Value=\"9\"/>"), "edited.xml");
            phrase = "is not as the save that counted its checksum wrote it";
            break;
          case ChecksumDoubt::RevisedGsdFile:
            if (!revised)
              revised.emplace(catalog_ / "ZEP0B10.GSD", "Ident_Number        = 0x0B10", "Ident_Number        = 0x0B20");
            Emptied(EveryBut(absent));
            Load(made);
            phrase = "GSD file ZEP0B10.GSD gives what a download sends other values than the checksum was counted with";
            break;
          case ChecksumDoubt::ChangedSince:
            Load(made);
            Deactivated();
            phrase = "The project was changed while a GSD file it names was missing";
            break;
          case ChecksumDoubt::BusOfOtherProjects:
            Load(sixteen, "sixteen.xml");
            Load(multi, "multi.xml");
            phrase = "loaded beside master systems it did not hold";
            break;
          default:
            FAIL() << "no case of the table brings the engine to hold its checksum for reason " << k;
        }
        itest::Notes();
      };
      bring();
      ASSERT_EQ(DoubtOfTheFirst(), doubt) << "the case brings the reason it stands for";
      const std::string why = Refused(absent);
      EXPECT_NE(why.find(phrase), std::string::npos) << phrase << "\n" << why;

      // Saved with nothing of its records changed (monitor mode's refusal
      // took the module's path) and reopened, the project is refused for the
      // same reason where the save wrote the checksum back as read; where it
      // wrote none, the reopened file holds none.
      const bool asRead = pb::HeldChecksumAsRead(pb::GetEngine(), 0);
      const std::string saved = Save("saved-as-it-is.xml");
      EXPECT_EQ(FirstElement(saved, "UINT32ChkSum") == "<UINT32ChkSum Value=\"0\"/>",
                !asRead || doubt == ChecksumDoubt::NoneHeld);
      Emptied(EveryBut(absent));
      Load(saved, "saved-as-it-is.xml");
      itest::Notes();
      EXPECT_EQ(DoubtOfTheFirst(), asRead ? doubt : ChecksumDoubt::NoneHeld) << "saved and reopened";
      Refused(absent);
      bring();

      // The way out.
      std::string answer;
      if (promise == Promise::Monitored) {
        SavedOnceThenMonitored(earlier, "earlier.xml", absent);
        continue;
      }
      InstallFiles(absent);
      itest::Notes();
      EXPECT_EQ(Monitor(answer), PBCORE_ERR_CHECKSUM) << "every file installed: " << answer;
      DownloadOf(1);
      EXPECT_GE(Monitor(answer), 0) << "downloaded: " << answer;
    }
  }
}

// The records changed by the catalog step, on the load road and the install
// road: a revised master's file whose ident, addressing mode or byte order
// the master takes from it, a DP-V1 station's file that no longer supports
// the check mode its switch holds. The checksum the file held is no longer
// the records', and a save writes none and nothing with it. Reopened, the
// refusal says the file holds none, never an earlier version; installed,
// the file tells that the module needs a download.
TEST_F(ChecksumRefusal, ASaveAfterTheCatalogStepChangedTheRecordsWritesNoChecksum) {
  const auto withDpv1 = [this] {
    fs::copy_file(fs::path(itest::SourceDir()) / "engine/include/tests/data" / kDpv1, catalog_ / kDpv1,
                  fs::copy_options::overwrite_existing);
  };
  std::vector<std::string> all = Every();
  all.emplace_back(kDpv1);
  const std::string made = Made(Kind::SingleMaster);
  Start();
  withDpv1();
  InstallFiles(all);
  AddMaster(1, 1);
  AddSlave(1, 3, kDpv1);
  AddSlave(1, 5, kSlow);
  const std::string dpv1 = Save("dpv1.xml");
  struct Revision {
    const char* file;
    const char* from;
    const char* to;
  };
  for (const Revision& revision :
       {Revision{kMasterFile, "Ident_Number        = 0x0A1C", "Ident_Number        = 0x0A2C"},
        Revision{kMasterFile, "Adressing_Mode      = 0", "Adressing_Mode      = 1"},
        Revision{kMasterFile, "Adressing_Format    = 0", "Adressing_Format    = 1"},
        Revision{kDpv1, "Check_Cfg_Mode      = 1", "Check_Cfg_Mode      = 0"}}) {
    const bool station = std::string(revision.file) == kDpv1;
    const std::string& project = station ? dpv1 : made;
    const std::vector<std::string> others = EveryBut(std::vector<std::string>{kSlow});
    std::vector<std::string> installedFiles = others;
    if (station) installedFiles.emplace_back(kDpv1);
    for (const bool installed : {false, true}) {
      SCOPED_TRACE(std::string(revision.file) + ": " + revision.to +
                   (installed ? ", installed over its entry after the load" : ", at the load"));
      Start();
      withDpv1();
      InstallFiles(all);
      Load(project);
      itest::Notes();
      DownloadOf(1);
      std::optional<Revised> file;
      if (!installed) file.emplace(catalog_ / revision.file, revision.from, revision.to);
      Emptied(installedFiles);
      Load(project);
      if (installed) {
        file.emplace(catalog_ / revision.file, revision.from, revision.to);
        InstallFiles({revision.file});
      }
      itest::Notes();
      EXPECT_EQ(DoubtOfTheFirst(), ChecksumDoubt::RevisedGsdFile);
      // The addressing mode reaches the stations' records too.
      std::string why = Refused({kSlow});
      EXPECT_NE(why.find(" what a download sends other values than the checksum was counted with"), std::string::npos)
          << why;
      EXPECT_NE(why.find(revision.file, why.find("install it. ")), std::string::npos) << why;
      const std::string saved = Save("saved.xml");
      EXPECT_EQ(FirstElement(saved, "UINT32ChkSum"), "<UINT32ChkSum Value=\"0\"/>");
      for (const char* name : {"UINT32ChkSumGSDShares", "UINT32ChkSumGSDValues", "UINT32ChkSumSource"})
        EXPECT_EQ(FirstElement(saved, name), "") << name;
      Emptied(installedFiles);
      Load(saved, "saved.xml");
      itest::Notes();
      why = Refused({kSlow});
      EXPECT_NE(why.find("holds no configuration checksum"), std::string::npos) << why;
      EXPECT_EQ(why.find("earlier version"), std::string::npos) << why;
      InstallFiles({kSlow});
      itest::Notes();
      EXPECT_EQ(Monitor(why), PBCORE_ERR_CHECKSUM) << why;
    }
  }
}

// The program's fixture, saved by the version before this one with every
// demo file: opened with each station's file, the master's or both missing, it
// is not trusted (its checksum was counted of fewer values than this
// version weighs), the refusal says it is of an earlier version (each
// missing file named once, nothing said changed or revised), and a save
// with no change writes back its three checksum elements byte for byte,
// under their own names.
TEST_F(ChecksumRefusal, AFileOfTheVersionBeforeIsNotTrustedAndIsWrittenBackAsItWas) {
  const std::string before = itest::ReadFile(fs::path(itest::SourceDir()) / kVersionBefore);
  const std::vector<std::string> elements = {"UINT32ChkSum", "UINT32ChkSumGSDValues", "UINT32ChkSumSource"};
  for (const std::string& name : elements) ASSERT_FALSE(FirstElement(before, name).empty()) << name;
  for (const std::vector<std::string>& missing :
       {std::vector<std::string>{"ZEP0B13.GSD"}, std::vector<std::string>{kMasterFile},
        std::vector<std::string>{kMasterFile, "ZEP0B13.GSD"}, std::vector<std::string>{"ZEP0B10.GSD"},
        std::vector<std::string>{"ZEP0B12.GSD"}}) {
    SCOPED_TRACE(missing.back() + (missing.size() > 1 ? " and the master's file" : "") + " missing");
    Start();
    InstallFiles(EveryBut(missing));
    Load(before, "version_before_demo.xml");
    itest::Notes();
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << "not trusted: " << why;
    RefusedAsEarlierVersion(why, missing);
    const std::string saved = Save("saved.xml");
    for (const std::string& name : elements) EXPECT_EQ(FirstElement(saved, name), FirstElement(before, name)) << name;
    EXPECT_EQ(FirstElement(saved, "UINT32ChkSumGSDShares"), "");
  }
}

// The MultiMasterDP fixture of the version before, its master system 1
// downloaded, opened with the files of its bus taken away: each in turn,
// and the stations' files of the other master system together. Its shares
// are its own files' alone; this version counts the other master system's
// stations too. Where every file beyond its own is missing, nothing the
// checksum was not counted with reaches the module, and monitor mode opens
// as it did in that version. Otherwise the refusal names each missing file
// once and gives the earlier version's reason (never a revised file: none
// was), and its way out, followed (one save with every file installed),
// opens monitor mode with the same files missing.
TEST_F(ChecksumRefusal, AMultiMasterFileOfTheVersionBeforeIsTrustedAsFarAsItsSharesGo) {
  const std::string before = itest::ReadFile(fs::path(itest::SourceDir()) / kVersionBeforeMulti);
  ASSERT_FALSE(FirstElement(before, "UINT32ChkSumGSDShares").empty());
  ASSERT_EQ(FirstElement(before, "UINT32ChkSumGSDValues"), "");
  std::vector<std::vector<std::string>> takenAway;
  for (const std::string& file : kFilesOfTheMultiBus) takenAway.push_back({file});
  takenAway.push_back(kBeyondItsOwnFiles);
  for (const std::vector<std::string>& missing : takenAway) {
    const bool beyondAllMissing = std::all_of(kBeyondItsOwnFiles.begin(), kBeyondItsOwnFiles.end(), [&](const auto& f) {
      return std::find(missing.begin(), missing.end(), f) != missing.end();
    });
    std::string named;
    for (const std::string& file : missing) named += file + " ";
    SCOPED_TRACE(named + "missing");
    // The module holds what the version before downloaded: the checksum the
    // file holds is the one this version counts of it with every file.
    Start();
    InstallFiles(Every());
    Load(before, "version_before_multimaster.xml");
    itest::Notes();
    DownloadOf(1);
    std::string why;
    ASSERT_GE(Monitor(why), 0) << why;
    EXPECT_EQ(FirstElement(Save("with-every-file.xml"), "UINT32ChkSum"), FirstElement(before, "UINT32ChkSum"));

    Emptied(EveryBut(missing));
    Load(before, "version_before_multimaster.xml");
    itest::Notes();
    const int32_t answer = Monitor(why);
    if (beyondAllMissing) {
      EXPECT_GE(answer, 0) << "every file beyond its own shares is missing: " << why;
      continue;
    }
    EXPECT_EQ(answer, PBCORE_ERR_GENERAL) << why;
    RefusedAsEarlierVersion(why, missing);
    // The way out: one save with every file installed.
    SavedOnceThenMonitored(before, "version_before_multimaster.xml", missing);
  }
}

// A MultiMasterDP bus of three master systems (1: the I/O station at 3,
// the rack at 4; 2: the drive at 20; 3: the slow station at 30, the DP-V1
// station at 31), master system 1 downloaded and saved with every file,
// opened with the rack's file missing. A station file of another master
// system revised (the drive's, every MaxTsdr 100 more: its station delay
// reaches master system 1's token time), or the master's (its addressing
// mode, which reaches the stations' records too): the refusal names the
// revised file, and no other.
TEST_F(ChecksumRefusal, TheRevisedFilesNamedAreThoseThatGiveAnotherShare) {
  Start();
  fs::copy_file(fs::path(itest::SourceDir()) / "engine/include/tests/data" / kDpv1, catalog_ / kDpv1);
  std::vector<std::string> all = Every();
  all.emplace_back(kDpv1);
  InstallFiles(all);
  AddMaster(1, 1);
  AddSlave(1, 3, "ZEP0B10.GSD");
  AddSlave(1, 4, "ZEP0B11.GSD", 2, 5);
  AddMaster(2, 2);
  AddSlave(2, 20, "ZEP0B12.GSD", 1, 3);
  AddMaster(3, 6);
  AddSlave(3, 30, kSlow);
  AddSlave(3, 31, kDpv1);
  ASSERT_EQ(itest::MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  const std::string made = Save("three.xml");
  Load(made);
  itest::Notes();
  DownloadOf(1);

  // The drive's file with each MaxTsdr 100 more.
  const std::string drive = itest::ReadFile(catalog_ / "ZEP0B12.GSD");
  std::string slower;
  {
    std::smatch m;
    std::string rest = drive;
    const std::regex maxTsdr(R"((MaxTsdr_[0-9.]+M?\s*=\s*)(\d+))");
    while (std::regex_search(rest, m, maxTsdr)) {
      slower += m.prefix().str() + m[1].str() + std::to_string(std::stoi(m[2].str()) + 100);
      rest = m.suffix().str();
    }
    slower += rest;
  }
  ASSERT_NE(slower, drive);
  struct Case {
    const char* file;
    std::string from;
    std::string to;
  };
  const std::string rack = "ZEP0B11.GSD";
  for (const Case& revision :
       {Case{"ZEP0B12.GSD", drive, slower}, Case{kMasterFile, "Adressing_Mode      = 0", "Adressing_Mode      = 1"}}) {
    SCOPED_TRACE(std::string(revision.file) + " revised");
    Revised file(catalog_ / revision.file, revision.from, revision.to);
    Emptied(all);
    Load(made);
    itest::Notes();
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_CHECKSUM) << "with every file: " << why;
    std::vector<std::string> installed;
    for (const std::string& f : all)
      if (f != rack) installed.push_back(f);
    Emptied(installed);
    Load(made);
    itest::Notes();
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find(std::string("GSD file ") + revision.file + " gives what a download sends other values"),
              std::string::npos)
        << why;
    itest::RefusalFacts facts;
    facts.revised = {revision.file};
    facts.missing = {rack};
    facts.files = all;
    for (const std::string& fault : itest::RefusalFaults(why, facts)) ADD_FAILURE() << fault << "\n" << why;
  }
}

// A reason is never a default. An earlier version's file whose station 20
// holds more configuration bytes than its record has room for (opened
// marked): nothing changed since the load, the refusal gives the mark that
// stops the download and the file's own reason, never a change. A
// MultiMasterDP project loaded before another project of that profile (which
// joins its bus): the refusal says it was loaded beside master systems it
// did not hold, as the other order does, never a change.
TEST_F(ChecksumRefusal, NoChangeIsSaidWhereNoneWasMade) {
  const std::string multi = MultiMaster();
  const std::string sixteen = SixteenAlone();
  Start();
  InstallFiles(Every());
  AddMaster(1, 1);
  AddSlave(1, 5, kSlow);
  AddSlave(1, 20, "ZEP0B11.GSD", 2, 5);
  const std::string made = Save("crowded.xml");
  // Station 20's module with 246 configuration bytes, and the checksum's
  // source and shares taken out, as an earlier version wrote the file.
  const size_t station = made.find("<Address Value=\"20\"/>");
  ASSERT_NE(station, std::string::npos);
  const size_t cfg = made.find("<CfgData Value=\"", station);
  ASSERT_NE(cfg, std::string::npos);
  const size_t valueAt = cfg + std::string("<CfgData Value=\"").size();
  std::string crowded = made;
  std::string bytes;
  for (int i = 0; i < 246; ++i) bytes += std::string(i == 0 ? "" : " ") + "0x00";
  crowded.replace(valueAt, made.find('"', valueAt) - valueAt, bytes);
  crowded = Edited(Edited(crowded, FirstElement(crowded, "UINT32ChkSumSource"), ""),
                   FirstElement(crowded, "UINT32ChkSumGSDShares"), "");
  Emptied(EveryBut(std::vector<std::string>{kSlow}));
  Load(crowded, "crowded.xml");
  itest::Notes();
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  std::string why;
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  itest::RefusalFacts facts;
  facts.missing = {kSlow};
  facts.files = Every();
  for (const std::string& fault : itest::RefusalFaults(why, facts)) ADD_FAILURE() << fault << "\n" << why;
  EXPECT_NE(why.find("saved by an earlier version"), std::string::npos) << why;
  // The marks of station 20 that stop its download, as the download says them.
  std::string downloadWhy;
  {
    Emptied(Every());
    Load(crowded, "crowded.xml");
    itest::Notes();
    Buffer version("3.1.0");
    ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0) << itest::LastErrorText();
    EXPECT_LT(PBCORE_CfgDownload(1), 0);
    downloadWhy = itest::LastErrorText();
    PBCORE_EndInit();
  }
  EXPECT_NE(why.find("What a download sends cannot be built ("), std::string::npos) << why;
  size_t marks = 0;
  for (size_t at = downloadWhy.find("\nstation 20: "); at != std::string::npos;
       at = downloadWhy.find("\nstation 20: ", at + 1)) {
    const std::string mark = downloadWhy.substr(at + 1, downloadWhy.find('\n', at + 1) - at - 1);
    EXPECT_NE(why.find(mark), std::string::npos) << mark << "\n" << why;
    ++marks;
  }
  EXPECT_GT(marks, 0u) << downloadWhy;

  for (const bool multiFirst : {true, false}) {
    SCOPED_TRACE(multiFirst ? "the MultiMasterDP project loaded first" : "the MultiMasterDP project loaded last");
    Emptied(EveryBut(std::vector<std::string>{kSlow}));
    Load(multiFirst ? multi : sixteen, multiFirst ? "multi.xml" : "sixteen.xml");
    Load(multiFirst ? sixteen : multi, multiFirst ? "sixteen.xml" : "multi.xml");
    itest::Notes();
    EXPECT_EQ(DoubtOfTheFirst(), ChecksumDoubt::BusOfOtherProjects);
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
    EXPECT_NE(why.find("loaded beside master systems it did not hold"), std::string::npos) << why;
    facts.files = Every();
    for (const std::string& fault : itest::RefusalFaults(why, facts)) ADD_FAILURE() << fault << "\n" << why;
  }
}

}  // namespace
