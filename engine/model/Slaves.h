// Adding slaves, walking a master's slaves, the current slave and its properties.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pb {

struct ModelEngine;
struct SlaveRecord;

// Adds a slave of the current GSD entry to master system pbNo. The new position (0 or
// more), with the GSD file name in `answer`; -19 the file does not support the master's
// rate (`answer` = the highest supported baud-rate code); -4 address used; -1 address
// outside 0 to 126 or no current GSD entry; -20.
int32_t AddSlave(ModelEngine& engine, int32_t pbNo, int32_t address, const std::string& name, std::string& answer);

// The slave enumeration: 1 and the slave, -5 when there is none (left), -20.
int32_t GetFirstSlave(ModelEngine& engine, int32_t pbNo, const SlaveRecord** slave);
int32_t GetNextSlave(ModelEngine& engine, const SlaveRecord** slave);

// Makes the slave with that address current, with its GSD entry and its own module
// list (in place of GSD module definitions listed before). Its position; -5; -20.
int32_t SetActiveSlave(ModelEngine& engine, int32_t pbNo, int32_t address);

// The current slave, or nullptr when the cursor names none.
SlaveRecord* CurrentSlaveRecord(ModelEngine& engine);

// Group membership from eight fields. 1; -14 a SYNC or FREEZE group of the master that
// the slave's GSD file does not support (membership unchanged).
int32_t SetSlaveGroups(ModelEngine& engine, SlaveRecord& slave, const std::array<int32_t, 8>& fields);

// The DP-V1 settings: alarm-mode code, then the diagnostic, process, pull/plug, status,
// update and manufacturer-specific alarm, the extra alarm SAP and the check mode.
struct SlaveDpv1Settings {
  char alarmModeChar = '0';     // the first character of the alarm-mode field
  std::array<bool, 8> flags{};  // fields 2 to 9
};
void SetSlaveDpv1Data(SlaveRecord& slave, const SlaveDpv1Settings& settings);
// The nine values of the GET answer.
std::array<uint32_t, 9> GetSlaveDpv1Data(const SlaveRecord& slave);
void SetSlaveDpv1Activated(SlaveRecord& slave, bool on);

}  // namespace pb
