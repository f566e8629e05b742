// Which module the tag functions work on, and the undo copy of its tag lists.
#pragma once

#include <cstdint>
#include <vector>

#include "gsd/TagRecord.h"

namespace pb {

struct TagCursor {
  // The module: its list (a slave's modules or a GSD entry's definitions) and position.
  bool valid = false;
  bool gsdList = false;
  int32_t master = 0;
  int32_t slave = 0;
  int32_t gsdIndex = -1;
  int32_t moduleNo = 0;
  int32_t CurrentTagDirection = 0;
  int32_t CurrentTagPos = 0;
  std::vector<TagRecord> SavedInputTags;
  std::vector<TagRecord> SavedOutputTags;
};

}  // namespace pb
