// The project's tag names, kept with the number of tags of each
// (ProjectState::TagNameIndex), so that a tag added, renamed, copied or put
// back asks its names alone instead of walking every tag of the project.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gsd/TagRecord.h"
#include "model/ProjectState.h"

namespace pb {

struct ModelEngine;

// How many tags of the project have the name (letter case counts).
uint32_t TagNameUses(ModelEngine& engine, const std::string& name);
// Whether a tag of the project other than `except` has the name.
bool TagNameUsed(ModelEngine& engine, const std::string& name, const TagRecord* except = nullptr);

// Lets the index go where the project's master systems were replaced other
// than by a change held to the rules (a load): it is made anew when next asked.
void ForgetTagNames(ModelEngine& engine);

// With the check of kept answers on, and no change under way, an index that
// differs from the project's tags found afresh ends the process: every change
// must have brought it in line.
void CheckTagNames(ModelEngine& engine);

// What a change may alter of the project's tags: the slaves of whole master
// systems, named slaves, and the slaves appended to a master system from a
// position on.
struct TagNameScope {
  std::vector<size_t> slots;
  std::vector<std::pair<size_t, size_t>> slaves;    // master slot, position
  std::vector<std::pair<size_t, size_t>> appended;  // master slot, first position
};

// Made before a change and ended after it (taken back or not): takes the
// names of its scope out of the index and those its scope holds then in, so
// that the index follows the change at the cost of what it touched. A change
// inside another is followed by the outer one.
class TagNameFollower {
 public:
  TagNameFollower(ModelEngine& engine, TagNameScope scope);
  ~TagNameFollower();
  TagNameFollower(const TagNameFollower&) = delete;
  TagNameFollower& operator=(const TagNameFollower&) = delete;

  // The index, made from the project if it was let go.
  static ProjectState::TagNameIndex& Index(ModelEngine& engine);

 private:
  template <class Visit>
  void VisitScope(Visit&& visit) const;
  // From now on the index is followed: the scope's names as they stand.
  void Follow();

  ModelEngine& engine_;
  TagNameScope scope_;
  bool follows_ = false;
  std::vector<std::string> before_;
};

}  // namespace pb
