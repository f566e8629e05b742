// Version texts of files. Our binaries carry a version marker; a file without
// one has no readable version.
#pragma once

#include <string>

namespace pb {

// The version text of the file at `path`, or "???" when it has none.
std::string ReadFileVersionText(const std::string& path);

// Full path of the running program.
std::string RunningProgramPath();

// Folder of the engine library itself (or of the program it is linked into).
std::string EngineFolder();

// "<file version of the engine> <build date>", or "unknown version <build date>".
std::string BuildEngineVersionText();

}  // namespace pb
