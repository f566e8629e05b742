// Room for the bytes of a whole project file while it is parsed in place.
#pragma once

#include <cstddef>
#include <memory>

namespace pb::projectfile {

// A large buffer gets a mapping of its own that the system is asked to back with
// large pages: the parser writes into every page of it, and mapping thousands of
// fresh small pages can cost more than the parse itself (on virtual machines
// above all). A small buffer, or one the system will not map, comes from the heap.
class FileBytes {
 public:
  // Throws std::bad_alloc when there is no room.
  explicit FileBytes(size_t size);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  char* data() { return data_; }
  size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t mappedLength_ = 0;  // 0 when the bytes are on the heap
  std::unique_ptr<char[]> heap_;
};

}  // namespace pb::projectfile
