/*
 * Works out which simulated module paths exist and where the files beside them lie. LoadPathTable
 * reads the ini file named by PathTableFile and has ParsePathTable interpret it, or falls back to
 * a built-in table when the file cannot be opened. Bad lines and values are skipped without an
 * error. OwnLibraryFolder finds the folder of the loaded library.
 */
#include "SimConfig.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "OwnFile.h"

namespace sim {

namespace {

std::string Trim(std::string_view text) {
  // Stripping the carriage return lets files with Windows line ends parse like others.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<long long> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // A value too large for long long saturates and is then refused by the callers' range checks.
  // Leading blanks are skipped, so "path 3" yields 3 just as "path3" does.
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0') return std::nullopt;
  return value;
}

// Resolved while the library is being loaded (see OwnLibraryFolder).
[[maybe_unused]] const bool kOwnFolderResolved = !OwnLibraryFolder().empty();

}  // namespace

const SimPath* SimPathTable::Find(int32_t id) const {
  for (const SimPath& path : paths) {
    if (path.id == id) return &path;
  }
  return nullptr;
}

std::string PathTableFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls back to .config under
  // HOME.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/trellan/simulator-paths.ini";
}

SimPathTable DefaultPathTable() {
  SimPathTable table;
  table.paths.push_back(SimPath{1, 2, "Simulated Ferrix-M (parallel)", {}, std::nullopt});
  table.paths.push_back(SimPath{2, 1, "Simulated Ferrix-M (serial)", {}, 0x00A10002u});
  table.selected = 1;
  return table;
}

SimPathTable ParsePathTable(std::string_view text, const std::string& folder) {
  SimPathTable table;
  // Keyed by id, so paths come out in ascending order and sections with the same number merge, the
  // later value of a key winning.
  std::map<int32_t, SimPath> paths;
  std::string section;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(Trim(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Lower(Trim(std::string_view(line).substr(0, equals)));
    const std::string value = Trim(std::string_view(line).substr(equals + 1));
    if (section == "router") {
      if (key == "selected") {
        // A bad number leaves the selection as it was. Whether a path with that id exists is not
        // checked here.
        if (auto id = Number(value); id && *id > 0 && *id <= INT32_MAX) table.selected = static_cast<int32_t>(*id);
      }
      continue;
    }
    if (section.rfind("path", 0) != 0) continue;
    const auto id = Number(section.substr(4));
    if (!id || *id <= 0 || *id > INT32_MAX) continue;
    // Creates the entry even if the key turns out to be unknown; without a usable type it is
    // dropped at the end.
    SimPath& path = paths[static_cast<int32_t>(*id)];
    path.id = static_cast<int32_t>(*id);
    if (key == "type") {
      const std::string type = Lower(value);
      path.type = type == "serial" ? 1 : type == "driver" ? 2 : 0;
    } else if (key == "name") {
      path.name = value;
    } else if (key == "bus") {
      // A relative bus file is taken from the given folder, while an empty value stays empty and
      // does not become the folder itself.
      path.busFile = (!value.empty() && value[0] != '/') ? folder + "/" + value : value;
    } else if (key == "serialnumber") {
      if (auto number = Number(value); number && *number >= 0 && *number <= 0xFFFFFFFFll) {
        path.serialNumber = static_cast<uint32_t>(*number);
      }
    }
  }
  for (auto& [id, path] : paths) {
    if (path.type == 0) continue;  // a path without a usable type is no path
    if (path.name.empty()) path.name = "Simulated path " + std::to_string(id);
    table.paths.push_back(path);
  }
  return table;
}

SimPathTable LoadPathTable() {
  const std::string file = PathTableFile();
  std::ifstream in(file);
  // The defaults stand in only for a file that cannot be opened; one that opens but defines no
  // usable path gives an empty list.
  if (!in) return DefaultPathTable();
  std::stringstream text;
  text << in.rdbuf();
  return ParsePathTable(text.str(), file.substr(0, file.rfind('/')));
}

const std::string& OwnLibraryFolder() {
  // The function's own address tells which loaded file holds this code. The static is set on the
  // first call, and later calls return the same string.
  static const std::string folder =
      ownfile::FolderOf(ownfile::LoadedFileOf(reinterpret_cast<const void*>(&OwnLibraryFolder)));
  return folder;
}

std::string DefaultBusFile(const std::string& libraryFolder) {
  return libraryFolder + "/Simulator/DemoBus.xml";
}

}  // namespace sim
