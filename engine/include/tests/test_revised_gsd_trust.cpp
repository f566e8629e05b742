// Every number and text a GSD file gives, revised: the checksum a project
// file holds while another station's file is missing is trusted only where
// the module holds what a download with every file would send, and alike on
// every road the revised file comes by. The revisions are made from the files
// themselves, one for each numeric keyword and each text of a station's file
// and of the master's, so that a value the trust leaves out is found
// whoever reads it. The table runs over one master system, and over a
// MultiMasterDP bus whose token time counts the stations of the other master
// system, the missing file's among them. Every refusal is read against the
// facts (RefusalFacts.h): nothing is changed after a load, the revised file
// is installed on every road, and it gives another share exactly where the
// records it gives, built with every file, differ from the original's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HeldChecksumClient.h"
#include "RefusalFacts.h"
#include "model/ConfigDatabase.h"
#include "state/Engine.h"

namespace {

namespace fs = std::filesystem;
using itest::Every;
using itest::EveryBut;
using itest::kSlow;

constexpr const char* kDpv1File = "TSTDPV1.GSD";
constexpr const char* kMasterFile = "ZEPF0A1C.GSD";

// One numeric keyword of a file revised: 0 and 1 swapped, any other number
// one more, spelled as the file spells it.
struct Revision {
  std::string file;
  std::string keyword;
  std::string line;
  std::string revisedLine;
  std::string Name() const { return file + ": " + line + " -> " + revisedLine; }
};

std::vector<Revision> RevisionsOf(const std::string& file, const std::string& text) {
  static const std::regex numeric(
      R"(^(\s*)([A-Za-z0-9_.]+(?:\(\d+\))?)(\s*=\s*)(0[xX][0-9A-Fa-f]+|\d+)(\s*(?:;.*)?)$)");
  static const std::regex quoted(R"re(^(\s*)([A-Za-z0-9_.]+(?:\(\d+\))?)(\s*=\s*)"([^"]*)"(\s*(?:;.*)?)$)re");
  std::vector<Revision> revisions;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    std::string spelled;
    if (std::regex_match(line, m, quoted)) {
      // A text one character longer, as a maker's next edition names it.
      spelled = "\"" + std::string(m[4]) + "2\"";
    } else if (std::regex_match(line, m, numeric)) {
      const std::string number = m[4];
      const bool hex = number.size() > 2 && (number[1] == 'x' || number[1] == 'X');
      const unsigned long value = std::stoul(hex ? number.substr(2) : number, nullptr, hex ? 16 : 10);
      const unsigned long revised = value == 0 ? 1 : value == 1 ? 0 : value + 1;
      if (hex) {
        std::ostringstream out;
        out << std::uppercase << std::hex << revised;
        spelled = number.substr(0, 2) +
                  std::string(number.size() > out.str().size() + 2 ? number.size() - 2 - out.str().size() : 0, '0') +
                  out.str();
      } else {
        spelled = std::to_string(revised);
      }
    } else {
      continue;
    }
    revisions.push_back(
        {file, m[2], line, std::string(m[1]) + std::string(m[2]) + std::string(m[3]) + spelled + std::string(m[5])});
  }
  return revisions;
}

// How the master system asked meets the revised file while the slow
// station's file is missing.
enum class Meeting { Load, Install, SavedAndReopened, InstalledSavedAndReopened };

const char* MeetingName(Meeting road) {
  switch (road) {
    case Meeting::Load:
      return "the load road (revised before the load)";
    case Meeting::Install:
      return "the install road (installed over its entry with the project open)";
    case Meeting::SavedAndReopened:
      return "the load road's save, reopened";
    case Meeting::InstalledSavedAndReopened:
      return "the install road's save, reopened";
  }
  return "";
}

// What the table found over one project.
struct Found {
  int32_t tried = 0;
  int32_t reachTheModule = 0;
  std::vector<std::string> wrongOpens;
  std::vector<std::string> lostWithoutNeed;
  std::vector<std::string> roadsDisagree;
  // Refusals that give a reason that is not so.
  std::vector<std::string> falseReasons;
};

std::string Lines(const std::vector<std::string>& cells) {
  std::string lines;
  for (const std::string& cell : cells) lines += "\n  " + cell;
  return lines;
}

class RevisedGsdTrust : public itest::HeldChecksum {
 protected:
  static std::vector<std::string> Files() {
    std::vector<std::string> files = Every();
    files.emplace_back(kDpv1File);
    return files;
  }
  static std::vector<std::string> FilesBut(const std::string& missing) {
    std::vector<std::string> files;
    for (const std::string& file : Files())
      if (file != missing) files.push_back(file);
    return files;
  }

  void StartWithDpv1File() {
    Start();
    fs::copy_file(fs::path(itest::SourceDir()) / "engine/include/tests/data" / kDpv1File, catalog_ / kDpv1File,
                  fs::copy_options::overwrite_existing);
    InstallFiles(Files());
    for (const std::string& file : Files()) installed_[file] = 0;
  }

  // The project made with every file, saved, and master system `pbNo`
  // downloaded.
  std::string SavedAndDownloaded(int32_t pbNo) {
    const std::string made = Save("made.xml");
    Load(made);
    itest::Notes();
    DownloadOf(pbNo);
    return made;
  }

  // `text` written into the catalog folder as `file`.
  void Write(const std::string& file, const std::string& text) {
    itest::WriteFile(catalog_ / file, text);
    ++edition_[file];
  }

  // No project, and the catalog holding `files` as the folder holds them:
  // false where one is refused (a revision its installation check
  // refuses). A file installed as the folder holds it stays installed.
  bool EmptiedWith(const std::vector<std::string>& files) {
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) PBCORE_RemMaster(pbNo);
    for (auto it = installed_.begin(); it != installed_.end();) {
      if (std::find(files.begin(), files.end(), it->first) != files.end() && it->second == edition_[it->first]) {
        ++it;
        continue;
      }
      itest::Buffer name(it->first);
      EXPECT_EQ(PBCORE_DeInstall(&name.text), 1) << it->first << ": " << itest::LastErrorText();
      it = installed_.erase(it);
    }
    bool all = true;
    for (const std::string& file : files)
      if (!installed_.contains(file)) all = InstallIfItInstalls(file) && all;
    itest::Notes();
    return all;
  }
  // Installed over its entry where it has one.
  bool InstallIfItInstalls(const std::string& file) {
    installed_.erase(file);
    itest::Buffer path((catalog_ / file).string());
    const int32_t result = PBCORE_Install(&path.text);
    if (result == 1) {
      installed_[file] = edition_[file];
    } else if (result > 1) {
      itest::Buffer name(file);
      PBCORE_DeInstall(&name.text);  // installed with a warning: taken out again
    }
    return result == 1;
  }

  // Each revision of the files `revised` tried on `made` (master system
  // `pbNo` downloaded): with every file installed, whether the module holds
  // what a download sends; then, with the slow station's file missing, on
  // every road, whether monitor mode enters.
  Found EveryRevision(const std::string& made, int32_t pbNo, const std::vector<std::string>& revised) {
    // What each file gives the records of master system `pbNo` with every
    // file as the folder first holds them.
    const auto shares = [pbNo] {
      const std::optional<pb::DownloadDatabase> records =
          pb::BuildRecordsStandIn(pb::GetEngine(), static_cast<size_t>(pbNo - 1));
      EXPECT_TRUE(records.has_value()) << itest::LastErrorText();
      return records ? records->fileShares : std::vector<std::optional<uint32_t>>{};
    };
    EXPECT_TRUE(EmptiedWith(Files()));
    Load(made);
    itest::Notes();
    const std::vector<std::optional<uint32_t>> originalShares = shares();
    std::vector<Revision> revisions;
    for (const std::string& file : revised) {
      const std::vector<Revision> of = RevisionsOf(file, itest::ReadFile(catalog_ / file));
      EXPECT_GT(of.size(), 30u) << "the keywords of " << file;
      revisions.insert(revisions.end(), of.begin(), of.end());
    }
    Found found;
    for (const Revision& revision : revisions) {
      SCOPED_TRACE(revision.Name());
      const std::string original = itest::ReadFile(catalog_ / revision.file);
      std::string revisedText = original;
      const size_t at = revisedText.find(revision.line);
      EXPECT_NE(at, std::string::npos);
      if (at == std::string::npos) continue;
      revisedText.replace(at, revision.line.size(), revision.revisedLine);

      // With every file: does the module hold what a download sends?
      Write(revision.file, revisedText);
      if (!EmptiedWith(Files())) {
        Write(revision.file, original);
        continue;  // a revision the installation refuses reaches no project
      }
      Load(made);
      itest::Notes();
      std::string why;
      const int32_t withEveryFile = Monitor(why, pbNo);
      const bool holds = withEveryFile >= 0;
      itest::RefusalFacts facts;
      facts.files = Files();
      facts.missing = {kSlow};
      if (shares() != originalShares) facts.revised = {revision.file};
      if (!holds) {
        ++found.reachTheModule;
        EXPECT_EQ(withEveryFile, -12) << "with every file the checksums are compared: " << why;
      }
      ++found.tried;

      std::optional<bool> enteredBefore;
      const auto ask = [&](Meeting road) {
        itest::Notes();
        const bool entered = Monitor(why, pbNo) >= 0;
        const std::string cell = revision.Name() + ", " + MeetingName(road);
        if (entered && !holds) found.wrongOpens.push_back(cell);
        if (!entered && holds) found.lostWithoutNeed.push_back(cell + ": " + why);
        if (!entered) {
          EXPECT_NE(why.find(kSlow), std::string::npos) << cell << ": a refusal names the missing file: " << why;
          for (const std::string& fault : itest::RefusalFaults(why, facts))
            found.falseReasons.push_back(cell + ": " + fault + "\n    " + why);
        }
        if (enteredBefore && *enteredBefore != entered) found.roadsDisagree.push_back(cell);
        enteredBefore = entered;
      };
      // Each road's save goes on from the road, whose answer is asked
      // before: asking changes nothing.
      for (const Meeting road : {Meeting::Load, Meeting::Install}) {
        const bool installed = road == Meeting::Install;
        if (installed) Write(revision.file, original);
        EXPECT_TRUE(EmptiedWith(FilesBut(kSlow)));
        Load(made);
        if (installed) {
          Write(revision.file, revisedText);
          EXPECT_TRUE(InstallIfItInstalls(revision.file));
        }
        ask(road);
        const std::string saved = Save("saved.xml");
        EXPECT_TRUE(EmptiedWith(FilesBut(kSlow)));
        Load(saved, "reopened.xml");
        ask(installed ? Meeting::InstalledSavedAndReopened : Meeting::SavedAndReopened);
      }
      Write(revision.file, original);
    }
    return found;
  }

 private:
  // The edition of each file the test wrote into the catalog folder, and the
  // edition of each installed file as it was installed.
  std::map<std::string, int32_t> edition_;
  std::map<std::string, int32_t> installed_;
};

// For every numeric keyword and text of the DP-V1 station's file and of the
// master's file, revised: with the slow station's file missing, on every
// road, monitor mode enters only where it enters with every file installed
// (the module holds what a download would send), and every road answers
// alike. Where it is refused although the module holds the project, the
// trust is lost without need: that count is held.
TEST_F(RevisedGsdTrust, MonitorModeEntersOnlyWhereTheModuleHoldsWhatADownloadSends) {
  // Master system 1: the DP-V1 station at 3, the I/O station at 4 and the
  // slow station at 5.
  StartWithDpv1File();
  AddMaster(1, 1);
  AddSlave(1, 3, kDpv1File);
  AddSlave(1, 4, "ZEP0B10.GSD");
  AddSlave(1, 5, kSlow);
  const Found found = EveryRevision(SavedAndDownloaded(1), 1, {kDpv1File, kMasterFile});

  EXPECT_GT(found.tried, 100);
  EXPECT_GT(found.reachTheModule, 5) << "revisions that change what a download sends";
  EXPECT_TRUE(found.wrongOpens.empty()) << "monitor mode entered where the module does not hold the project:"
                                        << Lines(found.wrongOpens);
  EXPECT_TRUE(found.roadsDisagree.empty())
      << "a road answered otherwise than the one before it:" << Lines(found.roadsDisagree);
  // The trust lost where the module holds the project: a station's delay
  // and slave interval are counted with every other station's, the missing
  // file's among them, so a change of them cannot be weighed while it is
  // missing (the delay at the master's rate and the interval, each on the
  // four roads). Nothing else may be lost.
  EXPECT_LE(found.lostWithoutNeed.size(), 8u) << "the trust lost without need:" << Lines(found.lostWithoutNeed);
  EXPECT_TRUE(found.falseReasons.empty()) << "a refusal's reason that is not so:" << Lines(found.falseReasons);
}

// The same on a MultiMasterDP bus, asked of master system 2 while the slow
// station of master system 1 has no file: master system 2's token time
// counts how long master system 1 holds the token, so the files of master
// system 1's stations reach its module as its own stations' files do. The
// I/O station's file is revised in master system 1 (the token time counts
// its station delay), the drive's in master system 2 (its station delay and
// its slave interval, the largest of master system 2, reach the module, and
// the missing file counts in neither). Master system 1 holds its stations
// out of address order (the slow station at 5 before the I/O station at 4):
// their shares go by address, as a save and a load keep them.
TEST_F(RevisedGsdTrust, OnAMultiMasterBusTheOtherMasterSystemsFilesCountToo) {
  StartWithDpv1File();
  AddMaster(1, 1);
  AddSlave(1, 5, kSlow);
  AddSlave(1, 4, "ZEP0B10.GSD");
  AddMaster(2, 2);
  AddSlave(2, 7, "ZEP0B12.GSD", 1, 3);
  ASSERT_EQ(itest::MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  ASSERT_EQ(itest::MasterGet(2, PBMASTER_PROFILE), "2") << "the bus's profile is one value";
  const Found found = EveryRevision(SavedAndDownloaded(2), 2, {"ZEP0B10.GSD", "ZEP0B12.GSD"});

  EXPECT_GT(found.tried, 80);
  EXPECT_GT(found.reachTheModule, 5) << "revisions that change what a download sends";
  EXPECT_TRUE(found.wrongOpens.empty()) << "monitor mode entered where the module does not hold the project:"
                                        << Lines(found.wrongOpens);
  EXPECT_TRUE(found.roadsDisagree.empty())
      << "a road answered otherwise than the one before it:" << Lines(found.roadsDisagree);
  // The missing file counts in master system 2's token time by its station
  // delay alone: nothing it holds rules what a revision changes.
  EXPECT_TRUE(found.lostWithoutNeed.empty()) << "the trust lost without need:" << Lines(found.lostWithoutNeed);
  EXPECT_TRUE(found.falseReasons.empty()) << "a refusal's reason that is not so:" << Lines(found.falseReasons);
}

}  // namespace
