// What engine set-up does to the GSD library.
#pragma once

namespace pb {

struct GsdEngine;

// Fills the keyword tables from their built-in lists and empties the library.
void ResetGsdForSetup(GsdEngine& engine);

}  // namespace pb
