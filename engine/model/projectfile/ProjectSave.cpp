// Saving the project file and the change test.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "core/Crc32.h"
#include "core/Fields.h"
#include "model/ConfigDatabase.h"
#include "model/CursorGuard.h"
#include "model/DatabaseFile.h"
#include "model/GsdAccess.h"
#include "model/KeptRules.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/projectfile/ChangeReference.h"
#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/SaveFileSet.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb {

namespace {

// The longest file name the common file systems take (NAME_MAX), in bytes of
// the name as the file system stores it (UTF-8).
constexpr size_t kMaxFileNameBytes = 255;

bool FitsAsFileName(const std::string& latin1Name) {
  return projectfile::Latin1ToUtf8(latin1Name).size() <= kMaxFileNameBytes;
}

// The temporary file that a save writes first: "<base>New<ext>" beside the
// project file. Whenever the project file's own name fits, so does this one:
// where "New" would make it too long, the base is cut short. It is never the
// project file's own name.
std::string TemporaryFileName(std::string base, const std::string& ext) {
  const std::string finalName = base + ext;
  std::string name = base + "New" + ext;
  if (!FitsAsFileName(finalName)) return name;  // the project file itself cannot be made
  while (!base.empty() && (!FitsAsFileName(name) || name == finalName)) {
    base.pop_back();
    name = base + "New" + ext;
  }
  return name;
}

// Where a save puts the project: a project lives in a folder of its own name.
struct SaveLocation {
  std::string folderToCreate;  // empty when the file is saved where it is
  std::string finalPath;
  std::string tempPath;
};

// Folder part (with its trailing separator), base name and extension of a path.
SaveLocation LocateSave(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);

  // The last folder of the path must be the base name itself; a folder that only
  // ends with the same letters ("MyPlant" for "Plant") is not the project's own.
  std::string lastFolder;
  if (!folder.empty()) {
    const std::string_view trimmed(folder.data(), folder.size() - 1);  // without its trailing "/"
    const size_t before = trimmed.rfind('/');
    lastFolder = std::string(before == std::string_view::npos ? trimmed : trimmed.substr(before + 1));
  }
  SaveLocation location;
  if (base.empty()) return location;  // no file name: nothing to save under
  if (lastFolder == base) {
    location.finalPath = path;
    location.tempPath = folder + TemporaryFileName(base, ext);
  } else {
    location.folderToCreate = folder + base;
    location.finalPath = location.folderToCreate + "/" + base + ext;
    location.tempPath = location.folderToCreate + "/" + TemporaryFileName(base, ext);
  }
  return location;
}

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + " : " + std::strerror(errno);
}

// The project's own folder when this save made it: removed again when the
// save fails before the project file is in it, so that a failed first save
// leaves nothing behind. Only an empty folder goes.
class NewProjectFolder {
 public:
  NewProjectFolder() = default;
  ~NewProjectFolder() {
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  NewProjectFolder(const NewProjectFolder&) = delete;
  NewProjectFolder& operator=(const NewProjectFolder&) = delete;

  void Made(std::string path) { path_ = std::move(path); }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A file a save writes for the time of the save only: the temporary file of a
// download database, or the old database kept while the files are replaced.
bool IsDatabaseTemporary(std::string_view name) {
  const std::string kept = projectfile::SaveFileSet::BackupPathOf(".ddb.tmp");
  return EndsWith(name, ".ddb.tmp") || EndsWith(name, kept);
}

// Removes the temporary files of the download databases of the project file:
// every "<database file prefix>_*.ddb.tmp" beside it, and the old databases a
// save cut short kept.
void RemoveStaleDatabaseTemporaries(const std::filesystem::path& projectFile) {
  const std::string prefix = std::filesystem::path(DatabaseFilePrefix(projectFile.string())).filename().string() + "_";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(projectFile.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!StartsWith(name, prefix) || !IsDatabaseTemporary(name.substr(prefix.size()))) continue;
    ::unlink(it->path().c_str());  // a file only: never a folder of that name
  }
}

// Removes the download databases beside the project file that its save just
// did not write: those named after the project file ("<prefix>_*.ddb") under
// a title the project no longer has (a renamed or removed master system, a
// name of an older version). A name that fits another file of the folder as
// well (another project file "<name>_…" there) may be that project's and
// stays: only what is surely this project's goes.
void RemoveUnusedDatabaseFiles(const std::string& projectFile, const std::vector<std::string>& written) {
  namespace fs = std::filesystem;
  const fs::path project(projectFile.find('/') == std::string::npos ? "./" + projectFile : projectFile);
  const std::string ownName = project.filename().string();
  const std::string prefix = fs::path(DatabaseFilePrefix(project.string())).filename().string() + "_";
  std::set<std::string> kept;
  for (const std::string& path : written) kept.insert(fs::path(path).filename().string());
  std::vector<std::string> unused;
  std::vector<std::string> otherPrefixes;
  std::error_code ec;
  for (fs::directory_iterator it(project.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (EndsWith(name, ".ddb")) {
      if (StartsWith(name, prefix) && kept.count(name) == 0) unused.push_back(name);
    } else if (name != ownName && !IsDatabaseTemporary(name)) {
      otherPrefixes.push_back(DatabaseFilePrefix(name) + "_");
    }
  }
  if (ec) return;  // a folder not read to its end: nothing is judged on half of it
  for (const std::string& name : unused) {
    if (std::any_of(otherPrefixes.begin(), otherPrefixes.end(),
                    [&name](const std::string& other) { return StartsWith(name, other); }))
      continue;
    ::unlink((project.parent_path() / name).c_str());
  }
}

// The reasons of the rules a master system breaks, in one line.
std::string MarkReasons(const std::vector<RuleBreak>& marks) {
  std::string reasons;
  for (const RuleBreak& mark : marks) reasons += (reasons.empty() ? "" : "; ") + mark.reason;
  return reasons;
}

// The warning line of a master system whose download database a save does
// not write: which, why, and what lets it be downloaded again. A file that
// is missing is named as such; a master system that breaks other rules
// (`marks`) names them, since a database of it would hand a hosting program
// what the engine refuses to download; else the save just tried to build its
// records, and their reason is the last error.
std::string DatabaseNotWritten(ModelEngine& engine, size_t slot, const std::vector<RuleBreak>& marks) {
  const MasterRecord& master = engine.project.Masters[slot];
  std::string why;
  std::string until;
  if (master.GSDFileName.empty()) {
    why = "the master has no GSD file";
    until = "its stations are moved to a master system whose master has one";
  } else if (FindMasterEntry(engine, master.GSDFileName) == nullptr) {
    why = "the master's GSD file " + master.GSDFileName +
          (FindEntryByName(engine, master.GSDFileName) != nullptr ? " describes a slave, not a master module"
                                                                  : " is not installed");
    until = "the file is installed";
  } else {
    for (const size_t position : master.SlavesInAddressOrder()) {
      const SlaveRecord& slave = master.Slaves[position];
      if (FindStationEntry(engine, slave.GSDFileName) != nullptr) continue;
      why = StationText(static_cast<int32_t>(slave.Address)) + ": GSD file " + slave.GSDFileName +
            (FindEntryByName(engine, slave.GSDFileName) != nullptr ? " describes a master module, not a slave"
                                                                   : " is not installed");
      until = "the file is installed or the station is replaced";
      break;
    }
  }
  if (why.empty() && !marks.empty()) {
    why = "it breaks these rules: " + MarkReasons(marks);
    until = "they are mended";
  } else if (why.empty()) {
    why = engine.error.Snapshot().lastErrorText;
    if (why.empty()) why = "its records cannot be built";
    until = "that is mended";
  }
  return MasterSystemName(engine, slot) + ": no download database is written: " + why +
         "; the project is saved and this master system is not downloaded until " + until;
}

}  // namespace

void RemoveStaleSaveFiles(std::string_view path) {
  const SaveLocation location = LocateSave(std::string(path));
  if (location.finalPath.empty()) return;
  ::unlink(projectfile::Latin1ToUtf8(location.tempPath).c_str());
  const std::string given = projectfile::Latin1ToUtf8(path);
  const std::string final = projectfile::Latin1ToUtf8(location.finalPath);
  RemoveStaleDatabaseTemporaries(given.find('/') == std::string::npos ? "./" + given : given);
  if (final != given) RemoveStaleDatabaseTemporaries(final.find('/') == std::string::npos ? "./" + final : final);
}

ProjectFileAnswer SaveProject(ModelEngine& engine, std::string_view saveText) {
  // The save visits every master system; the caller's cursor is where it was
  // when the save answers.
  CursorGuard cursor(engine);
  // Only "@" separates: a project path may hold commas, semicolons and blanks.
  const std::vector<std::string> fields = SplitFieldsKeepEmpty(saveText, "@");
  if (saveText.empty() || saveText.front() == '@') {
    engine.error.SetText("PBCORE_SaveXML : no project file path before the first \"@\" : " + std::string(saveText));
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  if (fields.size() < 2) {
    engine.error.SetText("PBCORE_SaveXML : no GSD folder after the project file; the fields are separated by \"@\" : " +
                         std::string(saveText));
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  const std::string& gsdFolder = fields[1];
  // The version and the flag as given, which the export has held to
  // major.minor.revision and to 0 or 1: an empty version field is none, as a
  // missing one is.
  std::vector<std::string_view> given;
  for (size_t start = 0;;) {
    const size_t at = saveText.find('@', start);
    given.push_back(saveText.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  std::optional<std::string> guiVersion;
  if (given.size() >= 3 && !given[2].empty()) guiVersion = std::string(given[2]);
  const bool remember = given.size() < 4 || given[3] != "0";

  const SaveLocation location = LocateSave(fields[0]);
  ProjectFileAnswer answer{0, location.finalPath};
  auto fail = [&](const std::string& why) {
    engine.error.SetText("PBCORE_SaveXML : " + why);
    answer.result = PBCORE_ERR_XML_WRITE;
    return answer;
  };
  if (location.finalPath.empty()) return fail("no project file name: " + fields[0]);

  // Paths arrive as Latin-1 like every text; the file system names are UTF-8.
  const std::string finalPath = projectfile::Latin1ToUtf8(location.finalPath);
  const std::string tempPath = projectfile::Latin1ToUtf8(location.tempPath);
  // Declared before the files of the save, so that their temporary files are
  // gone when the folder is removed.
  NewProjectFolder newFolder;
  if (!location.folderToCreate.empty()) {
    const std::string folder = projectfile::Latin1ToUtf8(location.folderToCreate);
    if (::mkdir(folder.c_str(), 0777) == 0)
      newFolder.Made(folder);
    else if (errno != EEXIST)
      return fail(SystemError("cannot create folder", folder));
  }

  // A failed save leaves the project as unsaved as it was.
  const std::string previousGuiVersion = engine.project.file.ProjectGuiVersion;
  auto failChanged = [&](const std::string& why) {
    engine.project.file.ProjectGuiVersion = previousGuiVersion;
    return fail(why);
  };
  if (guiVersion && remember) engine.project.file.ProjectGuiVersion = *guiVersion;
  // A save cut short before left its temporary files; this one starts clean.
  RemoveStaleSaveFiles(location.finalPath);
  std::string why;
  projectfile::SaveFileSet files;
  if (!files.Begin(tempPath, finalPath, why)) return failChanged(why);
  const uint32_t crc =
      WriteProjectDocument(engine, gsdFolder, guiVersion, [&](std::string_view piece) { files.Write(piece); });
  if (!files.Finish(why)) return failChanged(why);

  // The download database of every master beside the project file. The
  // document's writing brought the masters' bus times up to date first.
  std::vector<int32_t> used;
  std::vector<std::string> titles;
  for (int32_t i = 0; i < kMasterSlotCount; ++i) {
    if (!engine.project.Masters[static_cast<size_t>(i)].IsUsed()) continue;
    used.push_back(i);
    // The title becomes part of a file name: UTF-8 like the project's part.
    titles.push_back(projectfile::Latin1ToUtf8(engine.project.Masters[static_cast<size_t>(i)].PB_Name));
  }
  const std::vector<std::string> ddbNames = DatabaseFileNames(finalPath, titles);
  // A file that cannot be written fails the whole save. A master system whose
  // records cannot be built (its master or a station without its GSD file),
  // or that breaks a rule (a mark, which the download refuses), does not keep
  // the user's project from being saved: it gets no database (an old one of
  // its name is removed, it would download what the project no longer holds
  // or what the engine refuses to send), and the save answers success with a
  // warning line for it. The first save after the mend writes it.
  std::string ddbFailure;
  std::vector<std::string> notBuilt;
  std::vector<std::string> written;
  for (size_t k = 0; k < used.size() && ddbFailure.empty(); ++k) {
    const int32_t i = used[k];
    engine.project.CurrentMaster = i;
    const std::string bus = "download database of bus " + engine.project.Masters[static_cast<size_t>(i)].PB_Name;
    std::string content;
    const std::vector<RuleBreak> marks = KeptMasterSystemRuleBreaks(engine, static_cast<size_t>(i));
    if (!marks.empty() || BuildDatabaseFileContent(engine, i, content) != 1) {
      notBuilt.push_back(DatabaseNotWritten(engine, static_cast<size_t>(i), marks));
      continue;
    }
    if (files.Begin(ddbNames[k] + ".tmp", ddbNames[k], why)) {
      files.Write(content);
      files.Finish(why);
    }
    if (!why.empty()) ddbFailure = bus + " not written : " + why;
    written.push_back(ddbNames[k]);
  }
  if (engine.frame.link.kestraIdentify != nullptr)
    engine.frame.link.kestraIdentify(2, 0, &engine.project.CurrentMasterRecord());
  if (!ddbFailure.empty()) return failChanged(ddbFailure);
  if (!files.ReplaceAll(why)) return failChanged(why);
  newFolder.Keep();
  RemoveUnusedDatabaseFiles(finalPath, written);
  if (remember) {
    engine.project.file.SavedProjectCrc = crc;
    engine.project.file.savedCrcKnown = true;
    engine.project.file.saved = SavedProjectFile{gsdFolder, guiVersion, crc};
    engine.project.file.referenceIsNow = false;
    // What it wrote is the project's document with these fields.
    KeepSavedDocumentCrc(engine, crc);
  }
  if (!notBuilt.empty()) {
    std::string lines;
    for (const std::string& line : notBuilt) lines += (lines.empty() ? "" : "\n") + line;
    engine.error.SetText(lines);
    answer.result = PBCORE_SAVED_WITH_WARNING;
  }
  return answer;
}

int32_t ProjectChanged(ModelEngine& engine) {
  CursorGuard cursor(engine);
  int32_t first = -1;
  for (int32_t i = 0; i < kMasterSlotCount && first < 0; ++i) {
    engine.project.CurrentMaster = i;
    if (engine.project.Masters[static_cast<size_t>(i)].IsUsed()) first = i;
  }
  if (first < 0) return 0;
  const ProjectFileState& file = engine.project.file;
  if (!file.saved) {
    const ConfigChecksumResult checksum = ComputeConfigChecksum(engine, first);
    if (checksum.result == 1) engine.project.Masters[static_cast<size_t>(first)].UINT32ChkSum = checksum.checksum;
    return 1;
  }
  // The check compares what a save with the saved file's own fields would
  // write now with what it wrote of the project at the last load or save:
  // the project, not the fields of a save, decides whether it changed.
  return ProjectWritesItsReference(engine) ? 0 : 1;
}

uint32_t ProjectDocumentCrc(ModelEngine& engine, const SavedProjectFile& fields) {
  return WriteProjectDocument(engine, fields.gsdFolder, fields.guiVersion, [](std::string_view) {});
}

int32_t ProjectFileDiffers(ModelEngine& engine, std::string_view path) {
  const ProjectFileState& file = engine.project.file;
  // Read piece by piece with pread: the file is another program's to change
  // meanwhile, and may be large.
  const std::string fsPath = projectfile::Latin1ToUtf8(path);
  const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    engine.error.SetText("PBCORE_ProjectFileChanged : " + SystemError("cannot open", std::string(path)));
    return PBCORE_ERR_GENERAL;
  }
  constexpr size_t kPiece = 1 << 20;
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  Crc32Stream crc;
  off_t done = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, piece.get(), kPiece, done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      engine.error.SetText("PBCORE_ProjectFileChanged : " + SystemError("cannot read", std::string(path)));
      ::close(fd);
      return PBCORE_ERR_GENERAL;
    }
    if (got == 0) break;
    crc.Add({piece.get(), static_cast<size_t>(got)});
    done += got;
  }
  ::close(fd);
  return !file.savedCrcKnown || crc.Value() != file.SavedProjectCrc ? 1 : 0;
}

}  // namespace pb
