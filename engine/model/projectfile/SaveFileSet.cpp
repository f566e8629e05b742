#include "model/projectfile/SaveFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

#include "model/DatabaseFile.h"

namespace pb::projectfile {

namespace {

std::mutex faultMutex;
std::function<int(const std::string&)>& WriteFault() {
  static std::function<int(const std::string&)> hook;
  return hook;
}

int InjectedWriteError(const std::string& path) {
  std::lock_guard lock(faultMutex);
  return WriteFault() ? WriteFault()(path) : 0;
}

std::string SystemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + " : " + std::strerror(error);
}

}  // namespace

void SetSaveWriteFaultForTests(std::function<int(const std::string& path)> hook) {
  std::lock_guard lock(faultMutex);
  WriteFault() = std::move(hook);
}

struct SaveFileSet::File {
  std::string tempPath;
  std::string finalPath;
  int fd = -1;
  bool replaced = false;
  bool keptOld = false;  // the final file that was there is kept under BackupPathOf(tempPath)
  std::string why;       // the first failure of a write
};

SaveFileSet::SaveFileSet() = default;

SaveFileSet::~SaveFileSet() {
  for (const auto& file : files_) {
    if (file->fd >= 0) ::close(file->fd);
    if (!file->replaced) ::unlink(file->tempPath.c_str());
  }
}

bool SaveFileSet::Begin(const std::string& tempPath, const std::string& finalPath, std::string& why) {
  ::unlink(tempPath.c_str());  // a temporary file left by an earlier failure
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = SystemError("cannot create", finalPath, errno);
    return false;
  }
  auto file = std::make_unique<File>();
  file->tempPath = tempPath;
  file->finalPath = finalPath;
  file->fd = fd;
  files_.push_back(std::move(file));
  return true;
}

void SaveFileSet::Write(std::string_view bytes) {
  if (files_.empty()) return;
  File& file = *files_.back();
  if (file.why.empty() && !bytes.empty()) {
    if (const int injected = InjectedWriteError(file.tempPath); injected != 0)
      file.why = SystemError("cannot write", file.finalPath, injected);
  }
  while (file.why.empty() && !bytes.empty()) {
    const ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      file.why = SystemError("cannot write", file.finalPath, n < 0 ? errno : ENOSPC);
    else
      bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool SaveFileSet::Finish(std::string& why) {
  if (files_.empty()) return false;
  File& file = *files_.back();
  // A full disk may show only when the data reach it.
  if (file.why.empty() && ::fsync(file.fd) != 0) file.why = SystemError("cannot write", file.finalPath, errno);
  if (::close(file.fd) != 0 && file.why.empty()) file.why = SystemError("cannot write", file.finalPath, errno);
  file.fd = -1;
  why = file.why;
  return why.empty();
}

std::string SaveFileSet::BackupPathOf(const std::string& tempPath) {
  return tempPath + "~";
}

namespace {

// Keeps the final file that is about to be replaced under `backup`: a second
// name for the same file where the file system has them (the final name stays
// in place meanwhile), else the file itself moved there. False when the final
// file cannot be kept (it is then not replaced either).
bool KeepOldFile(const std::string& finalPath, const std::string& backup, bool& kept) {
  kept = false;
  struct stat st {};
  if (::lstat(finalPath.c_str(), &st) != 0) return errno == ENOENT;  // nothing there to keep
  ::unlink(backup.c_str());
  if (::link(finalPath.c_str(), backup.c_str()) != 0 && ::rename(finalPath.c_str(), backup.c_str()) != 0) return false;
  kept = true;
  return true;
}

}  // namespace

bool SaveFileSet::ReplaceAll(std::string& why) {
  // Every file is looked at before the first is replaced: one that is not
  // finished, or a final name taken by a folder or anything else but a plain
  // file, fails the save while nothing has changed yet.
  for (const auto& file : files_) {
    if (file->fd >= 0 || !file->why.empty()) {
      why = "not finished: " + file->finalPath;
      return false;
    }
    struct stat st {};
    if (::lstat(file->finalPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      why = SystemError("cannot replace", file->finalPath, S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
      return false;
    }
  }
  // A rename that fails all the same puts back the files replaced before it:
  // a failed save leaves no file of its own behind, and the old ones as they were.
  std::vector<File*> replaced;
  auto undo = [&replaced]() {
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
      File& file = **it;
      if (file.keptOld)
        ::rename(BackupPathOf(file.tempPath).c_str(), file.finalPath.c_str());
      else
        ::unlink(file.finalPath.c_str());
      file.replaced = false;
    }
  };
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    File& file = **it;
    // The file replaced last has nothing after it to fail: it needs no way back.
    const bool last = std::next(it) == files_.rend();
    if (!last && !KeepOldFile(file.finalPath, BackupPathOf(file.tempPath), file.keptOld)) {
      why = SystemError("cannot replace", file.finalPath, errno);
      undo();
      return false;
    }
    const int injected = InjectedWriteError(file.finalPath);
    if (injected != 0) errno = injected;
    if (injected != 0 || ::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
      why = SystemError("cannot replace", file.finalPath, errno);
      if (file.keptOld) ::rename(BackupPathOf(file.tempPath).c_str(), file.finalPath.c_str());
      undo();
      return false;
    }
    file.replaced = true;
    replaced.push_back(&file);
  }
  for (const auto& file : files_)
    if (file->keptOld) ::unlink(BackupPathOf(file->tempPath).c_str());
  // The renames are only safe from a crash once the folder is on disk too;
  // every file of a save lies in the project's folder.
  if (!files_.empty()) SyncFolderOf(files_.front()->finalPath);
  return true;
}

}  // namespace pb::projectfile
