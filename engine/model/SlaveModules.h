// The modules of the current slave: adding, removing, moving and copying them, and
// what their configuration bytes say; and the walk over a module list, which
// also takes the current GSD's module definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gsd/GsdLibrary.h"

namespace pb {

struct ModelEngine;
class ModuleRecord;
struct SlaveRecord;

// A free slot: no name, no bytes, no parameter bytes, no tags. A nameless
// module that holds anything (a file of an earlier version) is a module.
bool IsFreeSlot(const ModuleRecord& module);
// Free slots at the end of a station's list are no modules: every change that
// can leave some there (a removal, a move, a load) drops them, so that the
// list a count reads and a save writes ends with a module.
void DropFreeSlotsAtTheEnd(SlaveRecord& slave);

// The most modules a slave's list holds: every module needs at least one of the
// slave's at most 244 configuration bytes.
inline constexpr size_t kMaxSlaveModules = 244;

// Inserts GSD module definition gsdModuleNo (1-based) of the current GSD entry at
// position moduleNo (1 .. count + 1). The new count; -1 (LastErrorText) wrong file or
// definition; -28 parameter data too long; -16 I/O limits; -3 no memory place; -5
// position outside 1 .. count + 1, a full list or no current slave.
int32_t AddSlaveModule(ModelEngine& engine, int32_t moduleNo, int32_t gsdModuleNo);
// 1; -5.
int32_t RemSlaveModule(ModelEngine& engine, int32_t moduleNo);
int32_t MoveSlaveModule(ModelEngine& engine, int32_t newModuleNo, int32_t moduleNo);
// Where each module of `slave` stands once a module is put at position
// moduleNo (a valid position of AddSlaveModule, CopySlaveModule or
// MoveSlaveModule), with `movedFrom` the position MoveSlaveModule takes it
// from (0 for an addition or a copy): element i is the position of the module
// at position i + 1 then.
std::vector<int32_t> ModulePositionsAfterInsert(const SlaveRecord& slave, int32_t moduleNo, int32_t movedFrom = 0);
// 1; -5; -16; -28; -3; -1 the slave's GSD file is not installed.
int32_t CopySlaveModule(ModelEngine& engine, int32_t newModuleNo, int32_t moduleNo);
// Puts GSD module definition gsdModuleNo of the slave's own file in the place
// of module moduleNo of the current slave (the mend of a module its file has
// revised): the slot, its tags where the new module's bytes hold them, its
// parameter values where the new definition takes them, and its memory
// addresses where free. `dropped` lists what does not stay, a line each:
// "tag <name>" or "parameter <name>". With `test` nothing changes. 1; -5 no
// current slave or no module at moduleNo; -15 its file is not installed; -1
// (LastErrorText) no such definition; -16 slots or I/O limits; -28 parameter
// bytes; -3 no memory place. With `defaults` each parameter takes the file's
// default instead (the file's defaults of a module whose configuration bytes
// are not its definition's), and `dropped` lists tags alone.
int32_t ReplaceSlaveModule(ModelEngine& engine, int32_t moduleNo, int32_t gsdModuleNo, bool test, std::string& dropped,
                           bool defaults = false);
// The number of positions of the current slave's module list; -5 without a current slave.
int32_t GetSlaveModuleCnt(ModelEngine& engine);
// moduleNo and its name; 0 outside 1 .. count.
int32_t GetSlaveModuleName(ModelEngine& engine, int32_t moduleNo, std::string& name);
// The number of configuration bytes; -1 for module 0; -5 outside.
int32_t GetModuleCfgData(ModelEngine& engine, int32_t moduleNo, std::vector<uint8_t>& bytes);
// Consistency codes of each direction: 0 no data, 1 byte, 2 word, 3 whole length.
struct ModuleConsistency {
  int32_t input = 0;
  int32_t output = 0;
};
ModuleConsistency ConsistencyOf(const std::vector<uint8_t>& cfgData);
// 1; -1 for module 0; -5 outside.
int32_t GetModuleConsistency(ModelEngine& engine, int32_t moduleNo, ModuleConsistency& codes);
// The stored byte counts of module moduleNo of the current module list. 1; -5.
int32_t AnalyzeModuleCfgData(ModelEngine& engine, int32_t moduleNo, uint32_t& inputBytes, uint32_t& outputBytes);

// The module definitions of the current GSD, made the current module list; the
// first one starts the module-name walk, the next goes on over the definitions
// the first listed (whatever module list was selected in between).
GsdAnswer GetGsdFirstModuleName(ModelEngine& engine, bool withCfgData);
GsdAnswer GetGsdNextModuleName(ModelEngine& engine, bool withCfgData);

// The module list the last module call selected; nullptr when there is none.
std::vector<ModuleRecord>* CurrentModuleListRecords(ModelEngine& engine);

// Sets the first "[SlotNumber]" parameter of the module and patches its
// parameter bytes; `entry` is the GSD entry of the module's slave (nothing
// happens without one).
void SetSlotNumberParameter(const GsdLibraryEntry* entry, ModuleRecord& module, int32_t slotNumber);

}  // namespace pb
