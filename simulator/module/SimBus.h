#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Who the simulated master module says it is, and the sizes of its data areas.
struct ModuleIdentity {
  std::array<uint8_t, 2> bootloaderVersion{0x01, 0x05};
  std::array<uint8_t, 2> versionAt2{0x02, 0x10};
  std::array<uint8_t, 2> versionAt4{0x01, 0x00};
  uint32_t serialNumber = 0x00A10001;
  uint16_t vendor = 0x0001;        // Zephrin Automation
  uint16_t fieldbusType = 0x0005;  // PROFIBUS DP-V1
  std::array<uint8_t, 2> moduleVersion{0x03, 0x02};
  uint16_t moduleType = 0x0201;  // Ferrix-M
  uint16_t inputImageSize = 1024;
  uint16_t outputImageSize = 1024;
};

// What a slave does with the data it exchanges.
enum class SlaveBehaviour { Static, Echo, Count };

// One simulated slave on the bus.
struct SimSlave {
  uint8_t address = 0;
  uint16_t identNumber = 0;
  std::string name;
  std::string gsdFile;
  std::vector<uint8_t> cfg;
  uint16_t inputBytes = 0;
  uint16_t outputBytes = 0;
  SlaveBehaviour behaviour = SlaveBehaviour::Static;
  // Device-related diagnosis bytes the slave reports beyond the standard six.
  std::vector<uint8_t> extDiagnosis;
  bool present = true;
};

struct BusDescription {
  ModuleIdentity module;
  std::vector<SimSlave> slaves;
};

struct CfgLengths {
  uint16_t inputBytes = 0;
  uint16_t outputBytes = 0;
  bool valid = true;
};

// The input and output lengths that configuration bytes describe (compact
// and special identifier formats).
CfgLengths DecodeCfg(const std::vector<uint8_t>& cfg);

// Reads a bus description file. On failure the error names what is wrong.
std::optional<BusDescription> LoadBus(const std::string& file, std::string* error);
std::optional<BusDescription> ParseBus(const std::string& xml, std::string* error);

}  // namespace sim
