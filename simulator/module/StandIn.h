#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Faults.h"
#include "SimConfig.h"
#include "SimModule.h"

namespace sim {

// The simulated modules of one stand-in library, one per path identifier.
// A module lives from the first opening of its path to the end of the process
// (or a reset), so that what was written into it survives closing the path.
class ModuleRegistry {
 public:
  ModuleRegistry(std::string libraryFolder, std::shared_ptr<FaultPlan> faults);

  // The module behind the path, made at first use. Null, with the reason in
  // `error`, when its bus file cannot be read.
  std::shared_ptr<SimModule> Open(const SimPath& path, std::string* error);
  std::shared_ptr<SimModule> Find(int32_t pathId);
  void Clear();

 private:
  const std::string libraryFolder_;
  std::shared_ptr<FaultPlan> faults_;
  std::mutex mutex_;
  std::map<int32_t, std::shared_ptr<SimModule>> modules_;
};

// How often each maker function was called.
class CallCounter {
 public:
  void Count(const char* function);
  int32_t Get(const std::string& function);
  void Clear();

 private:
  std::mutex mutex_;
  std::map<std::string, int32_t> counts_;
};

// What one stand-in library keeps for its whole life.
struct StandIn {
  explicit StandIn(const std::string& libraryFolder);
  std::shared_ptr<FaultPlan> faults;
  ModuleRegistry modules;
  CallCounter calls;
};

// The stand-in of the library this code is linked into.
StandIn& TheStandIn();

}  // namespace sim
