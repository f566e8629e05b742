#include "model/GsdConformance.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "model/SlaveRecord.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb {

namespace {

// The bits of a DP-V1 station's first three parameter bytes that its DP-V1
// settings own: activation, fail-safe and watchdog base; the alarms and the
// check of the configuration; the alarm mode. The calls of those settings set
// them whatever the file's constant bytes say, and the DP-V1 rule holds them.
constexpr std::array<uint8_t, 3> kDpv1StatusBits = {0xC4, 0xFD, 0x07};

uint8_t Dpv1StatusBits(const GsdLibraryEntry& entry, const ParameterPlace& place, size_t index) {
  return place.module == 0 && entry.DPV1_SLAVE == 1 && index < kDpv1StatusBits.size() ? kDpv1StatusBits[index] : 0;
}

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string HexList(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return "none";
  std::string text;
  for (const uint8_t b : bytes) text += (text.empty() ? "" : " ") + Hex(b);
  return text;
}

std::string ByteCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " parameter byte" : " parameter bytes");
}

// Bits first..last of one byte.
uint8_t Bits(uint32_t first, uint32_t last) {
  uint32_t mask = 0;
  for (uint32_t b = first; b <= last && b < 8; ++b) mask |= 1u << b;
  return static_cast<uint8_t>(mask);
}

// Clears in `mask` the bits a value of `def` at `offset` is written into, as
// the final bytes are built from the values.
void ClearValueBits(const ExtUserPrmData& def, int64_t offset, std::vector<uint8_t>& mask) {
  const auto clear = [&](int64_t at, uint8_t bits) {
    if (at >= 0 && static_cast<uint64_t>(at) < mask.size())
      mask[static_cast<size_t>(at)] &= static_cast<uint8_t>(~bits);
  };
  switch (def.DataType) {
    case dtkw::BITAREA:
      clear(offset, Bits(def.FirstBit, def.LastBit));
      break;
    case dtkw::BIT:
      clear(offset, Bits(def.FirstBit, def.FirstBit));
      break;
    default:
      for (uint32_t k = 0; k < def.DataSize(); ++k) clear(offset + k, 0xFF);
      break;
  }
}

// Whether a value of `def` at `offset` is written into one of the bits `mask` names.
bool WritesInto(const ExtUserPrmData& def, int64_t offset, const std::vector<uint8_t>& mask) {
  std::vector<uint8_t> cleared = mask;
  ClearValueBits(def, offset, cleared);
  return cleared != mask;
}

bool Structured(const ModuleRecord& definition) {
  return !definition.m_ExtUserPrmDataConst.empty() || !definition.ExtUserPrmDataObjectRef.empty();
}

// How the file gives the bytes `definition` holds, for a reason, and the
// elements and keywords that give them (for the load note).
std::pair<std::string, std::string> LengthSource(const GsdLibraryEntry& entry, const ModuleRecord* definition,
                                                 const ParameterPlace& place) {
  if (definition == nullptr) return {"a free slot sends none", "m_FinalUserPrmData"};
  const size_t count = definition->m_FinalUserPrmData.size();
  const std::string bytes = count == 0 ? std::string("none") : std::to_string(count);
  if (place.module != 0)
    return {"its module definition in " + entry.FileName + " gives " + bytes,
            "m_FinalUserPrmData; Ext_Module_Prm_Data_Len, Ext_User_Prm_Data_Const, Ext_User_Prm_Data_Ref"};
  std::string keywords = "User_Prm_Data_Len";
  if (Structured(*definition))
    keywords = "Ext_User_Prm_Data_Const, Ext_User_Prm_Data_Ref";
  else if (definition->m_ExtUserPrmData.empty() && entry.DPV1_SLAVE == 1 && count == 3)
    keywords = "the three status bytes of DPV1_Slave 1";
  return {"the GSD file " + entry.FileName + " gives the station " + bytes, "m_FinalUserPrmData; " + keywords};
}

// The station, or its module as the module list shows it.
std::string Where(const ParameterPlace& place, const ModuleRecord& module) {
  if (place.module == 0) return StationText(place.station);
  return StationText(place.station) + ", " + SlotText(place.module, module);
}

// A parameter of the file as the parameter list names it.
std::string ParameterName(const GsdLibraryEntry& entry, int32_t reference) {
  const ExtUserPrmData* def = entry.FindExtUserPrmData(static_cast<uint32_t>(reference));
  return def == nullptr ? "parameter " + std::to_string(reference) + " of the file"
                        : "\"" + ValueAsGiven(def->Name) + "\"";
}

// The value a structured parameter holds, as its type reads the 32-bit pattern.
int64_t ValueOf(const ExtUserPrmData& def, int32_t stored) {
  return def.SignedType() ? int64_t{stored} : int64_t{static_cast<uint32_t>(stored)};
}

// The first place where the module's structured parameters part from its
// definition's (the parameter and its byte, in order); empty when they agree.
// Bytes are counted from 1, as the parameter bytes are listed.
std::string LayoutDifference(const GsdLibraryEntry& entry, const ModuleRecord& definition, const ModuleRecord& module) {
  const auto& want = definition.ExtUserPrmDataObjectRef;
  const auto& have = module.ExtUserPrmDataObjectRef;
  const auto text = [&](const ExtUserPrmDataValue& v) {
    return ParameterName(entry, v.m_ExtUserPrmDataRef) + " at parameter byte " +
           std::to_string(int64_t{v.m_ExtUserPrmDataOffset} + 1);
  };
  for (size_t i = 0; i < want.size() && i < have.size(); ++i)
    if (want[i].m_ExtUserPrmDataRef != have[i].m_ExtUserPrmDataRef ||
        want[i].m_ExtUserPrmDataOffset != have[i].m_ExtUserPrmDataOffset)
      return "parameter " + std::to_string(i + 1) + " is " + text(have[i]) + ", where the file has " + text(want[i]);
  if (want.size() != have.size())
    return std::to_string(have.size()) + " parameters where the file has " + std::to_string(want.size());
  return {};
}

}  // namespace
// How far a value its definition refuses lies outside the definition's range
// (a range, or the texts' range), or 1 for one off a list: a value moved
// further out of the range breaks its rule further.
int64_t ValueDistance(const ExtUserPrmData& def, int64_t v) {
  const bool ranged = (def.ValueKind == kPrmValueRange || def.ValueKind == kPrmValueTexts) &&
                      def.AllowedValues.empty() && (def.Minimum != 0 || def.Maximum != 0);
  if (ranged && (v < def.Minimum || v > def.Maximum)) return DistanceOutside(v, def.Minimum, def.Maximum);
  return 1;
}

uint8_t Dpv1StatusBitsOf(const GsdLibraryEntry& entry, bool station, size_t index) {
  return Dpv1StatusBits(entry, ParameterPlace{0, 0, station ? 0 : 1}, index);
}

const ModuleRecord* ModuleDefinitionOf(const GsdLibraryEntry& entry, const ModuleRecord& module) {
  // A name past the bound of a project's texts is the file's as far as the project holds it.
  const bool cut = module.Name.size() == PBCORE_TEXT_BOUND;
  const ModuleRecord* named = nullptr;
  for (const ModuleRecord& definition : entry.Modules) {
    if (definition.Name != module.Name &&
        !(cut && definition.Name.size() > module.Name.size() && definition.Name.starts_with(module.Name)))
      continue;
    if (definition.CfgData == module.CfgData) return &definition;
    if (named == nullptr) named = &definition;
  }
  return named;
}

void AppendParameterBreaks(const GsdLibraryEntry& entry, const ModuleRecord* definition, const ModuleRecord& module,
                           const ParameterPlace& place, std::vector<RuleBreak>& out) {
  // The texts of a reason are made only for a rule broken.
  const auto where = [&] { return Where(place, module); };
  const auto add = [&](std::string rule, std::string reason, std::string elements) {
    out.push_back(
        {place.slot, place.station, place.module, std::move(rule), PBCORE_ERR_USER_PRM_TOO_LONG, std::move(reason)});
    out.back().elements = std::move(elements);
  };
  const std::vector<uint8_t>& bytes = module.m_FinalUserPrmData;
  const size_t expected = definition ? definition->m_FinalUserPrmData.size() : 0;
  const bool lengthHolds = bytes.size() == expected;
  if (!lengthHolds) {
    auto [source, elements] = LengthSource(entry, definition, place);
    // A length is mended by the file's defaults alone where no parameter of
    // the file describes the bytes: the reason names them.
    add("gsd-prm-length",
        where() + ": holds " + ByteCount(bytes.size()) + " where " + source +
            "; the file's defaults mend it: SetModuleUserPrmData(" + std::to_string(place.module) +
            ", \"\"), the program's File defaults",
        std::move(elements));

    out.back().measure.amounts[0] = std::abs(static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(expected));
  }
  // Each structured value: its definition, then its range, list or texts.
  // The bytes agree with a value that passes both.
  const auto& values = module.ExtUserPrmDataObjectRef;
  std::vector<const ExtUserPrmData*> definitions(values.size(), nullptr);
  bool referencesKnown = true;
  for (size_t i = 0; i < values.size(); ++i) {
    const ExtUserPrmDataValue& value = values[i];
    const auto parameter = [&] { return where() + ", parameter " + std::to_string(i + 1); };
    const ExtUserPrmData* def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
    if (def == nullptr) {
      referencesKnown = false;
      add("gsd-prm-ref-" + std::to_string(i + 1),
          parameter() + ": the GSD file " + entry.FileName + " defines no parameter " +
              std::to_string(value.m_ExtUserPrmDataRef),
          "m_ExtUserPrmDataRef " + std::to_string(value.m_ExtUserPrmDataRef) + "; ExtUserPrmData");
      continue;
    }
    // A value its texts name beyond the file's range (a revised file narrowed
    // the range and kept the text) is refused as well: the range is what the
    // station is sent against.
    int32_t stored = 0;
    if (const std::string why = UserPrmValueRefusal(*def, entry.FindPrmText(def->PrmTextRef),
                                                    static_cast<double>(ValueOf(*def, value.Value)), stored);
        !why.empty()) {
      // The refusal begins `parameter "<name>": `, as the parameter list names it.
      const std::string named = why.starts_with("parameter ") ? why.substr(std::string("parameter ").size()) : why;
      add("gsd-prm-value-" + std::to_string(i + 1), parameter() + " " + named,
          "Value; ExtUserPrmData " + std::to_string(value.m_ExtUserPrmDataRef) + " of " + entry.FileName);
      out.back().measure.amounts[0] = ValueDistance(*def, ValueOf(*def, value.Value));
      continue;
    }
    definitions[i] = def;
  }

  if (definition != nullptr && referencesKnown)
    if (const std::string difference = LayoutDifference(entry, *definition, module); !difference.empty())
      add("gsd-prm-layout",
          where() + ": the parameters do not lie where the GSD file " + entry.FileName + " puts them: " + difference,
          "ExtUserPrmDataObjectRef; Ext_User_Prm_Data_Ref");
  if (!lengthHolds) return;

  // The bits no value of the file's definition is written into hold the
  // file's constant bytes; the DP-V1 status bits are the DP-V1 settings'.
  std::vector<uint8_t> statusBits(bytes.size(), 0);
  for (size_t i = 0; i < statusBits.size(); ++i) statusBits[i] = Dpv1StatusBits(entry, place, i);
  if (definition != nullptr && Structured(*definition)) {
    std::vector<uint8_t> constant(bytes.size(), 0xFF);
    for (const ExtUserPrmDataValue& value : definition->ExtUserPrmDataObjectRef)
      if (const ExtUserPrmData* def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef)))
        ClearValueBits(*def, value.m_ExtUserPrmDataOffset, constant);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto bits = static_cast<uint8_t>(constant[i] & ~statusBits[i]);
      const uint8_t given = definition->m_FinalUserPrmData[i];
      if (((bytes[i] ^ given) & bits) == 0) continue;
      add("gsd-prm-const",
          where() + ": a constant bit of parameter byte " + std::to_string(i + 1) + " is changed: the byte is " +
              Hex(bytes[i]) + ", where the GSD file " + entry.FileName + " fixes its bits " + Hex(bits) + " to " +
              Hex(given & bits),
          "m_FinalUserPrmData; Ext_User_Prm_Data_Const");
      break;
    }
  }

  // The bytes downloaded say what the values say.
  if (values.empty()) return;
  ModuleRecord read;
  read.m_FinalUserPrmData = bytes;
  read.ExtUserPrmDataObjectRef = values;
  read.ReadBackUserPrmValues(entry);
  for (size_t i = 0; i < values.size(); ++i) {
    const ExtUserPrmData* def = definitions[i];
    if (def == nullptr || WritesInto(*def, values[i].m_ExtUserPrmDataOffset, statusBits)) continue;
    const int32_t held = read.ExtUserPrmDataObjectRef[i].Value;
    if (held == values[i].Value) continue;
    add("gsd-prm-final",
        where() + ": the parameter bytes hold " + std::to_string(ValueOf(*def, held)) + " for parameter " +
            std::to_string(i + 1) + " \"" + ValueAsGiven(def->Name) + "\", whose value is " +
            std::to_string(ValueOf(*def, values[i].Value)),
        "m_FinalUserPrmData " + HexList(bytes) + "; Value");
    break;
  }
}

void AppendGsdConformanceBreaks(ModelEngine& engine, size_t slot, const SlaveRecord& slave, GsdLibraryEntry& entry,
                                std::vector<RuleBreak>& out) {
  AppendStationConformanceBreaks(engine, slot, slave, entry, out);
  for (size_t i = 0; i < slave.Modules.size(); ++i) AppendModuleConformanceBreaks(slot, slave, i, entry, out);
}

void AppendStationConformanceBreaks(ModelEngine& /*engine*/, size_t slot, const SlaveRecord& slave,
                                    GsdLibraryEntry& entry, std::vector<RuleBreak>& out) {
  const ParameterPlace place{static_cast<int32_t>(slot), static_cast<int32_t>(slave.Address), 0};
  // The station's own element sends its configuration bytes ahead of its
  // modules', with the input and output bytes they give: held to what its
  // file gives the station itself (no bytes: a file configures a station
  // through its modules), as a module's bytes are to its definition. Bytes
  // beside those (a project file edited) configure the station otherwise
  // than its module list shows, and their data take memory no module's place
  // counts: the station refuses such a configuration.
  if (slave.GlobalModule.CfgData != entry.GlobalModule.CfgData) {
    const ModuleRecord& own = slave.GlobalModule;
    const auto count = [](uint32_t bytes, const char* kind) {
      return std::to_string(bytes) + " " + kind + (bytes == 1 ? " byte" : " bytes");
    };
    std::string data;
    if (own.InputBytes != 0) data = count(own.InputBytes, "input");
    if (own.OutputBytes != 0) data += (data.empty() ? "" : " and ") + count(own.OutputBytes, "output");
    out.push_back({place.slot, place.station, 0, "gsd-cfg", PBCORE_ERR_MODULE_LIMITS,
                   StationText(place.station) + ": its own configuration bytes " + HexList(own.CfgData) +
                       (data.empty() ? std::string() : " (" + data + ")") + " differ from " +
                       HexList(entry.GlobalModule.CfgData) + ", those its GSD file " + entry.FileName +
                       " gives the station itself; the file's defaults mend it: SetModuleUserPrmData(0, \"\"), "
                       "the program's File defaults"});
    out.back().elements = "GlobalModule: CfgData";
  }
  AppendParameterBreaks(entry, &entry.GlobalModule, slave.GlobalModule, place, out);
}

void AppendModuleConformanceBreaks(size_t slot, const SlaveRecord& slave, size_t index, const GsdLibraryEntry& entry,
                                   std::vector<RuleBreak>& out) {
  const auto station = static_cast<int32_t>(slave.Address);
  ParameterPlace place{static_cast<int32_t>(slot), station, 0};
  // One pass over the one module: a `continue` ends its rules.
  for (size_t i = index; i == index && i < slave.Modules.size(); ++i) {
    const ModuleRecord& module = slave.Modules[i];
    place.module = static_cast<int32_t>(i + 1);
    const std::string where = StationText(station) + ", " + SlotText(place.module, module);
    const auto add = [&](std::string rule, int32_t code, std::string reason, std::string elements) {
      out.push_back({place.slot, station, place.module, std::move(rule), code, std::move(reason)});
      out.back().elements = std::move(elements);
    };
    if (module.IsEmpty()) {
      // A free slot sends no parameter bytes either.
      if (!module.m_FinalUserPrmData.empty()) AppendParameterBreaks(entry, nullptr, module, place, out);
      continue;
    }
    // A named module sends its configuration bytes; without them the station
    // is configured with fewer identifiers than its module list shows.
    const bool cfgEmpty = !module.Name.empty() && module.CfgData.empty();
    const ModuleRecord* definition = ModuleDefinitionOf(entry, module);
    // The configuration bytes carry the module's data lengths, and with them
    // its memory places and the bytes its tags lie on. The file's defaults
    // give the definition's bytes where every tag stays on them; otherwise
    // the file's module of its name put in its place, which drops the tags
    // past them (SetModuleUserPrmData and ReplaceSlaveModule).
    const auto mend = [&] {
      if (definition == nullptr) return std::string();
      ModuleRecord given = module;
      given.InputBytes = definition->InputBytes;
      given.OutputBytes = definition->OutputBytes;
      const auto held = [&](const std::vector<TagRecord>& tags, int direction) {
        return std::all_of(tags.begin(), tags.end(),
                           [&](const TagRecord& tag) { return TagPlacementRefusal(tag, given, direction).empty(); });
      };
      const std::string moduleNo = std::to_string(place.module);
      if (held(module.m_InputTagList, 0) && held(module.m_OutputTagList, 1))
        return "; the file's defaults mend it: SetModuleUserPrmData(" + moduleNo + ", \"\")";
      return "; the file's module of that name put in its place mends it, without the tags past its bytes: "
             "ReplaceSlaveModule(" +
             moduleNo + ", " + std::to_string(definition - entry.Modules.data() + 1) + ")";
    };
    if (cfgEmpty)
      add("cfg", PBCORE_ERR_GENERAL,
          where + ": the module has no configuration bytes, where a module sends at least one" + mend(), "CfgData");
    if (definition == nullptr) {
      add("gsd-module", PBCORE_ERR_MODULE_LIMITS,
          where + ": the GSD file " + entry.FileName + " defines no module of that name", "Module");
      continue;
    }
    if (!cfgEmpty && definition->CfgData != module.CfgData)
      add("gsd-cfg", PBCORE_ERR_MODULE_LIMITS,
          where + ": its configuration bytes " + HexList(module.CfgData) + " differ from " +
              HexList(definition->CfgData) + ", those its module definition in " + entry.FileName + " gives" + mend(),
          "CfgData; Module");
    AppendParameterBreaks(entry, definition, module, place, out);
  }
}

}  // namespace pb
