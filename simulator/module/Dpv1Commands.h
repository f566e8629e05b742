#pragma once

namespace sim {

class FieldbusCommands;

// DP-V1 class-1 reads and writes of the slaves' data records.
void AddDpv1Commands(FieldbusCommands& fieldbus);

}  // namespace sim
