// A client whose catalog folder holds the demo files and the slow station's
// file of our own (engine/include/tests/data/ZEP0B1F.GSD: the demo I/O
// station with another name and ident number, and a longer station delay and
// a slave interval of 100 at every rate), so that a count that forgets the
// file gives other bus times and another master record.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "SimulatedClient.h"

namespace itest {

inline const std::vector<std::string> kDemoFiles = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD",
                                                    "ZEP0B13.GSD"};
inline constexpr const char* kSlowFile = "ZEP0B1F.GSD";

// The demo files and the slow station's.
inline std::vector<std::string> DemoFilesWithSlow() {
  std::vector<std::string> files = kDemoFiles;
  files.emplace_back(kSlowFile);
  return files;
}

class SlowStationClient : public SimulatedClient {
 protected:
  // A fresh engine named `name` with nothing installed and its catalog
  // folder filled.
  void StartWithCatalog(const std::string& name) {
    StopEngine();
    StartEngine(name, {});
    catalog_ = folder / "GSD";
    std::filesystem::create_directories(catalog_);
    for (const std::string& file : kDemoFiles)
      std::filesystem::copy_file(std::filesystem::path(DemoGsdDir()) / file, catalog_ / file);
    std::filesystem::copy_file(std::filesystem::path(SourceDir()) / "engine/include/tests/data" / kSlowFile,
                               catalog_ / kSlowFile);
  }
  void InstallFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) Install((catalog_ / file).string());
  }

  std::filesystem::path catalog_;
};

}  // namespace itest
