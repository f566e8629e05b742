// Stand-in for the module maker's driver: every driver function on a
// simulated master module in this process. Requests are handled when they are
// sent; their answers wait in the path's queue for the receive.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimMail.h"
#include "StandIn.h"
#include "zepmaker.h"

#define ZEPQVS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// An answer the module has already given, held back until `due`. The steady clock keeps the delay
// right when the system time is changed.
struct PendingAnswer {
  Clock::time_point due;
  QvsMailbox mail;
};

// One open path. The identifier, name and module are set in Open before the path is registered and
// stay as they are; `mutex` guards `answers`, and `arrived` tells waiting receivers that the queue
// has grown.
struct DriverPath {
  int32_t id = 0;
  std::string name;
  std::shared_ptr<sim::SimModule> module;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<PendingAnswer> answers;
};

// Owns the open paths. The key is the address of the DriverPath itself, which is also the handle
// the caller gets.
struct Driver {
  std::mutex mutex;
  std::map<void*, std::unique_ptr<DriverPath>> live;
};

Driver& State() {
  static Driver driver;
  return driver;
}

sim::StandIn& Sim() {
  return sim::TheStandIn();
}

// The handle serves only as a key and is not dereferenced, so a null or unknown one gives nullptr.
// Callers pass that result to Enter before they act on it: an injected status therefore wins over
// TP_ERR_NOTOPEN.
DriverPath* Live(ZepDriverPath handle) {
  Driver& driver = State();
  std::lock_guard lock(driver.mutex);
  auto found = driver.live.find(handle);
  return found != driver.live.end() ? found->second.get() : nullptr;
}

// Counts the call and hands out an injected status, if one is due.
std::optional<uint32_t> Enter(const char* function, const DriverPath* path) {
  // Counting comes first, so a call that ends with an injected status is counted too.
  Sim().calls.Count(function);
  return Sim().faults->TakeStatus(function, path != nullptr ? path->id : 0);
}

// Opens the module behind a configured path and registers the path under a new handle. When the
// module cannot be opened, nothing is registered and the handle keeps the null its callers wrote.
uint32_t Open(const sim::SimPath& config, ZepDriverPath* handle) {
  std::string error;
  auto module = Sim().modules.Open(config, &error);
  if (!module) return TP_ERR_CONFIG;
  auto path = std::make_unique<DriverPath>();
  path->id = config.id;
  path->name = config.name;
  path->module = std::move(module);
  Driver& driver = State();
  std::lock_guard lock(driver.mutex);
  *handle = path.get();
  // std::move is only a cast here. The pointer changes owner inside emplace, after path.get() has
  // been evaluated, so the key is valid in whatever order the arguments are evaluated.
  driver.live.emplace(path.get(), std::move(path));
  return 0;
}

// The driver's memory calls: one area, a range inside it.
uint32_t AreaAccess(const char* function, ZepDriverPath handle, sim::Area area, uint16_t offset, void* buffer,
                    uint16_t length, bool write) {
  DriverPath* path = Live(handle);
  if (auto status = Enter(function, path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (buffer == nullptr) return QVS_STATUS_REFUSED;
  // The copy runs inside WithState, straight between the caller's buffer and the module's memory.
  // `buffer` must hold `length` bytes, which cannot be checked here.
  const bool inside = path->module->WithState([&](sim::ModuleState& state) {
    return write ? state.memory.Write(area, offset, static_cast<const uint8_t*>(buffer), length)
                 : state.memory.Read(area, offset, static_cast<uint8_t*>(buffer), length);
  });
  return inside ? 0 : QVS_STATUS_REFUSED;
}

// Like AreaAccess, but the offset counts through the module's memory as a whole instead of within
// one area. `verify` matters for writes only, as a read returns before it is looked at.
uint32_t FlatAccess(const char* function, ZepDriverPath handle, uint16_t offset, void* buffer, uint16_t length,
                    bool write, bool verify) {
  DriverPath* path = Live(handle);
  if (auto status = Enter(function, path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (buffer == nullptr) return QVS_STATUS_REFUSED;
  return path->module->WithState([&](sim::ModuleState& state) -> uint32_t {
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (!write) return state.memory.ReadFlat(offset, bytes, length) ? 0 : QVS_STATUS_REFUSED;
    if (!state.memory.WriteFlat(offset, bytes, length)) return QVS_STATUS_REFUSED;
    if (verify) {
      // Reads the same range back within the same WithState call and compares it with what was
      // asked for. On a difference the caller gets TP_ERR_VERIFY, but the bytes stay written.
      std::vector<uint8_t> back(length);
      state.memory.ReadFlat(offset, back.data(), length);
      if (!std::equal(back.begin(), back.end(), bytes)) return TP_ERR_VERIFY;
    }
    return 0;
  });
}

}  // namespace

ZEPQVS_EXPORT uint32_t QVS_SelectPath(int32_t pathId, ZepDriverPath* handle) {
  if (auto status = Enter("QVS_SelectPath", nullptr)) return *status;
  if (handle == nullptr) return QVS_STATUS_REFUSED;
  *handle = nullptr;
  const sim::SimPathTable table = sim::LoadPathTable();
  const sim::SimPath* config = table.Find(pathId);
  // A path of another type is answered like an unknown identifier, since only driver paths can be
  // opened here.
  if (config == nullptr || config->type != TP_PATH_DRIVER) return TP_ERR_INVALIDPATHID;
  // `config` points into `table`, which lives until Open has returned; Open copies the identifier
  // and name it keeps.
  return Open(*config, handle);
}

// Chooses without asking anyone: the table's selected path if it is a driver path, otherwise the
// first driver path in the table. With 3 (serial) selected and the paths 3 serial, 5 driver, 7
// driver, the choice is 5.
ZEPQVS_EXPORT uint32_t QVS_UserSelectPath(int32_t* pathId, ZepDriverPath* handle) {
  if (auto status = Enter("QVS_UserSelectPath", nullptr)) return *status;
  if (pathId == nullptr || handle == nullptr) return QVS_STATUS_REFUSED;
  *handle = nullptr;
  const sim::SimPathTable table = sim::LoadPathTable();
  const sim::SimPath* chosen = table.Find(table.selected);
  if (chosen == nullptr || chosen->type != TP_PATH_DRIVER) {
    chosen = nullptr;
    for (const sim::SimPath& path : table.paths) {
      if (path.type == TP_PATH_DRIVER) {
        chosen = &path;
        break;
      }
    }
  }
  if (chosen == nullptr) return TP_ERR_CONFIG;
  *pathId = chosen->id;
  // The identifier is already written, so it names the choice even when Open fails; the handle is
  // then null.
  return Open(*chosen, handle);
}

// An injected status returns before the erase, so the path stays open and the handle remains
// usable.
ZEPQVS_EXPORT uint32_t QVS_DestroyPath(ZepDriverPath handle) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_DestroyPath", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  Driver& driver = State();
  std::lock_guard lock(driver.mutex);
  // Frees the path together with the answers nobody fetched. The module is shared and lives on
  // while someone else holds it.
  driver.live.erase(handle);
  return 0;
}

ZEPQVS_EXPORT uint32_t QVS_SendMail(ZepDriverPath handle, const QvsMailbox* mail, uint16_t timeoutMs) {
  (void)timeoutMs;
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_SendMail", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (mail == nullptr) return QVS_STATUS_REFUSED;
  // The module handles the request right here in the sender's thread, which is why the timeout has
  // no use. It may give no answer at all; the call still succeeds and the receiver runs into its
  // timeout.
  std::vector<QvsMailbox> answers = path->module->Handle(*mail);
  Clock::time_point due = Clock::now();
  // One delay covers all answers to this request: a value of 200 makes each of them due 200 ms
  // from now. The sender itself is not held up.
  if (auto late = Sim().faults->Take(SIM_FAULT_DELAY, path->id)) due += std::chrono::milliseconds(*late);
  {
    std::lock_guard lock(path->mutex);
    for (const QvsMailbox& answer : answers) path->answers.push_back(PendingAnswer{due, answer});
  }
  // Notified after the lock is released, so that a woken receiver does not run straight into it.
  path->arrived.notify_all();
  return 0;
}

ZEPQVS_EXPORT uint32_t QVS_ReceiveMail(ZepDriverPath handle, QvsMailbox* mail, uint16_t timeoutMs) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_ReceiveMail", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (mail == nullptr) return QVS_STATUS_REFUSED;
  // Fixed once before the loop, so that waking early does not lengthen the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(path->mutex);
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Only the front answer is looked at, which keeps the order of sending: an answer that is
    // ready waits behind a delayed one. The test comes before the deadline, so a timeout of 0
    // still fetches an answer that is due.
    if (!path->answers.empty() && path->answers.front().due <= now) break;
    if (now >= deadline) return QVS_STATUS_TIMEOUT;
    // Sleeps until the front answer is due or the deadline passes, whichever is earlier. With a
    // timeout of 100 ms and an answer due in 250 ms it wakes at 100 and reports the timeout; the
    // answer stays queued for a later call.
    const Clock::time_point wake = path->answers.empty() ? deadline : std::min(deadline, path->answers.front().due);
    path->arrived.wait_until(lock, wake);
  }
  *mail = path->answers.front().mail;
  path->answers.pop_front();
  return 0;
}

ZEPQVS_EXPORT uint32_t QVS_PathName(ZepDriverPath handle, char* text, uint32_t capacity) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_PathName", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (text == nullptr || capacity == 0) return QVS_STATUS_REFUSED;
  // A name that is too long is cut without an error, leaving room for the terminator: "Master"
  // with a capacity of 5 becomes "Mast". The capacity was checked above, as 0 would wrap around in
  // the subtraction.
  const size_t count = std::min<size_t>(path->name.size(), capacity - 1);
  std::memcpy(text, path->name.data(), count);
  text[count] = '\0';
  return 0;
}

// The block is both request and reply: the command is read from its first four bytes and the
// answer overwrites them. An unsupported or refused command still returns 0, so the caller has to
// look into the block.
ZEPQVS_EXPORT uint32_t QVS_ProviderSpecificCommand(ZepDriverPath handle, QvsProviderCommand* block) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_ProviderSpecificCommand", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (block == nullptr) return QVS_STATUS_REFUSED;
  uint32_t command = 0;
  // Copied rather than cast, because a byte array need not be aligned for a 32-bit value.
  std::memcpy(&command, block->bytes, sizeof command);
  uint32_t answer = TP_ANSWER_NOT_SUPPORTED;
  if (command == TP_COMMAND_LED && block->bytes[4] == TP_LED_SUBCOMMAND) {
    answer = path->module->SetLed(block->bytes[5], block->bytes[6]) == sim::LedAnswer::Done ? TP_ANSWER_OK
                                                                                            : TP_ANSWER_REFUSED;
  }
  // A forced answer replaces only the reply; the LED command before it has already taken effect.
  if (auto forced = Sim().faults->Take(SIM_FAULT_PROVIDER_ANSWER, path->id)) answer = *forced;
  std::memcpy(block->bytes, &answer, sizeof answer);
  return 0;
}

ZEPQVS_EXPORT uint32_t QVS_SetApplicationLed(ZepDriverPath handle, uint32_t led, uint8_t state) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_SetApplicationLed", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  // Here a refusal is the return value, unlike the provider command, which puts it in the block.
  return path->module->SetLed(led, state) == sim::LedAnswer::Done ? 0 : QVS_STATUS_REFUSED;
}

// The module's identification: the control area from its start.
ZEPQVS_EXPORT uint32_t QVS_ModuleInfo(ZepDriverPath handle, void* buffer, uint16_t length) {
  // A longer request is shortened to the area and still succeeds. The caller is not told how many
  // bytes were filled.
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(length, sim::kControlAreaSize));
  return AreaAccess("QVS_ModuleInfo", handle, sim::Area::Control, 0, buffer, count, false);
}

// The module's state: the fieldbus area from the list of stations with
// diagnosis (16 bytes), followed by the operation mode byte.
ZEPQVS_EXPORT uint32_t QVS_ModuleStatus(ZepDriverPath handle, void* buffer, uint16_t length) {
  // The limit is what remains of the area after the start offset, not its whole size.
  const uint16_t count =
      static_cast<uint16_t>(std::min<size_t>(length, sim::kFieldbusAreaSize - sim::kFieldbusDiagnosisList));
  return AreaAccess("QVS_ModuleStatus", handle, sim::Area::Fieldbus, sim::kFieldbusDiagnosisList, buffer, count, false);
}

ZEPQVS_EXPORT uint32_t QVS_ParallelRead(ZepDriverPath handle, uint16_t offset, void* buffer, uint16_t length) {
  return FlatAccess("QVS_ParallelRead", handle, offset, buffer, length, false, false);
}
ZEPQVS_EXPORT uint32_t QVS_ParallelWrite(ZepDriverPath handle, uint16_t offset, void* buffer, uint16_t length) {
  return FlatAccess("QVS_ParallelWrite", handle, offset, buffer, length, true, false);
}
ZEPQVS_EXPORT uint32_t QVS_ParallelVerifyRead(ZepDriverPath handle, uint16_t offset, void* buffer, uint16_t length,
                                              uint16_t) {
  // Does the same as the plain read: FlatAccess compares only after writing.
  return FlatAccess("QVS_ParallelVerifyRead", handle, offset, buffer, length, false, false);
}
ZEPQVS_EXPORT uint32_t QVS_ParallelVerifyWrite(ZepDriverPath handle, uint16_t offset, void* buffer, uint16_t length,
                                               uint16_t) {
  return FlatAccess("QVS_ParallelVerifyWrite", handle, offset, buffer, length, true, true);
}

// The area calls from here on pass offset and length through unshortened, so a range the memory
// rejects is refused. Their last parameter is ignored, as each access completes at once.
ZEPQVS_EXPORT uint32_t QVS_ReadControlArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_ReadControlArea", h, sim::Area::Control, offset, buffer, length, false);
}
ZEPQVS_EXPORT uint32_t QVS_ReadFieldbusArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_ReadFieldbusArea", h, sim::Area::Fieldbus, offset, buffer, length, false);
}
ZEPQVS_EXPORT uint32_t QVS_ReadInArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_ReadInArea", h, sim::Area::Input, offset, buffer, length, false);
}
ZEPQVS_EXPORT uint32_t QVS_ReadOutArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_ReadOutArea", h, sim::Area::Output, offset, buffer, length, false);
}
ZEPQVS_EXPORT uint32_t QVS_WriteControlArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_WriteControlArea", h, sim::Area::Control, offset, buffer, length, true);
}
ZEPQVS_EXPORT uint32_t QVS_WriteFieldbusArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length,
                                             uint16_t) {
  return AreaAccess("QVS_WriteFieldbusArea", h, sim::Area::Fieldbus, offset, buffer, length, true);
}
ZEPQVS_EXPORT uint32_t QVS_WriteInArea(ZepDriverPath h, uint16_t offset, void* buffer, uint16_t length, uint16_t) {
  return AreaAccess("QVS_WriteInArea", h, sim::Area::Input, offset, buffer, length, true);
}

namespace {

// Sets or clears the mark that an area is requested. It is a flag and not a count: after two
// requests one release clears it. The memory calls above do not consult it.
uint32_t AreaFlag(const char* function, ZepDriverPath handle, uint8_t area, bool request) {
  DriverPath* path = Live(handle);
  if (auto status = Enter(function, path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  // The area number is used as an index below, so anything above Output is turned away first.
  if (area > static_cast<uint8_t>(sim::Area::Output)) return QVS_STATUS_REFUSED;
  path->module->WithState([&](sim::ModuleState& state) { state.areaRequested[area] = request; });
  return 0;
}

}  // namespace

ZEPQVS_EXPORT uint32_t QVS_RequestArea(ZepDriverPath handle, uint8_t area, uint16_t) {
  return AreaFlag("QVS_RequestArea", handle, area, true);
}
ZEPQVS_EXPORT uint32_t QVS_ReleaseArea(ZepDriverPath handle, uint8_t area, uint16_t) {
  return AreaFlag("QVS_ReleaseArea", handle, area, false);
}

ZEPQVS_EXPORT uint32_t QVS_Reset(ZepDriverPath handle, uint8_t mode, uint16_t) {
  (void)mode;
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_Reset", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  path->module->Reset();
  std::lock_guard lock(path->mutex);
  // Cleared after the module's reset, so that answers from before it are not taken for answers to
  // later requests. A receiver already waiting is not woken and waits on for a new answer or its
  // deadline.
  path->answers.clear();
  return 0;
}

// A test build leaves this one out to show a driver that lacks a function.
#ifndef ZEPQVS_INCOMPLETE
ZEPQVS_EXPORT uint32_t QVS_SetDpramSize(ZepDriverPath handle, uint16_t size) {
  DriverPath* path = Live(handle);
  if (auto status = Enter("QVS_SetDpramSize", path)) return *status;
  if (path == nullptr) return TP_ERR_NOTOPEN;
  if (size == 0) return QVS_STATUS_REFUSED;
  // Only the number is recorded here; the memory is not touched.
  path->module->WithState([size](sim::ModuleState& state) { state.dpramSize = size; });
  return 0;
}
#endif
