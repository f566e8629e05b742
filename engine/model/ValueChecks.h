// The checks of the values a project takes: one set, whatever route a value comes
// by. The interface's set calls use them, and the project file reader calls the
// same functions for the same values. Each answers true when the value is taken;
// otherwise false, with `why` naming the field and the value as it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct ExtUserPrmData;
struct GsdLibraryEntry;
struct PrmText;
struct TagRecord;
class ModuleRecord;

// A number field: its name in a refusal and the values it takes.
struct NumberField {
  std::string_view name;
  int64_t first;
  int64_t last;
};

// A whole decimal number: an optional sign and digits, nothing else but blanks
// around them; nullopt for anything else, a number past 64 bits included.
std::optional<int64_t> WholeNumber(std::string_view text);

// The value as the caller gave it, for a refusal's text: a long one is cut to
// its readable beginning.
std::string ValueAsGiven(std::string_view text);

// `text` read as a whole number of the field. A refusal names the text itself,
// so that a number too long for 64 bits is named as it was typed.
bool TakeNumber(std::string_view text, const NumberField& field, int64_t& value, std::string& why);
// A number already read, within the field.
bool CheckNumber(int64_t value, const NumberField& field, std::string& why);
// A flag field: "0" or "1" and nothing else.
bool TakeFlag(std::string_view text, std::string_view name, bool& value, std::string& why);

// A text of the project (`what` names it: "slave comment", "tag name", ...) no
// longer than PBCORE_TEXT_BOUND characters.
bool CheckProjectText(std::string_view what, std::string_view text, std::string& why);

// A station address of a master or slave: 0 to 126.
bool CheckStationAddress(std::string_view what, int64_t address, std::string& why);

// A tag's name: not empty, within the bound, and free of the separators of the
// tag text ("@", "," and ";"), which would shift every later field.
bool CheckTagName(std::string_view name, std::string& why);
// A tag's bits on its module: first before last, inside the module's bytes of
// its direction (input when `input`), and no wider than its type, or a whole
// number of its type's elements when `array` (a STRING is always whole bytes).
bool CheckTagShape(const TagRecord& tag, const ModuleRecord& module, bool input, bool array, std::string& why);

// The module positions (1-based) of a station: the slots its GSD file offers,
// from its module offset (modular stations only) for `Max_Module` slots.
struct ModuleSlots {
  int64_t first = 1;
  int64_t last = 1;
};
ModuleSlots ModuleSlotsOf(const GsdLibraryEntry& entry);
// A module (`name`) at a position of the station's list.
bool CheckModuleSlot(const GsdLibraryEntry& entry, int64_t position, std::string_view name, std::string& why);
// Every module of `modules` (empty slots aside) stands in a slot of the station:
// a module below the module offset or past the last slot is downloaded but
// shown in no list, and one past `Max_Module` the device refuses.
bool CheckModulePositions(const GsdLibraryEntry& entry, const std::vector<ModuleRecord>& modules, std::string& why);

// A value for a structured user parameter: a whole number of its data type in its
// range, list or parameter texts (`texts`, for a parameter with a text reference);
// `stored` receives it as the parameter keeps it.
bool CheckUserPrmValue(const ExtUserPrmData& def, const PrmText* texts, double value, int32_t& stored,
                       std::string& why);

}  // namespace pb
