// The configuration checksum's wait for a missing GSD file (GsdWaits.h): the
// checksum the project file holds stands for a master system whose own files
// are not all installed while its records are as they were; a catalog change
// carries it, as the checksum the files gave just before the change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/MasterRecord.h"

namespace pb {

struct ModelEngine;

inline constexpr size_t kChecksumSlots = 16;
using SlotFlags = std::array<bool, kChecksumSlots>;

// The checksum of `master` counted with every file: what the files gave its
// records (GsdFileShares) is what it was counted from, with the watchdog
// count its slave records held (WatchdogCountToHold).
void TakeCountedShares(MasterRecord& master, const std::vector<std::optional<uint32_t>>& shares,
                       uint32_t watchdogCount);

// What ChecksumBasis::watchdogCountAsCounted holds of `master` whose slave
// records hold `count`: none without stations or under the user-defined
// profile (whose watchdog the bus times do not move), else the count. The
// load tells it again of the bus times the file holds, so that the open
// project and the reload of its save hold the same.
std::optional<uint32_t> WatchdogCountToHold(const MasterRecord& master, std::optional<uint32_t> count);

// What the installed GSD files give the records of master slot `slot` now,
// against the shares its checksum was counted with (ChecksumBasis): one
// build of the records (their stand-in), walked share by share as the build
// counts them, each share named by the file the build counted it of.
struct SharesAgainstCounted {
  // The records could be built; their CRC.
  bool built = false;
  uint32_t crc = 0;
  // The shares held are this bus's list, or its start in the version
  // before's layout (ChecksumBasis::sharesOfOwnFilesOnly); otherwise nothing
  // below is told.
  bool comparable = false;
  // A share beyond a list of the version before's layout is of an
  // installed file: what it gave when the checksum was counted is not known.
  bool beyondInstalled = false;
  // Whether an installed file gives another share than the checksum was
  // counted with.
  bool differ = false;
  // Each installed file that gives another share of its own, once, in the
  // order of the shares. A station's record holds what the master's file
  // gives it (the addressing mode) and the watchdog the bus times count:
  // where the master's share is another, a station's other share is the
  // master's file's doing; where the bus times moved (a revised station
  // file's timing, counted at the load while the master's file is missing),
  // a station whose share is its own again with the watchdog count the
  // checksum was counted with (ChecksumBasis::watchdogCountAsCounted) is not
  // named for it.
  std::vector<std::string> revised;
  bool Stands() const { return built && comparable && !beyondInstalled && !differ; }
};
SharesAgainstCounted CompareWithCountedShares(ModelEngine& engine, size_t slot);

// Whether the shares `master` holds are its own files' alone where this
// version counts more (ChecksumBasis::sharesOfOwnFilesOnly): a list as long
// as its own files under MultiMasterDP, where the bus's other master systems
// have stations. For the load, which marks the basis so.
bool HeldSharesOfOwnFilesOnly(ModelEngine& engine, size_t slot);

// Whether the GSD files of `master` and of each of its stations are
// installed, each a file of its kind.
bool OwnGsdFilesInstalled(ModelEngine& engine, const MasterRecord& master);

// Whether every GSD file the checksum of `master` counts with is installed:
// its own (the master's, its stations') and, under MultiMasterDP, those of
// the stations of the bus's other master systems, whose token time its bus
// times count. Where one is missing, the checksum the project file holds
// stands where it can be vouched for (the wait below).
bool ChecksumFilesInstalled(ModelEngine& engine, const MasterRecord& master);

// Why the checksum of master slot `slot`, waiting for a file, cannot be told:
// every file it needs (the master's, its stations', under MultiMasterDP
// those of the bus's other master systems' stations) with installing it as
// the way, then why the checksum the project file holds cannot stand in, as
// ChecksumDoubtOf says, with where the way leads: for a file of an earlier
// version, one save with every file lets it be monitored while the file is
// missing; otherwise the checksum is counted once every file is there, and
// the module needs a download where it holds another configuration.
std::string ChecksumWaitText(ModelEngine& engine, size_t slot);

// Why the checksum held for master slot `slot`, whose files are not all
// installed, does not stand: the records changed since the wait was taken;
// a checksum vouched for that an installed file no longer gives; else what
// the load or the catalog change that took the wait found. Changes nothing.
ChecksumDoubt ChecksumDoubtOf(ModelEngine& engine, size_t slot);

// Whether UINT32ChkSum of master slot `slot`, whose own files are not all
// installed, is the checksum its files give its records as they are now:
// the engine vouched for it when the wait was taken, its records' stand-in
// is what it was then, and the installed files give the records the values
// it was counted with. Changes nothing.
bool HeldChecksumStands(ModelEngine& engine, size_t slot);

// Whether UINT32ChkSum of master slot `slot` is still what the wait took it
// as (vouched for or the file's own) for records as they were then: a save
// writes it back as read where the engine cannot vouch for it. Changes
// nothing.
bool HeldChecksumAsRead(ModelEngine& engine, size_t slot);

// What UINT32ChkSum of a master slot is to its records, and why where the
// engine cannot vouch for it.
struct HeldChecksumAs {
  ChecksumHeld held = ChecksumHeld::None;
  ChecksumDoubt doubt = ChecksumDoubt::ChangedSince;
  // With `NotAsSaved`: which master systems are not as saved.
  BusNotAsSaved notAsSaved;
};
using SlotHeld = std::array<HeldChecksumAs, kChecksumSlots>;

// Before a change of the catalog of the files of the master systems `named`
// (and so of each one whose bus times count their stations, MultiMasterDP):
// what each one's checksum is to its records, the files' own (UINT32ChkSum
// made the checksum of its records, and what the files give them kept,
// where its files are all there and the change test's write-out has not
// made it so).
SlotHeld ChecksumsBeforeCatalogChange(ModelEngine& engine, const SlotFlags& named);

// After that change (the change test's count moved on from
// `revisionBefore`): each master system of `slots` whose own files are not
// all there waits, its checksum held as it was before; one whose files are
// all there waits no more. One whose records the change's catalog step
// changed (`recordsChanged`: a value the project file held that a revised
// file gives otherwise) keeps only a checksum that still stands: the
// records are no longer as read, so none is written back. The stand-ins of
// the others stand as they stood: the change reached none of their files.
void ChecksumsAfterCatalogChange(ModelEngine& engine, const SlotFlags& named, const SlotHeld& heldBefore,
                                 uint64_t revisionBefore, const SlotFlags& recordsChanged = {});

// Before a load puts the master systems it reads beside those it keeps:
// each kept one that waits and whose bus times count the bus's other master
// systems (MultiMasterDP), whose records are as its wait took them (no
// change since). Builds their records only.
SlotFlags KeptBusWaitsAsTaken(ModelEngine& engine, const SlotFlags& read);

// After a load that read the master systems `read`: each of them whose
// files are not all installed waits, its checksum held as `held` says (the
// load weighed what the file vouches for); a master system the load did not
// read keeps its wait, but one whose bus times count the master systems
// read beside it (MultiMasterDP) holds its checksum for a bus it was not
// counted of: none, for that reason where nothing else changed it
// (`keptAsTaken`, KeptBusWaitsAsTaken), else for the change.
void ChecksumsAfterLoad(ModelEngine& engine, const SlotFlags& read, const SlotHeld& held,
                        const SlotFlags& keptAsTaken = {});

// Before a call changes the project, or a load replaces part of it: each
// stand-in still to be built is built of the records as they are, which
// are those of the wait's taking.
void TakePendingRecordsStandIns(ModelEngine& engine);

}  // namespace pb
