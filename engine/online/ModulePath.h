// The path to the master module of the current master: opening it (stored
// path identifier or the user's selection, control-area read, serial-number
// check) and the exports that select and close it.
#pragma once

#include <cstdint>
#include <string>

#include "online/OnlineState.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// 1 path opened and identified; 0 path already open or accepted without
// identification; -8 on a link or module failure.
// What the user's selection of PBCORE_HWSel starts from, and what came of it.
struct UserSelectionNote {
  int32_t currentPathId = 0;   // the master's path before the choice, for the dialog to open on
  bool nothingChosen = false;  // the selection was asked for and failed or was cancelled
};

// While a path serves the current master system, the opening does nothing
// (0). A path another master system opened (or one opened for a record of
// this slot that names another path or module now) is closed first, ending
// that master system's monitor mode, and this one's own path opened.
int32_t OpenModulePath(OnlineEngine& engine, UserSelectionNote* note = nullptr);

// Whom the open path serves (masterNo 0: no path open).
PathOwner OpenPathOwner(OnlineEngine& engine);

// True when a path is open and was opened for the current master system as
// its record stands (the same path identifier and serial number).
bool PathServesCurrentMaster(OnlineEngine& engine);

// -10 with a text naming the open path when a path is open that does not
// serve the current master system; 0 otherwise. For the calls that show what
// the monitor copied from the module the path leads to, and those that would
// do work before their first mail; what keeps a mail off another master
// system's path is the mail gate (MailGate.h), not this.
int32_t RefuseOtherMastersPath(OnlineEngine& engine);

// The module's serial number as kept in the control area copy.
uint32_t ControlAreaSerialNumber(OnlineEngine& engine);

// PBCORE_GetPathSelection: keeps the version text, selects master `masterNo`
// (1 to 16), sets the time-outs and opens the path (left open). -20 for a bad number.
int32_t GetPathSelection(OnlineEngine& engine, int32_t masterNo, const std::string& guiVersion);

// PBCORE_HWSel: lets the user choose the path of a master and checks it; the
// path is closed again afterwards when the check succeeded. A cancelled or
// failed choice leaves the master's path identifier and serial number as they were.
int32_t SelectHardware(OnlineEngine& engine, int32_t masterNo);

// PBCORE_EndInit: closes the path. 1.
int32_t EndInit(OnlineEngine& engine);

// A non-zero result when an online call must be refused now: a download or a
// module initialisation is running (calls from inside the program's events
// while PBCORE_InitMaster waits). Sets LastErrorText.
int32_t RefuseWhileBusy(OnlineEngine& engine);

// Makes the bus-time calculation's communication-log entry go to this log.
void InstallCommLogWriter(OnlineEngine& engine);
// Lets the project load write its lines into the engine log.
void InstallEngineLogWriter(OnlineEngine& engine);

}  // namespace pb::online
