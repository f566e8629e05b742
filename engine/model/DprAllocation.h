// Placing modules' input and output bytes in the master module's dual-port memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pbcore.h"  // DprBaseOperation

namespace pb {

class MasterRecord;
class ModuleRecord;
struct SlaveRecord;
struct ModelEngine;

enum DprDirection : int { kDprInput = 0, kDprOutput = 1 };

// The usable size of one area: the master's size from its GSD file, never beyond the map.
uint32_t DprAreaSize(const MasterRecord& master, int direction);

// First fit at or above `start` for the module's bytes of that direction; never wraps.
std::optional<int32_t> FindFreeDprRange(const MasterRecord& master, int32_t start, int direction,
                                        const ModuleRecord& module);
// Whether the module's bytes of that direction can stand at `start` (relative
// to the area): inside the area, on a word address in word mode, on free cells.
// "" when they can, else why not.
std::string DprPlacementRefusal(const MasterRecord& master, int direction, const ModuleRecord& module, int64_t start);
// Places one direction of the module (keeps its address when free). 1 placed or placeable; 0 no place.
int32_t AllocModuleDprAddress(MasterRecord& master, int direction, ModuleRecord& module, bool test);
// Input, then output. 1, or 0 at the first direction without place.
int32_t AllocModuleDpr(MasterRecord& master, ModuleRecord& module, bool test);
// Every module of the slave in order; with `reset` each starts from address 0. 1, or 0 at the first failure.
int32_t AllocSlaveDpr(MasterRecord& master, SlaveRecord& slave, bool test, bool reset);
void FreeModuleDpr(MasterRecord& master, const ModuleRecord& module);
void FreeSlaveDpr(MasterRecord& master, const SlaveRecord& slave);
// Takes the cells of a module at its stored addresses (a loaded project), within the map.
void MarkModuleDpr(MasterRecord& master, const ModuleRecord& module);

// The failure -3: no free place for a module in the dual-port memory, with
// its text for PBCORE_GetExtErrorInfo.
int32_t NoDprSpace(ModelEngine& engine);

// Reads or moves a module's start address (absolute) of the current slave.
// 1; -2 place taken (a free address proposed); -3 no place; -5 no such module; -1 unknown operation.
int32_t GetSetModuleDprBase(ModelEngine& engine, int32_t moduleNo, int32_t operation, int32_t& address);

// The absolute ranges of one slave's modules in one area: "a;" or "a..b;" per module with bytes.
std::string DprRangeString(const MasterRecord& master, const SlaveRecord& slave, int direction);

// Reverses the byte order of a 32-bit value.
constexpr uint32_t SwapDword(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The hexadecimal digits at the start of the text, up to its end or a blank; any other
// character gives 0, a tenth character -1.
int32_t HexTextToNumber(std::string_view text);

}  // namespace pb
