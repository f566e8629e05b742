// The bus timing's view of the slaves' GSD files.
#include <array>

#include "core/Engine.h"
#include "model/BusTimes.h"

namespace pb {

namespace {
// The station delays a GSD entry has before its file sets them.
constexpr std::array<uint32_t, 12> kDefaultMaxTsdr = {60, 60, 60, 60, 100, 0, 150, 250, 450, 800, 400, 400};
}  // namespace

SlaveTiming LookupSlaveTiming(const Engine& /*engine*/, const SlaveRecord& /*slave*/, uint32_t baudCode) {
  SlaveTiming timing;
  timing.maxTsdr = baudCode < kDefaultMaxTsdr.size() ? kDefaultMaxTsdr[baudCode] : 0;
  return timing;
}

}  // namespace pb
