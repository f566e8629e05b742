// The bus views of a loaded project: after the engine has loaded a project
// file, every master system it holds becomes one bus view with its station
// pictures, bus lines and station-list rows. Project loading calls the
// builder for the master systems 1 to MaxMasters (InstallBusView installs it).
#pragma once

#include <cstdint>

#include "busview/StationRecords.h"
#include "project/ProjectLoading.h"

class BusViewForm;
class TreLLAN;
struct BusViewParts;

// Builds and shows the view of master system n; NoMaster when the slot holds
// none. A slave whose GSD file is not installed is shown as the engine holds
// it, marked. EndLoad when the engine failed fatally: the view stays hidden
// and the load ends.
LoadedBusView BuildBusViewOfMasterSystem(TreLLAN& main, int16_t n, const StationTypeTexts& typeTexts);

// The builder's own part, run by the new view on itself (`parts` are its
// widgets and state): the master of master system n at `masterAddress`, its
// slaves, the lists and the commands. False when the engine failed fatally.
bool FillViewOfMasterSystem(TreLLAN& main, BusViewForm& view, BusViewParts& parts, int16_t n, int32_t masterAddress,
                            const NameAndFile& master, const StationTypeTexts& typeTexts);

// After the GSD file `gsdFile` was installed: the view's stations of that
// file take its picture and its vendor at once, as the reopened project
// would show them. False only when the engine failed fatally.
bool ShowInstalledGsdFile(BusViewForm& view, BusViewParts& parts, const QString& gsdFile);
