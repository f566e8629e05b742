// Stand-in for the module maker's transport-provider router: the table of
// configured paths, the user's choice (through the router's own dialog when a
// Qt application runs, else without one), and serial lines whose far end is a
// simulated master module.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "PathDialog.h"
#include "SerialLine.h"
#include "StandIn.h"
#include "zepmaker.h"

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// when the library is built with hidden symbols.
#define TP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One path given out, owned by Router::live; its address is the caller's handle. reportedType can
// differ from path.type when a fault forces it, and the checks in TP_SerialOpen go by path.type.
struct RouterPath {
  sim::SimPath path;
  uint32_t reportedType = 0;
  std::shared_ptr<sim::SimModule> module;  // serial paths
  std::unique_ptr<sim::SerialLine> line;
};

// The mutex guards both containers. openLines holds path identifiers rather than handles, because
// several handles may name the same path while only one of them may have its line open.
struct Router {
  std::mutex mutex;
  std::map<void*, std::unique_ptr<RouterPath>> live;
  std::set<int32_t> openLines;
};

Router& State() {
  static Router router;
  return router;
}

sim::StandIn& Sim() {
  return sim::TheStandIn();
}

// A handle the router gave out and that is still alive; null otherwise.
RouterPath* Live(TpHandle handle) {
  Router& router = State();
  std::lock_guard lock(router.mutex);
  // The handle is only compared as a key and not dereferenced, so a null or outdated one simply is
  // not found. The pointer returned is good until TP_DestroyPath erases its entry.
  auto found = router.live.find(handle);
  return found != router.live.end() ? found->second.get() : nullptr;
}

// Counts the call first, so calls that are made to fail are counted too. When a status comes back,
// the exported function returns it at once, before checking arguments or writing outputs.
std::optional<uint32_t> Enter(const char* function, int32_t pathId) {
  Sim().calls.Count(function);
  return Sim().faults->TakeStatus(function, pathId);
}

uint32_t OpenProviderPath(const sim::SimPath& config, uint32_t* type, TpHandle* handle) {
  auto path = std::make_unique<RouterPath>();
  path->path = config;
  path->reportedType = config.type;
  // Only a serial path needs a module here. When its bus file cannot be loaded, the function
  // leaves before anything enters the live table, and the handle stays null as the callers set it.
  if (config.type == TP_PATH_SERIAL) {
    std::string error;
    path->module = Sim().modules.Open(config, &error);
    if (!path->module) return TP_ERR_CONFIG;
  }
  if (auto forced = Sim().faults->Take(SIM_FAULT_PATH_TYPE, config.id)) path->reportedType = *forced;
  *type = path->reportedType;
  Router& router = State();
  std::lock_guard lock(router.mutex);
  *handle = path.get();
  // std::move is only a cast here and ownership passes inside emplace, so path.get() still yields
  // the key.
  router.live.emplace(path.get(), std::move(path));
  return 0;
}

void CloseLine(RouterPath& path) {
  if (!path.line) return;
  // Destroying the line joins its thread, and the identifier is freed only afterwards, so the path
  // cannot be opened again while the old thread still runs. The router's lock is not held during
  // the join, so other handles are not kept waiting.
  path.line.reset();
  Router& router = State();
  std::lock_guard lock(router.mutex);
  router.openLines.erase(path.path.id);
}

}  // namespace

TP_EXPORT uint32_t TP_SelectPath(uint32_t* type, int32_t pathId, TpHandle* handle) {
  if (auto status = Enter("TP_SelectPath", pathId)) return *status;
  if (type == nullptr || handle == nullptr) return TP_ERR_OTHER;
  *handle = nullptr;
  const sim::SimPathTable table = sim::LoadPathTable();
  // Points into the local table, which lives until this function returns; OpenProviderPath makes
  // its own copy.
  const sim::SimPath* config = table.Find(pathId);
  if (config == nullptr) return TP_ERR_INVALIDPATHID;
  return OpenProviderPath(*config, type, handle);
}

TP_EXPORT uint32_t TP_UserSelectPath(uint32_t* type, int32_t* pathId, TpHandle* handle) {
  // No path is known yet, so the call goes to the fault plan with identifier 0.
  if (auto status = Enter("TP_UserSelectPath", 0)) return *status;
  if (type == nullptr || pathId == nullptr || handle == nullptr) return TP_ERR_OTHER;
  *handle = nullptr;
  const sim::SimPathTable table = sim::LoadPathTable();
  // On entry *type is a filter, on success it holds the type of the path opened. Asking for serial
  // offers only serial paths; a value that is neither serial nor driver offers them all.
  const uint32_t wanted = *type;
  auto fits = [wanted](const sim::SimPath& path) {
    return (wanted != TP_PATH_SERIAL && wanted != TP_PATH_DRIVER) || path.type == wanted;
  };
  std::vector<sim::SimPath> offered;
  std::copy_if(table.paths.begin(), table.paths.end(), std::back_inserter(offered), fits);
  if (offered.empty()) return TP_ERR_CONFIG;
  auto find = [&offered](int32_t id) -> const sim::SimPath* {
    auto found = std::find_if(offered.begin(), offered.end(), [id](const sim::SimPath& p) { return p.id == id; });
    return found == offered.end() ? nullptr : &*found;
  };
  // Without a dialog: the path chosen in the configuration, else the first that fits.
  const sim::SimPath* chosen = find(table.selected);
  // The configured choice may have been filtered out: if it is a driver path and the caller wants
  // serial, find gives null and the first serial path is taken.
  if (chosen == nullptr) chosen = &offered.front();
  // The dialog opens on the caller's path when it names one, else on that choice.
  const int32_t preselected = find(*pathId) != nullptr ? *pathId : chosen->id;
  int32_t picked = 0;
  switch (sim::AskUser(offered, preselected, &picked)) {
    case sim::DialogOutcome::Chosen:
      // Looked up among the offered paths only, so an identifier that was not offered ends in
      // TP_ERR_OTHER.
      chosen = find(picked);
      if (chosen == nullptr) return TP_ERR_OTHER;
      break;
    case sim::DialogOutcome::Cancelled:
      return TP_ERR_ABORTED;  // the caller's identifier stays as it was
    case sim::DialogOutcome::GuiBusy:
      return TP_ERR_WINFAIL;
    // Keeps the choice made above, so a process without a dialog still gets a path.
    case sim::DialogOutcome::NotShown:
      break;
  }
  *pathId = chosen->id;
  return OpenProviderPath(*chosen, type, handle);
}

TP_EXPORT uint32_t TP_DestroyPath(TpHandle handle) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_DestroyPath", path ? path->path.id : 0)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  // Must come before the lock below: CloseLine takes the same mutex, which is not recursive, and
  // would deadlock.
  CloseLine(*path);
  Router& router = State();
  std::lock_guard lock(router.mutex);
  router.live.erase(handle);
  return 0;
}

TP_EXPORT uint32_t TP_PathName(TpHandle handle, char* text, uint32_t capacity) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_PathName", path ? path->path.id : 0)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (text == nullptr || capacity == 0) return TP_ERR_MEMSIZE;
  // Keeps room for the terminator: with capacity 5, a name of 9 characters is cut to 4. Capacity 0
  // was refused above, so the subtraction cannot wrap.
  const size_t count = std::min<size_t>(path->path.name.size(), capacity - 1);
  std::memcpy(text, path->path.name.data(), count);
  text[count] = '\0';
  return 0;
}

TP_EXPORT uint32_t TP_ProviderSpecificCommand(TpHandle handle, QvsProviderCommand* block) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_ProviderSpecificCommand", path ? path->path.id : 0)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (block == nullptr) return TP_ERR_OTHER;
  uint32_t command = 0;
  // The block's first four bytes carry the command in and the answer out. For the LED command,
  // byte 4 is the subcommand, byte 5 the LED and byte 6 its state. The function returns 0 even
  // when the answer is a refusal, so callers must read the block.
  std::memcpy(&command, block->bytes, sizeof command);
  uint32_t answer = TP_ANSWER_NOT_SUPPORTED;
  if (command == TP_COMMAND_LED && block->bytes[4] == TP_LED_SUBCOMMAND && path->module) {
    answer = path->module->SetLed(block->bytes[5], block->bytes[6]) == sim::LedAnswer::Done ? TP_ANSWER_OK
                                                                                            : TP_ANSWER_REFUSED;
  }
  // Taken after the command has run, so a forced answer does not undo an LED change.
  if (auto forced = Sim().faults->Take(SIM_FAULT_PROVIDER_ANSWER, path->path.id)) answer = *forced;
  std::memcpy(block->bytes, &answer, sizeof answer);
  return 0;
}

TP_EXPORT uint32_t TP_SerialOpen(TpHandle handle, uint32_t baud, uint32_t dataBits, uint32_t parity,
                                 uint32_t stopBits) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialOpen", path ? path->path.id : 0)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  // The module's line runs at one setting only.
  if (path->path.type != TP_PATH_SERIAL || !path->module || baud != TP_SERIAL_BAUD || dataBits != TP_SERIAL_DATA_BITS ||
      parity != 0 || stopBits != 0) {
    return TP_ERR_CONFIG;
  }
  {
    Router& router = State();
    std::lock_guard lock(router.mutex);
    // Tests and reserves in one step under the lock. The first test catches a second open on this
    // handle, the failed insert one through another handle of the same path.
    if (path->line || !router.openLines.insert(path->path.id).second) return TP_ERR_OPEN;
  }
  path->line = std::make_unique<sim::SerialLine>(path->module, path->path.id);
  return 0;
}

TP_EXPORT uint32_t TP_SerialClose(TpHandle handle) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialClose", path ? path->path.id : 0)) return *status;
  if (path == nullptr || !path->line) return TP_ERR_NOTOPEN;
  CloseLine(*path);
  return 0;
}

TP_EXPORT uint32_t TP_SerialWrite(TpHandle handle, const uint8_t* bytes, uint16_t* count, uint32_t waitMs) {
  (void)waitMs;
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialWrite", path ? path->path.id : 0)) return *status;
  if (path == nullptr || !path->line) return TP_ERR_NOTOPEN;
  if (bytes == nullptr || count == nullptr) return TP_ERR_OTHER;
  // Only queues the bytes, so there is nothing to wait for, and *count stays as it was because all
  // of them are taken.
  path->line->Write(bytes, *count);
  return 0;
}

// On entry *count is the room in the buffer, on return the number of bytes read, which is never
// more, so the cast loses nothing. A wait that runs out gives status 0 with a count of 0.
TP_EXPORT uint32_t TP_SerialRead(TpHandle handle, uint8_t* buffer, uint16_t* count, uint32_t waitMs) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialRead", path ? path->path.id : 0)) return *status;
  if (path == nullptr || !path->line) return TP_ERR_NOTOPEN;
  if (buffer == nullptr || count == nullptr) return TP_ERR_OTHER;
  *count = static_cast<uint16_t>(path->line->Read(buffer, *count, waitMs));
  return 0;
}

// Reports at most 65535, the most the 16-bit count can hold: 70000 waiting bytes are given as
// 65535.
TP_EXPORT uint32_t TP_SerialGetInAmount(TpHandle handle, uint16_t* count) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialGetInAmount", path ? path->path.id : 0)) return *status;
  if (path == nullptr || !path->line) return TP_ERR_NOTOPEN;
  if (count == nullptr) return TP_ERR_OTHER;
  *count = static_cast<uint16_t>(std::min<size_t>(path->line->InAmount(), 0xFFFF));
  return 0;
}

// A test build leaves this one out to show a router that lacks a function.
#ifndef ZEPTPRTR_INCOMPLETE
TP_EXPORT uint32_t TP_SerialGetOutAmount(TpHandle handle, uint16_t* count) {
  RouterPath* path = Live(handle);
  if (auto status = Enter("TP_SerialGetOutAmount", path ? path->path.id : 0)) return *status;
  if (path == nullptr || !path->line) return TP_ERR_NOTOPEN;
  if (count == nullptr) return TP_ERR_OTHER;
  *count = 0;  // the simulated line sends at once
  return 0;
}
#endif

// The router's own parallel access is not offered: the module driver serves
// parallel paths.
TP_EXPORT uint32_t TP_ParallelOpen(TpHandle) {
  // Called for the count; the answer is TP_ERR_NULLFUNCTION in any case.
  Enter("TP_ParallelOpen", 0);
  return TP_ERR_NULLFUNCTION;
}
TP_EXPORT uint32_t TP_ParallelClose(TpHandle) {
  Enter("TP_ParallelClose", 0);
  return TP_ERR_NULLFUNCTION;
}
// Buffer and count are left untouched, so a caller has only the status to go by.
TP_EXPORT uint32_t TP_ParallelRead(TpHandle, uint16_t, void*, uint16_t*) {
  Enter("TP_ParallelRead", 0);
  return TP_ERR_NULLFUNCTION;
}
TP_EXPORT uint32_t TP_ParallelWrite(TpHandle, uint16_t, void*, uint16_t*) {
  Enter("TP_ParallelWrite", 0);
  return TP_ERR_NULLFUNCTION;
}
TP_EXPORT uint32_t TP_ParallelVerifyRead(TpHandle, uint16_t, void*, uint16_t*) {
  Enter("TP_ParallelVerifyRead", 0);
  return TP_ERR_NULLFUNCTION;
}
TP_EXPORT uint32_t TP_ParallelVerifyWrite(TpHandle, uint16_t, void*, uint16_t*) {
  Enter("TP_ParallelVerifyWrite", 0);
  return TP_ERR_NULLFUNCTION;
}
