// The properties of the current master one by one, as the master dialog edits them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

struct ModelEngine;
class MasterRecord;
struct SlaveRecord;
struct GsdLibraryEntry;

// New baud-rate code for the current master (and every master of a multi-master bus).
// 1; -1 not a bus rate; -18 a rate the master's GSD file does not support; -19 one a
// slave's does not, which `refusedSlave` then names. Every refusal leaves its reason.
int32_t SetMasterBaudRate(ModelEngine& engine, int32_t code, const SlaveRecord** refusedSlave);

// The baud-rate code `master` may change to for a slave of `added`'s file that
// lacks its present rate: the highest rate that the master's file, every slave's file and
// `added` support and that is not above the present rate, else the lowest such rate above
// it; with no rate common to them all, the highest rate `added` supports. A file that is no
// longer installed sets no limit.
uint32_t ProposedBaudCode(ModelEngine& engine, const MasterRecord& master, GsdLibraryEntry& added);

// Sync (sync = true) or freeze mask from eight group fields; a group may be set only
// when every member's GSD file supports the mode. 1; -14 mask unchanged (the reason
// names the member).
int32_t SetMasterGroupMask(ModelEngine& engine, bool sync, const std::array<int32_t, 8>& fields);

// New bus profile of the current master (all masters of a multi-master bus together).
// 1; -1 a value outside 0..3; -32 MultiMasterDP while a hot-standby master exists
// (nothing changed, the reason left).
int32_t SetMasterProfile(ModelEngine& engine, int32_t profile);

// Tsl, MinTSDR, MaxTSDR, TQui, TSet, G, max retry limit, HSA, Delta_TTR, TTR, watchdog.
using BusParameterFields = std::array<int64_t, 11>;
BusParameterFields GetMasterBusParameters(const MasterRecord& master);
// All eleven fields are checked before any is stored. 1; -1 wrong field count or a value
// outside its field (the last error says which); -31 HSA below the profile's limit.
int32_t SetMasterBusParameters(ModelEngine& engine, const std::vector<int64_t>& fields);

// The HSA alone (PBCORE_SetMasterHSA), held to the same rule as the HSA field of
// the bus parameters: 0; -1 outside 0..255; -31 below the limit of the master's
// profile (nothing stored; the last error says why in both cases).
int32_t SetMasterHsa(ModelEngine& engine, int64_t hsa);

// The block's repeater count. 1; -1 outside 0..65535 (the last error says so).
int32_t SetMasterRepeaterCount(ModelEngine& engine, int64_t count);

// 1; -1 a title longer than the text bound; -21 another used master has that title
// (the reason left).
int32_t SetMasterTitle(ModelEngine& engine, const std::string& title);

// 0 or 1; switching doubles or halves TTR. 1; -1 another value (the reason left).
int32_t SetMasterHotStandby(ModelEngine& engine, int32_t value);

// The switch-over time followed by up to ten hot-standby factors in the order
// 9.6, 19.2, 45.45, 93.75, 187.5, 500, 1500, 3000, 6000, 12000 kbit/s.
inline constexpr std::array<uint32_t, 10> kHsbyFactorCodes = {0, 1, 11, 2, 3, 4, 6, 7, 8, 9};
// 1; -1, with nothing stored, for a time outside 32 signed bits or a factor outside
// 0..4294967295 (the last error says which).
int32_t SetMasterSwitchover(ModelEngine& engine, const std::vector<int64_t>& fields);

// Memory offsets of the current master; also kept in the master's GSD entry.
// 1; -1 (the last error says so) below 0 or so high that the area would end past
// 2147483647, the highest address the interface answers.
int32_t SetMasterDprOffset(ModelEngine& engine, bool input, int64_t offset);
// Memory sizes from the master's GSD entry (the master's own copy when the file is gone).
uint32_t GetMasterDprLength(ModelEngine& engine, bool input);

// Applies a profile to one master (the current one): its default bus parameters.
int32_t ApplyProfileChange(ModelEngine& engine, MasterRecord& master, uint32_t profile);

}  // namespace pb
