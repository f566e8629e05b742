#pragma once

namespace sim {

class FieldbusCommands;

// The live list, other masters' diagnosis and setting a slave's address over
// the bus. Call after the family's own commands are in place.
void AddLiveListCommands(FieldbusCommands& fieldbus);

}  // namespace sim
