#include "report/ProjectFileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

ProjectFileReader::ProjectFileReader(const QString& path) : path_(QFile::encodeName(path)) {
  fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (::fstat(fd_, &opened_) != 0 || !S_ISREG(opened_.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<uint64_t>(opened_.st_size);
}

ProjectFileReader::~ProjectFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

size_t ProjectFileReader::ReadAt(uint64_t offset, char* into, size_t size) {
  if (fd_ < 0 || offset >= size_) return 0;
  if (size > size_ - offset) size = static_cast<size_t>(size_ - offset);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) {
      // The end came before the size the file had: it was cut meanwhile.
      shrank_ = true;
      break;
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

bool ProjectFileReader::Changed() {
  if (fd_ < 0) return false;
  if (shrank_) return true;
  struct stat now {};
  if (::fstat(fd_, &now) != 0 || now.st_size != opened_.st_size || !SameTime(now.st_mtim, opened_.st_mtim)) return true;
  // Saved anew under the same name: the path names another file, while the
  // one opened lives on unchanged until it is closed.
  struct stat named {};
  return ::stat(path_.constData(), &named) != 0 || named.st_dev != opened_.st_dev || named.st_ino != opened_.st_ino;
}
