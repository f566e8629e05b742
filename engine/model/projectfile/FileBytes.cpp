#include "model/projectfile/FileBytes.h"

#include <sys/mman.h>

namespace pb::projectfile {

namespace {

// The size of a large page on the common platforms; a mapping of whole large
// pages lets every part of the buffer be backed by them.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

FileBytes::FileBytes(size_t size) : size_(size) {
  if (size >= kLargePage) {
    const size_t length = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at != MAP_FAILED) {
      // Only advice: without large pages the mapping works all the same.
      ::madvise(at, length, MADV_HUGEPAGE);
      data_ = static_cast<char*>(at);
      mappedLength_ = length;
      return;
    }
  }
  heap_ = std::make_unique_for_overwrite<char[]>(size);
  data_ = heap_.get();
}

FileBytes::~FileBytes() {
  if (mappedLength_ != 0) ::munmap(data_, mappedLength_);
}

}  // namespace pb::projectfile
