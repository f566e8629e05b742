#include "model/catalogstep/CatalogChange.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/BusTimes.h"
#include "model/ChecksumWait.h"
#include "model/ConfigDatabase.h"
#include "model/CursorGuard.h"
#include "model/GsdAccess.h"
#include "model/KeptRules.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/catalogstep/CatalogInLine.h"
#include "model/projectfile/ChangeReference.h"

namespace pb {

namespace {

// Where the project stood before a catalog change: as loaded or saved.
struct ReferenceBefore {
  bool unchanged = false;
};

ReferenceBefore TakeReferenceBefore(ModelEngine& engine) {
  ReferenceBefore before;
  if (!engine.project.file.saved) return before;
  before.unchanged = ProjectWroteItsReferenceWhenLastAsked(engine);
  return before;
}

std::vector<size_t> AllSlots() {
  std::vector<size_t> all(kMasterSlotCount);
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

// After a catalog change that the project followed: the change test's
// reference where the project was as loaded or saved before (`unchanged`):
// what the step changed that a note names stays a change until a save
// writes it, as what a load changes does; what it took without a note (a
// model name, a value no project file holds) is what a load with the
// catalog as it is now takes, and leaves the project unchanged. Bus times
// that wait for a station's file stand as they stood (GsdWaits.h).
// A step that changed nothing the project writes (`wroteTheSame`, the
// library at `libraryBefore` before the change) leaves the references as
// they stood, the CRC kept from before serving for them: the next change
// writes nothing out for them.
void FollowedCatalogChange(ModelEngine& engine, bool unchanged, bool changed, bool wroteTheSame = false,
                           uint64_t libraryBefore = 0) {
  ProjectFileState& file = engine.project.file;
  if (file.saved && unchanged && changed && file.savedCrcKnown) file.saved->projectCrc = file.SavedProjectCrc;
  if (wroteTheSame && CatalogChangeWroteTheSame(engine, libraryBefore)) return;
  CatalogChangeTaken(engine, unchanged && !changed);
}

// Letter case ignored, as the library looks names up.
bool SameFileName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The master systems whose master or stations name `name`, before a file of
// that name is installed (or taken out).
std::array<bool, kMasterSlotCount> MasterSystemsNamingFile(const ModelEngine& engine, std::string_view name) {
  std::array<bool, kMasterSlotCount> named{};
  for (size_t i = 0; i < named.size(); ++i) {
    const MasterRecord& m = engine.project.Masters[i];
    named[i] = m.IsUsed() && (SameFileName(m.GSDFileName, name) ||
                              std::any_of(m.Slaves.begin(), m.Slaves.end(),
                                          [&](const SlaveRecord& s) { return SameFileName(s.GSDFileName, name); }));
  }
  return named;
}

bool Any(const std::array<bool, kMasterSlotCount>& slots) {
  return std::any_of(slots.begin(), slots.end(), [](bool s) { return s; });
}

// The configuration checksum of each master system in `slots` (a save
// writes it): it counts values of the stations' files that nothing else the
// project writes holds, an ident number, the sync and freeze support.
using Checksums = std::array<std::optional<ConfigChecksumResult>, kMasterSlotCount>;

Checksums ChecksumsOf(ModelEngine& engine, const std::array<bool, kMasterSlotCount>& slots) {
  CursorGuard cursor(engine);
  Checksums checksums;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && engine.project.Masters[i].IsUsed())
      checksums[i] = ComputeConfigChecksum(engine, static_cast<int32_t>(i));
  return checksums;
}

bool SameChecksums(const Checksums& a, const Checksums& b) {
  return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
    return x.has_value() == y.has_value() && (!x || (x->result == y->result && x->checksum == y->checksum));
  });
}

// An installation over an installed entry of that name: the library's count
// of changes before it, the ident number of the station's file it replaced,
// and (where a CRC kept for the project could stand after it) the checksums
// of the master systems naming it.
struct ReplacedEntry {
  uint64_t libraryBefore = 0;
  std::optional<uint16_t> stationIdent;
  std::optional<Checksums> checksums;
};

// The step for the master systems that name the file just installed (its
// name in the library), as a load with the file there takes it. Where the
// file took the place of an installed entry (`replaced`) and the step changed
// nothing the project writes, its checksums among them, the change test's
// references stand as they stood. Answers the master systems whose records
// the step changed where the project file held otherwise.
SlotFlags FollowInstall(ModelEngine& engine, const std::string& installed, const ReferenceBefore& reference,
                        std::array<std::vector<RuleBreak>, kMasterSlotCount> brokenBefore,
                        const std::optional<ReplacedEntry>& replaced) {
  const std::array<bool, kMasterSlotCount> slots = MasterSystemsNaming(engine, installed);
  const InstalledFile what{installed, std::move(brokenBefore),
                           replaced ? replaced->stationIdent : std::optional<uint16_t>()};
  auto& masters = engine.project.Masters;
  ProjectFileState& file = engine.project.file;
  // Weighed against what each master system holds: bus times that waited
  // for a station's file are what the project file held, as a load with the
  // files there weighs the file's. One whose timing is still missing goes on
  // waiting, its times as they are.
  std::array<std::optional<HeldBusTimes>, kMasterSlotCount> held;
  for (size_t i = 0; i < masters.size(); ++i)
    if (masters[i].IsUsed()) held[i] = HeldBusTimes{masters[i].Block, masters[i].StoredWatchdog};
  CatalogStepResult step;
  {
    CursorGuard cursor(engine);
    step = BringIntoLineWithCatalog(engine, slots, held, &what);
  }
  TakeBackUnreadNotes(file.loadInfo, step.mended);
  file.loadInfo.lines.insert(file.loadInfo.lines.end(), step.notes.begin(), step.notes.end());
  bool wroteTheSame = replaced && !step.changed && !step.rewritten;
  if (wroteTheSame && replaced->checksums)
    wroteTheSame = SameChecksums(*replaced->checksums, ChecksumsOf(engine, slots));
  FollowedCatalogChange(engine, reference.unchanged, step.changed, wroteTheSame,
                        replaced ? replaced->libraryBefore : 0);
  return step.recordsChanged;
}

// What each master system would be marked for once its installed files are
// gone: the master's file and each station's.
std::array<std::vector<std::string>, kMasterSlotCount> MarksOfFilesGoingMissing(ModelEngine& engine) {
  std::array<std::vector<std::string>, kMasterSlotCount> marks;
  for (size_t i = 0; i < marks.size(); ++i) {
    const MasterRecord& m = engine.project.Masters[i];
    if (!m.IsUsed()) continue;
    if (!m.GSDFileName.empty() && FindMasterEntry(engine, m.GSDFileName) != nullptr)
      marks[i].push_back(MasterFileNotInstalledText(m.GSDFileName));
    for (const SlaveRecord& s : m.Slaves)
      if (!s.GSDFileName.empty() && FindStationEntry(engine, s.GSDFileName) != nullptr)
        marks[i].push_back(StationText(static_cast<int32_t>(s.Address)) + ": " + GsdNotInstalledText(s.GSDFileName));
  }
  return marks;
}

}  // namespace

GsdAnswer InstallIntoCatalog(ModelEngine& engine, std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::array<bool, kMasterSlotCount> named = MasterSystemsNamingFile(engine, name);
  if (!Any(named)) {
    // Nothing the project writes reads the file: the project stays as it is.
    const uint64_t libraryBefore = engine.gsd.libraryChanges;
    GsdAnswer answer = InstallGsd(engine, path);
    if (answer.result >= 1 && answer.text) {
      AdoptInstalledGsd(engine, *answer.text);
      CatalogChangedNothingWritten(engine, libraryBefore);
    }
    return answer;
  }
  // What the project writes and the rules it breaks follow the catalog:
  // asked before the file is there.
  const ReferenceBefore reference = TakeReferenceBefore(engine);
  std::array<std::vector<RuleBreak>, kMasterSlotCount> brokenBefore;
  for (size_t i = 0; i < named.size(); ++i)
    if (named[i]) brokenBefore[i] = KeptMasterSystemRuleBreaks(engine, i);
  const uint64_t revisionBefore = engine.project.file.revision;
  const SlotHeld checksumsHeld = ChecksumsBeforeCatalogChange(engine, named);
  // A file that was missing changes what a save writes of the records that
  // waited for it beyond what the step says; one installed anew over its
  // entry changes what the step says and what the checksums count.
  std::optional<ReplacedEntry> replaced;
  if (const GsdLibraryEntry* entry = FindEntryByName(engine, name)) {
    replaced.emplace();
    replaced->libraryBefore = engine.gsd.libraryChanges;
    if (!DescribesMaster(*entry)) replaced->stationIdent = entry->IDENT_NUMBER;
    if (DocumentCrcKeptForNow(engine)) replaced->checksums = ChecksumsOf(engine, named);
  }
  GsdAnswer answer = InstallGsd(engine, path);
  if (answer.result < 1 || !answer.text) return answer;
  AdoptInstalledGsd(engine, *answer.text);
  const SlotFlags recordsChanged = FollowInstall(engine, *answer.text, reference, std::move(brokenBefore), replaced);
  ChecksumsAfterCatalogChange(engine, named, checksumsHeld, revisionBefore, recordsChanged);
  return answer;
}

int32_t RemoveFromCatalog(ModelEngine& engine, std::string_view fileName) {
  // A file in use is not removed; one no master system names takes nothing
  // the project writes with it.
  const uint64_t libraryBefore = engine.gsd.libraryChanges;
  const uint64_t revisionBefore = engine.project.file.revision;
  const std::array<bool, kMasterSlotCount> named = MasterSystemsNamingFile(engine, fileName);
  const SlotHeld checksumsHeld = Any(named) ? ChecksumsBeforeCatalogChange(engine, named) : SlotHeld{};
  const int32_t result = DeInstallGsd(engine, fileName);
  if (result < 0) return result;
  if (!Any(named)) {
    CatalogChangedNothingWritten(engine, libraryBefore);
    return result;
  }
  // Named but not counted as used: the stations keep what they hold,
  // marked, and the bus times wait for the file.
  std::vector<size_t> slots;
  for (size_t i = 0; i < named.size(); ++i)
    if (named[i]) slots.push_back(i);
  BusTimesFollowCatalog(engine, slots);
  CatalogChangeTaken(engine, false);
  ChecksumsAfterCatalogChange(engine, named, checksumsHeld, revisionBefore);
  return result;
}

int32_t EmptyCatalog(ModelEngine& engine) {
  ProjectFileState& file = engine.project.file;
  const std::array<std::vector<std::string>, kMasterSlotCount> goingMissing = MarksOfFilesGoingMissing(engine);
  const bool project = std::any_of(goingMissing.begin(), goingMissing.end(), [](const auto& m) { return !m.empty(); });
  const ReferenceBefore reference = project ? TakeReferenceBefore(engine) : ReferenceBefore{};
  const uint64_t libraryBefore = engine.gsd.libraryChanges;
  const uint64_t revisionBefore = engine.project.file.revision;
  SlotFlags reached{};
  for (size_t i = 0; i < goingMissing.size(); ++i) reached[i] = !goingMissing[i].empty();
  const SlotHeld checksumsHeld = project ? ChecksumsBeforeCatalogChange(engine, reached) : SlotHeld{};
  const int32_t result = DeInstallAllGsd(engine);
  if (result < 0) return result;
  if (!project) {
    CatalogChangedNothingWritten(engine, libraryBefore);
    return result;
  }
  // The bus times wait for the files, as they stand.
  BusTimesFollowCatalog(engine, AllSlots());
  // Noted as a load without them notes them.
  for (size_t i = 0; i < goingMissing.size(); ++i)
    for (const std::string& line : goingMissing[i]) file.loadInfo.lines.push_back(MasterSystemText(i) + ", " + line);
  // Waiting for its files, as a load with the catalog as it is would read it:
  // unchanged then too.
  FollowedCatalogChange(engine, reference.unchanged, false);
  ChecksumsAfterCatalogChange(engine, reached, checksumsHeld, revisionBefore);
  return result;
}

}  // namespace pb
