#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One connection the router offers: a driver path or a serial path to a
// simulated master module.
struct SimPath {
  int32_t id = 0;
  uint32_t type = 0;  // 1 serial, 2 driver
  std::string name;
  std::string busFile;  // empty: the demo bus beside the libraries
  std::optional<uint32_t> serialNumber;
};

struct SimPathTable {
  std::vector<SimPath> paths;
  int32_t selected = 0;  // the user's choice; 0: the first path

  const SimPath* Find(int32_t id) const;
};

// The per-user file that lists the simulated paths:
// $XDG_CONFIG_HOME/trellan/simulator-paths.ini (else ~/.config/...).
std::string PathTableFile();

// One driver path and one serial path to a simulated module.
SimPathTable DefaultPathTable();

// The table of the per-user file, or the default when there is none.
// Relative bus files are taken from the file's folder.
SimPathTable LoadPathTable();

// Parses the text of a path table file. Lines it cannot use are skipped.
SimPathTable ParsePathTable(std::string_view text, const std::string& folder);

// The folder of the stand-in library this code is linked into (or of the
// program), absolute, without a trailing slash. Taken while the library is
// being loaded, so that a relative name the loader gave still means the
// working folder it was found in.
const std::string& OwnLibraryFolder();

// The demo bus shipped beside the libraries.
std::string DefaultBusFile(const std::string& libraryFolder);

}  // namespace sim
