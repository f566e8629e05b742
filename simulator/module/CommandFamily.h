#pragma once

#include <vector>

#include "ModuleState.h"
#include "qvmlink.h"

namespace sim {

// The module's handling of one message family. A handler is called with the
// module's lock held and appends the answers it gives (none to keep silent).
class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  virtual void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) = 0;
};

}  // namespace sim
