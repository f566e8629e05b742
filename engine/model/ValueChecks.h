// The checks a value of the project must pass, whichever route it comes by: a
// call that sets it, or a project file that holds it. Each check answers why
// it refuses the value, in words that name the value given, or an empty text
// when it takes it; the call turns a refusal into its result code (keeping the
// text as the last error), the project file reader into the reason it refuses
// the file with. A check lives here once, so that the two routes cannot drift
// apart.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;
struct ExtUserPrmData;
struct PrmText;
class MasterRecord;
class ModuleRecord;
struct SlaveRecord;
struct TagRecord;

// A number field: its name in a refusal and the values it takes.
struct NumberField {
  std::string_view name;
  int64_t first;
  int64_t last;
};

// "<what> <value> is outside <first>..<last>", or "" inside.
std::string OutsideRange(std::string_view what, int64_t value, int64_t first, int64_t last);
std::string OutsideRange(const NumberField& field, int64_t value);
// How far `value` lies outside first..last: 0 inside.
inline int64_t DistanceOutside(int64_t value, int64_t first, int64_t last) {
  return value < first ? first - value : value > last ? value - last : 0;
}

// A whole decimal number: an optional sign and digits, nothing else but blanks
// around them; nullopt for anything else, a number past 64 bits included.
std::optional<int64_t> WholeNumber(std::string_view text);
// The value as the caller gave it, for a refusal's text: a long one is cut to
// its readable beginning.
std::string ValueAsGiven(std::string_view text);
// `text` read as a whole number of the field into `value`. A refusal names the
// text itself, so that a number too long for 64 bits is named as it was typed.
std::string NumberTextRefusal(std::string_view text, const NumberField& field, int64_t& value);
// A flag field: "0" or "1" and nothing else.
std::string FlagTextRefusal(std::string_view text, std::string_view name, bool& value);

// A text of the project (`what` names it: "slave comment", "tag name", ...) no
// longer than PBCORE_TEXT_BOUND characters. A call refuses a longer one; a
// project file's is cut to the bound with a load note.
std::string ProjectTextRefusal(std::string_view what, std::string_view text);

// A station address of a master or a slave: 0 to 126.
std::string StationAddressRefusal(std::string_view what, int64_t address);

// A baud-rate code that names a bus rate: 0 to 4 and 6 to 11.
inline constexpr NumberField kBaudRateField{"baud-rate code", 0, 11};
std::string BaudCodeRefusal(int64_t code);
// Whether the GSD files of the master and of its slaves support the rate of a
// valid code (a file that is not installed sets no limit). 1; -18 the master's
// file does not; -19 a slave's does not, which `refusedSlave` then names.
int32_t CheckBaudSupport(ModelEngine& engine, const MasterRecord& master, uint32_t code,
                         const SlaveRecord** refusedSlave);

// The bus profiles: 0 SingleMaster, 1 DPFMSMaster, 2 MultiMasterDP, 3 UserDefined.
inline constexpr NumberField kProfileField{"bus profile", 0, 3};
std::string ProfileRefusal(int64_t profile);
// A hot-standby master and a MultiMasterDP bus exclude each other (the -32 of
// the profile call): true when one of the masters runs hot standby.
bool AnyHotStandby(const std::array<MasterRecord, 16>& masters);

// The hot-standby switch: 0 or 1.
std::string HotStandbyRefusal(int64_t value);
// The switch-over time (signed 32 bits) and the hot-standby factors (unsigned 32 bits).
inline constexpr NumberField kSwitchoverTimeField{"switch-over time", std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()};
inline constexpr NumberField kHotStandbyFactorField{"hot-standby factor", 0, std::numeric_limits<uint32_t>::max()};
std::string SwitchoverTimeRefusal(int64_t time);
std::string HotStandbyFactorRefusal(int64_t factor);
// The block's repeater count: 0 to 65535.
inline constexpr NumberField kRepeaterCountField{"repeater count", 0, std::numeric_limits<uint16_t>::max()};
std::string RepeaterCountRefusal(int64_t count);

// The eleven bus parameters in the order of PBMASTER_BUSPAR: Tsl, MinTSDR,
// MaxTSDR, TQui, TSet, G, max retry limit, HSA, Delta_TTR, TTR, watchdog,
// each named as the master dialog's bus parameters name it.
inline constexpr int64_t kInt32Last = std::numeric_limits<int32_t>::max();
inline constexpr std::array<NumberField, 11> kBusParameterFields = {{{"slot time Tslot", 0, 0xFFFF},
                                                                     {"min Tsdr", 0, 0xFFFF},
                                                                     {"max Tsdr", 0, 0xFFFF},
                                                                     {"quiet time Tqui", 0, 0xFF},
                                                                     {"setup time Tset", 0, 0xFF},
                                                                     {"gap update factor", 0, 0xFF},
                                                                     {"max retry limit", 0, 0xFF},
                                                                     {"highest station address", 0, 0xFF},
                                                                     {"Delta Ttr", 0, kInt32Last},
                                                                     {"target rotation time Ttr", 0, kInt32Last},
                                                                     {"watchdog", 0, kInt32Last}}};
inline constexpr size_t kHsaField = 7;
std::string BusParameterRefusal(size_t field, int64_t value);
// The highest station address under the master's profile may not lie below
// the stations (DPFMSMaster) or the bus (MultiMasterDP): the -31 of the calls.
bool HsaBelowProfileLimit(const MasterRecord& master, uint32_t hsa);

// An offset of the master's input or output area whose length is `length`: the
// interface answers every memory address as a signed 32-bit number, so the area
// must end below its top.
NumberField DprOffsetField(bool input, uint32_t length);
std::string DprOffsetRefusal(bool input, int64_t offset, uint32_t length);
// The length of the master's area, as the master holds it from its GSD file
// (the load, AddMaster and each install of the file give it the file's): the
// length the rules, the save and the download use, whatever the catalog has read.
uint32_t MasterDprLength(const MasterRecord& master, bool input);

// A bus title another used master of `masters` than `self` has (the -21 of the
// title call): that master's index, or -1.
int TitleOfAnotherMaster(const std::array<MasterRecord, 16>& masters, const MasterRecord& self,
                         const std::string& title);

// Group membership `membership` of a slave whose GSD file has `modeFlags`,
// under the master's sync and freeze masks: a slave may be in a sync (freeze)
// group only when its file supports the mode (the -14 of the group calls).
// The refusal names every group that breaks it, for each mode the file lacks.
std::string GroupMembershipRefusal(uint8_t modeFlags, uint8_t syncMask, uint8_t freezeMask, uint8_t membership);
// The groups of `membership` that break that rule, one bit each.
uint8_t BrokenGroups(uint8_t modeFlags, uint8_t syncMask, uint8_t freezeMask, uint8_t membership);
// What a change of the masks or of the membership breaks newly: the refusal of
// the groups broken after it (`after*`) and not before it (`before*`); empty
// when it breaks none. A group broken already (a GSD file revised since) stops
// no other change of the groups.
std::string NewGroupMembershipRefusal(uint8_t modeFlags, uint8_t beforeSync, uint8_t beforeFreeze,
                                      uint8_t beforeMembership, uint8_t afterSync, uint8_t afterFreeze,
                                      uint8_t afterMembership);

// The bytes of a slave's modules against its GSD file, as adding a module
// checks them with the totals it would make: -28 more parameter bytes
// (`parameterBytes`, of the slave and its modules) than Max_User_Prm_Data_Len;
// -16 more input or output bytes than Max_Input_Len or Max_Output_Len (0: no
// limit) or more of both than Max_Data_Len. 1 when they fit; `why` says what
// does not, in the dialogs' words, and `limit` (when given) which of the
// limits it is.
enum class ByteLimit { kNone, kParameters, kInputs, kOutputs, kData };
int32_t CheckModuleByteLimits(const GsdLibraryEntry& entry, int64_t inputBytes, int64_t outputBytes,
                              int64_t parameterBytes, std::string& why, ByteLimit* limit = nullptr);
// The parameter bytes of a module and of a slave with its modules, as the limit counts them.
size_t ModuleParameterBytes(const ModuleRecord& module);
size_t SlaveParameterBytes(const SlaveRecord& slave);

// The module positions (1-based) of a station: the slots its GSD file offers,
// from its module offset (modular stations only) for `Max_Module` slots.
struct ModuleSlots {
  int64_t first = 1;
  int64_t last = 1;
};
ModuleSlots ModuleSlotsOf(const GsdLibraryEntry& entry);
// A module (`name`) at a position of the station's list; `keywords`, when
// given, receives the GSD keywords the refusal reads, for a load note.
std::string ModuleSlotRefusal(const GsdLibraryEntry& entry, int64_t position, std::string_view name,
                              std::string* keywords = nullptr);
// Every module of `modules` (empty slots aside) stands in a slot of the
// station: a module below the module offset or past the last slot is
// downloaded but shown in no list, and more than `Max_Module` the device
// refuses.
std::string ModulePositionsRefusal(const GsdLibraryEntry& entry, const std::vector<ModuleRecord>& modules);

// The fields of a tag: its type (index 0 to 15), the byte (so that byte * 10 +
// bit fits 32 bits) and bit (0 to 7) of its first and last position, and its
// format (0 to 3). `what` names the field: "type", "first byte", "first bit",
// "last byte", "last bit", "format".
NumberField TagField(std::string_view what);
std::string TagFieldRefusal(std::string_view what, int64_t value);
// A tag name: not empty and without a separator of the tag text ("@", ",",
// ";"), which would shift every later field. Its length is a text's of the
// project (ProjectTextRefusal).
std::string TagNameRefusal(std::string_view name);
// A tag on the module's bytes of its direction (0 input, else output): it
// ends after it begins, and within the module's bytes.
std::string TagPlacementRefusal(const TagRecord& tag, const ModuleRecord& module, int direction);
// A tag no wider than its type, or a whole number of its type's elements when
// `array`, BOOL included (a STRING is always whole bytes).
std::string TagWidthRefusal(const TagRecord& tag, bool array);
// The rule of a tag on its module, one for every road: the tag calls refuse a
// tag that breaks it, and a loaded project is marked where a tag breaks it.
// TagPlacementRefusal first (passed over while `module` is nullptr: the
// module's bytes wait for its GSD file), then TagWidthRefusal. A project file
// keeps no mark of an array, so a tag read from one is judged as a tag set
// back as it stands: with `array`.
std::string TagRefusal(const TagRecord& tag, const ModuleRecord* module, int direction, bool array);
// "a BYTE", "an INT": a name with the article its first letter takes.
std::string WithArticle(std::string_view name);

// Whether a value that a parameter's texts name is one its file allows: a
// file that gives a range beside its texts (and no list) allows the texts'
// values within it only. A revised file narrows the range and keeps the text
// of a value the project may still hold.
bool TextValueAllowed(const ExtUserPrmData& def, int64_t value);
// The values a parameter with texts or a list allows, as its row's drop-down
// offers them: `"3 ms", "10 ms"` by their texts, `1, 2, 4` where it has none
// (the first ten, then how many more).
std::string AllowedValuesText(const ExtUserPrmData& def, const PrmText* texts);

// A value for a structured user parameter: a whole number of its data type in its
// range, list or parameter texts (`texts`, for a parameter with a text reference;
// those TextValueAllowed allows); `stored` receives it as the parameter keeps it.
// The refusal names a value by its text where it has one, and the values allowed.
std::string UserPrmValueRefusal(const ExtUserPrmData& def, const PrmText* texts, double value, int32_t& stored);

}  // namespace pb
