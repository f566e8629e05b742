// The file a library was loaded from, as an absolute path. The engine, the
// link library and the stand-ins each load their companions from their own
// folder, never through the library search path.
//
// The loader names a library by the path it opened it under. A client that
// found the library through a relative search path ("LD_LIBRARY_PATH=.") or
// opened it by a relative path gets "./libpbcore.so": relative to the working
// folder of the moment the library was loaded. So each library makes the name
// absolute while it is being loaded, before a client can change the working
// folder, and keeps it.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

namespace ownfile {

// The file of the library (or program) that holds `address`, absolute when
// the working folder can be read; empty when the loader knows no file.
inline std::string LoadedFileOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') return {};
  std::string file = info.dli_fname;
  if (file.find('/') == std::string::npos) {
    // The program itself, named by a bare argv[0]: ask the system where it is.
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
  }
  if (file.front() == '/') return file;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  return error ? file : absolute.lexically_normal().string();
}

// The folder part of `file`, without a trailing slash; "." for no file.
inline std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace ownfile
