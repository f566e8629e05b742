// Shared pieces of the end-to-end tests against the simulated module.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "online/Clock.h"
#include "online/Download.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace simtest {

// The folder of the built libraries: the stand-ins that hold the simulated modules.
inline std::string BinDir() {
  const char* dir = std::getenv("TRELLAN_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

// Real time for the module's answers, but the engine's fixed waits (the
// module's settle time, the pauses between polls) shortened to a millisecond.
class FastClock final : public pb::online::Clock {
 public:
  uint64_t NowMs() override { return system_.NowMs(); }
  void SleepMs(uint32_t ms) override { system_.SleepMs(ms > 0 ? 1 : 0); }
  std::chrono::system_clock::time_point WallNow() override { return system_.WallNow(); }

 private:
  pb::online::SystemClock system_;
};

// Selects master 1's path as the program does, with the module version text
// the program knows ("" for none).
inline int32_t SelectPath(const std::string& knownVersion = std::string()) {
  std::vector<char> version(16, 0);
  std::copy(knownVersion.begin(), knownVersion.end(), version.begin());
  PbcoreText text{version.data(), static_cast<int32_t>(knownVersion.size()), 15};
  return PBCORE_GetPathSelection(1, &text);
}

// The tests build their stations in memory beside GSD entries that name no
// modules: the entries are given the stations' own parameter bytes and a
// module definition for each module, so that the stations keep the rules of
// their files and are downloaded (a marked master system is not).
inline void DefineStationsInTheirFiles() {
  pb::Engine& e = pb::GetEngine();
  for (const pb::MasterRecord& master : e.project.Masters) {
    for (const pb::SlaveRecord& slave : master.Slaves) {
      for (pb::GsdLibraryEntry& entry : e.gsd.GsdLibrary) {
        if (entry.FileName != slave.GSDFileName) continue;
        entry.GlobalModule.m_FinalUserPrmData = slave.GlobalModule.m_FinalUserPrmData;
        for (const pb::ModuleRecord& module : slave.Modules) {
          if (module.IsEmpty()) continue;
          const bool defined = std::any_of(entry.Modules.begin(), entry.Modules.end(), [&](const pb::ModuleRecord& d) {
            return d.Name == module.Name && d.CfgData == module.CfgData &&
                   d.m_FinalUserPrmData == module.m_FinalUserPrmData;
          });
          if (!defined) entry.Modules.push_back(module);
        }
      }
    }
  }
}

// A download (of master system 1 unless named) as the program runs it: polls
// the progress until no step is left and answers the result of the last
// progress call.
inline int32_t DownloadToEnd(int32_t& remaining, int32_t master = 1) {
  DefineStationsInTheirFiles();
  const int32_t steps = PBCORE_CfgDownload(master);
  if (steps < 0) return steps;
  int32_t result = 0;
  do {
    result = PBCORE_GetDownloadProgress(&remaining);
  } while (remaining > 0 && result >= 0);
  pb::online::JoinDownloadThread(pb::GetEngine());
  return PBCORE_GetDownloadProgress(&remaining);
}

// What the engine reports of the last link failure (PBCORE_GetExtErrorInfo).
struct ExtError {
  int32_t status = 0;  // the last link status
  int32_t written = 0;
  int32_t ext = 0;
  std::string text;
};

inline ExtError LastExtError() {
  ExtError e;
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  e.status = PBCORE_GetExtErrorInfo(&e.written, &e.ext, &text);
  e.text.assign(buffer.data(), static_cast<size_t>(text.length));
  return e;
}

}  // namespace simtest
