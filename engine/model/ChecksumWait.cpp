#include "model/ChecksumWait.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "model/BusTimes.h"
#include "model/ConfigDatabase.h"
#include "model/DownloadRecords.h"
#include "model/GsdAccess.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/projectfile/ChangeReference.h"

namespace pb {

namespace {

// A wait taken now: its stand-in built at once where calls may change the
// project behind the change test's count, else when a call is about to.
RecordsStandIn TakenNow(ModelEngine& engine, size_t slot, HeldChecksumAs held) {
  RecordsStandIn standIn;
  standIn.held = held.held;
  standIn.doubt = held.doubt;
  if (held.doubt == ChecksumDoubt::NotAsSaved) standIn.notAsSaved = held.notAsSaved;
  standIn.revision = engine.project.file.revision;
  if (!engine.project.file.revisionTracked) {
    standIn.crc = RecordsStandInCrc(engine, slot);
    if (!standIn.crc) standIn.held = ChecksumHeld::None;
  }
  return standIn;
}

// What a master system waits for after a load or a catalog change: the
// checksum held as `held` says while its own files are not all there.
void TakeChecksumWait(ModelEngine& engine, size_t slot, HeldChecksumAs held) {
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

// Why the checksum the wait `standIn` of master slot `slot` holds does not
// stand, the records being as it took them or not (`asTaken`).
ChecksumDoubt DoubtOfWait(ModelEngine& engine, size_t slot, const std::optional<RecordsStandIn>& standIn,
                          bool asTaken) {
  if (!standIn || !asTaken) return ChecksumDoubt::ChangedSince;
  // A list of the version before's layout (its own files alone) tells which
  // of them is revised, as the load finds it.
  const bool ownOnly =
      standIn->doubt == ChecksumDoubt::EarlierVersion && engine.project.Masters[slot].Basis.sharesOfOwnFilesOnly;
  if (standIn->held != ChecksumHeld::Vouched && standIn->doubt != ChecksumDoubt::RevisedGsdFile && !ownOnly)
    return standIn->doubt;
  // Vouched for when the wait was taken (or found revised then), of records
  // as they are: what the installed files give now says why. A file of the
  // version before's layout vouches for its own files alone: an installed
  // file beyond them is what it cannot vouch for.
  const SharesAgainstCounted shares = CompareWithCountedShares(engine, slot);
  if (!shares.revised.empty()) return ChecksumDoubt::RevisedGsdFile;
  if (shares.comparable && shares.beyondInstalled) return ChecksumDoubt::EarlierVersion;
  return standIn->held == ChecksumHeld::Vouched ? ChecksumDoubt::RevisedGsdFile : standIn->doubt;
}

}  // namespace

std::optional<uint32_t> WatchdogCountToHold(const MasterRecord& master, std::optional<uint32_t> count) {
  if (master.Slaves.empty() || master.Profile == kProfileUserDefined) return std::nullopt;
  return count;
}

void TakeCountedShares(MasterRecord& master, const std::vector<std::optional<uint32_t>>& shares,
                       uint32_t watchdogCount) {
  ChecksumBasis& basis = master.Basis;
  basis.gsdShares.clear();
  basis.gsdShares.reserve(shares.size());
  for (const std::optional<uint32_t>& share : shares) basis.gsdShares.push_back(share.value_or(0));
  basis.sharesOfEarlierVersion = false;
  basis.sharesOfOwnFilesOnly = false;
  basis.watchdogCountAsCounted = WatchdogCountToHold(master, watchdogCount);
}

SharesAgainstCounted CompareWithCountedShares(ModelEngine& engine, size_t slot) {
  SharesAgainstCounted out;
  const MasterRecord& master = engine.project.Masters[slot];
  const std::optional<DownloadDatabase> records = BuildRecordsStandIn(engine, slot);
  if (!records) return out;
  out.built = true;
  out.crc = records->checksum;
  const ChecksumBasis& basis = master.Basis;
  const std::vector<std::optional<uint32_t>>& now = records->fileShares;
  const std::vector<uint32_t>& counted = basis.gsdShares;
  // An earlier version counted a few of the files' values alone: they tell nothing.
  if (basis.sharesOfEarlierVersion || counted.empty()) return out;
  out.comparable = counted.size() == now.size() || (basis.sharesOfOwnFilesOnly && counted.size() < now.size());
  if (!out.comparable) return out;
  const bool masterRevised = now.front() && *now.front() != counted.front();
  const size_t ownShares = master.Slaves.size() + 1;
  // The stations' shares again with the watchdog count the checksum was
  // counted with, where the bus times have moved since: built only then.
  std::optional<std::vector<std::optional<uint32_t>>> ownAgain;
  const bool watchdogMoved = basis.watchdogCountAsCounted && *basis.watchdogCountAsCounted != records->watchdogCount;
  for (size_t i = 0; i < now.size(); ++i) {
    if (!now[i]) continue;  // a missing file gives none
    if (i >= counted.size()) {
      out.beyondInstalled = true;
      continue;
    }
    if (*now[i] == counted[i]) continue;
    out.differ = true;
    if (i > 0 && i < ownShares && masterRevised) continue;
    if (i > 0 && i < ownShares && watchdogMoved) {
      if (!ownAgain) {
        const std::optional<DownloadDatabase> again = BuildRecordsStandIn(engine, slot, basis.watchdogCountAsCounted);
        ownAgain = again ? again->fileShares : std::vector<std::optional<uint32_t>>{};
      }
      if (i < ownAgain->size() && (*ownAgain)[i] == counted[i]) continue;
    }
    const std::string& name = records->shareFiles[i];
    if (std::find(out.revised.begin(), out.revised.end(), name) == out.revised.end()) out.revised.push_back(name);
  }
  return out;
}

bool HeldSharesOfOwnFilesOnly(ModelEngine& engine, size_t slot) {
  const MasterRecord& master = engine.project.Masters[slot];
  const ChecksumBasis& basis = master.Basis;
  if (!BusTimesCountOtherMasterSystems(master) || basis.sharesOfEarlierVersion ||
      basis.gsdShares.size() != master.Slaves.size() + 1)
    return false;
  bool others = false;
  ForEachStationOfTheBus(engine, slot, [&others](const SlaveRecord&, std::optional<uint32_t>) { others = true; });
  return others;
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

namespace {

// The longest list of missing files a refusal spells out; the rest is
// counted (each station whose file is missing is marked with it anyway), so
// that the whole reason stays readable where the program shows it.
constexpr size_t kMissingListBound = 1200;

// Each GSD file of the stations of `master` that is not installed, with the
// stations that name it in address order ("stations 3, 7: GSD file
// ZEP0B10.GSD is not installed: install it"), into `items`; `prefix` goes
// before the first. A file in `named` (said before, of another master
// system) is not said again; each one said joins it.
void AddMissingStationFiles(ModelEngine& engine, const MasterRecord& master, const std::string& prefix,
                            std::vector<std::string>& items, std::vector<std::string>& named) {
  std::vector<std::pair<std::string, std::vector<int32_t>>> files;
  for (const size_t position : master.SlavesInAddressOrder()) {
    const SlaveRecord& slave = master.Slaves[position];
    if (FindStationEntry(engine, slave.GSDFileName) != nullptr ||
        std::find(named.begin(), named.end(), slave.GSDFileName) != named.end())
      continue;
    const auto same = [&slave](const auto& file) { return file.first == slave.GSDFileName; };
    auto file = std::find_if(files.begin(), files.end(), same);
    if (file == files.end()) file = files.insert(files.end(), {slave.GSDFileName, {}});
    file->second.push_back(static_cast<int32_t>(slave.Address));
  }
  for (const auto& [name, addresses] : files) {
    named.push_back(name);
    std::string stations = addresses.size() == 1 ? StationText(addresses.front()) : "stations ";
    for (size_t i = 0; addresses.size() > 1 && i < addresses.size(); ++i)
      stations += (i > 0 ? ", " : "") + std::to_string(addresses[i]);
    items.push_back((items.empty() ? prefix : std::string()) + stations + ": " +
                    StationFileMissingText(engine, name, WaysOn::InstallOnly));
  }
}

// Every GSD file the checksum of master slot `slot` waits for, each with
// installing it as the way: the master's, its stations', and under
// MultiMasterDP those of the stations of the bus's other master systems,
// whose token time its bus times count.
std::vector<std::string> MissingFileTexts(ModelEngine& engine, size_t slot) {
  const MasterRecord& master = engine.project.Masters[slot];
  std::vector<std::string> items;
  if (FindMasterEntry(engine, master.GSDFileName) == nullptr)
    items.push_back(master.GSDFileName.empty()
                        ? std::string("the master names no GSD file of its master module")
                        : "the master's GSD file " + master.GSDFileName + " is not installed: install it");
  std::vector<std::string> named;
  AddMissingStationFiles(engine, master, std::string(), items, named);
  if (master.Profile != kProfileMultiMasterDp) return items;
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (i == slot || !masters[i].IsUsed()) continue;
    std::vector<std::string> others;
    AddMissingStationFiles(engine, masters[i], "the bus times count the stations of " + MasterSystemText(i) + ": ",
                           others, named);
    items.insert(items.end(), others.begin(), others.end());
  }
  return items;
}

// "master system 2 (BusNo 1)", "master systems 2 (BusNo 1) and 3 (BusNo 2)": the
// master systems of `slots` (bit 0: master system 1).
std::string MasterSystemsText(uint16_t slots) {
  std::vector<size_t> named;
  for (size_t slot = 0; slot < kChecksumSlots; ++slot)
    if ((slots & (1u << slot)) != 0) named.push_back(slot);
  std::string text = named.size() == 1 ? "master system " : "master systems ";
  for (size_t i = 0; i < named.size(); ++i)
    text += (i == 0                  ? ""
             : i + 1 == named.size() ? " and "
                                     : ", ") +
            std::to_string(named[i] + 1) + " (BusNo " + std::to_string(named[i]) + ")";
  return text;
}

// Which master systems are not as the save that counted the checksum of
// master slot `slot` wrote them: its own, and under MultiMasterDP those of
// the bus whose stations its bus times count (the wait's BusNotAsSaved).
std::string NotAsSavedText(ModelEngine& engine, size_t slot) {
  const std::optional<RecordsStandIn>& standIn = engine.project.Masters[slot].Wait.records;
  const BusNotAsSaved bus = standIn ? standIn->notAsSaved : BusNotAsSaved{};
  const auto self = static_cast<uint16_t>(1u << slot);
  const auto others = static_cast<uint16_t>(bus.notAsSaved & ~self);
  const auto untold = static_cast<uint16_t>(bus.untold & ~self);
  const auto many = [](uint16_t slots) { return (slots & (slots - 1)) != 0; };
  const char* changed =
      " (the project file was changed since, by hand, by another program or by a save while a GSD file was "
      "missing)";
  std::vector<std::string> parts;
  if (!bus.Any() || (bus.notAsSaved & self) != 0)
    parts.push_back(MasterSystemText(slot) + " is not as the save that counted its checksum wrote it" +
                    (others == 0 ? changed : ""));
  if (others != 0)
    parts.push_back("the bus times count the stations of " + MasterSystemsText(others) +
                    (many(others) ? ", which are" : ", which is") +
                    " not as the save that counted the checksum wrote " + (many(others) ? "them" : "it") + changed);
  if (untold != 0)
    parts.push_back("the bus times count the stations of " + MasterSystemsText(untold) + ", " +
                    (many(untold) ? "whose elements hold" : "whose element holds") +
                    " no checksum source to tell whether the save that counted the checksum wrote " +
                    (many(untold) ? "them" : "it") + " so");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Why the checksum held cannot stand in, and where the way out leads.
std::string DoubtText(ModelEngine& engine, size_t slot, ChecksumDoubt doubt, size_t missing) {
  const char* counted =
      "once every file is installed the checksum is counted of the project as it stands, and the module needs a "
      "download where it holds another configuration";
  switch (doubt) {
    case ChecksumDoubt::EarlierVersion:
      // Said of the checksum, not of the file: a save of this version
      // writes such a checksum back as read.
      // One that noted its own files' shares alone did not note what the
      // stations of the bus's other master systems gave its bus times.
      return std::string("The checksum the project file holds was saved by an earlier version, which ") +
             (engine.project.Masters[slot].Basis.sharesOfOwnFilesOnly
                  ? "noted what its own GSD files gave it, but not what the stations of the bus's other master "
                    "systems gave its bus times"
                  : "did not note what it was counted from") +
             ": saved once on a computer where every GSD file it names is installed, the project can be monitored "
             "here while " +
             (missing == 1 ? "the file is missing" : "those files are missing");
    case ChecksumDoubt::NoneHeld:
      return std::string(
                 "The project file holds no configuration checksum (a save writes none after a change made "
                 "while a GSD file is missing, or where another master system of the bus was no longer as the "
                 "checksum was counted of it): ") +
             counted;
    case ChecksumDoubt::NotAsSaved:
      return NotAsSavedText(engine, slot) + ": " + counted;
    case ChecksumDoubt::RevisedGsdFile: {
      const std::vector<std::string> revised = CompareWithCountedShares(engine, slot).revised;
      std::string files;
      for (size_t i = 0; i < revised.size(); ++i)
        files += (i == 0 ? "" : i + 1 == revised.size() ? " and " : ", ") + revised[i];
      return (revised.empty() ? std::string("The installed GSD files give")
                              : (revised.size() == 1 ? "GSD file " : "GSD files ") + files +
                                    (revised.size() == 1 ? " gives" : " give")) +
             " what a download sends other values than the checksum was counted with (revised since the save): "
             "once every file is installed the checksum is counted with them, and the module needs a download "
             "where they change what it holds";
    }
    case ChecksumDoubt::ChangedSince:
      return "The project was changed while a GSD file it names was missing: once every file is installed, the "
             "module needs a download of the change";
    case ChecksumDoubt::BusOfOtherProjects:
      return "The project file was loaded beside master systems it did not hold, whose stations the bus times of "
             "the MultiMasterDP bus count: once every file is installed the checksum is counted of the bus as it "
             "is, and the module needs a download where it holds another configuration";
  }
  return {};
}

// Why the records of master slot `slot` cannot be built, as the marks that
// stop its download say it: those of each station whose record is past its
// room; else what the build refused with. Empty where they can be built.
std::string UnbuiltText(ModelEngine& engine, size_t slot) {
  const std::string refused = RecordsStandInRefusal(engine, slot);
  if (refused.empty()) return refused;
  const MasterRecord& master = engine.project.Masters[slot];
  std::vector<int32_t> pastTheRoom;
  for (const SlaveRecord& slave : master.Slaves)
    if (!SlaveRecordUseOf(slave).Fits()) pastTheRoom.push_back(static_cast<int32_t>(slave.Address));
  std::string marks;
  for (const RuleBreak& mark : MasterSystemRuleBreaks(engine, slot))
    if (std::find(pastTheRoom.begin(), pastTheRoom.end(), mark.station) != pastTheRoom.end())
      marks += (marks.empty() ? "" : "; ") + mark.reason;
  return marks.empty() ? refused : marks;
}

}  // namespace

std::string ChecksumWaitText(ModelEngine& engine, size_t slot) {
  const std::vector<std::string> items = MissingFileTexts(engine, slot);
  std::string text = "the configuration checksum cannot be told without the GSD files: ";
  size_t named = 0;
  for (; named < items.size() && (named == 0 || text.size() + items[named].size() < kMissingListBound); ++named)
    text += (named > 0 ? "; " : "") + items[named];
  if (const size_t more = items.size() - named; more == 1)
    text += "; and 1 more GSD file of a station is not installed: install it (the station is marked with it)";
  else if (more > 1)
    text += "; and " + std::to_string(more) +
            " more GSD files of stations are not installed: install them (each such station is marked with its "
            "file)";
  text += ". ";
  // What stops a download stops the checksum too, whatever else the file
  // says of it: said first, and the file's own reason after it, whose way
  // out leads there once it is mended.
  if (const std::string unbuilt = UnbuiltText(engine, slot); !unbuilt.empty())
    text += "What a download sends cannot be built (" + unbuilt +
            "): no checksum can be counted of it until that is mended. Besides that: ";
  return text + DoubtText(engine, slot, ChecksumDoubtOf(engine, slot), items.size());
}

ChecksumDoubt ChecksumDoubtOf(ModelEngine& engine, size_t slot) {
  const std::optional<RecordsStandIn>& standIn = engine.project.Masters[slot].Wait.records;
  return DoubtOfWait(engine, slot, standIn, standIn && RecordsAsTaken(engine, slot, *standIn));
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
  const SharesAgainstCounted shares = CompareWithCountedShares(engine, slot);
  if (!shares.built || (standIn->crc && shares.crc != *standIn->crc)) return false;
  return shares.Stands();
}

bool HeldChecksumAsRead(ModelEngine& engine, size_t slot) {
  const std::optional<RecordsStandIn>& standIn = engine.project.Masters[slot].Wait.records;
  return standIn && standIn->held != ChecksumHeld::None && RecordsAsTaken(engine, slot, *standIn);
}

namespace {

// The master systems a change of the files of `slots` reaches: those, and
// under MultiMasterDP each one whose bus times count their stations.
SlotFlags ReachedThroughTheBus(const ModelEngine& engine, const SlotFlags& slots) {
  SlotFlags reached = slots;
  const auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < reached.size() && slot < masters.size(); ++slot) {
    if (reached[slot] || !masters[slot].IsUsed() || !BusTimesCountOtherMasterSystems(masters[slot])) continue;
    for (size_t other = 0; other < slots.size() && !reached[slot]; ++other)
      reached[slot] = other != slot && slots[other] && !masters[other].Slaves.empty();
  }
  return reached;
}

}  // namespace

SlotHeld ChecksumsBeforeCatalogChange(ModelEngine& engine, const SlotFlags& named) {
  const SlotFlags slots = ReachedThroughTheBus(engine, named);
  SlotHeld held{};
  const bool writtenOut = ChecksumsWrittenOutNow(engine);
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    MasterRecord& master = engine.project.Masters[slot];
    if (!slots[slot] || !master.IsUsed()) continue;
    if (!ChecksumFilesInstalled(engine, master)) {
      // One build of the records answers both: whether they are as the
      // wait took them, and so why the checksum does not stand.
      const std::optional<RecordsStandIn>& standIn = master.Wait.records;
      const bool asTaken = standIn && RecordsAsTaken(engine, slot, *standIn);
      // A checksum vouched for of records still as the wait took them is
      // theirs, whether the installed files give the shares it was counted
      // with or not: a revised file installed over its original ends its
      // standing, the original installed again brings it back.
      if (asTaken && standIn->held == ChecksumHeld::Vouched && !master.Basis.sharesOfEarlierVersion) {
        held[slot].held = ChecksumHeld::Vouched;
        continue;
      }
      held[slot] = {asTaken && standIn->held != ChecksumHeld::None ? ChecksumHeld::AsRead : ChecksumHeld::None,
                    DoubtOfWait(engine, slot, standIn, asTaken),
                    {}};
      if (held[slot].doubt == ChecksumDoubt::NotAsSaved) held[slot].notAsSaved = standIn->notAsSaved;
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
      TakeCountedShares(master, records->fileShares, records->watchdogCount);
    }
    held[slot].held = ChecksumHeld::Vouched;
  }
  return held;
}

void ChecksumsAfterCatalogChange(ModelEngine& engine, const SlotFlags& named, const SlotHeld& heldBefore,
                                 uint64_t revisionBefore, const SlotFlags& recordsChanged) {
  const SlotFlags slots = ReachedThroughTheBus(engine, named);
  auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < slots.size() && slot < masters.size(); ++slot) {
    if (slots[slot]) {
      TakeChecksumWait(engine, slot, heldBefore[slot]);
      // The step took a revised file's values into the records: what the
      // file held is no longer what they are. A checksum counted of the
      // records with every file, or one the files still give, stands; no
      // other is written back. An earlier version's stays as it was: what
      // it was counted from was never said, and is not now.
      std::optional<RecordsStandIn>& standIn = masters[slot].Wait.records;
      if (recordsChanged[slot] && standIn && standIn->held != ChecksumHeld::None &&
          standIn->doubt != ChecksumDoubt::EarlierVersion && !HeldChecksumStands(engine, slot)) {
        if (standIn->held == ChecksumHeld::Vouched) standIn->doubt = ChecksumDoubt::RevisedGsdFile;
        standIn->held = ChecksumHeld::None;
      }
      continue;
    }
    std::optional<RecordsStandIn>& standIn = masters[slot].Wait.records;
    if (standIn && !standIn->crc && standIn->revision == revisionBefore)
      standIn->revision = engine.project.file.revision;
  }
}

SlotFlags KeptBusWaitsAsTaken(ModelEngine& engine, const SlotFlags& read) {
  SlotFlags asTaken{};
  const auto& masters = engine.project.Masters;
  for (size_t slot = 0; slot < read.size() && slot < masters.size(); ++slot) {
    const std::optional<RecordsStandIn>& standIn = masters[slot].Wait.records;
    if (!read[slot] && masters[slot].IsUsed() && standIn && BusTimesCountOtherMasterSystems(masters[slot]))
      asTaken[slot] = RecordsAsTaken(engine, slot, *standIn);
  }
  return asTaken;
}

void ChecksumsAfterLoad(ModelEngine& engine, const SlotFlags& read, const SlotHeld& held,
                        const SlotFlags& keptAsTaken) {
  auto& masters = engine.project.Masters;
  bool anyRead = false;
  for (size_t slot = 0; slot < read.size() && slot < masters.size(); ++slot) {
    if (!read[slot]) continue;
    anyRead = anyRead || masters[slot].IsUsed();
    TakeChecksumWait(engine, slot, held[slot]);
  }
  if (!anyRead) return;
  for (size_t slot = 0; slot < read.size() && slot < masters.size(); ++slot) {
    if (read[slot] || !masters[slot].Wait.records || !BusTimesCountOtherMasterSystems(masters[slot])) continue;
    TakeChecksumWait(
        engine, slot,
        {ChecksumHeld::None, keptAsTaken[slot] ? ChecksumDoubt::BusOfOtherProjects : ChecksumDoubt::ChangedSince, {}});
  }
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
