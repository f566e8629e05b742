#include "model/ChecksumWait.h"

#include <algorithm>
#include <optional>

#include "model/BusTimes.h"
#include "model/ConfigDatabase.h"
#include "model/GsdAccess.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/projectfile/ChangeReference.h"

namespace pb {

namespace {

// A wait taken now: its stand-in built at once where calls may change the
// project behind the change test's count, else when a call is about to.
RecordsStandIn TakenNow(ModelEngine& engine, size_t slot, ChecksumHeld held) {
  RecordsStandIn standIn;
  standIn.held = held;
  standIn.revision = engine.project.file.revision;
  if (!engine.project.file.revisionTracked) {
    standIn.crc = RecordsStandInCrc(engine, slot);
    if (!standIn.crc) standIn.held = ChecksumHeld::None;
  }
  return standIn;
}

// What a master system waits for after a load or a catalog change: the
// checksum held as `held` says while its own files are not all there.
void TakeChecksumWait(ModelEngine& engine, size_t slot, ChecksumHeld held) {
  MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed() || ChecksumFilesInstalled(engine, master)) {
    master.Wait.records.reset();
    return;
  }
  master.Wait.records = TakenNow(engine, slot, held);
}

// Whether the records of `slot` are as the wait took them.
bool RecordsAsTaken(ModelEngine& engine, size_t slot, const RecordsStandIn& standIn) {
  if (!standIn.crc) return standIn.revision == engine.project.file.revision;
  return RecordsStandInCrc(engine, slot) == standIn.crc;
}

}  // namespace

void TakeCountedShares(ChecksumBasis& basis, const std::vector<std::optional<uint32_t>>& shares) {
  basis.gsdShares.clear();
  basis.gsdShares.reserve(shares.size());
  for (const std::optional<uint32_t>& share : shares) basis.gsdShares.push_back(share.value_or(0));
  basis.sharesOfEarlierVersion = false;
}

bool OwnGsdFilesInstalled(ModelEngine& engine, const MasterRecord& master) {
  if (FindMasterEntry(engine, master.GSDFileName) == nullptr) return false;
  return std::all_of(master.Slaves.begin(), master.Slaves.end(),
                     [&](const SlaveRecord& slave) { return FindStationEntry(engine, slave.GSDFileName) != nullptr; });
}

bool ChecksumFilesInstalled(ModelEngine& engine, const MasterRecord& master) {
  return OwnGsdFilesInstalled(engine, master) &&
         (master.Profile != kProfileMultiMasterDp || BusTimingKnown(engine, master));
}

std::string ChecksumWaitText(ModelEngine& engine, size_t slot) {
  const MasterRecord& master = engine.project.Masters[slot];
  const auto stationFile = [&engine](const MasterRecord& m) -> std::string {
    for (const size_t position : m.SlavesInAddressOrder()) {
      const SlaveRecord& slave = m.Slaves[position];
      if (FindStationEntry(engine, slave.GSDFileName) != nullptr) continue;
      return StationText(static_cast<int32_t>(slave.Address)) + ": " +
             StationFileMissingText(engine, slave.GSDFileName, WaysOn::InstallOnly);
    }
    return {};
  };
  std::string missing;
  if (FindMasterEntry(engine, master.GSDFileName) == nullptr)
    missing = master.GSDFileName.empty()
                  ? std::string("the master names no GSD file of its master module")
                  : "the master's GSD file " + master.GSDFileName + " is not installed: install it";
  if (missing.empty()) missing = stationFile(master);
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; missing.empty() && i < masters.size(); ++i) {
    if (i == slot || !masters[i].IsUsed()) continue;
    if (std::string other = stationFile(masters[i]); !other.empty())
      missing = "the bus times count the stations of " + MasterSystemText(i) + ": " + other;
  }
  std::string text = "the configuration checksum cannot be told without the GSD files: " + missing;
  // The file's own checksum, which an earlier version wrote without what it
  // was counted from: one save where every file is there vouches for it.
  const ChecksumBasis& basis = master.Basis;
  if (HeldChecksumAsRead(engine, slot) && (!basis.source || basis.sharesOfEarlierVersion))
    text +=
        ". The project file was saved by an earlier version, which did not note what its checksum was counted "
        "from: saved once on a computer where every GSD file it names is installed, it can be monitored here while "
        "the file is missing";
  return text;
}

bool HeldChecksumStands(ModelEngine& engine, size_t slot) {
  const MasterRecord& master = engine.project.Masters[slot];
  const std::optional<RecordsStandIn>& standIn = master.Wait.records;
  // An earlier version counted a few of the files' values alone: they vouch for nothing.
  if (!standIn || standIn->held != ChecksumHeld::Vouched || master.Basis.sharesOfEarlierVersion) return false;
  if (!standIn->crc && standIn->revision != engine.project.file.revision) return false;
  // One build answers both: whether the records are as the wait took them,
  // and whether each installed file gives the share the checksum was
  // counted with (a missing one gives none).
  const std::optional<DownloadDatabase> records = BuildRecordsStandIn(engine, slot);
  if (!records || (standIn->crc && records->checksum != *standIn->crc)) return false;
  const std::vector<std::optional<uint32_t>>& now = records->fileShares;
  const std::vector<uint32_t>& counted = master.Basis.gsdShares;
  if (now.size() != counted.size()) return false;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] && *now[i] != counted[i]) return false;
  return true;
}

bool HeldChecksumAsRead(ModelEngine& engine, size_t slot) {
  const std::optional<RecordsStandIn>& standIn = engine.project.Masters[slot].Wait.records;
  return standIn && standIn->held != ChecksumHeld::None && RecordsAsTaken(engine, slot, *standIn);
}

SlotHeld ChecksumsBeforeCatalogChange(ModelEngine& engine, const SlotFlags& slots) {
  SlotHeld held{};
  const bool writtenOut = ChecksumsWrittenOutNow(engine);
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    MasterRecord& master = engine.project.Masters[slot];
    if (!slots[slot] || !master.IsUsed()) continue;
    if (!ChecksumFilesInstalled(engine, master)) {
      held[slot] = HeldChecksumStands(engine, slot)   ? ChecksumHeld::Vouched
                   : HeldChecksumAsRead(engine, slot) ? ChecksumHeld::AsRead
                                                      : ChecksumHeld::None;
      continue;
    }
    // Its files all there, the records' stand-in is the records themselves:
    // their checksum, built without the download's side effects (the
    // slaves' kept records, the link told of each) that a change of the
    // catalog has no business with, and what the files give them now. The
    // change test's write-out stored both.
    if (!writtenOut) {
      const std::optional<DownloadDatabase> records = BuildRecordsStandIn(engine, slot);
      if (!records) continue;
      master.UINT32ChkSum = records->checksum;
      TakeCountedShares(master.Basis, records->fileShares);
    }
    held[slot] = ChecksumHeld::Vouched;
  }
  return held;
}

void ChecksumsAfterCatalogChange(ModelEngine& engine, const SlotFlags& slots, const SlotHeld& heldBefore,
                                 uint64_t revisionBefore) {
  auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < slots.size() && slot < masters.size(); ++slot) {
    if (slots[slot]) {
      TakeChecksumWait(engine, slot, heldBefore[slot]);
      continue;
    }
    std::optional<RecordsStandIn>& standIn = masters[slot].Wait.records;
    if (standIn && !standIn->crc && standIn->revision == revisionBefore)
      standIn->revision = engine.project.file.revision;
  }
}

void ChecksumsAfterLoad(ModelEngine& engine, const SlotFlags& read, const SlotHeld& held) {
  for (size_t slot = 0; slot < read.size() && slot < engine.project.Masters.size(); ++slot)
    if (read[slot]) TakeChecksumWait(engine, slot, held[slot]);
}

void TakePendingRecordsStandIns(ModelEngine& engine) {
  auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < masters.size(); ++slot) {
    std::optional<RecordsStandIn>& standIn = masters[slot].Wait.records;
    if (!standIn || standIn->crc) continue;
    if (standIn->revision == engine.project.file.revision) standIn->crc = RecordsStandInCrc(engine, slot);
    if (!standIn->crc) standIn->held = ChecksumHeld::None;
  }
}

}  // namespace pb
