// The bus views of a loaded project: after the engine has loaded a project
// file, every master system it holds becomes one bus view with its station
// pictures, bus lines and station-list rows. Project loading calls the
// builder for the master systems 1 to MaxMasters (InstallBusView installs it).
#pragma once

#include <cstdint>

#include "project/ProjectLoading.h"

class TreLLAN;

// Builds and shows the view of master system n; NoMaster when the slot holds
// none. EndLoad when a slave's GSD file is not installed: the user has been
// told, the view stays hidden and the load ends.
LoadedBusView BuildBusViewOfMasterSystem(TreLLAN& main, int16_t n, const StationTypeTexts& typeTexts);
