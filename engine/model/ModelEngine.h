// The engine state as the project model knows it: the GSD library and the project.
#pragma once

#include "gsd/GsdEngine.h"
#include "model/ProjectState.h"

namespace pb {

struct ModelEngine : GsdEngine {
  ProjectState project;
};

}  // namespace pb
