#include "model/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/ModuleRecord.h"
#include "gsd/TagRecord.h"
#include "model/MasterSystems.h"
#include "pbcore.h"

namespace pb {

namespace {

// A refusal names what was given; beyond this many characters only its beginning.
constexpr size_t kShownValueLength = 40;

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// An optional sign followed by digits only.
bool IsSignedDigits(std::string_view text) {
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
      const int width = def.LastBit >= def.FirstBit ? def.LastBit - def.FirstBit + 1 : 1;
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
    default:
      return {"", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// An allowed value (a 32-bit pattern) as the parameter's type reads it.
int64_t PatternValue(const ExtUserPrmData& def, uint32_t pattern) {
  return def.SignedType() ? int64_t{static_cast<int32_t>(pattern)} : int64_t{pattern};
}

std::string NumberText(double value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e18) return std::to_string(static_cast<int64_t>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<int64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  // Summed as a negative number, which reaches the lowest 64-bit value too.
  int64_t value = 0;
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    if (value < (kLowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kLowest) return std::nullopt;
  return -value;
}

std::string ValueAsGiven(std::string_view text) {
  if (text.size() <= kShownValueLength) return std::string(text);
  return std::string(text.substr(0, kShownValueLength)) + "...";
}

bool CheckNumber(int64_t value, const NumberField& field, std::string& why) {
  if (value >= field.first && value <= field.last) return true;
  why = std::string(field.name) + " " + std::to_string(value) + " is outside " + Range(field.first, field.last);
  return false;
}

bool TakeNumber(std::string_view text, const NumberField& field, int64_t& value, std::string& why) {
  const std::string_view given = Trimmed(text);
  const std::optional<int64_t> number = WholeNumber(given);
  if (number && *number >= field.first && *number <= field.last) {
    value = *number;
    return true;
  }
  // A number too long for 64 bits is outside the field all the same, and is
  // named as it was typed.
  if (number || IsSignedDigits(given))
    why = std::string(field.name) + " " + ValueAsGiven(given) + " is outside " + Range(field.first, field.last);
  else
    why = std::string(field.name) + " \"" + ValueAsGiven(given) + "\" is not a whole number";
  return false;
}

bool TakeFlag(std::string_view text, std::string_view name, bool& value, std::string& why) {
  const std::string_view flag = Trimmed(text);
  if (flag == "0" || flag == "1") {
    value = flag == "1";
    return true;
  }
  why = std::string(name) + " \"" + ValueAsGiven(flag) + "\" is not 0 or 1";
  return false;
}

bool CheckProjectText(std::string_view what, std::string_view text, std::string& why) {
  if (text.size() <= PBCORE_TEXT_BOUND) return true;
  why = std::string(what) + " of " + std::to_string(text.size()) + " characters is longer than " +
        std::to_string(PBCORE_TEXT_BOUND);
  return false;
}

bool CheckStationAddress(std::string_view what, int64_t address, std::string& why) {
  return CheckNumber(address, {what, 0, kMaxStationAddress}, why);
}

bool CheckTagName(std::string_view name, std::string& why) {
  if (name.empty()) {
    why = "a tag needs a name";
    return false;
  }
  if (const size_t at = name.find_first_of("@,;"); at != std::string_view::npos) {
    why = "tag name \"" + ValueAsGiven(name) + "\" holds \"" + name[at] + "\", a separator of the tag text";
    return false;
  }
  return CheckProjectText("tag name", name, why);
}

bool CheckTagShape(const TagRecord& tag, const ModuleRecord& module, bool input, bool array, std::string& why) {
  const auto position = [](int32_t pos) { return std::to_string(pos / 10) + "." + std::to_string(pos % 10); };
  const int64_t first = int64_t{tag.StartPos / 10} * 8 + tag.StartPos % 10;
  const int64_t last = int64_t{tag.EndPos / 10} * 8 + tag.EndPos % 10;
  const std::string span = position(tag.StartPos) + ".." + position(tag.EndPos);
  if (first > last) {
    why = "tag " + span + " ends before it begins";
    return false;
  }
  const uint32_t bytes = input ? module.InputBytes : module.OutputBytes;
  if (last / 8 >= bytes) {
    why = "tag " + span + " lies outside the module's " + std::to_string(bytes) + (input ? " input" : " output") +
          " bytes";
    return false;
  }
  const TagType& type = tag.Type < TagTypeTable.size() ? TagTypeTable[tag.Type] : TagTypeTable[0];
  const int64_t width = type.bits;
  const int64_t length = last - first + 1;
  // EMPTY has no width to hold a tag to.
  if (width == 0 || length <= width) return true;
  if ((array || type.name == "STRING") && length % width == 0) return true;
  why = "a " + std::string(type.name) + " tag holds " + std::to_string(width) + (width == 1 ? " bit" : " bits") +
        (array ? " per element" : "") + ", not " + std::to_string(length) + " (" + span + ")";
  return false;
}

ModuleSlots ModuleSlotsOf(const GsdLibraryEntry& entry) {
  // A compact station's one module stands at the first position whatever its
  // file says of an offset: the module lists show it there.
  const int64_t offset = entry.MODULAR_STATION == 1 ? int64_t{entry.MODUL_OFFSET} : 0;
  return {offset + 1, offset + int64_t{entry.MAX_MODULE}};
}

bool CheckModuleSlot(const GsdLibraryEntry& entry, int64_t position, std::string_view name, std::string& why) {
  const ModuleSlots slots = ModuleSlotsOf(entry);
  if (position >= slots.first && position <= slots.last) return true;
  const std::string module = "module \"" + ValueAsGiven(name) + "\" in slot " + std::to_string(position - 1);
  if (slots.last < slots.first)
    why = module + ": " + entry.FileName + " offers no module slot (Max_Module 0)";
  else if (position < slots.first)
    why = module + ": the slots of " + entry.FileName + " begin at " + std::to_string(slots.first - 1) +
          " (Modul_Offset)";
  else
    why = module + ": " + entry.FileName + " takes at most " + std::to_string(entry.MAX_MODULE) +
          " modules (Max_Module), in slots " + std::to_string(slots.first - 1) + ".." + std::to_string(slots.last - 1);
  return false;
}

bool CheckModulePositions(const GsdLibraryEntry& entry, const std::vector<ModuleRecord>& modules, std::string& why) {
  for (size_t i = 0; i < modules.size(); ++i)
    if (!modules[i].IsEmpty() && !CheckModuleSlot(entry, static_cast<int64_t>(i + 1), modules[i].Name, why))
      return false;
  return true;
}

bool CheckUserPrmValue(const ExtUserPrmData& def, const PrmText* texts, double value, int32_t& stored,
                       std::string& why) {
  const std::string prefix = "parameter \"" + ValueAsGiven(def.Name) + "\": ";
  if (!std::isfinite(value) || value != std::trunc(value)) {
    why = prefix + NumberText(value) + " is not a whole number";
    return false;
  }
  NumberField range = TypeRange(def);
  if (value < static_cast<double>(range.first) || value > static_cast<double>(range.last)) {
    why = prefix + NumberText(value) + " is outside " + Range(range.first, range.last) + ", what its type holds";
    return false;
  }
  const auto v = static_cast<int64_t>(value);
  auto listed = [&](const std::vector<uint32_t>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](uint32_t p) { return PatternValue(def, p) == v; });
  };
  if (def.ValueKind == kPrmValueTexts && texts != nullptr) {
    if (!listed(texts->Values)) {
      why = prefix + std::to_string(v) + " is none of its " + std::to_string(texts->Values.size()) + " texts' values";
      return false;
    }
  } else if (def.ValueKind == kPrmValueList) {
    if (!listed(def.AllowedValues)) {
      why =
          prefix + std::to_string(v) + " is not in its list of " + std::to_string(def.AllowedValues.size()) + " values";
      return false;
    }
  } else if (def.ValueKind == kPrmValueRange || def.ValueKind == kPrmValueTexts) {
    if (v < def.Minimum || v > def.Maximum) {
      why = prefix + std::to_string(v) + " is outside " + Range(def.Minimum, def.Maximum);
      return false;
    }
  }
  stored = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

}  // namespace pb
