/*
 * Keeps the library's modules, faults and call counts behind one object made at the first call of
 * TheStandIn. The registry hands its fault plan to each module it makes, and the registry and the
 * counter each guard their map with their own mutex.
 */
#include "StandIn.h"

namespace sim {

ModuleRegistry::ModuleRegistry(std::string libraryFolder, std::shared_ptr<FaultPlan> faults)
    : libraryFolder_(std::move(libraryFolder)), faults_(std::move(faults)) {}

std::shared_ptr<SimModule> ModuleRegistry::Open(const SimPath& path, std::string* error) {
  std::lock_guard lock(mutex_);
  auto found = modules_.find(path.id);
  // A module that exists is returned as it is; the bus file and serial number of this call then
  // play no part.
  if (found != modules_.end()) return found->second;
  const std::string file = path.busFile.empty() ? DefaultBusFile(libraryFolder_) : path.busFile;
  auto bus = LoadBus(file, error);
  if (!bus) return nullptr;
  // Must precede the construction below, which copies the bus description.
  if (path.serialNumber) bus->module.serialNumber = *path.serialNumber;
  auto module = std::make_shared<SimModule>(path.id, *bus, faults_);
  modules_[path.id] = module;
  return module;
}

std::shared_ptr<SimModule> ModuleRegistry::Find(int32_t pathId) {
  std::lock_guard lock(mutex_);
  auto found = modules_.find(pathId);
  return found == modules_.end() ? nullptr : found->second;
}

void ModuleRegistry::Clear() {
  std::lock_guard lock(mutex_);
  modules_.clear();
}

void CallCounter::Count(const char* function) {
  std::lock_guard lock(mutex_);
  ++counts_[function];
}

int32_t CallCounter::Get(const std::string& function) {
  std::lock_guard lock(mutex_);
  auto found = counts_.find(function);
  return found == counts_.end() ? 0 : found->second;
}

void CallCounter::Clear() {
  std::lock_guard lock(mutex_);
  counts_.clear();
}

StandIn::StandIn(const std::string& libraryFolder)
    : faults(std::make_shared<FaultPlan>()), modules(libraryFolder, faults) {}

StandIn& TheStandIn() {
  static StandIn standIn(OwnLibraryFolder());
  return standIn;
}

}  // namespace sim
