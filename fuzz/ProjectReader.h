// The whole project read through the C interface (see ProjectReader.cpp),
// each answer under the call that asked it.
#pragma once

#include "CallSteps.h"

namespace calls {

// Every read of the project in one order, or all in the opposite order
// (each list walked by the calls that walk it).
Answers ReadProject(bool backwards);

// The answers without those of the order of the stations (the walk, the
// positions), which the reload of a save need not keep.
Answers WithoutOrder(Answers answers);

}  // namespace calls
