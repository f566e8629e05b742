// One ring-like log file: a fixed 256-byte header, then entries that wrap back
// to byte 256 once the position reaches 1 MiB. Writers on several threads are
// serialised here, so a restart never cuts into another thread's entry.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "online/LogFormat.h"

namespace pb::online {

struct LogHeaderTexts {
  std::string guiVersion;
  std::string engineVersion;
};

class LogFile {
 public:
  explicit LogFile(LogKind kind) : kind_(kind) {}
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The file's path for a working folder.
  std::string PathIn(const std::string& folder) const;

  // Starts the file anew: closes it, deletes it, creates it and writes the
  // header. On failure the log stays closed and the next write tries again.
  void Restart(const std::string& folder, const LogHeaderTexts& header, std::chrono::system_clock::time_point now);

  // Writes `text` (LF line ends, stored as CR LF), opening the file first when
  // it is not open, then flushes. With `wrapTest` the position goes back to
  // byte 256 once it has reached 1 MiB. Returns false when nothing was written.
  bool Write(const std::string& folder, const LogHeaderTexts& header, std::chrono::system_clock::time_point now,
             std::string_view text, bool wrapTest);

  void Close();

 private:
  void RestartLocked(const std::string& folder, const LogHeaderTexts& header,
                     std::chrono::system_clock::time_point now);

  LogKind kind_;
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace pb::online
