// The engine state as the project model knows it: the GSD library and the project.
#pragma once

#include <memory>
#include <vector>

#include "gsd/GsdEngine.h"
#include "model/ProjectState.h"

namespace pb {

// What each station answered the project's rules, kept so that a change asks
// again only what it touched (KeptRules.h).
struct RuleCache;
struct RuleCacheDeleter {
  void operator()(RuleCache* cache) const;
};

// What a change's snapshot keeps, held for the next change once it is done
// (RuleKeeping.cpp): its records are filled again, not made again.
struct SnapshotState;
struct SnapshotStateDeleter {
  void operator()(SnapshotState* state) const;
};

struct KeptRuleState {
  std::unique_ptr<RuleCache, RuleCacheDeleter> cache;
  // Every kept answer, and every answer a change asks of the stations it
  // touched, compared with the answer found afresh; a difference ends the
  // process (the tests' and fuzz targets' check).
  bool checkKept = false;
  // For the benchmarks alone: changes are made as the calls make them but not
  // held to the rules, to measure what holding them costs.
  bool aside = false;
  std::unique_ptr<SnapshotState, SnapshotStateDeleter> spareSnapshot;
};

struct ModelEngine : GsdEngine {
  ProjectState project;
  KeptRuleState rules;
};

}  // namespace pb
