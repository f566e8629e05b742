/*
 * Moves the values a master module's GSD file owns between the file's entry, the master record and
 * the texts that report changes. One table, kValues, drives nearly all of it: a row's index is the
 * MasterGsdValue, and the same index is its bit in the sets that choose values or mark them
 * missing. SetMasterGsdFile puts the parts together: it selects the master, turns away an
 * unsuitable entry, writes the file's values into the record, then has the bus times counted again
 * and reports the differences.
 */
#include "model/MasterGsdFile.h"

#include <array>
#include <cstdio>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/GsdAccess.h"
#include "model/MasterProperties.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"
#include "pbcore.h"

namespace pb {

namespace {

// A row of kValues: how one value is named and carried between record and entry. The rows must
// stand in the order of MasterGsdValue, since the functions below cast the row index to it and
// back. Values travel as int64_t, wide enough for an unsigned 32-bit size or offset, so that one
// signature serves fields of different widths.
struct ValueTraits {
  const char* element;  // in a project file
  const char* label;    // in the master dialog's words
  int stated;           // its bit in MasterAreaSizesStated; -1: every file states it
  int64_t (*ofMaster)(const MasterRecord&);
  void (*toMaster)(MasterRecord&, const GsdLibraryEntry&);
  void (*put)(MasterRecord&, int64_t);  // a value ofMaster answered, back into the record
};

// Each value as the master's record holds it: the record's own width, as
// AddMaster has always cut the file's value to it.
constexpr std::array<ValueTraits, kMasterGsdValueCount> kValues = {{
    {"IdentNumber", "ident number", -1, [](const MasterRecord& m) -> int64_t { return m.Block.IdentNumber; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Block.IdentNumber = e.IDENT_NUMBER; },
     [](MasterRecord& m, int64_t v) { m.Block.IdentNumber = static_cast<uint16_t>(v); }},
    {"Adressing_Offset_Inp", "input offset", -1,
     [](const MasterRecord& m) -> int64_t { return m.Adressing_Offset_Inp; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Adressing_Offset_Inp = e.ADRESSING_OFFSET_INP; },
     [](MasterRecord& m, int64_t v) { m.Adressing_Offset_Inp = static_cast<uint32_t>(v); }},
    {"Adressing_Offset_Outp", "output offset", -1,
     [](const MasterRecord& m) -> int64_t { return m.Adressing_Offset_Outp; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Adressing_Offset_Outp = e.ADRESSING_OFFSET_OUTP; },
     [](MasterRecord& m, int64_t v) { m.Adressing_Offset_Outp = static_cast<uint32_t>(v); }},
    {"WordAddr_Mode", "addressing mode", -1, [](const MasterRecord& m) -> int64_t { return m.Block.WordAddr_Mode; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Block.WordAddr_Mode = static_cast<uint8_t>(e.ADRESSING_MODE); },
     [](MasterRecord& m, int64_t v) { m.Block.WordAddr_Mode = static_cast<uint8_t>(v); }},
    {"Motorola__Format", "word format", -1, [](const MasterRecord& m) -> int64_t { return m.Block.Motorola__Format; },
     [](MasterRecord& m, const GsdLibraryEntry& e) {
       // Cut to the record's eight bits; ofMaster reads the field after the cut, so a change is
       // told by what the record holds, not by the file's wider number.
       m.Block.Motorola__Format = static_cast<uint8_t>(e.ADRESSING_FORMAT);
     },
     [](MasterRecord& m, int64_t v) { m.Block.Motorola__Format = static_cast<uint8_t>(v); }},
    {"Dual_Port_Ram_Type", "memory type", -1, [](const MasterRecord& m) -> int64_t { return m.Dual_Port_Ram_Type; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Dual_Port_Ram_Type = e.DUAL_PORT_RAM_TYPE; },
     [](MasterRecord& m, int64_t v) { m.Dual_Port_Ram_Type = static_cast<uint32_t>(v); }},
    {"Adressing_Size_Inp", "input area", 0, [](const MasterRecord& m) -> int64_t { return m.Adressing_Size_Inp; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Adressing_Size_Inp = e.ADRESSING_SIZE_INP; },
     [](MasterRecord& m, int64_t v) { m.Adressing_Size_Inp = static_cast<uint32_t>(v); }},
    {"Adressing_Size_Outp", "output area", 1, [](const MasterRecord& m) -> int64_t { return m.Adressing_Size_Outp; },
     [](MasterRecord& m, const GsdLibraryEntry& e) { m.Adressing_Size_Outp = e.ADRESSING_SIZE_OUTP; },
     [](MasterRecord& m, int64_t v) { m.Adressing_Size_Outp = static_cast<uint32_t>(v); }},
}};

// "ident number: 0x18F0 -> 0x0A1C", "input area: 0 -> 1024 bytes"; an ident
// number 0 is none ("ident number: none -> 0x0A1C": the project held none).
std::string DialogLine(const MasterGsdValueChange& change) {
  // Unchecked index: change.value must be a real value, never kMasterGsdValueCount.
  const ValueTraits& traits = kValues[change.value];
  const auto number = [&change](int64_t v) {
    if (change.value != kGsdIdentNumber) return std::to_string(v);
    if (v == 0) return std::string("none");
    return IdentNumberText(static_cast<uint16_t>(v));
  };
  const bool bytes = change.value == kGsdSizeInput || change.value == kGsdSizeOutput;
  return std::string(traits.label) + ": " + number(change.before) + " -> " + number(change.after) +
         (bytes ? " bytes" : "");
}

std::string TextOrNone(const std::string& text) {
  return text.empty() ? "(none)" : text;
}

}  // namespace

std::string IdentNumberText(uint16_t ident) {
  // Two characters for 0x, four digits and the closing zero make seven; a uint16_t cannot need
  // more. 6384 gives 0x18F0.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(ident));
  return hex;
}

std::string_view MasterGsdValueElement(MasterGsdValue value) {
  // at() throws std::out_of_range for kMasterGsdValueCount, which the reverse lookup below answers
  // for an unknown element, so that answer has to be tested before it is passed here.
  return kValues.at(value).element;
}

MasterGsdValue MasterGsdValueOfElement(std::string_view element) {
  for (size_t i = 0; i < kValues.size(); ++i)
    if (element == kValues[i].element) return static_cast<MasterGsdValue>(i);
  return kMasterGsdValueCount;
}

namespace {

// Whether the file gives the value of this row. The test for a negative bit comes first, so the
// shift never gets -1. With MasterAreaSizesStated 1, the input area (bit 0) is stated and the
// output area (bit 1, mask 2) is not.
bool States(const GsdLibraryEntry& entry, const ValueTraits& traits) {
  return traits.stated < 0 || (entry.MasterAreaSizesStated & (1u << traits.stated)) != 0;
}

}  // namespace

std::vector<MasterGsdValueChange> TakeMasterGsdValues(MasterRecord& master, const GsdLibraryEntry& entry,
                                                      MasterGsdValueSet which) {
  std::vector<MasterGsdValueChange> changes;
  for (size_t i = 0; i < kValues.size(); ++i) {
    // A value not asked for or not stated is passed over, so the master's own stands and no change
    // is reported. GsdValuesMissing is left alone here; the caller settles it.
    if ((which & (1u << i)) == 0 || !States(entry, kValues[i])) continue;
    const int64_t before = kValues[i].ofMaster(master);
    kValues[i].toMaster(master, entry);
    const int64_t after = kValues[i].ofMaster(master);
    if (before != after) changes.push_back({static_cast<MasterGsdValue>(i), before, after});
  }
  return changes;
}

// The missing bits go along with the values, because a value that is missing cannot be told from
// its number alone.
MasterGsdValuesHeld HeldMasterGsdValues(const MasterRecord& master) {
  MasterGsdValuesHeld held;
  for (size_t i = 0; i < kValues.size(); ++i) held.values[i] = kValues[i].ofMaster(master);
  held.missing = master.GsdValuesMissing;
  return held;
}

void SwapMasterGsdValues(MasterRecord& master, MasterGsdValuesHeld& held) {
  // The copy has to be taken before the first put, or the master's own values would be lost. A
  // second call with the same held undoes the first.
  const MasterGsdValuesHeld now = HeldMasterGsdValues(master);
  for (size_t i = 0; i < kValues.size(); ++i) kValues[i].put(master, held.values[i]);
  master.GsdValuesMissing = held.missing;
  held = now;
}

std::string UnstatedMasterGsdValues(const MasterRecord& master, const GsdLibraryEntry& entry) {
  std::string values;
  // Only rows with a bit of their own can be named here, which are the two area sizes; the others
  // count as stated by every file.
  for (const ValueTraits& traits : kValues)
    if (!States(entry, traits))
      values +=
          std::string(values.empty() ? "" : ", ") + traits.element + " " + std::to_string(traits.ofMaster(master));
  if (values.empty()) return {};
  return "the master's GSD file " + entry.FileName + " does not state these values; the project's stand: " + values;
}

std::string MissingAreaSizesRefusal(const GsdLibraryEntry& entry, std::string_view consequence) {
  std::string missing;
  // Keyword i belongs to bit i, the same numbering as the stated column of kValues. With
  // MasterAreaSizesStated 2, only the first keyword is listed as missing.
  for (size_t i = 0; i < kMasterAreaSizeKeywords.size(); ++i)
    if ((entry.MasterAreaSizesStated & (1u << i)) == 0)
      missing += std::string(missing.empty() ? "" : ", ") + kMasterAreaSizeKeywords[i];
  if (missing.empty()) return {};
  return "the master's GSD file " + entry.FileName + " states no " + missing + ": " + std::string(consequence);
}

std::string MasterGsdChangesByElement(const std::vector<MasterGsdValueChange>& changes, MasterGsdValueSet missing) {
  std::string text;
  for (const MasterGsdValueChange& change : changes) {
    if (!text.empty()) text += ", ";
    // The number before is no value of the project where the bit is set, so the word stands in its
    // place. With bit 0 set and a new ident number of 2588 the text is "IdentNumber missing ->
    // 2588"; numbers are decimal here, unlike in DialogLine.
    text += std::string(kValues[change.value].element) + " " +
            ((missing & (1u << change.value)) ? std::string("missing") : std::to_string(change.before)) + " -> " +
            std::to_string(change.after);
  }
  return text;
}

// Answers 1 when the file is taken, -20 when pbNo cannot be selected, -1 with the error text set
// when the current entry is absent or unsuitable, and what RefuseNoMaster gives for an unused
// master system. All these refusals come before the first write to the master record, so a refused
// call leaves its values as they were.
int32_t SetMasterGsdFile(ModelEngine& engine, int32_t pbNo, std::vector<std::string>& changes) {
  changes.clear();
  if (!SelectMaster(engine, pbNo)) return -20;
  ProjectState& project = engine.project;
  MasterRecord& master = project.CurrentMasterRecord();
  if (!master.IsUsed()) return RefuseNoMaster(engine, pbNo);
  GsdLibraryEntry* entry = CurrentEntry(engine);
  if (entry == nullptr) {
    engine.error.SetText("no GSD file is current");
    return -1;
  }
  if (const std::string why = OtherKindRefusal(*entry, true, "it is not named as a master module's file");
      !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  if (const std::string why =
          MissingAreaSizesRefusal(*entry, "it is not named as a master module's file, whose memory areas it gives");
      !why.empty()) {
    engine.error.SetText(why);
    return -1;
  }
  ReadGsdDetails(engine, *entry);

  const size_t slot = static_cast<size_t>(pbNo - 1);
  // Taken before any write, so that the comparison at the end shows what the new file's values and
  // the new bus times count changed together.
  const BusParameterFields busBefore = GetMasterBusParameters(master);
  // The old names are reported here because the lines below overwrite them.
  if (master.GSDFileName != entry->FileName)
    changes.push_back("master's GSD file: " + TextOrNone(master.GSDFileName) + " -> " + entry->FileName);
  if (master.Model_Name != entry->MODEL_NAME)
    changes.push_back("model name: " + TextOrNone(master.Model_Name) + " -> " + TextOrNone(entry->MODEL_NAME));
  // The use moves from the old file to the new one (the same file counts once still).
  ReleaseEntryUse(engine, master.GSDFileName);
  ++entry->ProjectUseCount;
  // Only now, since ReleaseEntryUse above needs the old file name to give up its use.
  master.GSDFileName = entry->FileName;
  master.Model_Name = entry->MODEL_NAME;
  // Offsets are taken too, unlike with kMasterGsdValuesButOffsets. A file lacking an area size was
  // refused above, so no value is passed over and the missing bits can be cleared as a whole.
  for (const MasterGsdValueChange& change : TakeMasterGsdValues(master, *entry, kAllMasterGsdValues))
    changes.push_back(DialogLine(change));
  // Every value the file owns is the file's now; a name that waited for the
  // model's takes it.
  master.GsdValuesMissing = 0;
  if (master.NameMissing && !master.Model_Name.empty()) {
    changes.push_back("name: " + TextOrNone(master.Name) + " -> " + master.Model_Name);
    master.Name = master.Model_Name;
  }
  // Cleared even when the model name is empty: the name then stays as it stands and waits no
  // longer.
  master.NameMissing = false;

  // The bus times follow the master's file as they follow any change.
  BringBusTimesInLine(engine, std::vector<size_t>{slot});
  const BusParameterFields busAfter = GetMasterBusParameters(master);
  // Both arrays come from GetMasterBusParameters, so index i is the same field in each, and
  // kBusParameterFields names it. Fields that came out equal add no line.
  for (size_t i = 0; i < busAfter.size(); ++i)
    if (busBefore[i] != busAfter[i])
      changes.push_back(std::string(kBusParameterFields[i].name) + ": " + std::to_string(busBefore[i]) + " -> " +
                        std::to_string(busAfter[i]));
  return 1;
}

}  // namespace pb
