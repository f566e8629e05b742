// The control interface's view of a module's configuration database.
#include <algorithm>
#include <cstring>

#include "StandIn.h"
#include "simcontrol.h"

extern "C" {

SIM_API int32_t SIM_ModuleDatabase(int32_t pathId, SimDatabase* out) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module || out == nullptr) return -1;
  return module->WithState([out](sim::ModuleState& state) {
    const sim::ModuleDatabase& db = state.run.database;
    // Cleared first because the copies below may be shorter than their fields: a checksum text of
    // 5 characters leaves the other 3 of its 8 bytes zero.
    std::memset(out, 0, sizeof *out);
    out->complete = db.complete ? 1 : 0;
    out->initialised = state.run.initialised ? 1 : 0;
    std::copy_n(db.checksumText.begin(), std::min<size_t>(db.checksumText.size(), 8), out->checksumText);
    // Worked out at the time of the call and given beside the stored text, so the caller can
    // compare the two.
    out->recomputedChecksum = db.Recompute();
    std::copy_n(db.masterRecord.begin(), std::min<size_t>(db.masterRecord.size(), 96), out->masterRecord);
    out->slaveCount = static_cast<int32_t>(db.slaves.size());
    return 0;
  });
}

// Returns the record's length, so 0 means an empty record and only -1 a failure.
SIM_API int32_t SIM_ModuleSlaveRecord(int32_t pathId, int32_t index, uint8_t* address, void* buffer,
                                      uint32_t capacity) {
  auto module = sim::TheStandIn().modules.Find(pathId);
  if (!module || buffer == nullptr || address == nullptr || index < 0) return -1;
  return module->WithState([&](sim::ModuleState& state) -> int32_t {
    const auto& slaves = state.run.database.slaves;
    if (static_cast<size_t>(index) >= slaves.size()) return -1;
    const auto& [station, record] = slaves[static_cast<size_t>(index)];
    // Checked before either output is written, so a buffer that is too small leaves both
    // untouched.
    if (record.size() > capacity) return -1;
    *address = station;
    std::copy(record.begin(), record.end(), static_cast<uint8_t*>(buffer));
    return static_cast<int32_t>(record.size());
  });
}

}  // extern "C"
