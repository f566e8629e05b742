#include "model/catalogstep/CatalogInLine.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <tuple>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/CursorGuard.h"
#include "model/GsdAccess.h"
#include "model/KeptRules.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/ProjectState.h"
#include "model/UserPrmData.h"
#include "model/projectfile/Elements.h"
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
// its change is noted as that value's would be; but a user-defined watchdog
// the file lacked (`watchdogMissing`), which the load counts rather than
// reads, is said to be missing.
std::string BusTimeChanges(const HeldBusTimes& held, const MasterRecord& master, bool watchdogMissing = false) {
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
  constexpr size_t kWatchdog = 4;
  for (size_t i = 0; i < values.size(); ++i) {
    const bool missing = i == kWatchdog && watchdogMissing;
    if (values[i].first == values[i].second && !missing) continue;
    if (!changes.empty()) changes += ", ";
    changes += std::string(kBusTimeElements[i]) + " " + (missing ? "missing" : std::to_string(values[i].first)) +
               " -> " + std::to_string(values[i].second);
  }
  return changes;
}

std::string RecalculatedText(size_t slot, const std::string& changes) {
  return MasterSystemText(slot) +
         ", master: the bus times are recalculated from the stations and the profile, and a save writes them so: " +
         changes;
}

// What the master takes from its installed file: the model name where it
// has none (earlier versions saved none), and the values the file owns and
// states. The offsets are the installation's: the project's stand.
// `changedHeld` is set where a value the element held is taken otherwise
// (the records are then no longer as read); one it lacked is not.
void TakeFromMasterFile(ModelEngine& engine, MasterRecord& master, const std::string& where,
                        const InstalledFile* installed, CatalogStepResult& result, bool& changedHeld) {
  GsdLibraryEntry* entry = master.GSDFileName.empty() ? nullptr : FindMasterEntry(engine, master.GSDFileName);
  if (entry == nullptr) return;
  ReadGsdDetails(engine, *entry);
  if (master.Model_Name.empty() && !entry->MODEL_NAME.empty()) {
    master.Model_Name = entry->MODEL_NAME;
    result.rewritten = true;
  }
  // What the project file lacked is the file's, the offsets too, as a load
  // with the file there reads it (and a save writes it).
  const uint32_t missing = master.GsdValuesMissing;
  master.GsdValuesMissing = 0;
  if (missing != 0) result.rewritten = true;
  const std::vector<MasterGsdValueChange> changes =
      TakeMasterGsdValues(master, *entry, kMasterGsdValuesButOffsets | missing);
  if (!changes.empty()) {
    result.notes.push_back(
        where + ", master: the values of the master's GSD file " + entry->FileName +
        " are taken from it, and a save writes them so: " + MasterGsdChangesByElement(changes, missing));
    result.changed = true;
    changedHeld = changedHeld || std::any_of(changes.begin(), changes.end(), [missing](const auto& change) {
                    return (missing & (1u << change.value)) == 0;
                  });
  }
  if (master.NameMissing) {
    master.NameMissing = false;
    master.Name = master.Model_Name.empty() ? std::string("Master") : master.Model_Name;
    result.notes.push_back(where + ", master: " + projectfile::MasterNameReadText(master.Name));
    result.changed = true;
  }
  // Said by a load, and by the installation of the master's own file.
  if (installed != nullptr && FindEntryByName(engine, installed->name) != entry) return;
  if (const std::string unstated = UnstatedMasterGsdValues(master, *entry); !unstated.empty())
    result.notes.push_back(where + ", master: " + unstated);
}

// What a load with the station's file there reads from the file where the
// project file lacks an element: its defaults, and each module's bytes.
void TakeWhatTheFileLacked(const GsdLibraryEntry& entry, MasterRecord& master, SlaveRecord& slave,
                           const std::string& where, CatalogStepResult& result) {
  if (slave.GsdDefaultsMissing & kSlaveDefaultDiagUpdateDelay) slave.Diag_Update_Delay = entry.DIAG_UPDATE_DELAY;
  if (slave.GsdDefaultsMissing & kSlaveDefaultCheckCfgMode) slave.Check_Cfg_Mode_DPV1 = entry.CHECK_CFG_MODE;
  // Noted as the load notes them with the file there.
  if (slave.GsdDefaultsMissing != 0) {
    std::vector<std::string> lines;
    projectfile::NoteGsdDefaultsTaken(slave, entry, slave.GsdDefaultsMissing, lines);
    for (const std::string& line : lines)
      result.notes.push_back(where + ", " + projectfile::StationOwner(slave) + line);
    result.changed = true;
  }
  slave.GsdDefaultsMissing = 0;
  std::vector<size_t> numbers;
  for (size_t i = 0; i < slave.Modules.size(); ++i)
    if (slave.Modules[i].CfgDataMissing) numbers.push_back(i + 1);
  if (numbers.empty()) return;
  std::vector<std::string> lines;
  projectfile::GiveMissingCfgData(slave, &entry, numbers, lines);
  for (const std::string& line : lines) result.notes.push_back(where + ", " + projectfile::StationOwner(slave) + line);
  result.changed = true;
  // Their places in the master module's memory are taken now.
  RebuildDprMaps(master);
}

// What the station takes from its installed file `entry` (its details read)
// and no project file holds, and its DP-V1 switches brought in line with its
// parameter bytes, which are what the module is sent. Where the file gives
// another model name, the one the station held goes to `modelNameBefore`.
void TakeFromStationEntry(const GsdLibraryEntry& entry, MasterRecord& master, SlaveRecord& slave,
                          const std::string& where, CatalogStepResult& result, bool& changedHeld,
                          std::optional<std::string>* modelNameBefore = nullptr) {
  // The name stays as the project spells it: the library finds it whatever
  // its letter case, and a save writes the project's bytes.
  if (slave.Model_Name != entry.MODEL_NAME) {
    result.rewritten = true;
    if (modelNameBefore != nullptr) *modelNameBefore = std::move(slave.Model_Name);
    slave.Model_Name = entry.MODEL_NAME;
  }
  slave.C1_Max_Data_Len = entry.C1_MAX_DATA_LEN;
  slave.AlarmTypeMode = entry.ALARM_TYPE_MODE_SUPP;
  slave.FailSafeRequired = entry.FAIL_SAFE_REQUIRED;
  TakeWhatTheFileLacked(entry, master, slave, where, result);
  if (const std::string changes = BringDpv1InLine(entry, slave); !changes.empty()) {
    result.notes.push_back(where + ", " + StationText(static_cast<int32_t>(slave.Address)) +
                           ": the DP-V1 settings are brought in line with the station's parameter bytes and "
                           "its GSD file: " +
                           changes);
    result.changed = true;
    changedHeld = true;
  }
}

// What each station takes from its installed file. A station of a file
// installed over one of another ident number (`installed`) is told so:
// nothing of the project changes, yet the device the download addresses does.
void TakeFromStationFiles(ModelEngine& engine, size_t slot, const std::string& where, const InstalledFile* installed,
                          CatalogStepResult& result, bool& changedHeld) {
  MasterRecord& master = engine.project.Masters[slot];
  const GsdLibraryEntry* installedEntry =
      installed != nullptr && installed->replacedStationIdent ? FindEntryByName(engine, installed->name) : nullptr;
  for (size_t station = 0; station < master.Slaves.size(); ++station) {
    SlaveRecord& slave = master.Slaves[station];
    GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
    if (entry == nullptr) continue;
    ReadGsdDetails(engine, *entry);
    if (entry == installedEntry && entry->IDENT_NUMBER != *installed->replacedStationIdent)
      result.notes.push_back(where + ", " + StationText(static_cast<int32_t>(slave.Address)) + ": its GSD file " +
                             entry->FileName + " gives another ident number, " + IdentNumberText(entry->IDENT_NUMBER) +
                             " in place of " + IdentNumberText(*installed->replacedStationIdent) +
                             ": a download sends the new one, which a device of the old one refuses (Ident_Number)");
    std::optional<std::string> modelNameBefore;
    TakeFromStationEntry(*entry, master, slave, where, result, changedHeld, &modelNameBefore);
    if (modelNameBefore) result.modelNamesTaken.push_back({slot, station, std::move(*modelNameBefore)});
  }
}

}  // namespace

void TakeFromInstalledFiles(ModelEngine& engine, size_t slot) {
  MasterRecord& master = engine.project.Masters[slot];
  if (!master.IsUsed()) return;
  CatalogStepResult unsaid;
  const std::string where = MasterSystemText(slot);
  bool changedHeld = false;
  TakeFromMasterFile(engine, master, where, nullptr, unsaid, changedHeld);
  TakeFromStationFiles(engine, slot, where, nullptr, unsaid, changedHeld);
}

void TakeFromStationFile(ModelEngine& engine, MasterRecord& master, SlaveRecord& slave) {
  GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
  if (entry == nullptr) return;
  CatalogStepResult unsaid;
  bool changedHeld = false;
  TakeFromStationEntry(ReadGsdDetails(engine, *entry), master, slave, std::string(), unsaid, changedHeld);
}

std::array<std::optional<HeldBusTimes>, 16> WaitingBusTimes(const ModelEngine& engine) {
  std::array<std::optional<HeldBusTimes>, 16> held;
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size() && i < held.size(); ++i)
    if (masters[i].IsUsed() && masters[i].Wait.busTimes)
      held[i] = HeldBusTimes{masters[i].Block, masters[i].StoredWatchdog};
  return held;
}

void NoteBusTimesBroughtInLine(ModelEngine& engine, const std::array<std::optional<HeldBusTimes>, 16>& held) {
  ProjectFileState& file = engine.project.file;
  const auto& masters = engine.project.Masters;
  for (size_t i = 0; i < masters.size() && i < held.size(); ++i) {
    if (!held[i] || !masters[i].IsUsed() || masters[i].Wait.busTimes) continue;
    if (const std::string changes = BusTimeChanges(*held[i], masters[i]); !changes.empty())
      file.loadInfo.lines.push_back(RecalculatedText(i, changes));
  }
}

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
  // What a save writes of each master's head, and what the bus times follow.
  const auto head = [](const MasterRecord& m) {
    return std::tuple(m.Block, m.StoredWatchdog, m.BusHSA, m.OtherMastersTime);
  };
  std::array<std::optional<decltype(head(masters[0]))>, 16> headsBefore;
  for (size_t i = 0; i < masters.size(); ++i)
    if (masters[i].IsUsed()) headsBefore[i] = head(masters[i]);
  for (const size_t i : touched) {
    const std::string where = MasterSystemText(i);
    TakeFromMasterFile(engine, masters[i], where, installed, result, result.recordsChanged[i]);
    TakeFromStationFiles(engine, i, where, installed, result, result.recordsChanged[i]);
  }
  // A watchdog the file lacked: the bus times count it, and its note says so.
  std::array<bool, 16> watchdogMissing{};
  for (size_t i = 0; i < masters.size() && i < watchdogMissing.size(); ++i)
    watchdogMissing[i] = installed == nullptr && masters[i].IsUsed() && masters[i].WatchdogMissing;
  // The stations' timing comes from their files: the bus times follow, on
  // every master system that shares a bus with one touched (a load's: what
  // the file holds of those it read).
  BusTimesFollowCatalog(engine, touched, installed == nullptr ? touched : std::vector<size_t>{}, installed == nullptr);
  for (size_t i = 0; i < masters.size(); ++i)
    if (masters[i].IsUsed() && headsBefore[i] != head(masters[i])) result.rewritten = true;
  ProjectState& project = engine.project;
  for (size_t i = 0; i < masters.size(); ++i) {
    if (!masters[i].IsUsed() || !heldTimes[i]) continue;
    if (const std::string changes = BusTimeChanges(*heldTimes[i], masters[i], watchdogMissing[i]); !changes.empty()) {
      result.notes.push_back(RecalculatedText(i, changes));
      result.changed = true;
      // Weighed against what the master dialog's undo may throw away: the
      // undo takes it back, and says what the change brings to what it puts back.
      if (project.SavedMastersLife.live && project.SavedMasters[i].IsUsed())
        project.SavedMastersNotes.push_back(result.notes.back());
    }
  }
  // Each rule a master system breaks now is a note (a station not complete
  // yet too); its mark stands until a change mends it.
  for (const size_t i : touched) {
    // A catalog change asks the answers kept since the last change (what the
    // file did not touch answers as before); a load finds them afresh.
    const std::vector<RuleBreak> now =
        installed != nullptr ? KeptMasterSystemRuleBreaks(engine, i) : MasterSystemRuleBreaks(engine, i);
    for (const RuleBreak& broken : now) {
      // After an installation, a rule broken before as it is now was said already.
      const auto said = [&broken](const RuleBreak& b) { return b.SameRule(broken) && b.reason == broken.reason; };
      if (installed == nullptr ||
          std::none_of(installed->brokenBefore[i].begin(), installed->brokenBefore[i].end(), said))
        result.notes.push_back(MasterSystemText(i) + ", " + broken.NoteText());
    }
    if (installed == nullptr) continue;
    for (const RuleBreak& before : installed->brokenBefore[i])
      if (std::none_of(now.begin(), now.end(), [&before](const RuleBreak& b) { return b.SameRule(before); }))
        result.mended.push_back(MasterSystemText(i) + ", " + before.NoteText());
  }
  return result;
}

}  // namespace pb
