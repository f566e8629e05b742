// The bus timing's view of the slaves' GSD files.
#include <array>

#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/ModelEngine.h"

namespace pb {

namespace {
// The station delays a GSD entry has before its file sets them.
constexpr std::array<uint32_t, 12> kDefaultMaxTsdr = {60, 60, 60, 60, 100, 0, 150, 250, 450, 800, 400, 400};
}  // namespace

SlaveTiming LookupSlaveTiming(const ModelEngine& engine, const SlaveRecord& slave, uint32_t baudCode) {
  SlaveTiming timing;
  const int32_t index = StationEntryIndex(engine.gsd, slave.GSDFileName);
  if (index < 0) {
    // The file was removed from the library while the project uses it (or
    // one of a master installed under its name).
    timing.maxTsdr = baudCode < kDefaultMaxTsdr.size() ? kDefaultMaxTsdr[baudCode] : 0;
    timing.fileInstalled = false;
    return timing;
  }
  return TimingOfStationFile(engine.gsd.GsdLibrary[static_cast<size_t>(index)], baudCode);
}

SlaveTiming TimingOfStationFile(const GsdLibraryEntry& entry, uint32_t baudCode) {
  SlaveTiming timing;
  timing.maxTsdr = baudCode < entry.MaxTsdr.size() ? entry.MaxTsdr[baudCode] : 0;
  timing.minSlaveInterval = entry.MIN_SLAVE_INTERVALL;
  return timing;
}

}  // namespace pb
