// Holding every call that changes master systems to the project's rules: the
// change is made, its result is held to the rules, and a change that breaks a
// rule that was not broken before is taken back whole and refused with that
// rule. A rule broken before (a project whose GSD files changed since it was
// saved) does not stop other changes, so the user can mend it step by step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

struct ModelEngine;

// What a change of master systems may touch, kept so that the change can be
// taken back whole: the heads of all master systems in use and of those named
// (a multi-master bus recalculates the others' times), the slaves of those
// named, the cursor, the clipboard, the edits in progress and the GSD files'
// use counts. A slot neither in use nor named is left as it is.
// A change that names one slave (its properties) keeps only that slave and
// its master's head: the others of its master system, their number and the
// other master systems stay as they are.
struct OneSlave {
  size_t slot = 0;
  size_t position = 0;  // in the master's Slaves
};

class ModelSnapshot {
 public:
  ModelSnapshot(ModelEngine& engine, const std::vector<size_t>& slots,
                std::optional<OneSlave> only = std::nullopt);
  ~ModelSnapshot();
  ModelSnapshot(const ModelSnapshot&) = delete;
  ModelSnapshot& operator=(const ModelSnapshot&) = delete;

  // Puts the engine back as it was when the snapshot was taken; the snapshot
  // then holds what the engine held, and is not restored again.
  void Restore();
  // Exchanges the master systems the engine holds with those kept: called
  // twice, everything is as it was. Between the two calls the engine's master
  // systems are those of the snapshot, for the rules to be asked of them.
  void SwapMasters();

 private:
  struct State;
  ModelEngine& engine_;
  std::unique_ptr<State> state_;
};

// The master systems a change names: each of `numbers` (master system numbers
// 1..16, others left out) and the current one, once each.
std::vector<size_t> ChangedSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers);
// ChangedSlots, and every master system in use where the masters share one
// bus (the multi-master profile: a rate, HSA or Delta_TTR set on one is set on
// all) or where the change is of the profile itself.
std::vector<size_t> BusSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers,
                             bool profileChange = false);

// Holds one change to the rules. Made before the change; Finish after it.
class RuleKeeper {
 public:
  RuleKeeper(ModelEngine& engine, std::vector<size_t> slots, std::optional<OneSlave> only = std::nullopt);

  // The change answered `result`. A refusal (negative) is the call's own and
  // stands as it is. A success that breaks a rule not broken before is taken
  // back whole, cursors included, answering that rule's code with its reason
  // as the last error. With `trial` the change is taken back in any case: its
  // answer is what it would have been.
  int32_t Finish(int32_t result, bool trial = false);

  // Rules that count as broken before the change, wherever they stand: the
  // marks a moved or pasted station carries to its new place.
  void CountAsBrokenBefore(std::vector<RuleBreak> breaks) { carried_ = std::move(breaks); }

 private:
  ModelEngine& engine_;
  std::vector<size_t> slots_;
  std::optional<OneSlave> only_;
  std::optional<ModelSnapshot> snapshot_;
  std::vector<RuleBreak> carried_;
};

// For the benchmarks alone: with `aside`, changes are made as the calls make
// them but not held to the rules, to measure what holding them costs.
void SetRulesAsideForMeasurement(bool aside);

template <class Change>
int32_t KeepingRules(ModelEngine& engine, std::vector<size_t> slots, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots));
  return keeper.Finish(change());
}

// A change of the one slave `only` names, held to the rules of `slots`.
template <class Change>
int32_t KeepingRules(ModelEngine& engine, std::vector<size_t> slots, OneSlave only, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots), only);
  return keeper.Finish(change());
}

template <class Change>
int32_t TryKeepingRules(ModelEngine& engine, std::vector<size_t> slots, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots));
  return keeper.Finish(change(), true);
}

}  // namespace pb
