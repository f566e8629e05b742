// The catalog step, no matter of the project file: one step brings master
// systems in line with the GSD files installed now. The load takes it for the
// master systems it read, and every change of the catalog with a project open
// takes it for those the change concerns (CatalogChange.h). So a project
// answers, marks, notes and saves the same whether its files were installed
// before the load or after it, or emptied and installed again. What waits for
// a missing file until this step brings it in line: GsdWaits.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/MasterParameterBlock.h"
#include "model/ProjectRules.h"

namespace pb {

// Bus times as a master system held them: its parameter block and watchdog
// (what a note of their change weighs the new ones against).
using HeldBusTimes = std::pair<MasterParameterBlock, uint32_t>;

struct ModelEngine;
class MasterRecord;
struct SlaveRecord;

// A station's model name the step took from its GSD file in place of the
// one the station held (`before`): station `station` of master slot `slot`.
struct ModelNameTaken {
  size_t slot = 0;
  size_t station = 0;
  std::string before;
};

struct CatalogStepResult {
  std::vector<std::string> notes;  // what changed (old and new), then each rule broken
  bool changed = false;            // whether a note says a value changed
  // Whether the step changed without a note what a save writes (a model
  // name, a file name's spelling, bus times): with neither this nor
  // `changed` the project writes what it wrote before the step.
  bool rewritten = false;
  // The stations' model names it took: a name reaches nothing the module
  // holds, so a load weighs the checksum the file holds with the names the
  // file held (ChecksumsHeldAfterLoad).
  std::vector<ModelNameTaken> modelNamesTaken;
  // After an installation: the notes of the rules broken before and not now.
  std::vector<std::string> mended;
  // By slot: whether the step changed a value the project file held (one
  // of the master's file that the file gives otherwise, a station's DP-V1
  // switch brought in line), so that the records are no longer as read. A
  // value the project file lacked and the file gave is none of them.
  std::array<bool, 16> recordsChanged{};
};

// A file installed with a project open, and the rules that the master
// systems naming it broke before (by slot).
struct InstalledFile {
  std::string name;
  std::array<std::vector<RuleBreak>, 16> brokenBefore;
  // The ident number of the station's file it took the place of: a download
  // sends the file's, which no project file holds, so that another one is
  // said for each station of the file.
  std::optional<uint16_t> replacedStationIdent;
};

// The step for the master systems whose flag in `slots` is set: what each
// takes from its installed files (the master's model name where it has
// none; what the master's file owns and states; each station's model name
// and the values of its file that no project file holds; the DP-V1 switches
// in line with the parameter bytes), the bus times of every master system
// the change reaches, and the rules each breaks then. A change of the bus
// times is noted for each master system `heldTimes` holds them of (a load:
// those it read, as the file held them). After the installation of a file
// (none: a load, which says everything) the notes say only what it brings:
// rules broken now as they were not before, and what the master's own file
// does not state.
CatalogStepResult BringIntoLineWithCatalog(ModelEngine& engine, const std::array<bool, 16>& slots,
                                           const std::array<std::optional<HeldBusTimes>, 16>& heldTimes,
                                           const InstalledFile* installed = nullptr);

// What master system `slot`, put back by an undo, takes from the GSD files
// installed now, as the step takes it (the values of the master's file and
// of each station's): the undo's copy may hold what the catalog has changed
// since it was taken, which the step took then and the undo keeps. Nothing
// is noted (the catalog change said it); the bus times and rules are the
// undo's to bring in line.
void TakeFromInstalledFiles(ModelEngine& engine, size_t slot);

// What a station that joins master system `master` from the clipboard takes
// from its installed file, as the step takes it: the clipboard's copy may
// have been taken before the catalog changed, and the step passed it by. So
// a pasted station is what its reload holds. Nothing is noted.
void TakeFromStationFile(ModelEngine& engine, MasterRecord& master, SlaveRecord& slave);

// The bus times of each master system in use that waits for a station's GSD
// file (GsdWaits.h), as it holds them: what an undo puts back, weighed by
// NoteBusTimesBroughtInLine once the undo has brought them in line.
std::array<std::optional<HeldBusTimes>, 16> WaitingBusTimes(const ModelEngine& engine);
// For each master system `held` holds the times of that waits no longer (a
// catalog change has brought its files since the undo's copy was taken),
// the catalog change's note of what it changed, weighed against what the
// undo put back: the note of that change, which weighed what the undo threw
// away, went with the undo.
void NoteBusTimesBroughtInLine(ModelEngine& engine, const std::array<std::optional<HeldBusTimes>, 16>& held);

// The master systems whose master or stations name `fileName`.
std::array<bool, 16> MasterSystemsNaming(ModelEngine& engine, std::string_view fileName);

}  // namespace pb
