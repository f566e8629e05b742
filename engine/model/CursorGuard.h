/*
 * Saves seven cursor fields of an engine's project and GSD state when constructed and writes them
 * back when destroyed, so code inside the scope can move the cursor and leave by any return. The
 * engine is held by reference and must outlive the guard.
 */
#pragma once

#include <cstdint>

#include "model/ModelEngine.h"

namespace pb {

// Everything the cursor of the exports consists of, put back as it was when
// the guard ends.
class CursorGuard {
 public:
  explicit CursorGuard(ModelEngine& engine)
      : engine_(engine),
        master_(engine.project.CurrentMaster),
        slave_(engine.project.CurrentSlave),
        moduleList_(engine.project.CurrentModuleList),
        gsd_(engine.gsd.CurrentGsdIndex),
        projectGsdEnumerator_(engine.gsd.ProjectGsdEnumerator),
        moduleListGsd_(engine.gsd.ModuleListGsdIndex),
        gsdModuleEnumerator_(engine.gsd.GsdModuleEnumerator) {}
  ~CursorGuard() {
    // The saved numbers go back without a check, so records they point to should still exist.
    engine_.project.CurrentMaster = master_;
    engine_.project.CurrentSlave = slave_;
    engine_.project.CurrentModuleList = moduleList_;
    engine_.gsd.CurrentGsdIndex = gsd_;
    engine_.gsd.ProjectGsdEnumerator = projectGsdEnumerator_;
    engine_.gsd.ModuleListGsdIndex = moduleListGsd_;
    engine_.gsd.GsdModuleEnumerator = gsdModuleEnumerator_;
  }
  // A copy would write the same saved values back a second time.
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  ModelEngine& engine_;
  int32_t master_, slave_;
  ModuleListKind moduleList_;
  int32_t gsd_, projectGsdEnumerator_, moduleListGsd_, gsdModuleEnumerator_;
};

}  // namespace pb
