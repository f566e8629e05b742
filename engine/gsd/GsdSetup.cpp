/*
 * Refills the keyword tables, then drops the installed entries along with the cached parse and the
 * positions that refer to them.
 */
#include "gsd/GsdSetup.h"

#include "gsd/GsdEngine.h"

namespace pb {

void ResetGsdForSetup(GsdEngine& engine) {
  GsdState& gsd = engine.gsd;
  gsd.keywords.main.Assign(GsdKeywordTable);
  gsd.keywords.module.Assign(GsdModuleKeywordTable);
  gsd.keywords.dataType.Assign(GsdDataTypeTable);
  gsd.keywords.module.Relate(gsd.keywords.main);
  gsd.keywords.dataType.Relate(gsd.keywords.main);
  gsd.exited = false;
  gsd.GsdLibrary.clear();
  // Counted up, never zeroed: a finding remembered under an earlier count must not pass as
  // current.
  ++gsd.libraryChanges;
  gsd.lastParsed.reset();
  gsd.lastParsedPath.clear();
  gsd.CurrentGsdIndex = -1;
  gsd.ModuleListGsdIndex = -1;
  gsd.ProjectGsdEnumerator = -1;
  gsd.GsdModuleEnumerator = 0;
}

}  // namespace pb
