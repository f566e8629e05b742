// The engine state as the core knows it. Each layer above adds its own part by
// deriving from the layer below, so a function sees the state of its own layer
// and of those beneath it, never of one above; the whole engine is the last
// step of that chain (state/Engine.h).
#pragma once

#include "core/ErrorState.h"
#include "core/FrameState.h"
#include "core/Text.h"

namespace pb {

struct CoreEngine {
  FrameState frame;
  ErrorState error;
  KeptAnswer answer;
};

}  // namespace pb
