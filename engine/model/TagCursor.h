// Which module the tag functions work on, and the undo copy of its tag lists.
#pragma once

#include <cstdint>
#include <vector>

#include "gsd/TagRecord.h"
#include "model/ProjectRules.h"
#include "model/UndoPoint.h"

namespace pb {

struct TagCursor {
  // The module: a slave's, named by master slot, slave position and module
  // number. Tags belong to a project's modules only, never to a GSD file's
  // module definitions, from which every later module of that file is made.
  bool valid = false;
  int32_t master = 0;
  int32_t slave = 0;
  int32_t moduleNo = 0;
  int32_t CurrentTagDirection = 0;
  int32_t CurrentTagPos = 0;
  std::vector<TagRecord> SavedInputTags;
  std::vector<TagRecord> SavedOutputTags;
  // The rules the module's station broke when the copy was taken: the undo
  // brings them back with the tags.
  std::vector<RuleBreak> savedBreaks;
  // The module the copy was taken of, followed as its station moves, so that
  // the undo puts it back there alone; a load, or the removal of its station
  // or master system, ends it.
  UndoPointLife saved;
  int32_t savedMaster = 0;
  int32_t savedSlave = 0;
  int32_t savedModuleNo = 0;
};

}  // namespace pb
