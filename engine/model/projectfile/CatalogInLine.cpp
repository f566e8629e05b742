#include "model/projectfile/CatalogInLine.h"

#include <algorithm>
#include <cctype>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/CursorGuard.h"
#include "model/GsdAccess.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/ProjectState.h"
#include "model/UserPrmData.h"
#include "model/projectfile/ProjectFileInternal.h"

namespace pb {

namespace {

// The bus-time elements of a master, in the order a note names them.
constexpr std::array<const char*, 13> kBusTimeElements = {
    "mRecord_TTR", "mRecord_Delta_TTR",       "mRecord_TID1",    "mRecord_TID2", "mRecord_Watchdog",
    "mRecord_Tsl", "mRecord_MinTSDR",         "mRecord_MaxTSDR", "mRecord_TQui", "mRecord_TSet",
    "mRecord_G",   "mRecord_Max_retry_limit", "mRecord_HSA"};

// "" when the master holds the bus times it held; else the changes. An
// element a file did not hold was read as the record's default value, and
// its change is noted as that value's would be.
std::string BusTimeChanges(const HeldBusTimes& held, const MasterRecord& master) {
  const MasterParameterBlock& r = held.first;
  const MasterParameterBlock& w = master.Block;
  const std::array<std::pair<int64_t, int64_t>, kBusTimeElements.size()> values = {{
      {r.TTR, w.TTR},
      {r.Delta_TTR, w.Delta_TTR},
      {r.TID1, w.TID1},
      {r.TID2, w.TID2},
      {held.second, master.StoredWatchdog},
      {r.Tsl, w.Tsl},
      {r.MinTSDR, w.MinTSDR},
      {r.MaxTSDR, w.MaxTSDR},
      {r.TQui, w.TQui},
      {r.TSet, w.TSet},
      {r.G, w.G},
      {r.MaxRetryLimit, w.MaxRetryLimit},
      {r.HSA, w.HSA},
  }};
  std::string changes;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].first == values[i].second) continue;
    if (!changes.empty()) changes += ", ";
    changes += std::string(kBusTimeElements[i]) + " " + std::to_string(values[i].first) + " -> " +
               std::to_string(values[i].second);
  }
  return changes;
}

// What the master takes from its installed file: the model name where it
// has none (earlier versions saved none), and the values the file owns and
// states. The offsets are the installation's: the project's stand.
void TakeFromMasterFile(ModelEngine& engine, MasterRecord& master, const std::string& where,
                        const InstalledFile* installed, CatalogStepResult& result) {
  GsdLibraryEntry* entry = master.GSDFileName.empty() ? nullptr : FindEntryByName(engine, master.GSDFileName);
  if (entry == nullptr) return;
  ReadGsdDetails(engine, *entry);
  if (master.Model_Name.empty()) master.Model_Name = entry->MODEL_NAME;
  const std::vector<MasterGsdValueChange> changes = TakeMasterGsdValues(master, *entry, kMasterGsdValuesButOffsets);
  if (!changes.empty()) {
    result.notes.push_back(where + ", master: the values of the master's GSD file " + entry->FileName +
                           " are taken from it, and a save writes them so: " + MasterGsdChangesByElement(changes, 0));
    result.changed = true;
  }
  // Said by a load, and by the installation of the master's own file.
  if (installed != nullptr && FindEntryByName(engine, installed->name) != entry) return;
  if (const std::string unstated = UnstatedMasterGsdValues(master, *entry); !unstated.empty())
    result.notes.push_back(where + ", master: " + unstated);
}

// What each station takes from its installed file and no project file
// holds, and its DP-V1 switches brought in line with its parameter bytes,
// which are what the module is sent.
void TakeFromStationFiles(ModelEngine& engine, MasterRecord& master, const std::string& where,
                          CatalogStepResult& result) {
  for (SlaveRecord& slave : master.Slaves) {
    GsdLibraryEntry* entry = FindEntryByName(engine, slave.GSDFileName);
    if (entry == nullptr) continue;
    ReadGsdDetails(engine, *entry);
    slave.GSDFileName = entry->FileName;
    slave.Model_Name = entry->MODEL_NAME;
    slave.C1_Max_Data_Len = entry->C1_MAX_DATA_LEN;
    slave.AlarmTypeMode = entry->ALARM_TYPE_MODE_SUPP;
    slave.FailSafeRequired = entry->FAIL_SAFE_REQUIRED;
    if (const std::string changes = BringDpv1InLine(*entry, slave); !changes.empty()) {
      result.notes.push_back(where + ", " + StationText(static_cast<int32_t>(slave.Address)) +
                             ": the DP-V1 settings are brought in line with the station's parameter bytes and "
                             "its GSD file: " +
                             changes);
      result.changed = true;
    }
  }
}

std::vector<size_t> AllSlots() {
  std::vector<size_t> all(kMasterSlotCount);
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

}  // namespace

std::array<bool, 16> MasterSystemsNaming(ModelEngine& engine, std::string_view fileName) {
  std::array<bool, 16> slots{};
  const int32_t index = engine.gsd.FindGsdLibraryEntry(fileName);
  const auto names = [&](const std::string& name) {
    return !name.empty() && engine.gsd.FindGsdLibraryEntry(name) == index;
  };
  for (size_t i = 0; i < slots.size(); ++i) {
    const MasterRecord& master = engine.project.Masters[i];
    if (!master.IsUsed()) continue;
    slots[i] =
        names(master.GSDFileName) || std::any_of(master.Slaves.begin(), master.Slaves.end(),
                                                 [&](const SlaveRecord& slave) { return names(slave.GSDFileName); });
  }
  return slots;
}

CatalogStepResult BringIntoLineWithCatalog(ModelEngine& engine, const std::array<bool, 16>& slots,
                                           const std::array<std::optional<HeldBusTimes>, 16>& heldTimes,
                                           const InstalledFile* installed) {
  CatalogStepResult result;
  auto& masters = engine.project.Masters;
  std::vector<size_t> touched;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && masters[i].IsUsed()) touched.push_back(i);
  for (const size_t i : touched) {
    const std::string where = MasterSystemText(i);
    TakeFromMasterFile(engine, masters[i], where, installed, result);
    TakeFromStationFiles(engine, masters[i], where, result);
  }
  // The stations' timing comes from their files: the bus times follow, on
  // every master system that shares a bus with one touched.
  FollowStationChange(engine);
  BringBusTimesInLine(engine, touched);
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed() || !heldTimes[i]) continue;
    if (const std::string changes = BusTimeChanges(*heldTimes[i], masters[i]); !changes.empty()) {
      result.notes.push_back(MasterSystemText(i) +
                             ", master: the bus times are recalculated from the stations and the profile, "
                             "and a save writes them so: " +
                             changes);
      result.changed = true;
    }
  }
  // Each rule a master system breaks now is a note; its mark stands until a
  // change mends it.
  for (const size_t i : touched)
    for (const RuleBreak& broken : MasterSystemRuleBreaks(engine, i)) {
      // After an installation, a rule broken before as it is now was said already.
      const auto said = [&broken](const RuleBreak& b) { return b.SameRule(broken) && b.reason == broken.reason; };
      if (installed == nullptr ||
          std::none_of(installed->brokenBefore[i].begin(), installed->brokenBefore[i].end(), said))
        result.notes.push_back(MasterSystemText(i) + ", " + broken.NoteText());
    }
  return result;
}

std::optional<uint32_t> ProjectCrcBeforeCatalogChange(ModelEngine& engine) {
  const ProjectFileState& file = engine.project.file;
  if (!file.saved) return std::nullopt;
  CursorGuard cursor(engine);
  return ProjectDocumentCrc(engine, *file.saved);
}

namespace {

bool AnyTimingMissing(const ProjectFileState& file) {
  return std::any_of(file.busTimesBeforeTimingMissing.begin(), file.busTimesBeforeTimingMissing.end(),
                     [](const std::optional<HeldBusTimes>& t) { return t.has_value(); });
}

// After a catalog change that the project followed: the change test's
// reference where the project was as loaded or saved before (`unchanged`)
// and the step changed nothing a note names, and the document the held bus
// times stand for.
void FollowedCatalogChange(ModelEngine& engine, bool unchanged, bool changed, bool heldStillStand) {
  ProjectFileState& file = engine.project.file;
  if (!file.saved) return;
  if (unchanged && changed) {
    // What the step changed stays a change until a save writes it, as what
    // a load changes does.
    if (file.savedCrcKnown) file.saved->projectCrc = file.SavedProjectCrc;
  }
  const bool rebase = unchanged && !changed;
  const bool follow = heldStillStand && AnyTimingMissing(file);
  if (!follow) file.crcWithTimingMissing.reset();
  if (!rebase && !follow) return;
  CursorGuard cursor(engine);
  const uint32_t now = ProjectDocumentCrc(engine, *file.saved);
  // What the step took without a note (a model name, a value no project
  // file holds, bus times counted without a station's timing) is what a
  // load with the catalog as it is now takes: unchanged then too.
  if (rebase) file.saved->projectCrc = now;
  if (follow) file.crcWithTimingMissing = now;
}

}  // namespace

BeforeInstall AskBeforeInstall(ModelEngine& engine, std::string_view path) {
  BeforeInstall before;
  const std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const auto same = [name](const std::string& other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  bool named = false;
  for (size_t i = 0; i < engine.project.Masters.size(); ++i) {
    const MasterRecord& m = engine.project.Masters[i];
    if (!m.IsUsed() ||
        (!same(m.GSDFileName) &&
         std::none_of(m.Slaves.begin(), m.Slaves.end(), [&](const SlaveRecord& s) { return same(s.GSDFileName); })))
      continue;
    named = true;
    before.brokenBefore[i] = MasterSystemRuleBreaks(engine, i);
  }
  if (named) before.crc = ProjectCrcBeforeCatalogChange(engine);
  return before;
}

void FollowCatalogChange(ModelEngine& engine, const std::string& installed, BeforeInstall before) {
  const std::array<bool, 16> slots = MasterSystemsNaming(engine, installed);
  const std::optional<uint32_t> crcBefore = before.crc;
  const InstalledFile what{installed, std::move(before.brokenBefore)};
  auto& masters = engine.project.Masters;
  if (std::none_of(slots.begin(), slots.end(), [](bool s) { return s; })) {
    FollowCatalogRemoval(engine);
    return;
  }
  ProjectFileState& file = engine.project.file;
  const bool unchanged = file.saved && crcBefore == file.saved->projectCrc;
  const bool heldStand = crcBefore && crcBefore == file.crcWithTimingMissing;
  // Weighed against what each master system holds; one whose stations'
  // timing comes back against what it held before that went missing, as a
  // load with the files there weighs the file's, while the project is as it
  // was then. One whose timing is still missing is not weighed: its bus
  // times are not its files' yet.
  std::array<std::optional<HeldBusTimes>, kMasterSlotCount> held;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed() || !BusTimingKnown(engine, masters[i])) continue;
    std::optional<HeldBusTimes>& before = file.busTimesBeforeTimingMissing[i];
    held[i] = heldStand && before ? *before : HeldBusTimes{masters[i].Block, masters[i].StoredWatchdog};
    before.reset();
  }
  CatalogStepResult step;
  {
    CursorGuard cursor(engine);
    step = BringIntoLineWithCatalog(engine, slots, held, &what);
  }
  file.loadInfo.lines.insert(file.loadInfo.lines.end(), step.notes.begin(), step.notes.end());
  FollowedCatalogChange(engine, unchanged, step.changed, heldStand);
}

void FollowCatalogEmptied(ModelEngine& engine, const std::array<bool, 16>& timingKnown,
                          std::optional<uint32_t> crcBefore) {
  ProjectFileState& file = engine.project.file;
  const bool unchanged = file.saved && crcBefore == file.saved->projectCrc;
  // Those held before stand while the project is as it was then.
  if (!crcBefore || crcBefore != file.crcWithTimingMissing) file.busTimesBeforeTimingMissing = {};
  auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size(); ++i)
    if (timingKnown[i] && masters[i].IsUsed() && !BusTimingKnown(engine, masters[i]))
      file.busTimesBeforeTimingMissing[i].emplace(masters[i].Block, masters[i].StoredWatchdog);
  BringBusTimesInLine(engine, AllSlots());
  // Counted without its stations' timing now, as a load with the catalog as
  // it is would count them: unchanged then too.
  FollowedCatalogChange(engine, unchanged, false, true);
}

void FollowCatalogRemoval(ModelEngine& engine) {
  // The bus times follow the library as after any change.
  BringBusTimesInLine(engine, AllSlots());
}

std::array<bool, 16> MasterSystemsWithTimingKnown(const ModelEngine& engine) {
  std::array<bool, 16> known{};
  for (size_t i = 0; i < known.size(); ++i)
    known[i] = engine.project.Masters[i].IsUsed() && BusTimingKnown(engine, engine.project.Masters[i]);
  return known;
}

}  // namespace pb
