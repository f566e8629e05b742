#include "state/Setup.h"

#include <dlfcn.h>

#include "core/Fields.h"
#include "core/Version.h"
#include "gsd/GsdSetup.h"
#include "online/Download.h"
#include "online/HostLink.h"
#include "online/Link.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace pb {

void LinkBinding::Unload() {
  if (library != nullptr) ::dlclose(library);
  *this = LinkBinding{};
}

namespace {

constexpr const char* kLibraryNotDefined = "PBCORE_Setup : Library not defined !";

// The link library is a bare file name in the engine's own folder; anything
// that could name another place is refused as not found.
bool IsBareLibraryName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

template <class T>
T Bind(void* library, const char* name) {
  return reinterpret_cast<T>(::dlsym(library, name));
}

}  // namespace

SetupResult Setup(const std::string& setupText) {
  Engine& engine = GetEngine();
  SetupResult result;

  const size_t question = setupText.find('?');
  const std::string libraryName = question == std::string::npos ? std::string() : setupText.substr(0, question);
  if (libraryName.empty()) {
    // A library never ends its host: the caller hears about it as -29.
    engine.error.SetText(kLibraryNotDefined);
    result.code = PBCORE_ERR_LIBRARY_NOT_FOUND;
    result.answer = setupText;
    return result;
  }
  const std::string rest = setupText.substr(question + 1);
  result.answer = rest;

  void* library = nullptr;
  // The loader's own words say which file was missing (the library or one it
  // needs) or what else was wrong with it.
  std::string reason;
  if (IsBareLibraryName(libraryName)) {
    const std::string path = EngineFolder() + "/" + libraryName;
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      if (error != nullptr) reason = error;
    }
  }
  if (library == nullptr) {
    engine.error.SetText("Library or nested Library not found : " + libraryName +
                         (reason.empty() ? std::string() : " : " + reason));
    result.code = PBCORE_ERR_LIBRARY_NOT_FOUND;
    return result;
  }

  engine.frame.link.Unload();
  LinkBinding& link = engine.frame.link;
  link.library = library;
  link.kestraIdentify = Bind<Kestra_Identify_t>(library, "Kestra_Identify");
  link.sendMail = Bind<QVS_SendMail_t>(library, "QVS_SendMail");
  link.receiveMail = Bind<QVS_ReceiveMail_t>(library, "QVS_ReceiveMail");
  link.destroyPath = Bind<QVS_DestroyPath_t>(library, "QVS_DestroyPath");
  link.userSelectPath = Bind<QVS_UserSelectPath_t>(library, "QVS_UserSelectPath");
  link.selectPath = Bind<QVS_SelectPath_t>(library, "QVS_SelectPath");
  link.pathName = Bind<QVS_PathName_t>(library, "QVS_PathName");
  if (!link.Complete()) {
    std::string missing;
    const std::pair<const char*, bool> functions[] = {
        {"QVS_SendMail", link.sendMail != nullptr},       {"QVS_ReceiveMail", link.receiveMail != nullptr},
        {"QVS_DestroyPath", link.destroyPath != nullptr}, {"QVS_UserSelectPath", link.userSelectPath != nullptr},
        {"QVS_SelectPath", link.selectPath != nullptr},   {"QVS_PathName", link.pathName != nullptr}};
    for (const auto& [name, bound] : functions)
      if (!bound) missing += (missing.empty() ? "" : ", ") + std::string(name);
    engine.error.SetText("Function missing in library " + libraryName + " : " + missing);
    result.code = PBCORE_ERR_LIBRARY_FUNCTION;
    return result;
  }

  FrameState& frame = engine.frame;
  if (rest.find('@') == std::string::npos) {
    frame.workingFolder = rest;
    frame.setupPathId = 0;
    frame.hostWindow = 0;
    frame.hostMode = 0;
  } else {
    const auto fields = SplitFieldsKeepEmpty(rest, "@");
    auto field = [&](size_t i) -> std::string { return i < fields.size() ? fields[i] : std::string(); };
    frame.workingFolder = field(0);
    frame.setupPathId = ParseIntPrefix(field(1));
    frame.hostWindow = ParseIntPrefix(field(2));
    frame.hostMode = frame.hostWindow != 0 ? ParseIntPrefix(field(3)) : 0;
  }

  if (link.kestraIdentify != nullptr) {
    std::string folder = frame.workingFolder;
    link.kestraIdentify(3, 0, folder.data());
  }

  ResetGsdForSetup(engine);
  online::InstallCommLogWriter(engine);
  online::InstallEngineLogWriter(engine);

  frame.engineVersionText = BuildEngineVersionText();
  frame.setupDone = true;
  result.code = 0;
  result.answer = frame.engineVersionText;
  return result;
}

void Exit() {
  Engine& engine = GetEngine();
  // A monitor thread still running would call into the library we are about
  // to unload.
  online::StopMonitorThread(engine);
  online::StopHostLink(engine);
  // So would a download still under way: it ends on its own, and the exit
  // waits for it.
  online::JoinDownloadThread(engine);
  // A path still open is given back while the library that made it is there.
  if (engine.online.openPath.load() != nullptr) online::ClosePath(engine);
  engine.frame.link.Unload();
  engine.frame.workingFolder.clear();
  engine.gsd.exited = true;
}

}  // namespace pb
