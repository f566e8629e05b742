// A file as the report reads it (the saved project file, and the report
// itself when it is shown or printed): piece by piece with pread, and whether
// another program changed it meanwhile. Never memory-mapped: a
// file that another program truncates under a map kills the process with a
// bus error at the first page past its new end, where a read only comes back
// short.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class ProjectFileReader {
 public:
  explicit ProjectFileReader(const QString& path);
  ~ProjectFileReader();
  ProjectFileReader(const ProjectFileReader&) = delete;
  ProjectFileReader& operator=(const ProjectFileReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The file's size when it was opened: reads stop there, so that what is
  // read belongs to that one version of the file.
  uint64_t Size() const { return size_; }

  // Reads up to `size` bytes at `offset` into `into` and answers how many it
  // read: fewer only at Size(), or when the file shrank (Changed()) or could
  // not be read.
  size_t ReadAt(uint64_t offset, char* into, size_t size);

  // True when the file is no longer the one opened: a read came back short
  // of the size it had, its size or time of last change differs from the
  // open's, or its path names another file now. Looks at the file anew on
  // each call.
  bool Changed();

 private:
  QByteArray path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  struct stat opened_ {};
  bool shrank_ = false;
};
