// What waits for a GSD file that is not installed, in one place.
//
// A project keeps what its file holds while a GSD file it names is missing.
// What that file gives, and everything computed from it, waits for it whole:
//   - the values a project file may lack and the file gives: a station's
//     defaults (SlaveFields::GsdDefaultsMissing), a module's configuration
//     bytes (ModuleRecord::CfgDataMissing), the values the master's file owns
//     and its name (MasterRecord::GsdValuesMissing, NameMissing): read as
//     their start, saved as the project file held them (left out);
//   - the bus times of a master system whose count takes a station's timing
//     from a missing file (its own stations; under MultiMasterDP those of
//     every master system of the bus): the token time TTR and the watchdog
//     stand as the project file holds them, held by the wait itself
//     (GsdWait::busTimes, below), whatever a call writes into the block on
//     its way; the record's Block.TTR and StoredWatchdog show them;
//   - the configuration checksum the module is compared with, of a master
//     system whose own files (the master's or a station's) are missing, or
//     under MultiMasterDP whose bus times count a station of another master
//     system whose file is missing (ChecksumFilesInstalled): the project
//     file's UINT32ChkSum stands (MasterRecord::UINT32ChkSum), held by the
//     wait's records stand-in below.
// The slave interval is no value a project file holds: it is counted from
// the master system's own stations, and what needs it while one of their
// files is missing (the master record a download or InitMaster sends) says
// which file it needs.
//
// Every count asks the wait (CountBusTimes, ComputeConfigChecksum), and a
// count that only answers values changes nothing: a GET, ReCalculateTTr,
// GetWD_Factor, InitMaster(0), the checksum, the save.
//
// Who changes what the wait holds:
//   - GsdWait::busTimes (the stand-in, the held TTR and watchdog): only
//     BringBusTimesInLine, for the catalog step (a load, a catalog change: the library
//     changed, not what is counted), which takes the stand-in anew and leaves
//     the times standing; a change that must count meanwhile (a rate, a
//     profile, a bus parameter, a station or module added or removed,
//     BringBusTimesInLine), whose count takes their place with a note naming
//     the stations it left out; one that changes only what the watchdog
//     counts (hot standby's switch-over time and factors, Delta_TTR) counts
//     the watchdog from the held token time, with a note. Under the
//     user-defined profile the watchdog is the user's: only the user's SET
//     changes it.
//   - GsdWait::records and UINT32ChkSum (ChecksumWait.h): the load of the
//     master system itself (the file's checksum stands for the records as
//     loaded where the file vouches for it: the master system reads back as
//     the source written with the checksum says, and each installed file
//     gives the share of what a download sends that the checksum was counted
//     with (GsdFileShares: the records as the download builds them of what
//     the catalog step took, and under MultiMasterDP the station delays the
//     bus times count of the other master systems' stations, not a list of
//     values kept beside it); under MultiMasterDP each other master system
//     of the bus reads back as its own source says too (what a missing
//     file's share cannot tell of its stations, nor a share of their inputs
//     and outputs); a file without a source or with an earlier version's
//     values may hold a stale checksum and is not trusted) and every
//     catalog change that reaches the master system, its own files or those
//     of the stations its bus times count (the checksum of
//     the records as the files gave them just before, where it could be
//     told; a file installed over its entry that gives another share ends
//     the trust); the save and the change test's
//     write-out store the checksum and the shares where every file is
//     there. A load of other master systems, a call refused or one that only
//     reads leave it as it was. A change of what the records hold makes the
//     stand-in differ, and so does an installed file that gives them another
//     share than the checksum was counted with (MasterRecord::Basis): the
//     engine then cannot tell the checksum, and says which files it needs
//     and why (ChecksumDoubt); a save then writes none (0, without a
//     source), so that no later load trusts it. While the records are as read, a save writes back the
//     checksum the file held, as it held it.
//
// What it costs: nothing where every file is there. The bus times know a
// station's file is missing from the lookup their count makes anyway; a
// waiting master system keeps one count more, and one build of its records
// where its own files are missing, made only when a call is about to change
// the project after the wait began (or an ask finds the project changed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pb {

// What a count of the stations' timing gives a master system, the missing
// files left out: its token time (under MultiMasterDP the bus's), the slave
// interval and the watchdog (under the user-defined profile the user's).
struct CountedBusTimes {
  uint32_t ttr = 0;
  uint16_t minSlaveInterval = 0;
  uint32_t watchdog = 0;
  bool operator==(const CountedBusTimes&) const = default;
};

// What UINT32ChkSum is to the records as the wait took them: the checksum
// the files give them (`Vouched`: a file that vouched for it, or the count of
// the records with every file just before the catalog change); the project
// file's own, which it could not vouch for (`AsRead`: a file of an earlier
// version, one whose source does not hold, or one counted with other values
// of the installed files), which a save writes back as read while the
// records are as they were; or none that could be told.
enum class ChecksumHeld : uint8_t { None, AsRead, Vouched };

// Why the engine holds a checksum it cannot vouch for, as it knows it (what
// the load read and what changed the records since), which the refusal of
// monitor mode names with its way out:
//   - `EarlierVersion`: the file does not say what its checksum was counted
//     from as this version says it (no source, no shares, or an earlier
//     version's values; or, under MultiMasterDP, the version before's shares
//     of the master system's own files alone while a file of the other
//     master systems' stations beyond them is installed); one save where
//     every file is installed mends it;
//   - `NoneHeld`: the file holds no checksum (0, as a save writes it after a
//     change made while a file was missing, or none at all);
//   - `NotAsSaved`: the master system is not as the save that vouched for
//     the checksum wrote it (the file changed by hand or by another program);
//     or, under MultiMasterDP, a master system of the bus whose stations the
//     checksum counts is not (BusNotAsSaved: which ones, and whether
//     the file could tell);
//   - `RevisedGsdFile`: an installed GSD file gives what a download sends
//     another share than the checksum was counted with (revised since): the
//     refusal names each such file, walking the shares as the build of the
//     records counts and names them (CompareWithCountedShares);
//   - `ChangedSince`: the records changed while a file was missing (their
//     stand-in's CRC differs: a change that reaches nothing a download sends,
//     the module's path, is none);
//   - `BusOfOtherProjects`: under MultiMasterDP, loaded beside master systems
//     its file did not hold, whose stations its bus times count.
// The values run from 0 to kChecksumDoubtCount - 1.
enum class ChecksumDoubt : uint8_t {
  EarlierVersion,
  NoneHeld,
  NotAsSaved,
  RevisedGsdFile,
  ChangedSince,
  BusOfOtherProjects,
};
inline constexpr size_t kChecksumDoubtCount = 6;

// Which master systems of a MultiMasterDP bus are not as the save that
// counted a checksum of the bus wrote them, by slot (bit 0: master system
// 1): their elements are not what their sources say (`notAsSaved`), or hold
// no source to tell it by (`untold`). A checksum that counts their stations
// cannot stand: what a missing file's share cannot tell of them, their
// source does. Empty where the doubt lies elsewhere.
struct BusNotAsSaved {
  uint16_t notAsSaved = 0;
  uint16_t untold = 0;
  bool Any() const { return (notAsSaved | untold) != 0; }
  bool operator==(const BusNotAsSaved&) const = default;
};

// The records' stand-in: the CRC of the download records of the master
// system built with each missing file's values as a fresh GSD entry has
// them (a record past its room built whole for it, so that what records a
// download cannot send hold is told too), of the records as they were when
// the wait was taken (a load, a catalog change); and what UINT32ChkSum then
// is to them (`held`). The CRC is
// built only when a call is about to change the project or a load is about
// to replace it (or an ask finds the records changed): until then
// `revision`, the change test's count of changes when the wait was taken,
// says the records are as they were.
struct RecordsStandIn {
  std::optional<uint32_t> crc;
  uint64_t revision = 0;
  ChecksumHeld held = ChecksumHeld::None;
  // Why, where `held` is not `Vouched` (or no longer stands): as the load
  // or the catalog change that took the wait found it.
  ChecksumDoubt doubt = ChecksumDoubt::ChangedSince;
  // With `NotAsSaved`: which master systems are not as saved.
  BusNotAsSaved notAsSaved;
  bool operator==(const RecordsStandIn&) const = default;
};

// Where the token time a wait holds comes from, which a note of a count
// from it names: the project file a load read, what the master system held
// when its files went missing under it, or a change counted meanwhile.
enum class HeldTtrFrom : uint8_t { ProjectFile, BeforeTheWait, ACount };

// The bus times' wait: what the count without the missing files gave when
// the wait began or a change was last counted (the stand-in), and the times
// that stand meanwhile: the project file's (or those of the change last
// counted). While the count gives the stand-in, nothing it counts has
// changed and they stand, whatever a call wrote into the block on its way.
struct BusTimesWait {
  CountedBusTimes standIn;
  uint32_t ttr = 0;
  uint32_t watchdog = 0;  // under the user-defined profile the user's own
  HeldTtrFrom ttrFrom = HeldTtrFrom::ProjectFile;
  bool operator==(const BusTimesWait&) const = default;
};

// What a master system waits for.
struct GsdWait {
  // While the count of its bus times leaves a station out.
  std::optional<BusTimesWait> busTimes;
  // While its own files are not all installed.
  std::optional<RecordsStandIn> records;
  bool operator==(const GsdWait&) const = default;
};

}  // namespace pb
