// Version texts of files. Our binaries carry a version marker; a file without
// one has no readable version.
#pragma once

#include <string>

namespace pb {

// The version text of the file at `path`, or "???" when it has none.
std::string ReadFileVersionText(const std::string& path);

// Full path of the running program.
std::string RunningProgramPath();

// The engine library's own file (or the program it is linked into), as an
// absolute path taken when the library was loaded; empty when unknown.
const std::string& EngineFile();

// Folder of the engine library itself (or of the program it is linked into),
// absolute like EngineFile.
std::string EngineFolder();

// "<file version of the engine> <build date>", or "unknown version <build date>".
std::string BuildEngineVersionText();

}  // namespace pb
