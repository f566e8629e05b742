/*
 * Brings the one engine of the process into a known state for a fuzz input and carries text across
 * its C interface. Both ways of setting up first hold the link library loaded, then pass a setup
 * text made of the library's name, a question mark and the scratch folder. A setup or catalog
 * install that fails aborts the process, so no input runs on a half-prepared engine. The paths
 * used here come from the environment or the running program, with fixed fallbacks.
 */
#include "FuzzEngine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "state/Engine.h"

namespace fuzz {

std::string DemoGsdFolder() {
  if (const char* copy = std::getenv("TRELLAN_TEST_GSD_DIR")) return copy;
  std::error_code ec;
  // With the error code passed in, a link that can't be read doesn't throw; the answer is then
  // "./GSD".
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::string(".") : exe.parent_path().string()) + "/GSD";
}

std::string ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps fuzzers running side by side out of each other's files.
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/trellan-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The engine loads the link library anew for each fresh engine and unloads it
// at its end; the fuzzer still counts the coverage of the library's code
// afterwards. Held loaded once here, its counters stay where they were.
void KeepLinkLibraryLoaded() {
  static void* const library = dlopen("libfuzzlink.so", RTLD_NOW | RTLD_NODELETE);
  (void)library;
}

void SetupEngineOnce() {
  KeepLinkLibraryLoaded();
  static const bool done = [] {
    Text setup("libfuzzlink.so?" + ScratchFolder());
    if (PBCORE_Setup(&setup) != 0) std::abort();
    return true;
  }();
  (void)done;
}

void StartFreshEngineWithCatalog() {
  KeepLinkLibraryLoaded();
  pb::ResetEngineForTests();
  Text setup("libfuzzlink.so?" + ScratchFolder());
  if (PBCORE_Setup(&setup) != 0) std::abort();
  for (const char* name : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
    Text path(DemoGsdFolder() + "/" + name);
    if (PBCORE_Install(&path) != 1) std::abort();
  }
}

void RemoveUsedMasters() {
  const auto& masters = pb::GetEngine().project.Masters;
  // Slots count from 0 here and masters from 1 in the interface: slot 0 is removed as master 1.
  for (size_t slot = 0; slot < masters.size(); ++slot)
    if (masters[slot].IsUsed()) PBCORE_RemMaster(static_cast<int32_t>(slot + 1));
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Text::Text() : text_{buffer_, 0, PBCORE_TEXT_CAPACITY} {
  buffer_[0] = '\0';
}

Text::Text(const std::string& in) : Text() {
  Set(in);
}

Text& Text::Set(const std::string& in) {
  // Longer text is cut at the capacity; the buffer's one extra byte leaves room for the terminator
  // even then.
  const size_t n = std::min<size_t>(in.size(), PBCORE_TEXT_CAPACITY);
  std::memcpy(buffer_, in.data(), n);
  buffer_[n] = '\0';
  text_.length = static_cast<int32_t>(n);
  return *this;
}

}  // namespace fuzz
