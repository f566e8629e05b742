// The GSD library's part of the engine state.
#pragma once

namespace pb {

struct GsdState {};

}  // namespace pb
