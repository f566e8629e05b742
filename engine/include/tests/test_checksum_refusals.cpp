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
#include <string>
#include <vector>

#include "HeldChecksumClient.h"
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
        Emptied(Every());
        Load(earlier, "earlier.xml");
        itest::Notes();
        const std::string saved = Save("saved-once.xml");
        Emptied(EveryBut(absent));
        Load(saved, "saved-once.xml");
        itest::Notes();
        EXPECT_GE(Monitor(answer), 0) << "saved once with every file, monitored with the file missing: " << answer;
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
// demo file: opened with a station's file, the master's or both missing, it
// is not trusted (its checksum was counted of fewer values than this
// version weighs), the refusal says it is of an earlier version, and a save
// with no change writes back its three checksum elements byte for byte,
// under their own names.
TEST_F(ChecksumRefusal, AFileOfTheVersionBeforeIsNotTrustedAndIsWrittenBackAsItWas) {
  const std::string before = itest::ReadFile(fs::path(itest::SourceDir()) / kVersionBefore);
  const std::vector<std::string> elements = {"UINT32ChkSum", "UINT32ChkSumGSDValues", "UINT32ChkSumSource"};
  for (const std::string& name : elements) ASSERT_FALSE(FirstElement(before, name).empty()) << name;
  for (const std::vector<std::string>& missing :
       {std::vector<std::string>{"ZEP0B13.GSD"}, std::vector<std::string>{kMasterFile},
        std::vector<std::string>{kMasterFile, "ZEP0B13.GSD"}}) {
    SCOPED_TRACE(missing.back() + (missing.size() > 1 ? " and the master's file" : "") + " missing");
    Start();
    InstallFiles(EveryBut(missing));
    Load(before, "version_before_demo.xml");
    itest::Notes();
    std::string why;
    EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << "not trusted: " << why;
    EXPECT_EQ(DoubtOfTheFirst(), ChecksumDoubt::EarlierVersion);
    EXPECT_NE(why.find("saved by an earlier version"), std::string::npos) << why;
    for (const std::string& file : missing) EXPECT_NE(why.find(file + " is not installed"), std::string::npos) << why;
    const std::string saved = Save("saved.xml");
    for (const std::string& name : elements) EXPECT_EQ(FirstElement(saved, name), FirstElement(before, name)) << name;
    EXPECT_EQ(FirstElement(saved, "UINT32ChkSumGSDShares"), "");
  }
}

}  // namespace
