// The project's part of the engine state: master slots, undo copies, clipboard, cursor.
#pragma once

namespace pb {

struct ProjectState {};

}  // namespace pb
