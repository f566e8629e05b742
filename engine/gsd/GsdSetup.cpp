#include "gsd/GsdSetup.h"

#include "core/Engine.h"

namespace pb {

void ResetGsdForSetup(Engine& /*engine*/) {
  // The keyword tables and the library entries arrive with the GSD reader.
}

}  // namespace pb
