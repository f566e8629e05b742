// The engine state as the GSD library knows it: the core and the library.
#pragma once

#include "core/CoreEngine.h"
#include "gsd/GsdState.h"

namespace pb {

struct GsdEngine : CoreEngine {
  GsdState gsd;
};

}  // namespace pb
