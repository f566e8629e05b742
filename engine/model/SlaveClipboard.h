// Cut, copy and paste of slaves, their removal and their move to another address
// or master system.
#pragma once

#include <cstdint>
#include <string>

namespace pb {

struct ModelEngine;

// On the current slave. 1; -5 when no slave is current.
int32_t CutSlave(ModelEngine& engine);
int32_t CopySlave(ModelEngine& engine);
int32_t RemSlave(ModelEngine& engine);

// Whether the clipboard slave can be pasted at that address: 0; -20; -5 nothing cut or
// copied; -15 its GSD file is not installed; -19 the file does not support the master's
// rate (`answer` = the highest code it supports); -13 unused master slot; -1 address
// outside 0 to 126; -4 address used; -3 no memory place.
int32_t TestPasteSlave(ModelEngine& engine, int32_t pbNo, int32_t address, std::string& answer);
// As the test, then pastes: the new slave's position.
int32_t PasteSlave(ModelEngine& engine, int32_t pbNo, int32_t address, std::string& answer);

// Moves the current slave to master system pbNo at a new address. Its position there;
// -20; -5 no current slave; -13 unused target slot; -1 address outside 0 to 126; -4 used;
// -3 no memory place in the target.
int32_t MoveSlave(ModelEngine& engine, int32_t pbNo, int32_t address);

}  // namespace pb
