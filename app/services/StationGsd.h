// A station's GSD file as every window reads it. The engine makes any
// installed file of a name current, whatever it describes; a station's file
// is its own only where it describes a station of its kind: a slave's file
// for a slave, a master module's file for a master. A file of the other kind
// under that name is as good as none (the engine marks the station so): the
// station is drawn, listed, marked and mended as one whose file is missing,
// and nothing of the other file (its picture, vendor, catalog path, slots,
// modules, groups) is shown as the station's.
#pragma once

#include <QString>

#include <cstdint>

enum class StationKind : int32_t { Slave = 0, Master = 1 };

// Makes the GSD file `file` the engine's current one. Answers the station
// type the engine answers (0 slave, 1 master), with the catalog path in
// `path`, when the file is installed as a file of `kind`; a negative result
// otherwise: the engine's own for a file not installed (and its fatal one),
// PBCORE_ERR_GENERAL for a file of the other kind, which leaves no file
// current as a file not installed does.
int32_t SetCurrentStationGsd(StationKind kind, const QString& file, QString* path = nullptr);

// Whether an installed file of that name describes a station of the other
// kind (a master module's file named by a slave, a slave's by a master).
// Leaves that file current.
bool GsdOfOtherKind(StationKind kind, const QString& file);
