// The properties of the current master one by one, as the master dialog edits them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/ValueChecks.h"

namespace pb {

struct ModelEngine;
class MasterRecord;
struct SlaveRecord;

// The number fields of the master's properties, as their refusals name them.
inline constexpr NumberField kBaudRateField{"baud-rate code", 0, 11};
inline constexpr NumberField kProfileField{"bus profile", 0, 3};
inline constexpr NumberField kRepeaterField{"repeater count", 0, std::numeric_limits<uint16_t>::max()};
inline constexpr NumberField kSwitchoverTimeField{"switch-over time", std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()};
inline constexpr NumberField kHsbyFactorField{"hot-standby factor", 0, std::numeric_limits<uint32_t>::max()};

// A baud-rate code of a bus rate: 0 to 4 and 6 to 11 (5 names no rate).
bool CheckBaudRateCode(int64_t code, std::string& why);

// New baud-rate code for the current master (and every master of a multi-master bus).
// 1; -1 not a bus rate; -18 a rate the master's GSD file does not support; -19 one a
// slave's does not, which `refusedSlave` then names. Every refusal leaves its reason.
int32_t SetMasterBaudRate(ModelEngine& engine, int32_t code, const SlaveRecord** refusedSlave);

// Sync (sync = true) or freeze mask from eight group fields; a group may be set only
// when every member's GSD file supports the mode. 1; -14 mask unchanged.
int32_t SetMasterGroupMask(ModelEngine& engine, bool sync, const std::array<int32_t, 8>& fields);

// New bus profile of the current master (all masters of a multi-master bus together).
// 1; -1 a value outside 0..3; -32 MultiMasterDP while a hot-standby master exists
// (nothing changed, the reason left).
int32_t SetMasterProfile(ModelEngine& engine, int32_t profile);

// Tsl, MinTSDR, MaxTSDR, TQui, TSet, G, max retry limit, HSA, Delta_TTR, TTR, watchdog.
using BusParameterFields = std::array<int64_t, 11>;
BusParameterFields GetMasterBusParameters(const MasterRecord& master);
// What each of the eleven fields takes.
const std::array<NumberField, 11>& BusParameterRanges();
// All eleven fields are checked before any is stored. 1; -1 wrong field count or a value
// outside its field (the last error says which); -31 HSA below the profile's limit.
int32_t SetMasterBusParameters(ModelEngine& engine, const std::vector<int64_t>& fields);

// The current master's HSA as the bus parameters hold it, unchecked against the
// stations. 0; -1 outside the HSA field 0..255 (nothing stored, the reason left).
int32_t SetMasterHsa(ModelEngine& engine, int64_t hsa);

// The block's repeater count. 1; -1 outside 0..65535 (the last error says so).
int32_t SetMasterRepeaterCount(ModelEngine& engine, int64_t count);

// 1; -21 another used master has that title.
int32_t SetMasterTitle(ModelEngine& engine, const std::string& title);

// 0 or 1; switching doubles or halves TTR. 1; -1 another value (the reason left).
int32_t SetMasterHotStandby(ModelEngine& engine, int32_t value);

// The switch-over time followed by up to ten hot-standby factors in the order
// 9.6, 19.2, 45.45, 93.75, 187.5, 500, 1500, 3000, 6000, 12000 kbit/s.
inline constexpr std::array<uint32_t, 10> kHsbyFactorCodes = {0, 1, 11, 2, 3, 4, 6, 7, 8, 9};
// 1; -1, with nothing stored, for a time outside 32 signed bits or a factor outside
// 0..4294967295 (the last error says which).
int32_t SetMasterSwitchover(ModelEngine& engine, const std::vector<int64_t>& fields);

// What a memory offset of the current master takes: the area must end below 2^31.
NumberField DprOffsetField(ModelEngine& engine, bool input);
// Memory offsets of the current master; also kept in the master's GSD entry.
// 1; -1 (the last error says so) below 0 or so high that the area would end past
// 2147483647, the highest address the interface answers.
int32_t SetMasterDprOffset(ModelEngine& engine, bool input, int64_t offset);
// Memory sizes from the master's GSD entry (the master's own copy when the file is gone).
uint32_t GetMasterDprLength(ModelEngine& engine, bool input);

// Applies a profile to one master (the current one): its default bus parameters.
int32_t ApplyProfileChange(ModelEngine& engine, MasterRecord& master, uint32_t profile);

}  // namespace pb
