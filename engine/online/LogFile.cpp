/*
 * Keeps one log file open and appends entries to it under a mutex. Write opens the file on demand
 * through RestartLocked, which also serves Restart, and each entry is flushed at once. file_ is
 * null whenever no usable log is open.
 */
#include "online/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "pbcore.h"

namespace pb::online {

LogFile::~LogFile() {
  Close();
}

std::string LogFile::PathIn(const std::string& folder) const {
  return folder + "/" + (kind_ == LogKind::Comm ? PBCORE_COMM_LOG_NAME : PBCORE_ENGINE_LOG_NAME);
}

void LogFile::Close() {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void LogFile::Restart(const std::string& folder, const LogHeaderTexts& header,
                      std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  RestartLocked(folder, header, now);
}

// The caller must hold mutex_. Write calls this rather than Restart because locking a std::mutex
// twice on one thread is not allowed.
void LogFile::RestartLocked(const std::string& folder, const LogHeaderTexts& header,
                            std::chrono::system_clock::time_point now) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // No working folder yet (before set-up, after exit): no log, rather than one
  // at the root of the file system.
  if (folder.empty()) return;
  const std::string path = PathIn(folder);
  std::remove(path.c_str());
  // A link put in the log's place since is not followed.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // On success the stream owns the descriptor and fclose closes both; only on failure must it be
  // closed by hand.
  std::FILE* f = ::fdopen(fd, "w+b");
  if (f == nullptr) {
    ::close(fd);
    return;
  }
  const std::string head = BuildLogHeader(kind_, header.guiVersion, header.engineVersion, now);
  if (std::fwrite(head.data(), 1, head.size(), f) != head.size()) {
    std::fclose(f);
    return;
  }
  std::fflush(f);
  // Set only after the full header is written, so entries never start in a file with a partial
  // header.
  file_ = f;
}

bool LogFile::Write(const std::string& folder, const LogHeaderTexts& header, std::chrono::system_clock::time_point now,
                    std::string_view text, bool wrapTest) {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) RestartLocked(folder, header, now);
  if (file_ == nullptr) return false;
  const std::string stored = ToCrLf(text);
  std::fwrite(stored.data(), 1, stored.size(), file_);
  std::fflush(file_);
  // Tested after the entry, so one that crosses the limit stays whole and the next starts behind
  // the header, overwriting the oldest text.
  if (wrapTest && std::ftell(file_) >= kLogWrapPosition) std::fseek(file_, static_cast<long>(kLogHeaderSize), SEEK_SET);
  return true;
}

}  // namespace pb::online
