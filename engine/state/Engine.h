// The one object that holds all engine state, above every layer. Each layer
// keeps its own part in a state type of its own folder and sees the engine only
// as far as its layer reaches (core/CoreEngine.h); nothing else in the engine
// is global.
#pragma once

#include "online/OnlineEngine.h"

namespace pb {

struct Engine final : OnlineEngine {
  Engine();
};

Engine& GetEngine();

// Puts every part of the engine back to its state at load time (tests only).
void ResetEngineForTests();

}  // namespace pb
