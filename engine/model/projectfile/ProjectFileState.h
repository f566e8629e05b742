// What the project file keeps between calls: the program version of the project,
// the checksum of the file as last saved or loaded, and the lines a load has to
// report (legacy tag types it translated), and where a load reports its progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pbcore.h"

namespace pb {

struct LoadInfoList {
  std::vector<std::string> lines;
  size_t readPosition = 0;
  bool restart = false;
};

struct ProjectFileState {
  // Program version that wrote (or last saved) the project; empty until the first
  // remembered save or a load. Older versions read some values differently.
  std::string ProjectGuiVersion;
  // CRC-32 of the project file's bytes as last saved (remembered) or loaded.
  uint32_t SavedProjectCrc = 0;
  LoadInfoList loadInfo;
  // The caller's callback for the progress of its loads; none when null.
  PbcoreLoadProgress loadProgress = nullptr;
  void* loadProgressContext = nullptr;
};

}  // namespace pb
