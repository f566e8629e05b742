// The user's choice of a path through the router's own dialog, which lives in
// a companion library so that the router needs no toolkit.
#pragma once

#include <cstdint>
#include <vector>

#include "SimConfig.h"

namespace sim {

enum class DialogOutcome {
  Chosen,     // the user chose a path
  Cancelled,  // the user cancelled
  NotShown,   // no widget application runs, or the companion is not there
  GuiBusy,    // asked off the GUI thread, which did not take the dialog up
};

// Shows `paths` with `preselected` selected and waits for the user. The
// companion is loaded only here, and only while a Qt application runs in the
// process; TRELLAN_SIMULATOR_NO_DIALOG set (not "0") answers NotShown, so that
// unattended runs of the program's own tests never wait for a user.
DialogOutcome AskUser(const std::vector<SimPath>& paths, int32_t preselected, int32_t* chosenId);

}  // namespace sim
