// What the engine answers about every GSD file at hand (our own, and the
// vendors' where they are present) stays as it was when the list of
// fingerprints in golden/gsd_dump.txt was taken: a change to the reader that
// alters any answer shows here, with the file it alters. After a deliberate
// change, TRELLAN_WRITE_GSD_DUMP=<file> writes the new list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GsdDump.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

std::string Fingerprint(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  std::ostringstream out;
  out << std::hex << h << "/" << std::dec << text.size();
  return out.str();
}

std::map<std::string, std::string> Golden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(std::string(TRELLAN_GSD_GOLDEN_DIR) + "/gsd_dump.txt");
  std::string name, print;
  while (in >> name >> print) golden[name] = print;
  return golden;
}

// The files of the folders in `list` (":"-separated), by folder-and-file name.
std::map<std::string, std::string> FilesOf(const std::string& list) {
  std::map<std::string, std::string> files;
  std::stringstream folders(list);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty() || !fs::is_directory(folder)) continue;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      files[fs::path(folder).filename().string() + "/" + e.path().filename().string()] = e.path().string();
    }
  }
  return files;
}

void CompareWithGolden(const std::map<std::string, std::string>& files) {
  const std::map<std::string, std::string> golden = Golden();
  std::ofstream write;
  if (const char* path = std::getenv("TRELLAN_WRITE_GSD_DUMP")) write.open(path, std::ios::app);
  for (const auto& [name, path] : files) {
    const std::string text = test::DumpGsdFile(path);
    const std::string print = Fingerprint(text);
    if (write.is_open()) {
      write << name << " " << print << "\n";
      continue;
    }
    const auto known = golden.find(name);
    ASSERT_NE(known, golden.end()) << name << " has no fingerprint yet";
    EXPECT_EQ(print, known->second) << name << " reads differently now:\n" << text;
  }
}

TEST(GsdDumpTest, OwnFilesReadAsBefore) {
  const auto files = FilesOf(TRELLAN_GSD_OWN_DIRS);
  ASSERT_GE(files.size(), 7u);
  CompareWithGolden(files);
}

TEST(GsdDumpTest, VendorFilesReadAsBefore) {
  const char* real = std::getenv("TRELLAN_GSD_REAL_DIR");
  if (real == nullptr || !fs::is_directory(real)) GTEST_SKIP() << "no vendors' GSD files";
  CompareWithGolden(FilesOf(real));
}

}  // namespace
}  // namespace pb
