// GSD files are outside input: truncated and mutated copies of our own and
// (where at hand) the vendors' files, and a few hostile constructions, go through installation, reading and
// every query without a crash, a hang, unbounded memory or a read outside a
// buffer (run under the sanitizer build as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "GsdTestSupport.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdText.h"

namespace pb {
namespace {

using test::GsdEngineTest;
using test::TextBuffer;

// The files the mutations start from: ours (the demo catalog and the test
// fixtures), and the vendors' files as well where they are at hand.
std::vector<std::string> SeedContents() {
  std::vector<std::filesystem::path> folders;
  std::stringstream own(TRELLAN_GSD_OWN_DIRS);
  for (std::string folder; std::getline(own, folder, ':');) folders.emplace_back(folder);
  if (const char* real = std::getenv("TRELLAN_GSD_REAL_DIR")) folders.emplace_back(real);
  std::vector<std::filesystem::path> paths;
  for (const auto& folder : folders) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".gsd" || ext == ".gse") paths.push_back(e.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> out;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out.push_back(s.str());
  }
  return out;
}

class GsdRobustnessTest : public GsdEngineTest {
 protected:
  // Installs the content and, when it is accepted, runs every query on it.
  void Exercise(const std::string& content) {
    // A fresh name per case: rewriting one file in place makes some file
    // systems flush it to disk on every close.
    const std::string path = dir.Write("case" + std::to_string(++caseNumber_) + ".gsd", content);
    struct Remove {
      std::string path;
      ~Remove() { std::filesystem::remove(path); }
    } remove{path};
    std::string answer;
    const int32_t installed = Install(path, &answer);
    ASSERT_TRUE(installed == 1 || installed == PBCORE_INSTALLED_WITH_WARNING || installed == -22 || installed == -23 ||
                installed == -27)
        << installed;
    if (installed < 1) return;

    for (int32_t id = -1; id <= 55; ++id) {
      TextBuffer buf;
      PBCORE_GetGSDProperty(id, &buf);
      ASSERT_LE(buf.text.length, PBCORE_TEXT_CAPACITY);
    }
    TextBuffer buf;
    const int32_t count = PBCORE_GetGSDFirstModuleName(1, &buf);
    ASSERT_GE(count, 0);
    int32_t steps = 0;
    while (PBCORE_GetGSDNextModuleName(steps % 2, &buf) > 0) ASSERT_LT(++steps, count);

    GsdLibraryEntry* e = GetEngine().gsd.CurrentGsd();
    ASSERT_NE(e, nullptr);
    auto exerciseModule = [&](ModuleRecord m) {
      m.AnalyzeCfgData();
      uint32_t in = 0, out = 0;
      int32_t index = 0, guard = 0;
      while ((index = m.DecodeCfgIdentifier(index, in, out)) > 0) ASSERT_LT(++guard, 100000);
      m.BuildFinalUserPrmData(*e, true);
      ASSERT_LE(m.m_FinalUserPrmData.size(), 244u);
      m.ReadBackUserPrmValues(*e);
      m.BuildFinalUserPrmData(*e, false);
    };
    exerciseModule(e->GlobalModule);
    for (const ModuleRecord& m : e->Modules) exerciseModule(m);

    TextBuffer name(answer);
    PBCORE_SetCurrentGSD_GetTreeViewPath(&name);
    TextBuffer search("\"" + answer + "\"");
    PBCORE_SearchGSDIdx(e->IDENT_NUMBER, &search);
    e->ProjectUseCount = 1;
    TextBuffer project;
    EXPECT_EQ(PBCORE_GetFirstProjectGSDName(&project), 1);
    e->ProjectUseCount = 0;
    TextBuffer entryName(answer);
    ASSERT_EQ(PBCORE_DeInstall(&entryName), 1);
  }

 private:
  int caseNumber_ = 0;
};

std::string Mutate(std::mt19937& rng, std::string s) {
  static const std::string kNasty("\\\";()-=,x0123456789\r\n\t \0@\xFF", 26);
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  switch (pick(5)) {
    case 0:  // truncate
      s.resize(pick(s.size() + 1));
      break;
    case 1:  // overwrite bytes
      for (size_t n = 1 + pick(16); n > 0 && !s.empty(); --n) s[pick(s.size())] = kNasty[pick(kNasty.size())];
      break;
    case 2:  // random bytes
      for (size_t n = 1 + pick(32); n > 0 && !s.empty(); --n) s[pick(s.size())] = static_cast<char>(rng());
      break;
    case 3: {  // cut a piece out
      const size_t from = pick(s.size() + 1);
      s.erase(from, pick(2000));
      break;
    }
    default: {  // repeat a piece elsewhere
      const size_t from = pick(s.size() + 1);
      const std::string piece = s.substr(from, pick(400));
      s.insert(pick(s.size() + 1), piece);
      break;
    }
  }
  return s;
}

TEST_F(GsdRobustnessTest, MutatedGsdFiles) {
  const std::vector<std::string> files = SeedContents();
  ASSERT_GE(files.size(), 7u) << "the demo catalog and the fixtures are missing";
  std::mt19937 rng(20261212);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) {
    // Large files are mostly cut short so the run stays quick.
    std::string content = files[static_cast<size_t>(i) % files.size()];
    if (content.size() > 40000) content.resize(std::uniform_int_distribution<size_t>(0, 40000)(rng));
    content = Mutate(rng, std::move(content));
    if (i % 3 == 0) content = Mutate(rng, std::move(content));
    ASSERT_NO_FATAL_FAILURE(Exercise(content)) << "case " << i;
  }
  for (const std::string& whole : files) ASSERT_NO_FATAL_FAILURE(Exercise(whole));
  RecordProperty("seconds",
                 std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
}

TEST_F(GsdRobustnessTest, HostileConstructions) {
  const std::string head =
      "#Profibus_DP\nVendor_Name=\"v\"\nModel_Name=\"m\"\nStation_Type=0\nIdent_Number=1\nMin_Slave_Intervall=1\n";
  const std::string module = "Module=\"m\" 0x10\nEndModule\n";
  std::string manyAreas;
  for (int i = 0; i < 3000; ++i) manyAreas += "Unit_Diag_Area=0-15\nValue(1951)=\"x\"\nUnit_Diag_Area_End\n";
  std::string longList = "User_Prm_Data=";
  for (int i = 0; i < 200000; ++i) longList += "1,";
  std::string continued = "Vendor_Name=\"";
  for (int i = 0; i < 20000; ++i) continued += "ab\\\n";

  const std::vector<std::string> cases = {
      head + manyAreas + module,
      head + longList + "\n" + module,
      head + continued + "\"\n" + module,
      head + "Ext_User_Prm_Data_Const(2147483647)=1,2\nExt_User_Prm_Data_Const(-2147483648)=1\n" + module,
      head +
          "ExtUserPrmData=1 \"a\"\nBitArea(200-255) 99999999999 -5-99999999999\nEndExtUserPrmData\n"
          "Ext_User_Prm_Data_Ref(0)=1\nUnit_Diag_Bit(99999999999)=\"x\"\nChannel_Diag(-1)=\"y\"\n" +
          module,
      head + "Module=\"big\" " + std::string(300, '9') + "," + std::string(300, 'F') + "\nEndModule\n",
      head + "Module=\"open\" 0x10\nExt_User_Prm_Data_Const(0)=1\n",  // block runs to the end
      head + "PrmText=1\nText(0)=\"never ends\"\n" + module,
      head + std::string(100000, '\\') + "\n" + module,
      head + std::string(1000, '\0') + module,
      std::string(GsdTextFile::kMaxFileBytes + 1000, 'A'),
  };
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_NO_FATAL_FAILURE(Exercise(cases[i])) << "case " << i;

  // The unit-diagnosis areas of one entry stay within their budget.
  dir.Write("areas.gsd", head + manyAreas + module);
  ASSERT_EQ(Install(dir.path() + "/areas.gsd"), 1);
  const GsdLibraryEntry* e = ReadGsdEntry(GetEngine(), GetEngine().gsd.CurrentGsdIndex);
  size_t slots = 0;
  for (const auto& a : e->UnitDiagAreas) slots += a.Texts.size();
  EXPECT_LE(slots, kMaxUnitDiagAreaSlots);
  EXPECT_EQ(e->UnitDiagAreas.size(), 3000u);
}

}  // namespace
}  // namespace pb
