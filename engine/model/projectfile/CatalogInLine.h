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

#include "model/MasterParameterBlock.h"

namespace pb {

struct ModelEngine;

// Bus times as a master system held them before the step: its parameter
// block and watchdog.
using HeldBusTimes = std::pair<MasterParameterBlock, uint32_t>;

struct CatalogStepResult {
  std::vector<std::string> notes;  // what changed (old and new), then each rule broken
  bool changed = false;            // whether a note says a value changed
};

// The step for the master systems whose flag in `slots` is set: what each
// takes from its installed files (the master's model name where it has
// none; what the master's file owns and states; each station's model name
// and the values of its file that no project file holds; the DP-V1 switches
// in line with the parameter bytes), the bus times of every master system
// the change reaches, and the rules each breaks then. The bus times compare
// with `heldTimes` where given (a load: as the file held them), else with
// what the slot held before the step.
CatalogStepResult BringIntoLineWithCatalog(ModelEngine& engine, const std::array<bool, 16>& slots,
                                           const std::array<std::optional<HeldBusTimes>, 16>* heldTimes = nullptr);

// The master systems whose master or stations name `fileName`.
std::array<bool, 16> MasterSystemsNaming(ModelEngine& engine, std::string_view fileName);
// Whether a master or station of the project names the file at `path` (its
// name after the last "/", letter case ignored).
bool ProjectNamesFileAt(const ModelEngine& engine, std::string_view path);
// Every master system in use.
std::array<bool, 16> MasterSystemsInUse(const ModelEngine& engine);

// Whether the project is as its last load or save left it (the change
// test's answer), asked before a change of the catalog.
bool ProjectAsLastLoadedOrSaved(ModelEngine& engine);

// After a change of the catalog with a project open: the step for `slots`,
// its notes added to the load notes. A project unchanged before the change
// (`wasUnchanged`) stays so unless a note says what the step changed, as
// after a load.
void FollowCatalogChange(ModelEngine& engine, const std::array<bool, 16>& slots, bool wasUnchanged);

}  // namespace pb
