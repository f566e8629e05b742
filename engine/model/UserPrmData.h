// Reading and editing the user parameter data of the current slave (module 0) and of
// its modules, with an undo copy for the parameter dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;
class ModuleRecord;
struct SlaveRecord;

// The "%03d@" byte list as input: fields split at "@" (empty ones skipped), each a
// whole number 0..255. Nothing, with the reason in `why`, for any other field: a
// byte is never taken as a number's low bits, and the list never ends early.
std::optional<std::vector<uint8_t>> ParseByteList(std::string_view text, std::string* why = nullptr);

// A DP-V1 station's own parameter bytes and its DP-V1 switches brought in line:
// the three status bytes with its GSD file (fail-safe, required and
// unsupported alarms, the watchdog base, the alarm mode's range), the switches
// and the alarm count with the bytes. A switch holding neither 0 nor 1, and an
// alarm count none of the modes has, stay: a broken rule, marked until it is
// mended. The changes of the values a project file holds ("DPV1_Activated 0 ->
// 1, parameter byte 0 0x05 -> 0x85"); empty when nothing a file holds changed
// (a station that is no DP-V1 slave, or has fewer than three bytes, is left).
std::string BringDpv1InLine(const GsdLibraryEntry& entry, SlaveRecord& slave);

// The module's final parameter bytes; for module 0 the slave's own, with the DP-V1
// status bytes as they are sent, in line with the GSD file. Changes nothing. The
// number of bytes; -5.
int32_t GetModuleUserPrmData(ModelEngine& engine, int32_t moduleNo, std::vector<uint8_t>& bytes);
// 0; -5; -28 (the reason left) when the slave's parameter bytes would exceed its
// GSD file's Max_User_Prm_Data_Len. No bytes: the file's defaults; of a module
// whose configuration bytes are not its definition's, the definition's bytes
// too, put in place as ReplaceSlaveModule puts them (its -16, -28 and -3),
// and -1 (the reason left) where a tag lies past the bytes they give.
int32_t SetModuleUserPrmData(ModelEngine& engine, int32_t moduleNo, const std::vector<uint8_t>& bytes);
// 1; -1.
int32_t SaveUserPrmDataProperties(ModelEngine& engine, int32_t moduleNo);
// Where UndoUserPrmDataModifications would put the undo copy back (master
// slot, slave position); nothing when it has nothing to put back.
std::optional<std::pair<size_t, size_t>> UserPrmUndoPlace(const ModelEngine& engine);
// A DP-V1 setting of `slave` was set (its own parameter bytes follow it): when
// the undo copy is that slave's own, Cancel puts its settings and bytes back.
void NoteDpv1SettingsSet(ModelEngine& engine, const SlaveRecord& slave);
// 1, the copy put back or nothing to put back; -11 (the reason left) when a
// tag it would put back is named like a tag added elsewhere since: nothing is
// put back and the copy waits.
int32_t UndoUserPrmDataModifications(ModelEngine& engine);

// The walk over the structured parameters of a module: count (name of the first), 0 none.
int32_t GetFirstUserPrmDataRefText(ModelEngine& engine, int32_t moduleNo, std::string& name);
// The number of the delivered parameter; 0 after the last; -5 no walk open.
int32_t GetNextUserPrmDataRefText(ModelEngine& engine, std::string& name);
// Selects parameter n and describes it (range, list or texts). 0 range; the number of
// values or texts; -1 value not among them, unknown kind or n outside.
int32_t GetUserPrmDataStructureDef(ModelEngine& engine, int32_t prmNo, std::string& answer);
// The next allowed value of the selected parameter: its number; 0 at the end; -1 range.
int32_t GetUserPrmDataStructureDefText(ModelEngine& engine, std::string& answer);
// Sets the selected parameter's value. 1; -1 nothing selected, or (the reason left)
// a value CheckUserPrmValue refuses: nothing stored.
int32_t SetUserPrmDataStructureValue(ModelEngine& engine, double value);

// Gives a module the parameters of `definition` (of the GSD entry `entry`):
// its structured parameters, constant bytes and length, each parameter with
// the value the module held under the same reference where the file allows
// it, else the file's default.
void TakeDefinitionParameters(const GsdLibraryEntry& entry, const ModuleRecord& definition, ModuleRecord& module);
// The same with each parameter at the file's default.
void TakeDefinitionDefaults(const GsdLibraryEntry& entry, const ModuleRecord& definition, ModuleRecord& module);

}  // namespace pb
