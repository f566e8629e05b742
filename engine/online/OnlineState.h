// The online part of the engine state: open path, threads, images, diagnosis.
#pragma once

namespace pb {

struct OnlineState {};

}  // namespace pb
