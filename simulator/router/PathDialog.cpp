#include "PathDialog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "zeppathdialog.h"

namespace sim {

namespace {

// How long a caller off the GUI thread waits for the dialog to appear.
constexpr uint32_t kGuiWaitMs = 5000;

bool DialogSwitchedOff() {
  const char* off = std::getenv("TRELLAN_SIMULATOR_NO_DIALOG");
  return off != nullptr && off[0] != '\0' && std::strcmp(off, "0") != 0;
}

// Asks the loaded Qt Core itself, never loading it: a process without Qt
// keeps having none.
bool QtApplicationRunning() {
  void* core = ::dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (core == nullptr) return false;
  // QCoreApplication::self, the instance pointer.
  auto* self = static_cast<void* const*>(::dlsym(core, "_ZN16QCoreApplication4selfE"));
  const bool running = self != nullptr && *self != nullptr;
  ::dlclose(core);
  return running;
}

// The companion beside this library, loaded at its first use. It stays loaded:
// widget code is not unloaded safely while the application runs. A missing
// library is looked for again next time.
ZepPathDialog_Run_t Companion() {
  static std::mutex mutex;
  static ZepPathDialog_Run_t run = nullptr;
  std::lock_guard lock(mutex);
  if (run != nullptr) return run;
  const std::string file = OwnLibraryFolder() + "/" + ZEP_PATH_DIALOG_LIBRARY;
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  run = reinterpret_cast<ZepPathDialog_Run_t>(::dlsym(library, "ZepPathDialog_Run"));
  if (run == nullptr) ::dlclose(library);
  return run;
}

}  // namespace

DialogOutcome AskUser(const std::vector<SimPath>& paths, int32_t preselected, int32_t* chosenId) {
  if (paths.empty() || chosenId == nullptr || DialogSwitchedOff() || !QtApplicationRunning()) {
    return DialogOutcome::NotShown;
  }
  const ZepPathDialog_Run_t run = Companion();
  if (run == nullptr) return DialogOutcome::NotShown;
  std::vector<ZepDialogPath> offered;
  offered.reserve(paths.size());
  for (const SimPath& path : paths) offered.push_back(ZepDialogPath{path.id, path.type, path.name.c_str()});
  int32_t chosen = 0;
  switch (run(offered.data(), static_cast<int32_t>(offered.size()), preselected, &chosen, kGuiWaitMs)) {
    case ZEP_PATH_DIALOG_OK:
      *chosenId = chosen;
      return DialogOutcome::Chosen;
    case ZEP_PATH_DIALOG_CANCELLED:
      return DialogOutcome::Cancelled;
    case ZEP_PATH_DIALOG_GUI_BUSY:
      return DialogOutcome::GuiBusy;
    default:
      return DialogOutcome::NotShown;
  }
}

}  // namespace sim
