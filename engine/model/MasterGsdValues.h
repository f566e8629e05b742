// The values a master takes from its master module's GSD file, named for the
// records that hold them (MasterGsdFile.h takes them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pb {

// The values a master takes from its GSD file, in the order a project file holds them.
enum MasterGsdValue : size_t {
  kGsdIdentNumber,
  kGsdOffsetInput,
  kGsdOffsetOutput,
  kGsdWordAddrMode,
  kGsdMotorolaFormat,
  kGsdDualPortRamType,
  kGsdSizeInput,
  kGsdSizeOutput,
  kMasterGsdValueCount
};

// The values of its file a master holds, and which of them its project file
// lacked (MasterRecord::GsdValuesMissing).
struct MasterGsdValuesHeld {
  std::array<int64_t, kMasterGsdValueCount> values{};
  uint32_t missing = 0;
};

}  // namespace pb
