/*
 * Keeps a list of requested faults and hands them out one occasion at a time. Add checks a fault
 * and appends it; Take and TakeStatus both end in TakeMatching, which uses up one occasion of the
 * first entry that fits. The mutex is not recursive, so the two wrappers leave the locking to
 * TakeMatching.
 */
#include "Faults.h"

namespace sim {

namespace {

bool KnownKind(int32_t kind) {
  switch (kind) {
    case SIM_FAULT_STATUS:
    case SIM_FAULT_REFUSE:
    case SIM_FAULT_NO_ANSWER:
    case SIM_FAULT_DELAY:
    case SIM_FAULT_SERIAL_BAD_CRC:
    case SIM_FAULT_SERIAL_WRONG_SEQUENCE:
    case SIM_FAULT_SERIAL_OLD_SEQUENCE:
    case SIM_FAULT_SERIAL_DROP:
    case SIM_FAULT_SERIAL_BYTEWISE:
    case SIM_FAULT_SERIAL_OVERSIZE:
    case SIM_FAULT_SERIAL_TRUNCATE:
    case SIM_FAULT_PATH_TYPE:
    case SIM_FAULT_PROVIDER_ANSWER:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FaultPlan::Add(const SimFault& fault) {
  if (!KnownKind(fault.kind) || fault.count <= 0) return false;
  // Stays empty for the other kinds, whose entries are matched by kind and path alone.
  std::string function;
  if (fault.kind == SIM_FAULT_STATUS) {
    if (fault.function == nullptr || fault.function[0] == '\0') return false;
    function = fault.function;
  }
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{fault.kind, fault.count, fault.value, fault.pathId, std::move(function)});
  return true;
}

void FaultPlan::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

bool FaultPlan::Empty() const {
  std::lock_guard lock(mutex_);
  return entries_.empty();
}

std::optional<uint32_t> FaultPlan::Take(int32_t kind, int32_t pathId) {
  return TakeMatching(kind, pathId, {});
}

std::optional<uint32_t> FaultPlan::TakeStatus(std::string_view function, int32_t pathId) {
  return TakeMatching(SIM_FAULT_STATUS, pathId, function);
}

// Entries are tried in order of arrival, so of two that fit, the older is used up first. An entry
// with path 0 fits any path. An entry added with count 2 gives its value twice and is erased the
// second time.
std::optional<uint32_t> FaultPlan::TakeMatching(int32_t kind, int32_t pathId, std::string_view function) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->kind != kind || (it->pathId != 0 && it->pathId != pathId)) continue;
    if (kind == SIM_FAULT_STATUS && it->function != function) continue;
    const uint32_t value = it->value;
    // The erase invalidates the iterator, so the value is copied out before it and the loop is
    // left right after.
    if (--it->remaining <= 0) entries_.erase(it);
    return value;
  }
  return std::nullopt;
}

}  // namespace sim
