// What waits for a GSD file that is not installed.
//
// A project keeps what its file holds while a GSD file it names is missing;
// the values that file gives, and those computed from it, wait for it on the
// record that holds them:
//   - the values a project file may lack and the file gives: a station's
//     defaults (SlaveFields::GsdDefaultsMissing), a module's configuration
//     bytes (ModuleRecord::CfgDataMissing), the values the master's file owns
//     and its name (MasterRecord::GsdValuesMissing, NameMissing): read as
//     their start, saved as the project file held them (left out);
//   - the values computed from the stations' files, the bus times of a master
//     system (and under MultiMasterDP of every master system of the bus):
//     they stand as the project file holds them (MasterRecord::BusTimesStandIn).
//
// What brings them in line: the catalog step (BringIntoLineWithCatalog), which
// the load takes and every catalog change with a project open, takes from a
// file what waits for it once it is installed, and recomputes the bus times
// of each master system whose stations' files are all there, with the load's
// note of each value it changes. A change of what the bus times are computed
// from (a rate, a profile, a bus parameter, a station or module added or
// removed) cannot wait: its count runs without the missing files' timing,
// and a note says which stations it left out.
//
// What it costs: nothing where every file is there. The bus times know a
// station's file is missing from the lookup their count makes anyway, and a
// master system of a MultiMasterDP bus from the count of the others' token
// time (MasterRecord::OthersTimingMissing); a waiting master system keeps one
// count more (the stand-in below), which a catalog change takes again for the
// master systems it reaches, and nothing else.
#pragma once

#include <cstdint>

namespace pb {

// What a count of the stations' timing gives a master system: its token time
// (under MultiMasterDP the bus's), the slave interval and the watchdog.
struct CountedBusTimes {
  uint32_t ttr = 0;
  uint16_t minSlaveInterval = 0;
  uint32_t watchdog = 0;
  bool operator==(const CountedBusTimes&) const = default;
};

// The bus times of a master system that wait for a station's file hold, as
// their stand-in (MasterRecord::BusTimesStandIn), what the count without the
// missing files gave when the wait began (or a catalog change last took it).
// While the count gives that, nothing it counts has changed, and the bus
// times the record holds stand: they are the files'. A count that gives
// another has counted a change, and its times take their place.

}  // namespace pb
