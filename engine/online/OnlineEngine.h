// The engine state as the online functions know it: the project and the path
// to the master module.
#pragma once

#include "model/ModelEngine.h"
#include "online/OnlineState.h"

namespace pb {

struct OnlineEngine : ModelEngine {
  OnlineState online;
};

}  // namespace pb
