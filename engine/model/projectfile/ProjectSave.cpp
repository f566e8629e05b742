// Saving the project file and the change test.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Crc32.h"
#include "core/Engine.h"
#include "core/Fields.h"
#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/ValueElement.h"
#include "online/Download.h"

namespace pb {

namespace {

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
  if (!base.empty() && lastFolder == base) {
    location.finalPath = path;
    location.tempPath = folder + base + "New" + ext;
  } else {
    location.folderToCreate = folder + base;
    location.finalPath = location.folderToCreate + "/" + base + ext;
    location.tempPath = location.folderToCreate + "/" + base + "New" + ext;
  }
  return location;
}

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + " : " + std::strerror(errno);
}

// Writes the bytes to a fresh temporary file and renames it over the final
// file, so the old project file stays whole until the new one is complete.
bool WriteReplacing(const std::string& tempPath, const std::string& finalPath, std::string_view bytes,
                    std::string& why) {
  ::unlink(tempPath.c_str());  // a temporary file left by an earlier failure
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = SystemError("cannot create", tempPath);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = SystemError("cannot write", tempPath);
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) {
    why = SystemError("cannot write", tempPath);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    why = SystemError("cannot write", tempPath);
    ok = false;
  }
  if (ok && ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    why = SystemError("cannot replace", finalPath);
    ok = false;
  }
  if (!ok) ::unlink(tempPath.c_str());
  return ok;
}

// Everything the cursor of the exports consists of.
class CursorGuard {
 public:
  explicit CursorGuard(Engine& engine)
      : engine_(engine),
        master_(engine.project.CurrentMaster),
        slave_(engine.project.CurrentSlave),
        moduleNo_(engine.project.CurrentModuleNo),
        moduleList_(engine.project.CurrentModuleList),
        gsd_(engine.gsd.CurrentGsdIndex),
        projectGsdEnumerator_(engine.gsd.ProjectGsdEnumerator),
        moduleListGsd_(engine.gsd.ModuleListGsdIndex),
        gsdModuleEnumerator_(engine.gsd.GsdModuleEnumerator) {}
  ~CursorGuard() {
    engine_.project.CurrentMaster = master_;
    engine_.project.CurrentSlave = slave_;
    engine_.project.CurrentModuleNo = moduleNo_;
    engine_.project.CurrentModuleList = moduleList_;
    engine_.gsd.CurrentGsdIndex = gsd_;
    engine_.gsd.ProjectGsdEnumerator = projectGsdEnumerator_;
    engine_.gsd.ModuleListGsdIndex = moduleListGsd_;
    engine_.gsd.GsdModuleEnumerator = gsdModuleEnumerator_;
  }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  Engine& engine_;
  int32_t master_, slave_, moduleNo_;
  ModuleListKind moduleList_;
  int32_t gsd_, projectGsdEnumerator_, moduleListGsd_, gsdModuleEnumerator_;
};

}  // namespace

ProjectFileAnswer SaveProject(Engine& engine, std::string_view saveText) {
  // Only "@" separates: a project path may hold commas, semicolons and blanks.
  const std::vector<std::string> fields = SplitFieldsKeepEmpty(saveText, "@");
  if (fields.size() < 2) return {PBCORE_ERR_GENERAL, std::nullopt};
  const std::string& gsdFolder = fields[1];
  std::optional<std::string> guiVersion;
  if (fields.size() >= 3) guiVersion = fields[2];
  const bool remember = fields.size() < 4 || ParseIntPrefix(fields[3]) != 0;

  const SaveLocation location = LocateSave(fields[0]);
  ProjectFileAnswer answer{0, location.finalPath};
  auto fail = [&](const std::string& why) {
    engine.error.SetText("PBCORE_SaveXML : " + why);
    answer.result = PBCORE_ERR_XML_WRITE;
    return answer;
  };
  if (location.finalPath.empty() || location.finalPath.back() == '/') return fail("no project file name");

  // Paths arrive as Latin-1 like every text; the file system names are UTF-8.
  const std::string finalPath = projectfile::Latin1ToUtf8(location.finalPath);
  const std::string tempPath = projectfile::Latin1ToUtf8(location.tempPath);
  if (!location.folderToCreate.empty()) {
    const std::string folder = projectfile::Latin1ToUtf8(location.folderToCreate);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return fail(SystemError("cannot create folder", folder));
  }

  if (guiVersion && remember) engine.project.file.ProjectGuiVersion = *guiVersion;
  const std::string bytes = BuildProjectFileBytes(engine, gsdFolder, guiVersion);

  std::string why;
  if (!WriteReplacing(tempPath, finalPath, bytes, why)) return fail(why);
  if (remember) engine.project.file.SavedProjectCrc = Crc32(bytes);

  // The download database of every master beside the project file.
  std::string ddbFailure;
  for (int32_t i = 0; i < kMasterSlotCount; ++i) {
    if (!engine.project.Masters[static_cast<size_t>(i)].IsUsed()) continue;
    engine.project.CurrentMaster = i;
    if (online::WriteDatabaseFile(engine, i, finalPath) != 1 && ddbFailure.empty())
      ddbFailure = "download database of bus " + engine.project.Masters[static_cast<size_t>(i)].PB_Name +
                   " not written : " + engine.error.Snapshot().lastErrorText;
  }
  if (engine.frame.link.kestraIdentify != nullptr)
    engine.frame.link.kestraIdentify(2, 0, &engine.project.CurrentMasterRecord());
  if (!ddbFailure.empty()) return fail(ddbFailure);
  return answer;
}

int32_t ProjectChanged(Engine& engine) {
  CursorGuard cursor(engine);
  int32_t first = -1;
  for (int32_t i = 0; i < kMasterSlotCount && first < 0; ++i) {
    engine.project.CurrentMaster = i;
    if (engine.project.Masters[static_cast<size_t>(i)].IsUsed()) first = i;
  }
  if (first < 0) return 0;
  const ProjectFileState& file = engine.project.file;
  if (file.ProjectGuiVersion.empty()) {
    const online::ConfigChecksumResult checksum = online::ComputeConfigChecksum(engine, first);
    if (checksum.result == 1) engine.project.Masters[static_cast<size_t>(first)].UINT32ChkSum = checksum.checksum;
    return 1;
  }
  // The check compares what a save would write now with the saved file's bytes.
  const std::string bytes = BuildProjectFileBytes(engine, engine.gsd.GsdFolder, file.ProjectGuiVersion);
  return Crc32(bytes) != file.SavedProjectCrc ? 1 : 0;
}

}  // namespace pb
