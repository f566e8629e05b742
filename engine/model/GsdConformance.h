// A station held to its installed GSD file as the file stands now: the
// modules it defines, their configuration bytes, the parameter bytes the
// station sends and the values they hold. A project outlives the GSD files
// it was made with; a station the file no longer describes is marked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

class ModuleRecord;

// The MODULE definition a station's module is held to, found by its name as
// the module catalog made it: of several definitions of that name the one
// with the module's configuration bytes, else the first. nullptr when the
// file defines no module of that name.
const ModuleRecord* ModuleDefinitionOf(const GsdLibraryEntry& entry, const ModuleRecord& module);

// The bits of byte `index` of a station's own parameter bytes that its DP-V1
// settings own (a DP-V1 station's three status bytes), 0 for any other byte
// and for a module's bytes (`station` false).
uint8_t Dpv1StatusBitsOf(const GsdLibraryEntry& entry, bool station, size_t index);

// Where one set of parameter bytes stands: master system `slot` (0..15),
// station address, module number from 1 (0: the station's own bytes).
struct ParameterPlace {
  int32_t slot = 0;
  int32_t station = 0;
  int32_t module = 0;
};

// The rules the parameter bytes of `module` break against `entry`, appended
// to `out`: their length, the constant bits, each structured value (its
// definition, its place, its range, list or texts) and the bytes agreeing
// with the values. `definition` is what the bytes are held to: the entry's
// GlobalModule for the station's own bytes, the module's MODULE definition,
// or nullptr for a free slot, which sends none.
void AppendParameterBreaks(const GsdLibraryEntry& entry, const ModuleRecord* definition, const ModuleRecord& module,
                           const ParameterPlace& place, std::vector<RuleBreak>& out);

// The rules `slave` of master system `slot` breaks against `entry` (its
// details read), appended to `out`.
void AppendGsdConformanceBreaks(ModelEngine& engine, size_t slot, const SlaveRecord& slave, GsdLibraryEntry& entry,
                                std::vector<RuleBreak>& out);
// The same in two parts, for an answer kept per module: the station's own
// parameter bytes, and those of its module at `index` (from 0), which depend
// on nothing but that module, its place and the file.
void AppendStationConformanceBreaks(ModelEngine& engine, size_t slot, const SlaveRecord& slave, GsdLibraryEntry& entry,
                                    std::vector<RuleBreak>& out);
void AppendModuleConformanceBreaks(size_t slot, const SlaveRecord& slave, size_t index, const GsdLibraryEntry& entry,
                                   std::vector<RuleBreak>& out);

}  // namespace pb
