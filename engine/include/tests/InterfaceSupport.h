// Shared pieces of the interface tests: caller buffers as a client makes them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pbcore.h"

namespace itest {

// A caller's buffer, of the size a reading call is commonly given unless a
// capacity is named, holding an input text.
struct Buffer {
  std::vector<char> bytes;
  PbcoreText text;

  explicit Buffer(const std::string& in = {}, int32_t capacity = PBCORE_TEXT_CAPACITY)
      : bytes(static_cast<size_t>(capacity) + 1, '\0'), text{bytes.data(), 0, capacity} {
    Set(in);
  }
  Buffer& Set(const std::string& in) {
    std::copy(in.begin(), in.end(), bytes.begin());
    bytes[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
    return *this;
  }
  std::string Str() const { return std::string(bytes.data(), static_cast<size_t>(text.length)); }
  PbcoreText* operator&() { return &text; }
};

// A file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file at `path`.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string BinDir() {
  const char* dir = std::getenv("TRELLAN_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

inline std::string SourceDir() {
  const char* dir = std::getenv("TRELLAN_SOURCE_DIR");
  return dir != nullptr ? dir : ".";
}

inline std::string LastErrorText() {
  Buffer b;
  int32_t written = 0;
  int32_t ext = 0;
  PBCORE_GetExtErrorInfo(&written, &ext, &b.text);
  return b.Str();
}

}  // namespace itest
