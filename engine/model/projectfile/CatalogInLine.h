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

#include "model/projectfile/ProjectFileState.h"

namespace pb {

struct ModelEngine;

struct CatalogStepResult {
  std::vector<std::string> notes;  // what changed (old and new), then each rule broken
  bool changed = false;            // whether a note says a value changed
};

// The step for the master systems whose flag in `slots` is set: what each
// takes from its installed files (the master's model name where it has
// none; what the master's file owns and states; each station's model name
// and the values of its file that no project file holds; the DP-V1 switches
// in line with the parameter bytes), the bus times of every master system
// the change reaches, and the rules each breaks then. A change of the bus
// times is noted for each master system `heldTimes` holds them of (a load:
// those it read, as the file held them).
CatalogStepResult BringIntoLineWithCatalog(ModelEngine& engine, const std::array<bool, 16>& slots,
                                           const std::array<std::optional<HeldBusTimes>, 16>& heldTimes);

// The master systems whose master or stations name `fileName`.
std::array<bool, 16> MasterSystemsNaming(ModelEngine& engine, std::string_view fileName);
// Whether a master or station of the project names the file at `path` (its
// name after the last "/", letter case ignored).
bool ProjectNamesFileAt(const ModelEngine& engine, std::string_view path);

// The CRC-32 of the project's document as the change test writes it, asked
// before a change of the catalog (what the project writes follows the
// catalog); none without a project file.
std::optional<uint32_t> ProjectCrcBeforeCatalogChange(ModelEngine& engine);

// After a change of the catalog with a project open: the step for `slots`,
// its notes added to the load notes. A project unchanged before the change
// (`crcBefore`) stays so unless a note says what the step changed, and then
// stays changed until a save, as after a load.
void FollowCatalogChange(ModelEngine& engine, const std::array<bool, 16>& slots, std::optional<uint32_t> crcBefore);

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
