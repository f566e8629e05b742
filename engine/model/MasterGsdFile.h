// What a master takes from its master module's GSD file: the memory layout of
// the module (area sizes and offsets, memory type, addressing mode, byte
// order) and its ident number. The file owns these values: no SET changes
// them (the offsets aside, which the installation sets), a load reads them
// from the file, and a master system may be given another master file in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/MasterGsdValues.h"

namespace pb {

struct ModelEngine;
struct GsdLibraryEntry;
class MasterRecord;

// Which of the values a change takes, one bit each (1u << MasterGsdValue).
using MasterGsdValueSet = uint32_t;
inline constexpr MasterGsdValueSet kAllMasterGsdValues = (1u << kMasterGsdValueCount) - 1;
// The offsets are the installation's: the program sets them for its master
// module (and they stand in the entry as well), so what a project holds of
// them is kept where the file has been read before.
inline constexpr MasterGsdValueSet kMasterGsdValuesButOffsets =
    kAllMasterGsdValues & ~((1u << kGsdOffsetInput) | (1u << kGsdOffsetOutput));

struct MasterGsdValueChange {
  MasterGsdValue value;
  int64_t before;
  int64_t after;
};

// The project file element of a value ("Adressing_Size_Inp"), and the index
// of an element; kMasterGsdValueCount for an element that is none of them.
std::string_view MasterGsdValueElement(MasterGsdValue value);
MasterGsdValue MasterGsdValueOfElement(std::string_view element);

// Gives the master the values of `entry` (its details read) that `which`
// names; answers those that changed.
std::vector<MasterGsdValueChange> TakeMasterGsdValues(MasterRecord& master, const GsdLibraryEntry& entry,
                                                      MasterGsdValueSet which);

MasterGsdValuesHeld HeldMasterGsdValues(const MasterRecord& master);
// Puts `held` into the master and what it held into `held`: a load weighs the
// master system as it read it, before the catalog step took the file's.
void SwapMasterGsdValues(MasterRecord& master, MasterGsdValuesHeld& held);

// "" when the entry (its details read) states every value the master takes
// from it; else the note that names those it does not state, with the
// master's own values, which stand.
std::string UnstatedMasterGsdValues(const MasterRecord& master, const GsdLibraryEntry& entry);

// "" when the entry states both of the master module's area sizes; else the
// refusal of a master made from it (AddMaster) or given it in place
// (SetMasterGsdFile), which names the keywords it lacks as its installation's
// warning does, ending with `consequence`. A master takes its areas from its
// file: one from a file without them would have none, and no room for a
// station's bytes. (A master system that holds sizes keeps them where its
// file, installed since, states none: UnstatedMasterGsdValues.)
std::string MissingAreaSizesRefusal(const GsdLibraryEntry& entry, std::string_view consequence);

// "0x0A1C": an ident number as the dialogs and the notes show it.
std::string IdentNumberText(uint16_t ident);

// "Adressing_Size_Inp 0 -> 1024, IdentNumber 6384 -> 2588": the changes as a
// load's note names them, by element; a value that was missing reads "missing".
std::string MasterGsdChangesByElement(const std::vector<MasterGsdValueChange>& changes, MasterGsdValueSet missing);

// Names the current GSD file as the master module's file of master system
// pbNo in place (see the reference, PBCORE_SetMasterGSDFile): keeps everything
// the user set, takes what the file owns. `changes` gets one line per value
// that changes, in the dialogs' words. Not held to the rules here: the caller
// holds it to them and brings the bus times in line.
int32_t SetMasterGsdFile(ModelEngine& engine, int32_t pbNo, std::vector<std::string>& changes);

}  // namespace pb
