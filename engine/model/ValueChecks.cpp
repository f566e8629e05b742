/*
 * Checks values of a project against fixed ranges, GSD file limits and the master's other
 * settings, and words each refusal. Most functions answer an empty text for a value they take; a
 * few give a result code or a yes or no instead. Simple ranges go through OutsideRange, usually
 * fed by a NumberField, while texts are first trimmed and parsed by WholeNumber. Composite checks
 * call the smaller ones in a fixed order, so the first broken rule decides the answer. Nothing is
 * kept between calls, and results leave through return values and reference or pointer parameters.
 */
#include "model/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/ModuleRecord.h"
#include "gsd/TagRecord.h"
#include "model/BaudRates.h"
#include "model/GsdAccess.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "pbcore.h"

namespace pb {

namespace {

// Caps a 64-bit code before it is narrowed to 32 bits, see BaudCodeRefusal.
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

// The last byte of a tag position: byte * 10 + bit must fit 32 signed bits.
constexpr int64_t kLastTagByte = (kInt32Last - 9) / 10;

// A refusal names what was given; beyond this many characters only its beginning.
constexpr size_t kShownValueLength = 40;

constexpr std::string_view kBlanks = " \t\r\n";

// The result is a view into the caller's text, so it must not outlive it. A text of blanks only
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// An optional sign followed by digits only.
bool IsSignedDigits(std::string_view text) {
  // One sign at most is taken off: "+-5" still holds a sign afterwards and fails, and a lone "-"
  // leaves nothing and fails too.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Range(int64_t first, int64_t last) {
  return std::to_string(first) + ".." + std::to_string(last);
}

// The values a parameter's data type holds; a bit area as many bits as it has.
NumberField TypeRange(const ExtUserPrmData& def) {
  switch (def.DataType) {
    case dtkw::BIT:
      return {"", 0, 1};
    case dtkw::BITAREA: {
      // Both end bits count: FirstBit 2 and LastBit 4 make 3 bits, so 0..7. A last bit below the
      // first is taken as a single bit.
      const int width = def.LastBit >= def.FirstBit ? def.LastBit - def.FirstBit + 1 : 1;
      // The shift is done in 64 bits and capped at 32 bits of width, so a wide area neither
      // overflows nor exceeds what a 32-bit pattern can hold.
      return {"", 0, width >= 32 ? int64_t{0xFFFFFFFF} : (int64_t{1} << width) - 1};
    }
    case dtkw::UNSIGNED8:
      return {"", 0, 0xFF};
    case dtkw::UNSIGNED16:
      return {"", 0, 0xFFFF};
    case dtkw::UNSIGNED32:
      return {"", 0, 0xFFFFFFFF};
    case dtkw::SIGNED8:
      return {"", -128, 127};
    case dtkw::SIGNED16:
      return {"", -32768, 32767};
    // Any data type without a case of its own is held to the signed 32-bit range.
    default:
      return {"", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// An allowed value (a 32-bit pattern) as the parameter's type reads it.
int64_t PatternValue(const ExtUserPrmData& def, uint32_t pattern) {
  // The pattern 0xFFFFFFFF reads as -1 for a signed type and as 4294967295 for any other, so lists
  // and texts must be compared through here and not as raw patterns.
  return def.SignedType() ? int64_t{static_cast<int32_t>(pattern)} : int64_t{pattern};
}

std::string NumberText(double value) {
  // The bound keeps the cast within int64_t, since casting a larger double is undefined. Infinity
  // fails the bound and NaN fails the equality, so both fall through to "%g"; 5.0 gives "5" and
  // 2.5 gives "2.5".
  if (value == std::trunc(value) && std::fabs(value) < 1e18) return std::to_string(static_cast<int64_t>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string OutsideRange(std::string_view what, int64_t value, int64_t first, int64_t last) {
  // Both ends belong to the range. With first above last, every value is refused.
  if (value >= first && value <= last) return {};
  return std::string(what) + " " + std::to_string(value) + " is outside " + Range(first, last);
}

std::string OutsideRange(const NumberField& field, int64_t value) {
  return OutsideRange(field.name, value, field.first, field.last);
}

std::optional<int64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  // Reads the sign and steps past it in one go. Digits must follow directly, so "- 5" fails at the
  // blank, and a sign alone fails on the next line.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  // Summed as a negative number, which reaches the lowest 64-bit value too.
  int64_t value = 0;
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    // Tests before multiplying, as signed overflow is undefined. The division rounds toward zero:
    // with -922337203685477580 summed so far, a next digit 8 passes and gives exactly the lowest
    // value, while 9 makes the limit -922337203685477579 and is refused.
    if (value < (kLowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The lowest value has no positive counterpart: 9223372036854775808 without a minus sign is one
  // past the top, and negating it would overflow.
  if (value == kLowest) return std::nullopt;
  return -value;
}

std::string ValueAsGiven(std::string_view text) {
  // Cuts first, so a huge text is never copied whole. The blanking below compares as unsigned
  // char, because bytes above 0x7F may be negative as char and would otherwise be taken for
  // control characters.
  std::string shown(text.substr(0, kShownValueLength));
  // A reason or a note is one line: line breaks and tabs of the text are blanks there.
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  // The length tested is that of the full text: 40 characters are shown as they are, 41 get their
  // first 40 and "...".
  return text.size() > kShownValueLength ? shown + "..." : shown;
}

// Fills `value` only when the text is taken; after a refusal it still holds what the caller put
// there. Blanks around the number are accepted and left out of the refusal.
std::string NumberTextRefusal(std::string_view text, const NumberField& field, int64_t& value) {
  const std::string_view given = Trimmed(text);
  const std::optional<int64_t> number = WholeNumber(given);
  if (number && *number >= field.first && *number <= field.last) {
    value = *number;
    return {};
  }
  // A number too long for 64 bits is outside the field all the same, and is
  // named as it was typed.
  if (number || IsSignedDigits(given))
    return std::string(field.name) + " " + ValueAsGiven(given) + " is outside " + Range(field.first, field.last);
  // Reached by texts that are no number at all, such as "12a", "1.5" or an empty one. An over-long
  // run of digits was already answered as outside the range.
  return std::string(field.name) + " \"" + ValueAsGiven(given) + "\" is not a whole number";
}

std::string FlagTextRefusal(std::string_view text, std::string_view name, bool& value) {
  const std::string_view flag = Trimmed(text);
  // Compared as text and not as a number, so " 1 " passes after trimming but "01" and "+1" do not.
  // `value` stays untouched on a refusal.
  if (flag == "0" || flag == "1") {
    value = flag == "1";
    return {};
  }
  return std::string(name) + " \"" + ValueAsGiven(flag) + "\" is not 0 or 1";
}

std::string ProjectTextRefusal(std::string_view what, std::string_view text) {
  // A text of exactly the bound still passes. The size counts bytes, so a character encoded in
  // several bytes counts several times.
  if (text.size() <= PBCORE_TEXT_BOUND) return {};
  return std::string(what) + " of " + std::to_string(text.size()) + " characters is longer than " +
         std::to_string(PBCORE_TEXT_BOUND);
}

std::string StationAddressRefusal(std::string_view what, int64_t address) {
  return OutsideRange(what, address, 0, kMaxStationAddress);
}

std::string BaudCodeRefusal(int64_t code) {
  // Negative codes are turned away before the cast. The cap stops large ones from wrapping:
  // 4294967296 would otherwise narrow to 0 and pass as that valid code, but becomes 4294967295.
  if (code >= 0 && IsValidBaudCode(static_cast<uint32_t>(std::min<int64_t>(code, kUint32Max)))) return {};
  return "baud-rate code " + std::to_string(code) + " names no bus rate (0 to 4, 6 to 11)";
}

// The master's file is asked first, so -18 wins when a slave's file lacks the rate too. The search
// stops at the first slave refused.
int32_t CheckBaudSupport(ModelEngine& engine, const MasterRecord& master, uint32_t code,
                         const SlaveRecord** refusedSlave) {
  if (GsdLibraryEntry* entry = FindMasterEntry(engine, master.GSDFileName);
      entry && !EntrySupportsBaudCode(engine, *entry, code))
    return -18;
  for (const SlaveRecord& slave : master.Slaves) {
    GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
    if (entry && !EntrySupportsBaudCode(engine, *entry, code)) {
      // Points into master.Slaves, so it is good only while that list is unchanged. It is written
      // for -19 alone; callers must not read it after 1 or -18 unless they set it beforehand.
      if (refusedSlave) *refusedSlave = &slave;
      return -19;
    }
  }
  return 1;
}

std::string ProfileRefusal(int64_t profile) {
  return OutsideRange(kProfileField, profile);
}

bool AnyHotStandby(const std::array<MasterRecord, 16>& masters) {
  // Looks at each of the 16 masters without asking whether it is in use, and takes any value but 0
  // as switched on.
  return std::any_of(masters.begin(), masters.end(), [](const MasterRecord& m) { return m.HotStandby != 0; });
}

std::string HotStandbyRefusal(int64_t value) {
  return OutsideRange("hot standby", value, 0, 1);
}

std::string SwitchoverTimeRefusal(int64_t time) {
  return OutsideRange(kSwitchoverTimeField, time);
}

std::string HotStandbyFactorRefusal(int64_t factor) {
  return OutsideRange(kHotStandbyFactorField, factor);
}

std::string RepeaterCountRefusal(int64_t count) {
  return OutsideRange(kRepeaterCountField, count);
}

std::string BusParameterRefusal(size_t field, int64_t value) {
  // `field` is an index 0 to 10 into the table; at() throws std::out_of_range for a larger one.
  return OutsideRange(kBusParameterFields.at(field), value);
}

// An address equal to the limit is fine: on a MultiMasterDP bus with BusHSA 126, 125 is below and
// 126 is not. The two profiles compare with different limits, and the others have none.
bool HsaBelowProfileLimit(const MasterRecord& master, uint32_t hsa) {
  if (master.Profile == kProfileMultiMasterDp) return hsa < master.BusHSA;
  if (master.Profile == kProfileDpFmsMaster) return hsa < master.GetHighestAddress();
  return false;
}

NumberField DprOffsetField(bool input, uint32_t length) {
  // A length of 100 leaves offsets up to 2147483547. The subtraction is done in 64 bits, so a
  // length above the signed 32-bit top gives a negative last value, and then each offset is
  // refused.
  return {input ? "input offset" : "output offset", 0, kInt32Last - int64_t{length}};
}

std::string DprOffsetRefusal(bool input, int64_t offset, uint32_t length) {
  return OutsideRange(DprOffsetField(input, length), offset);
}

uint32_t MasterDprLength(const MasterRecord& master, bool input) {
  return input ? master.Adressing_Size_Inp : master.Adressing_Size_Outp;
}

// `self` is told apart by its address, so it must be the element of `masters` itself. A copy would
// find its own original and report the title as taken.
int TitleOfAnotherMaster(const std::array<MasterRecord, 16>& masters, const MasterRecord& self,
                         const std::string& title) {
  for (size_t i = 0; i < masters.size(); ++i)
    if (&masters[i] != &self && masters[i].IsUsed() && masters[i].PB_Name == title) return static_cast<int>(i);
  return -1;
}

namespace {

// The groups of `membership` that are `mask` groups while the file lacks that mode.
uint8_t GroupsWithoutMode(uint8_t modeFlags, uint8_t flag, uint8_t mask, uint8_t membership) {
  // With membership 0x06 and mask 0x04 the result is 0x04, group 3, but 0 as soon as the file has
  // the mode.
  return (modeFlags & flag) ? 0 : static_cast<uint8_t>(membership & mask);
}

// "group 3 is a sync group", "groups 3 and 8 are sync groups", "groups 1, 3 and 8 are ...".
std::string GroupsText(uint8_t groups, const char* mode) {
  std::vector<int> numbers;
  // Bit 0 is group 1, so 0x84 gives groups 3 and 8.
  for (int g = 0; g < 8; ++g)
    if (groups & (1u << g)) numbers.push_back(g + 1);
  std::string list;
  // The separator goes before each number but the first: " and " before the last, ", " before the
  // others. The caller passes at least one group, otherwise the sentence would have an empty list.
  for (size_t i = 0; i < numbers.size(); ++i)
    list += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
  if (numbers.size() == 1) return "group " + list + " is a " + mode + " group";
  return "groups " + list + " are " + mode + " groups";
}

}  // namespace

std::string GroupMembershipRefusal(uint8_t modeFlags, uint8_t syncMask, uint8_t freezeMask, uint8_t membership) {
  // A group both freeze and sync is named for the freeze mode it lacks first.
  const uint8_t freeze = GroupsWithoutMode(modeFlags, kFreezeModeFlag, freezeMask, membership);
  // Taking out the freeze groups keeps one group from being named twice. When the file has the
  // freeze mode, `freeze` is 0 and the sync groups are all named.
  const uint8_t sync =
      static_cast<uint8_t>(GroupsWithoutMode(modeFlags, kSyncModeFlag, syncMask, membership) & ~freeze);
  std::string why;
  // Freeze comes before sync, and a mode with no broken group adds nothing. When both break, the
  // two sentences are joined by "; ".
  for (const auto& [groups, mode] : {std::pair{freeze, "freeze"}, std::pair{sync, "sync"}}) {
    if (groups == 0) continue;
    why +=
        (why.empty() ? "" : "; ") + GroupsText(groups, mode) + ", and the station's GSD file has no " + mode + " mode";
  }
  return why;
}

uint8_t BrokenGroups(uint8_t modeFlags, uint8_t syncMask, uint8_t freezeMask, uint8_t membership) {
  // A group broken for both modes still sets one bit, so this tells which groups break the rule
  // but not why.
  return static_cast<uint8_t>(GroupsWithoutMode(modeFlags, kFreezeModeFlag, freezeMask, membership) |
                              GroupsWithoutMode(modeFlags, kSyncModeFlag, syncMask, membership));
}

std::string NewGroupMembershipRefusal(uint8_t modeFlags, uint8_t beforeSync, uint8_t beforeFreeze,
                                      uint8_t beforeMembership, uint8_t afterSync, uint8_t afterFreeze,
                                      uint8_t afterMembership) {
  const uint8_t before = BrokenGroups(modeFlags, beforeSync, beforeFreeze, beforeMembership);
  const uint8_t after = BrokenGroups(modeFlags, afterSync, afterFreeze, afterMembership);
  // Broken groups 0x01 before and 0x05 after leave 0x04, so only group 3 is refused. These bits
  // then stand in for the membership, which makes the text name just the new ones.
  const auto fresh = static_cast<uint8_t>(after & ~before);
  return fresh == 0 ? std::string() : GroupMembershipRefusal(modeFlags, afterSync, afterFreeze, fresh);
}

// The order settles which limit is reported when several are passed: parameters, inputs, outputs,
// then the sum. `why` is written only on a refusal, and `limit` on either outcome.
int32_t CheckModuleByteLimits(const GsdLibraryEntry& entry, int64_t inputBytes, int64_t outputBytes,
                              int64_t parameterBytes, std::string& why, ByteLimit* limit) {
  const auto over = [&](int64_t bytes, int64_t most, const char* what, ByteLimit which) {
    if (bytes <= most) return false;
    why = std::to_string(bytes) + " " + what + " bytes are more than the " + std::to_string(most) +
          " that the GSD file " + entry.FileName + " allows";
    if (limit != nullptr) *limit = which;
    return true;
  };
  // Here 0 is a real limit and not "no limit": a file with 0 allows no parameter byte at all. The
  // same goes for MAX_DATA_LEN below.
  if (over(parameterBytes, entry.MAX_USER_PRM_DATA_LEN, "parameter", ByteLimit::kParameters)) return -28;
  if (entry.MAX_INPUT_LEN != 0 && over(inputBytes, entry.MAX_INPUT_LEN, "input", ByteLimit::kInputs)) return -16;
  if (entry.MAX_OUTPUT_LEN != 0 && over(outputBytes, entry.MAX_OUTPUT_LEN, "output", ByteLimit::kOutputs)) return -16;
  // The sum can fail where each direction fits: 100 input and 100 output bytes pass limits of 122
  // each but not a MAX_DATA_LEN of 180.
  if (over(inputBytes + outputBytes, entry.MAX_DATA_LEN, "input and output", ByteLimit::kData)) return -16;
  if (limit != nullptr) *limit = ByteLimit::kNone;
  return 1;
}

size_t ModuleParameterBytes(const ModuleRecord& module) {
  return module.m_ExtUserPrmData.size() + module.m_ExtUserPrmDataConst.size();
}

size_t SlaveParameterBytes(const SlaveRecord& slave) {
  // The slave's own parameters use up the same limit as its modules', so the sum starts with them
  // even when there is no module.
  size_t sum = ModuleParameterBytes(slave.GlobalModule);
  for (const ModuleRecord& module : slave.Modules) sum += ModuleParameterBytes(module);
  return sum;
}

ModuleSlots ModuleSlotsOf(const GsdLibraryEntry& entry) {
  // A compact station's one module stands at the first position whatever its
  // file says of an offset: the module lists show it there.
  const int64_t offset = entry.MODULAR_STATION == 1 ? int64_t{entry.MODUL_OFFSET} : 0;
  // Positions count from 1: offset 1 with MAX_MODULE 4 gives 2..5. MAX_MODULE 0 puts last below
  // first, an empty range that ModuleSlotRefusal answers separately.
  return {offset + 1, offset + int64_t{entry.MAX_MODULE}};
}

std::string ModuleSlotRefusal(const GsdLibraryEntry& entry, int64_t position, std::string_view name,
                              std::string* keywords) {
  // `position` is 1-based while the texts give slot numbers from 0, hence the "- 1" throughout:
  // position 3 is shown as slot 2.
  const ModuleSlots slots = ModuleSlotsOf(entry);
  if (position >= slots.first && position <= slots.last) return {};
  const std::string module = "module \"" + ValueAsGiven(name) + "\" in slot " + std::to_string(position - 1);
  // Called on each refusing path, so `keywords` is filled exactly when a refusal is returned and
  // left alone otherwise.
  const auto reads = [keywords](std::string read) {
    if (keywords != nullptr) *keywords = std::move(read);
  };
  // Must come before the comparison with the first slot: in an empty range a low position would
  // otherwise be told where slots begin that do not exist.
  if (slots.last < slots.first) {
    reads("Max_Module 0");
    return module + ": " + entry.FileName + " offers no module slot";
  }
  if (position < slots.first) {
    reads("Modul_Offset");
    return module + ": the slots of " + entry.FileName + " begin at " + std::to_string(slots.first - 1);
  }
  if (entry.MODULAR_STATION == 0) {
    reads("Modular_Station 0");
    return module + ": " + entry.FileName + " is a compact station of one module";
  }
  // What remains is a position past the last slot. With offset 1 and MAX_MODULE 4 the text says at
  // most 4 modules, in slots 1..4.
  reads("Max_Module");
  const std::string first = std::to_string(slots.first - 1);
  if (slots.last == slots.first) return module + ": " + entry.FileName + " takes at most 1 module, in slot " + first;
  return module + ": " + entry.FileName + " takes at most " + std::to_string(entry.MAX_MODULE) + " modules, in slots " +
         first + ".." + std::to_string(slots.last - 1);
}

std::string ModulePositionsRefusal(const GsdLibraryEntry& entry, const std::vector<ModuleRecord>& modules) {
  // Empty slots are skipped but keep their place in the count, so a module's index always gives
  // its true position. The first misplaced module ends the search.
  for (size_t i = 0; i < modules.size(); ++i)
    if (!modules[i].IsEmpty())
      if (std::string why = ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), modules[i].Name); !why.empty())
        return why;
  return {};
}

NumberField TagField(std::string_view what) {
  // The last byte allowed is 214748363, so byte * 10 + bit stays within 32 signed bits even for
  // bit 7.
  static constexpr std::array<NumberField, 6> kFields = {{{"tag type", 0, int64_t{TagTypeTable.size()} - 1},
                                                          {"tag first byte", 0, kLastTagByte},
                                                          {"tag first bit", 0, 7},
                                                          {"tag last byte", 0, kLastTagByte},
                                                          {"tag last bit", 0, 7},
                                                          {"tag format", 0, 3}}};
  // The table names carry the prefix "tag ", four characters, which is cut off before comparing; a
  // new entry needs it too.
  for (const NumberField& field : kFields)
    if (field.name.substr(4) == what) return field;
  // An unknown name gets a field that takes only 0, so a misspelt `what` refuses nearly every
  // value instead of failing openly.
  return {"tag field", 0, 0};
}

std::string TagFieldRefusal(std::string_view what, int64_t value) {
  return OutsideRange(TagField(what), value);
}

std::string TagNameRefusal(std::string_view name) {
  if (name.empty()) return "a tag needs a name";
  if (name.find_first_of("@,;") != std::string_view::npos)
    return "the tag name \"" + ValueAsGiven(name) + "\" holds a character that separates the fields of a tag (@ , ;)";
  return {};
}

namespace {

std::string TagSpan(const TagRecord& tag) {
  // A position is kept as byte * 10 + bit, so 13 is shown as "1.3".
  const auto position = [](int32_t pos) { return std::to_string(pos / 10) + "." + std::to_string(pos % 10); };
  return "tag " + position(tag.StartPos) + ".." + position(tag.EndPos);
}

}  // namespace

std::string TagPlacementRefusal(const TagRecord& tag, const ModuleRecord& module, int direction) {
  // The packed positions compare in the right order because a bit is at most 7 and never reaches
  // the next byte's tens.
  if (tag.EndPos < tag.StartPos) return TagSpan(tag) + " ends before it begins";
  const uint32_t bytes = direction == 0 ? module.InputBytes : module.OutputBytes;
  // Checking the end is enough, as the start was just found not to lie after it. In a module of 2
  // bytes an end of 17 is byte 1 and fits, while 20 is byte 2 and does not.
  if (tag.EndPos / 10 < static_cast<int32_t>(bytes)) return {};
  return TagSpan(tag) + " lies outside the module's " + std::to_string(bytes) +
         (direction == 0 ? " input" : " output") + (bytes == 1 ? " byte" : " bytes");
}

std::string TagWidthRefusal(const TagRecord& tag, bool array) {
  // Packed positions skip 8 and 9, so they cannot be subtracted as they are. 0.0..1.7 becomes bits
  // 0 and 15, a length of 16, where 17 - 0 + 1 would give 18.
  const int64_t first = int64_t{tag.StartPos / 10} * 8 + tag.StartPos % 10;
  const int64_t last = int64_t{tag.EndPos / 10} * 8 + tag.EndPos % 10;
  // A type number past the table is measured as its first entry, which keeps the index in bounds.
  const TagType& type = tag.Type < TagTypeTable.size() ? TagTypeTable[tag.Type] : TagTypeTable[0];
  const int64_t width = type.bits;
  const int64_t length = last - first + 1;
  // EMPTY has no width to hold a tag to.
  if (width == 0 || length <= width) return {};
  // A STRING is treated as a run of elements even without `array`. For another type 16 bits wide,
  // 32 bits pass as an array but not as a single tag, and 24 bits fail either way. A tag narrower
  // than its type has already passed above.
  const bool string = type.name == "STRING";
  // An array is a run of whole elements, a BOOL's bits as any other type's:
  // the engine keeps no array flag, so a BOOL array is a BOOL tag over its
  // bits, whose value is read from its first bit.
  if ((array || string) && length % width == 0) return {};
  if (string) return "a STRING tag holds whole bytes, not " + std::to_string(length) + " bits (" + TagSpan(tag) + ")";
  return WithArticle(type.name) + " tag holds " + std::to_string(width) + (width == 1 ? " bit" : " bits") +
         (array ? " per element" : "") + ", not " + std::to_string(length) + " (" + TagSpan(tag) + ")";
}

std::string TagRefusal(const TagRecord& tag, const ModuleRecord* module, int direction, bool array) {
  // Placement goes first because the width check alone does not catch a tag that ends before it
  // begins: its length is 0 or less, which counts as narrow enough.
  if (module != nullptr)
    if (std::string why = TagPlacementRefusal(tag, *module, direction); !why.empty()) return why;
  return TagWidthRefusal(tag, array);
}

std::string WithArticle(std::string_view name) {
  // Goes by the first letter, not the sound. An empty name gets "a ".
  const bool vowel = !name.empty() && std::string_view("AEIOUaeiou").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

bool TextValueAllowed(const ExtUserPrmData& def, int64_t value) {
  // A range of 0..0 counts as no range given, and a list of values takes precedence over one. With
  // a range of 1..5, a text for 3 is allowed and a text for 10 is not.
  if (def.ValueKind != kPrmValueTexts || !def.AllowedValues.empty() || (def.Minimum == 0 && def.Maximum == 0))
    return true;
  return value >= def.Minimum && value <= def.Maximum;
}

std::string AllowedValuesText(const ExtUserPrmData& def, const PrmText* texts) {
  constexpr size_t kShown = 10;
  std::vector<std::string> allowed;
  size_t count = 0;
  const auto take = [&](std::string shown) {
    // Counts every value but keeps only the first ten, so 14 allowed values end in "and 4 more".
    if (count++ < kShown) allowed.push_back(std::move(shown));
  };
  if (def.ValueKind == kPrmValueTexts && texts != nullptr) {
    // The texts may be fewer than the values; a value without one is shown as an empty quoted
    // text.
    for (size_t i = 0; i < texts->Values.size(); ++i)
      if (TextValueAllowed(def, PatternValue(def, texts->Values[i])))
        take("\"" + ValueAsGiven(i < texts->Texts.size() ? texts->Texts[i] : std::string()) + "\"");
  } else if (def.ValueKind == kPrmValueList) {
    for (const uint32_t pattern : def.AllowedValues) take(std::to_string(PatternValue(def, pattern)));
  }
  if (count == 0) return "none";
  std::string text;
  for (const std::string& shown : allowed) text += (text.empty() ? "" : ", ") + shown;
  if (count > allowed.size()) text += " and " + std::to_string(count - allowed.size()) + " more";
  return text;
}

// `stored` is written only on the last step, so a refused value leaves it as it was. Each check
// relies on the one before: whole and finite, then within the type, then among the values allowed.
std::string UserPrmValueRefusal(const ExtUserPrmData& def, const PrmText* texts, double value, int32_t& stored) {
  // Made only for a refusal: the parameters of every station are held to this.
  const auto prefix = [&def] { return "parameter \"" + ValueAsGiven(def.Name) + "\": "; };
  if (!std::isfinite(value) || value != std::trunc(value))
    return prefix() + NumberText(value) + " is not a whole number";
  // The bounds fit in 32 bits and so convert to double exactly. This check also has to precede the
  // cast to int64_t below, which is undefined for a value too large.
  const NumberField range = TypeRange(def);
  if (value < static_cast<double>(range.first) || value > static_cast<double>(range.last))
    return prefix() + NumberText(value) + " is outside " + Range(range.first, range.last) + ", what its type holds";
  const auto v = static_cast<int64_t>(value);
  // Compares the values as the type reads them, so -1 finds the pattern 0xFFFFFFFF of a signed
  // parameter.
  auto position = [&](const std::vector<uint32_t>& patterns) -> std::optional<size_t> {
    for (size_t i = 0; i < patterns.size(); ++i)
      if (PatternValue(def, patterns[i]) == v) return i;
    return std::nullopt;
  };
  const auto allowed = [&] { return "; allowed: " + AllowedValuesText(def, texts); };
  if (def.ValueKind == kPrmValueTexts && texts != nullptr) {
    const std::optional<size_t> named = position(texts->Values);
    if (!named) return prefix() + std::to_string(v) + " has no text" + allowed();
    // A text the file keeps for a value its range no longer holds.
    if (!TextValueAllowed(def, v))
      return prefix() + "\"" + ValueAsGiven(*named < texts->Texts.size() ? texts->Texts[*named] : std::string()) +
             "\" is no longer allowed" + allowed();
  } else if (def.ValueKind == kPrmValueList) {
    // A list decides alone here; Minimum and Maximum are not looked at for this kind.
    if (!position(def.AllowedValues)) return prefix() + std::to_string(v) + " is not allowed" + allowed();
  } else if (def.ValueKind == kPrmValueRange || def.ValueKind == kPrmValueTexts) {
    // A parameter of the texts kind comes here only when no texts were passed, and is then held to
    // its range. A kind handled by none of these branches is held to its data type alone.
    if (v < def.Minimum || v > def.Maximum)
      return prefix() + std::to_string(v) + " is outside " + Range(def.Minimum, def.Maximum);
  }
  // Keeps the 32-bit pattern: 4294967295 for an unsigned parameter is stored as -1, and
  // PatternValue reads it back as 4294967295 once it is cast to uint32_t.
  stored = static_cast<int32_t>(static_cast<uint32_t>(v));
  return {};
}

}  // namespace pb
