// The modules of the current slave: adding, removing, moving and copying them, and
// what their configuration bytes say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pb {

struct Engine;
class ModuleRecord;

// The most modules a slave's list holds: every module needs at least one of the
// slave's at most 244 configuration bytes.
inline constexpr size_t kMaxSlaveModules = 244;

// Inserts GSD module definition gsdModuleNo (1-based) of the current GSD entry at
// position moduleNo (1 .. count + 1). The new count; -1 (LastErrorText) wrong file or
// definition; -28 parameter data too long; -16 I/O limits; -3 no memory place; -5
// position outside 1 .. count + 1, a full list or no current slave.
int32_t AddSlaveModule(Engine& engine, int32_t moduleNo, int32_t gsdModuleNo);
// 1; -5.
int32_t RemSlaveModule(Engine& engine, int32_t moduleNo);
int32_t MoveSlaveModule(Engine& engine, int32_t newModuleNo, int32_t moduleNo);
// 1; -5; -16; -28; -3; -1 the slave's GSD file is not installed.
int32_t CopySlaveModule(Engine& engine, int32_t newModuleNo, int32_t moduleNo);
// The count after trailing empty modules were dropped; -5 without a current slave.
int32_t GetSlaveModuleCnt(Engine& engine);
// moduleNo and its name; 0 outside 1 .. count.
int32_t GetSlaveModuleName(Engine& engine, int32_t moduleNo, std::string& name);
// The number of configuration bytes; -1 for module 0; -5 outside.
int32_t GetModuleCfgData(Engine& engine, int32_t moduleNo, std::vector<uint8_t>& bytes);
// Consistency codes of each direction: 0 no data, 1 byte, 2 word, 3 whole length.
struct ModuleConsistency {
  int32_t input = 0;
  int32_t output = 0;
};
ModuleConsistency ConsistencyOf(const std::vector<uint8_t>& cfgData);
// 1; -1 for module 0; -5 outside.
int32_t GetModuleConsistency(Engine& engine, int32_t moduleNo, ModuleConsistency& codes);
// The stored byte counts of module moduleNo of the current module list. 1; -5.
int32_t AnalyzeModuleCfgData(Engine& engine, int32_t moduleNo, uint32_t& inputBytes, uint32_t& outputBytes);

// The module list the last module call selected; nullptr when there is none.
std::vector<ModuleRecord>* CurrentModuleListRecords(Engine& engine);

// Sets the first "[SlotNumber]" parameter of the module and patches its parameter bytes.
void SetSlotNumberParameter(Engine& engine, ModuleRecord& module, int32_t slotNumber);

}  // namespace pb
