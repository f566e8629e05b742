// One step brings master systems in line with the GSD files installed now:
// the load takes it for the master systems it read, and every change of the
// catalog with a project open takes it for those the change concerns. So a
// project answers, marks, notes and saves the same whether its files were
// installed before the load or after it, or emptied and installed again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ProjectRules.h"
#include "model/projectfile/ProjectFileState.h"

namespace pb {

struct ModelEngine;

struct CatalogStepResult {
  std::vector<std::string> notes;  // what changed (old and new), then each rule broken
  bool changed = false;            // whether a note says a value changed
};

// A file installed with a project open, and the rules that the master
// systems naming it broke before (by slot).
struct InstalledFile {
  std::string name;
  std::array<std::vector<RuleBreak>, 16> brokenBefore;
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

// The master systems whose master or stations name `fileName`.
std::array<bool, 16> MasterSystemsNaming(ModelEngine& engine, std::string_view fileName);
// The CRC-32 of the project's document as the change test writes it, asked
// before a change of the catalog (what the project writes follows the
// catalog); none without a project file.
std::optional<uint32_t> ProjectCrcBeforeCatalogChange(ModelEngine& engine);

// What an installation with a project open asks before the file at `path`
// is there (what the project writes and the rules it breaks follow the
// catalog), where a master system names it (letter case ignored).
struct BeforeInstall {
  std::optional<uint32_t> crc;  // ProjectCrcBeforeCatalogChange
  std::array<std::vector<RuleBreak>, 16> brokenBefore;
};
BeforeInstall AskBeforeInstall(ModelEngine& engine, std::string_view path);

// After the file `installed` (its name in the library) was installed with a
// project open: the step for the master systems that name it, its notes
// added to the load notes. A project unchanged before stays so unless a note
// says what the step changed, and then stays changed until a save, as after
// a load.
void FollowCatalogChange(ModelEngine& engine, const std::string& installed, BeforeInstall before);

// After a file no master system names was removed: the project keeps what it
// holds; its bus times follow the library.
void FollowCatalogRemoval(ModelEngine& engine);

// Which master systems count every station's timing (BusTimingKnown), asked
// before the catalog is emptied.
std::array<bool, 16> MasterSystemsWithTimingKnown(const ModelEngine& engine);

// After the catalog was emptied with a project open: each master system
// whose stations' timing went missing (`timingKnown` before) keeps what it
// held, for the step that follows the files' return; the bus times follow
// the library. A project unchanged before stays so.
void FollowCatalogEmptied(ModelEngine& engine, const std::array<bool, 16>& timingKnown,
                          std::optional<uint32_t> crcBefore);

}  // namespace pb
