#include "gsd/GsdLibrary.h"

#include <dirent.h>

#include <memory>

#include "gsd/GsdEngine.h"
#include "gsd/GsdText.h"
#include "pbcore.h"

namespace pb {

namespace {

constexpr const char* kEntryNotFound = "GSD entry not found";

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // A project names its files nearly always as the library spells them: a
  // byte compare answers most lookups at once.
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (GsdUpper(a[i]) != GsdUpper(b[i])) return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// The real name of `name` in `folder`, compared without regard to letter case
// (GSD names travel between systems that ignore case); empty when there is none.
std::string RealFileName(const std::string& folder, const std::string& name) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return {};
  std::string found;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view candidate(e->d_name);
    if (candidate == name) return std::string(candidate);
    // Several spellings of one name: take the first in name order, so the choice is stable.
    if (EqualNoCase(candidate, name) && (found.empty() || candidate < found)) found = candidate;
  }
  return found;
}

// A plain file name: no folder part, not "." or "..".
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

GsdState::~GsdState() {
  if (!keepLibraryAtExit || GsdLibrary.empty()) return;
  // A catalog holds hundreds of thousands of small blocks; handing them back to
  // the allocator one by one as the process ends would only delay its end. They
  // stay where they are, still reachable (leak checkers do not count them).
  static auto* const kept = new std::vector<std::vector<GsdLibraryEntry>>();
  kept->push_back(std::move(GsdLibrary));
}

GsdLibraryEntry* GsdState::CurrentGsd() {
  return EntryAt(CurrentGsdIndex);
}

const GsdLibraryEntry* GsdState::CurrentGsd() const {
  if (CurrentGsdIndex < 0 || static_cast<size_t>(CurrentGsdIndex) >= GsdLibrary.size()) return nullptr;
  return &GsdLibrary[static_cast<size_t>(CurrentGsdIndex)];
}

GsdLibraryEntry* GsdState::EntryAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= GsdLibrary.size()) return nullptr;
  return &GsdLibrary[static_cast<size_t>(index)];
}

int32_t GsdState::FindGsdLibraryEntry(std::string_view fileName) const {
  for (size_t i = 0; i < GsdLibrary.size(); ++i) {
    if (EqualNoCase(GsdLibrary[i].FileName, fileName)) return static_cast<int32_t>(i);
  }
  return -1;
}

std::vector<ModuleRecord>* GsdState::SelectedGsdModules() {
  GsdLibraryEntry* entry = EntryAt(ModuleListGsdIndex);
  return entry ? &entry->Modules : nullptr;
}

GsdLibraryEntry& ReadGsdDetails(GsdEngine& engine, GsdLibraryEntry& entry) {
  GsdState& gsd = engine.gsd;
  if (entry.PendingPath.empty()) return entry;
  if (gsd.lastParsed && !gsd.lastParsedPath.empty() && gsd.lastParsedPath == entry.PendingPath &&
      gsd.lastParsed->File().StillAt(entry.PendingPath)) {
    entry.ReadGsdFile(*gsd.lastParsed, gsd.keywords);
    gsd.lastParsedPath.clear();  // read: the storage waits for the next install
  } else {
    entry.ReadGsdFile(gsd.keywords);
  }
  return entry;
}

GsdLibraryEntry* ReadGsdEntry(GsdEngine& engine, int32_t index) {
  GsdLibraryEntry* entry = engine.gsd.EntryAt(index);
  return entry ? &ReadGsdDetails(engine, *entry) : nullptr;
}

GsdAnswer InstallGsd(GsdEngine& engine, std::string_view path) {
  GsdState& gsd = engine.gsd;
  if (!gsd.SetupDone()) {
    engine.error.SetText("No DLL - Setup applied");
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  const size_t slash = path.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  gsd.GsdFolder = folder.empty() ? std::string() : folder.substr(0, folder.size() - 1);
  if (gsd.GsdBaseFolder.empty()) {
    const size_t up = gsd.GsdFolder.rfind('/');
    gsd.GsdBaseFolder = up == std::string::npos ? std::string() : gsd.GsdFolder.substr(0, up);
  }

  // The parse of the previous install gives way to this one, in its storage.
  if (!gsd.lastParsed) gsd.lastParsed = std::make_unique<ParsedGsd>();
  ParsedGsd& parsed = *gsd.lastParsed;
  gsd.lastParsedPath.clear();
  std::string realPath;
  bool opened = false;
  if (IsPlainFileName(name)) {
    // The name as given is the usual case; only a miss costs a look through the folder.
    realPath = folder + name;
    opened = parsed.Open(realPath);
    if (!opened) {
      const std::string realName = RealFileName(folder, name);
      realPath = folder + realName;
      opened = !realName.empty() && realName != name && parsed.Open(realPath);
    }
  }
  if (!opened) {
    // The error text is what a client shows: it names the file as the answer does.
    std::string why = "Unable to open file : " + name;
    engine.error.SetText(why);
    return {PBCORE_ERR_GENERAL, std::move(why)};
  }
  // The answers that name a station join its name and its GSD file's name by
  // "@" and are split at the last one: the file's name must hold none.
  if (name.find('@') != std::string::npos) {
    engine.error.SetText("a GSD file name holding \"@\" is not installed: " + name);
    return {PBCORE_ERR_GENERAL, "Unable to install file : " + name};
  }

  GsdLibraryEntry entry;
  entry.FileName = name;
  std::string message;
  parsed.Parse(gsd.keywords.main);
  const int32_t check = entry.CheckGsdFile(parsed, realPath, message);
  if (check < 0) {
    engine.error.SetText("PBCORE_Install: " + name + ": " + GsdLibraryEntry::CheckRefusalReason(check, message));
    return {check, message};
  }
  // What every slave of the file downloads should fit its own limit, or the
  // bus refuses the station. A file that contradicts itself so is installed
  // all the same, with a warning: projects made with it must still open, and
  // their stations are marked until the file is replaced.
  std::string warning;
  if (entry.STATION_TYPE == 0) {
    entry.ReadGsdFile(parsed, gsd.keywords);
    if (std::string why; !CheckGsdUserPrmLength(entry, why))
      warning = name + ": " + why + ": no station of it can be added, and the stations of a project made " +
                "with it are marked and not downloaded until a corrected file is installed";
  }
  if (entry.STATION_TYPE != 0) {
    // A master's file that leaves out an area size owns none: the projects'
    // own sizes stand, and the installation says which it lacks.
    uint8_t stated = 0;
    for (size_t i = 0; i < parsed.LineCount(); ++i) {
      const int32_t k = parsed.MainKeyword(i);
      if (k == kw::ADRESSING_SIZE_INP) stated |= 1u;
      if (k == kw::ADRESSING_SIZE_OUTP) stated |= 2u;
    }
    entry.MasterAreaSizesStated = stated;
    std::string unstated;
    for (size_t i = 0; i < kMasterAreaSizeKeywords.size(); ++i)
      if ((stated & (1u << i)) == 0) unstated += std::string(unstated.empty() ? "" : ", ") + kMasterAreaSizeKeywords[i];
    if (!unstated.empty())
      warning = name + ": the master's GSD file states no " + unstated +
                ": no master can be added from it, and a project's values of them stand";
  }
  gsd.lastParsedPath = realPath;
  // One entry per file name: a file installed again (a revision, or the same
  // file) takes its entry's place, so that every lookup by name, and every
  // call that builds from the current GSD, finds the file installed last.
  const int32_t same = gsd.FindGsdLibraryEntry(name);
  entry.InstallSerial = ++gsd.libraryChanges;
  if (same >= 0) {
    gsd.GsdLibrary[static_cast<size_t>(same)] = std::move(entry);
    // A module walk of the entry replaced walks a list that is gone.
    if (gsd.ModuleListGsdIndex == same) gsd.ModuleListGsdIndex = -1;
    gsd.CurrentGsdIndex = same;
  } else {
    gsd.GsdLibrary.push_back(std::move(entry));
    gsd.CurrentGsdIndex = static_cast<int32_t>(gsd.GsdLibrary.size()) - 1;
  }
  if (warning.empty()) return {1, name};
  engine.error.SetText(warning);
  return {PBCORE_INSTALLED_WITH_WARNING, name};
}

bool CheckGsdUserPrmLength(const GsdLibraryEntry& entry, std::string& why) {
  size_t bytes = entry.GlobalModule.m_FinalUserPrmData.size();
  const size_t module =
      entry.MODULAR_STATION == 0 && !entry.Modules.empty() ? entry.Modules.front().m_FinalUserPrmData.size() : 0;
  bytes += module;
  if (static_cast<int64_t>(bytes) <= entry.MAX_USER_PRM_DATA_LEN) return true;
  why = "Max_User_Prm_Data_Len " + std::to_string(entry.MAX_USER_PRM_DATA_LEN) + " is less than the " +
        std::to_string(bytes) + " parameter bytes every station of the file sends (its own" +
        (module != 0 ? ", with its one module)" : ")");
  return false;
}

int32_t DeInstallGsd(GsdEngine& engine, std::string_view fileName) {
  GsdState& gsd = engine.gsd;
  const int32_t index = gsd.FindGsdLibraryEntry(fileName);
  if (index < 0) {
    engine.error.SetText(kEntryNotFound);
    return PBCORE_ERR_GENERAL;
  }
  if (gsd.GsdLibrary[static_cast<size_t>(index)].ProjectUseCount != 0) return PBCORE_ERR_GSD_IN_USE;
  gsd.GsdLibrary.erase(gsd.GsdLibrary.begin() + index);
  ++gsd.libraryChanges;
  // Positions that named the removed entry name none; later ones move up with their entries.
  auto follow = [index](int32_t& position) {
    if (position == index) {
      position = -1;
    } else if (position > index) {
      --position;
    }
  };
  follow(gsd.CurrentGsdIndex);
  follow(gsd.ModuleListGsdIndex);
  if (gsd.ProjectGsdEnumerator >= index) --gsd.ProjectGsdEnumerator;
  return 1;
}

int32_t DeInstallAllGsd(GsdEngine& engine) {
  GsdState& gsd = engine.gsd;
  gsd.GsdLibrary.clear();
  ++gsd.libraryChanges;
  gsd.lastParsed.reset();
  gsd.lastParsedPath.clear();
  gsd.CurrentGsdIndex = -1;
  gsd.ModuleListGsdIndex = -1;
  gsd.ProjectGsdEnumerator = -1;
  return 1;
}

namespace {
GsdAnswer ProjectGsdNameFrom(GsdState& gsd, int32_t start) {
  for (int32_t i = std::max(start, 0); static_cast<size_t>(i) < gsd.GsdLibrary.size(); ++i) {
    const GsdLibraryEntry& entry = gsd.GsdLibrary[static_cast<size_t>(i)];
    if (entry.ProjectUseCount == 0) continue;
    gsd.ProjectGsdEnumerator = i;
    return {1, entry.FileName + "@" + entry.BITMAP_DEVICE};
  }
  return {0, std::nullopt};
}
}  // namespace

GsdAnswer FirstProjectGsdName(GsdEngine& engine) {
  return ProjectGsdNameFrom(engine.gsd, 0);
}

GsdAnswer NextProjectGsdName(GsdEngine& engine) {
  return ProjectGsdNameFrom(engine.gsd, engine.gsd.ProjectGsdEnumerator + 1);
}

GsdAnswer SetCurrentGsdGetTreeViewPath(GsdEngine& engine, std::string_view fileName) {
  GsdState& gsd = engine.gsd;
  const int32_t index = gsd.FindGsdLibraryEntry(fileName);
  gsd.CurrentGsdIndex = index;
  if (index < 0) {
    engine.error.SetText(kEntryNotFound);
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  const GsdLibraryEntry& entry = gsd.GsdLibrary[static_cast<size_t>(index)];
  return {static_cast<int32_t>(entry.STATION_TYPE), entry.TreeViewPath()};
}

}  // namespace pb
