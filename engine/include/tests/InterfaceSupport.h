// Shared pieces of the interface tests: caller buffers as a client makes them.
#pragma once

#include <algorithm>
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

// A master property of master system `pbNo` as its GET answers it, or
// "refused <result>".
inline std::string MasterGet(int32_t pbNo, int32_t id) {
  Buffer text;
  const int32_t result = PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, &text.text);
  return result < 0 ? "refused " + std::to_string(result) : text.Str();
}

inline int32_t MasterSet(int32_t pbNo, int32_t id, const std::string& value) {
  Buffer text(value);
  return PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, &text.text);
}

// The current slave, of the current GSD file, completed as a user completes
// a modular station that came without a module: its file's first module in
// its first slot (a station without input or output data is marked, and not
// downloaded). AddSlaveModule's answer, or 0 where the station holds a
// module already (a compact station comes with its one).
inline int32_t AddFirstModule() {
  if (PBCORE_GetSlaveModuleCnt() != 0) return 0;
  Buffer offset;
  const int32_t first = PBCORE_GetGSDProperty(6, &offset.text) == 1 ? std::atoi(offset.Str().c_str()) : 0;
  return PBCORE_AddSlaveModule(first + 1, 1);
}

// The notes of the last load, read to their end.
inline std::vector<std::string> Notes() {
  std::vector<std::string> notes;
  Buffer line;
  while (notes.size() < 1000 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
  return notes;
}

// Lines as a failure message shows them, one a line.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return all;
}

// "" when alike; else the lines of `got` that `wanted` lacks, and the other
// way round (a saved project is too long to show whole).
inline std::string LineDifference(const std::string& got, const std::string& wanted) {
  if (got == wanted) return {};
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  };
  const std::vector<std::string> a = lines(got);
  const std::vector<std::string> b = lines(wanted);
  std::string text;
  for (const std::string& line : a)
    if (std::find(b.begin(), b.end(), line) == b.end()) text += "\n  only here: " + line;
  for (const std::string& line : b)
    if (std::find(a.begin(), a.end(), line) == a.end()) text += "\n  only wanted: " + line;
  return text.empty() ? "the same lines in another order" : text;
}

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

// The demo GSD files as the tests read them: a copy of their own, which a
// build running beside the tests leaves alone (it copies the program
// folder's catalog anew).
inline std::string DemoGsdDir() {
  const char* dir = std::getenv("TRELLAN_TEST_GSD_DIR");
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
