// What PBCORE_Setup records: the link binding and the set-up fields.
#pragma once

#include <cstdint>
#include <string>

#include "core/LinkBinding.h"

namespace pb {

struct FrameState {
  LinkBinding link;
  std::string workingFolder;
  int32_t setupPathId = 0;
  int32_t hostWindow = 0;
  int32_t hostMode = 0;
  std::string engineVersionText;
  bool setupDone = false;
};

}  // namespace pb
