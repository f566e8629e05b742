// Every number a GSD file gives, revised: the checksum a project file holds
// while another station's file is missing is trusted only where the module
// holds what a download with every file would send. The revisions are made
// from the files themselves, one for each numeric keyword of a DP-V1
// station's file and of the master's, so that a value the trust leaves out is
// found whoever reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HeldChecksumClient.h"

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
  std::vector<Revision> revisions;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (!std::regex_match(line, m, numeric)) continue;
    const std::string number = m[4];
    const bool hex = number.size() > 2 && (number[1] == 'x' || number[1] == 'X');
    const unsigned long value = std::stoul(hex ? number.substr(2) : number, nullptr, hex ? 16 : 10);
    const unsigned long revised = value == 0 ? 1 : value == 1 ? 0 : value + 1;
    std::string spelled;
    if (hex) {
      std::ostringstream out;
      out << std::uppercase << std::hex << revised;
      spelled = number.substr(0, 2) +
                std::string(number.size() > out.str().size() + 2 ? number.size() - 2 - out.str().size() : 0, '0') +
                out.str();
    } else {
      spelled = std::to_string(revised);
    }
    revisions.push_back(
        {file, m[2], line, std::string(m[1]) + std::string(m[2]) + std::string(m[3]) + spelled + std::string(m[5])});
  }
  return revisions;
}

// How master system 1 meets the revised file while the slow station's file
// is missing.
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
  }

  // Master system 1: the DP-V1 station at 3, the I/O station at 4 and the
  // slow station at 5, saved with every file and downloaded.
  std::string MadeAndDownloaded() {
    StartWithDpv1File();
    InstallFiles(Files());
    AddMaster(1, 1);
    AddSlave(1, 3, kDpv1File);
    AddSlave(1, 4, "ZEP0B10.GSD");
    AddSlave(1, 5, kSlow);
    const std::string made = Save("made.xml");
    Load(made);
    itest::Notes();
    DownloadOf(1);
    return made;
  }

  // No project, and `files` installed where each installs: false where one
  // is refused (a revision its installation check refuses).
  bool EmptiedWith(const std::vector<std::string>& files) {
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) PBCORE_RemMaster(pbNo);
    EXPECT_EQ(PBCORE_DeInstallAll(), 1);
    bool all = true;
    for (const std::string& file : files) all = InstallIfItInstalls(file) && all;
    itest::Notes();
    return all;
  }
  bool InstallIfItInstalls(const std::string& file) {
    itest::Buffer path((catalog_ / file).string());
    return PBCORE_Install(&path.text) == 1;
  }

  // Monitor mode's answer for master system 1: entered, or why not.
  static bool Enters(std::string& why) { return Monitor(why) >= 0; }
};

// For every numeric keyword of the DP-V1 station's file and of the master's
// file, revised: with the slow station's file missing, on every road, monitor
// mode enters only where it enters with every file installed (the module
// holds what a download would send). Where it is refused although the module
// holds the project, the trust is lost without need: that count is held.
TEST_F(RevisedGsdTrust, MonitorModeEntersOnlyWhereTheModuleHoldsWhatADownloadSends) {
  const std::string made = MadeAndDownloaded();
  std::vector<Revision> revisions;
  for (const char* file : {kDpv1File, kMasterFile}) {
    const std::vector<Revision> of = RevisionsOf(file, itest::ReadFile(catalog_ / file));
    revisions.insert(revisions.end(), of.begin(), of.end());
  }
  ASSERT_GT(revisions.size(), 80u) << "the numeric keywords of both files";

  int32_t tried = 0;
  int32_t reachTheModule = 0;
  std::vector<std::string> lostWithoutNeed;
  std::vector<std::string> wrongOpens;
  for (const Revision& revision : revisions) {
    SCOPED_TRACE(revision.Name());
    const fs::path file = catalog_ / revision.file;
    const std::string original = itest::ReadFile(file);
    std::string revised = original;
    const size_t at = revised.find(revision.line);
    ASSERT_NE(at, std::string::npos);
    revised.replace(at, revision.line.size(), revision.revisedLine);

    // With every file: does the module hold what a download sends?
    itest::WriteFile(file, revised);
    if (!EmptiedWith(Files())) {
      itest::WriteFile(file, original);
      continue;  // a revision the installation refuses reaches no project
    }
    Load(made);
    itest::Notes();
    std::string why;
    const bool holds = Enters(why);
    if (!holds) ++reachTheModule;
    ++tried;

    for (const Meeting road :
         {Meeting::Load, Meeting::SavedAndReopened, Meeting::Install, Meeting::InstalledSavedAndReopened}) {
      SCOPED_TRACE(MeetingName(road));
      const bool installed = road == Meeting::Install || road == Meeting::InstalledSavedAndReopened;
      itest::WriteFile(file, installed ? original : revised);
      ASSERT_TRUE(EmptiedWith(FilesBut(kSlow)));
      Load(made);
      if (installed) {
        itest::WriteFile(file, revised);
        ASSERT_TRUE(InstallIfItInstalls(revision.file));
      }
      if (road == Meeting::SavedAndReopened || road == Meeting::InstalledSavedAndReopened) {
        const std::string saved = Save("saved.xml");
        ASSERT_TRUE(EmptiedWith(FilesBut(kSlow)));
        Load(saved, "reopened.xml");
      }
      itest::Notes();
      const bool entered = Enters(why);
      const std::string cell = revision.Name() + ", " + MeetingName(road);
      if (entered && !holds) wrongOpens.push_back(cell);
      if (!entered && holds) lostWithoutNeed.push_back(cell + ": " + why);
      if (!entered) {
        EXPECT_NE(why.find(kSlow), std::string::npos) << "a refusal names the missing file: " << why;
      }
    }
    itest::WriteFile(file, original);
  }
  EXPECT_GT(tried, 80);
  EXPECT_GT(reachTheModule, 5) << "revisions that change what a download sends";
  std::string opens;
  for (const std::string& cell : wrongOpens) opens += "\n  " + cell;
  EXPECT_TRUE(wrongOpens.empty()) << "monitor mode entered where the module does not hold the project:" << opens;
  std::string lost;
  for (const std::string& cell : lostWithoutNeed) lost += "\n  " + cell;
  // The trust lost where the module holds the project: a station's delay
  // and slave interval are counted with every other station's, the missing
  // file's among them, so a change of them cannot be weighed while it is
  // missing (the delay at the master's rate and the interval, each on the
  // four roads). Nothing else may be lost.
  EXPECT_LE(lostWithoutNeed.size(), 8u) << "the trust lost without need:" << lost;
}

}  // namespace
