#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simcontrol.h"

namespace sim {

// The faults a test has asked for, used up one occasion at a time. Shared by
// the threads of a stand-in, hence the lock.
class FaultPlan {
 public:
  // False when the fault makes no sense (unknown kind, no count, no function).
  bool Add(const SimFault& fault);
  void Clear();
  // Takes one occasion of a fault of `kind` meant for `pathId`; its value.
  std::optional<uint32_t> Take(int32_t kind, int32_t pathId);
  // Takes one occasion of a status fault for the function; the status.
  std::optional<uint32_t> TakeStatus(std::string_view function, int32_t pathId);
  bool Empty() const;

 private:
  struct Entry {
    int32_t kind;
    int32_t remaining;
    uint32_t value;
    int32_t pathId;
    std::string function;
  };
  std::optional<uint32_t> TakeMatching(int32_t kind, int32_t pathId, std::string_view function);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace sim
