#include "core/Version.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "OwnFile.h"
#include "trellan_version.h"

namespace pb {

namespace {

constexpr std::string_view kUnreadable = "???";

// The build date written like "May 18 2011".
std::string BuildDate() {
  std::string date = TRELLAN_BUILD_DATE;  // "May 08 2011"
  if (date.size() > 4 && date[4] == '0') date.erase(4, 1);
  return date;
}

// Resolved while the library is being loaded, while a relative name the
// loader gave still means the working folder it was found in.
[[maybe_unused]] const bool kEngineFileResolved = !EngineFile().empty();

}  // namespace

const std::string& EngineFile() {
  static const std::string file = ownfile::LoadedFileOf(reinterpret_cast<const void*>(&EngineFile));
  return file;
}

std::string ReadFileVersionText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string(kUnreadable);
  const std::string_view marker = TRELLAN_VERSION_MARKER_PREFIX;
  std::vector<char> chunk(1 << 16);
  std::string window;  // the tail of the previous chunk, so a marker across chunks is found
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    window.append(chunk.data(), got);
    const size_t at = window.find(marker);
    if (at != std::string::npos) {
      size_t start = at + marker.size();
      // The version may run into the next chunk: read a little more when needed.
      if (window.size() - start < 64 && in) {
        std::array<char, 64> more{};
        in.read(more.data(), more.size());
        window.append(more.data(), static_cast<size_t>(in.gcount()));
      }
      size_t end = start;
      while (end < window.size() && end - start < 64 && window[end] != '\0' &&
             static_cast<unsigned char>(window[end]) >= 0x20 && static_cast<unsigned char>(window[end]) < 0x7f)
        ++end;
      if (end == start) return std::string(kUnreadable);
      return window.substr(start, end - start);
    }
    if (window.size() > marker.size()) window.erase(0, window.size() - marker.size());
  }
  return std::string(kUnreadable);
}

std::string RunningProgramPath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string EngineFolder() {
  return ownfile::FolderOf(EngineFile());
}

std::string BuildEngineVersionText() {
  // The engine's own file is read once: the code loaded from it stays the
  // same while the process runs, whatever becomes of the file.
  static const std::string text = [] {
    std::string version = "unknown version";
    const std::string& self = EngineFile();
    if (!self.empty()) {
      const std::string found = ReadFileVersionText(self);
      if (found != kUnreadable) version = found;
    }
    return version + " " + BuildDate();
  }();
  return text;
}

}  // namespace pb
