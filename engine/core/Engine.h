// The one object that holds all engine state. Each area keeps its own part in
// a state type of its own folder; nothing else in the engine is global.
#pragma once

#include "core/ErrorState.h"
#include "core/FrameState.h"
#include "gsd/GsdState.h"
#include "model/ProjectState.h"
#include "online/OnlineState.h"

namespace pb {

struct Engine {
  FrameState frame;
  ErrorState error;
  GsdState gsd;
  ProjectState project;
  OnlineState online;
};

Engine& GetEngine();

// Puts every part of the engine back to its state at load time (tests only).
void ResetEngineForTests();

}  // namespace pb
