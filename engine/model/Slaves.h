// Adding slaves, walking a master's slaves, the current slave and its properties.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pb {

struct ModelEngine;
class MasterRecord;
struct SlaveFields;
struct SlaveRecord;
struct GsdLibraryEntry;

// -13 with the reason that master system pbNo holds no master, as every call
// that puts a slave into a master system answers it.
int32_t RefuseNoMaster(ModelEngine& engine, int32_t pbNo);

// Adds a slave of the current GSD entry to master system pbNo. The new position (0 or
// more), with the GSD file name in `answer`; -19 the file does not support the master's
// rate (`answer` = the highest supported baud-rate code); -4 address used; -1 address
// outside 0 to 126, a name longer than the text bound or no current GSD entry; -20;
// for a compact station, the refusal of its one module (-16, -28, -3), with nothing
// added; -13 the master system holds no master. Every refusal leaves its reason.
int32_t AddSlave(ModelEngine& engine, int32_t pbNo, int32_t address, const std::string& name, std::string& answer);

// Whether a station address is free in a master system: 0; -4, with the reason
// naming the station that has it.
int32_t StationAddressUse(ModelEngine& engine, const MasterRecord& master, int64_t address);

// The slave enumeration: 1 and the slave, -5 when there is none (left), -20.
int32_t GetFirstSlave(ModelEngine& engine, int32_t pbNo, const SlaveRecord** slave);
int32_t GetNextSlave(ModelEngine& engine, const SlaveRecord** slave);

// Makes the slave with that address current, with its GSD entry and its own module
// list (in place of GSD module definitions listed before). Its position; -5; -20.
int32_t SetActiveSlave(ModelEngine& engine, int32_t pbNo, int32_t address);

// The current slave, or nullptr when the cursor names none.
SlaveRecord* CurrentSlaveRecord(ModelEngine& engine);

// The slave at that station address of master system pbNo, looked up without
// touching the cursor; nullptr when there is none or pbNo is outside 1..16.
SlaveRecord* SlaveAtAddress(ModelEngine& engine, int32_t pbNo, int32_t address);

// Group membership from eight fields. 1; -14 a SYNC or FREEZE group of the master that
// the slave's GSD file does not support (membership unchanged).
int32_t SetSlaveGroups(ModelEngine& engine, SlaveRecord& slave, const std::array<int32_t, 8>& fields);

// A station as a refusal names it: its address and its name as given.
std::string StationName(const SlaveRecord& slave);

// The DP-V1 settings: alarm-mode code, then the diagnostic, process, pull/plug, status,
// update and manufacturer-specific alarm, the extra alarm SAP and the check mode.
struct SlaveDpv1Settings {
  std::string alarmModeField;   // the first field as given ("" when there is none)
  std::array<bool, 8> flags{};  // fields 2 to 9
};
// The alarm-mode codes a GSD file allows, lowest to highest: 0 (one alarm of each
// type) only with its type mode, up to the code of its sequence-mode count. The
// parameter data of a slave is brought into this range when it is read.
struct AlarmModeRange {
  uint32_t lowest = 0;
  uint32_t highest = 0;
};
AlarmModeRange AllowedAlarmModes(const GsdLibraryEntry& entry);
// The alarm counts a slave holds: that of an alarm-mode code 0 to 7 (0, 2, 4,
// 8, 12, 16, 24, 32) or 1 (one alarm of each type, the type mode).
std::string AlarmCountRefusal(int64_t count);
// Why the GSD file does not allow the DP-V1 settings (the alarm-mode code, when
// one is given, and the eight flags of SlaveDpv1Settings), or "" when it does.
// What the slave already holds (`held`, as GetSlaveDpv1Data answers it) is not
// asked for and so not refused: an answer set back is always taken.
std::string Dpv1Refusal(const GsdLibraryEntry& entry, std::optional<uint32_t> code, const std::array<bool, 8>& flags,
                        const std::array<uint32_t, 9>& held);
// 1; -1, with nothing changed and the reason as the last error, for an alarm-mode field
// that begins with a digit but is not a whole number 0 to 7, or for a setting the
// slave's GSD file does not allow: an alarm mode outside AllowedAlarmModes, an alarm
// type it does not support switched on or one it requires switched off, the extra alarm
// SAP without its support, the DP-V1 check mode without it; a value the slave already
// holds is not refused. A field without a digit
// keeps the mode the slave's type mode gives. A slave whose file is not installed is
// checked for the range 0 to 7 only.
int32_t SetSlaveDpv1Data(ModelEngine& engine, SlaveRecord& slave, const SlaveDpv1Settings& settings);
// The nine values of the GET answer.
std::array<uint32_t, 9> GetSlaveDpv1Data(const SlaveFields& slave);
void SetSlaveDpv1Activated(SlaveRecord& slave, bool on);

}  // namespace pb
