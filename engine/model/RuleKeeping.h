// Holding every call that changes master systems to the project's rules: the
// change is made, its result is held to the rules, and a change that breaks a
// rule that was not broken before, or breaks one further than before (more
// modules, more bytes past a length, a value further out, another group), is
// taken back whole and refused with that rule. A rule broken before (a
// project whose GSD files changed since it was saved) does not stop other
// changes, so the user can mend it step by step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/TagNameIndex.h"

namespace pb {

struct ModelEngine;

// What a change of master systems may touch, kept so that the change can be
// taken back whole: the heads of all master systems in use and of those named
// (a multi-master bus recalculates the others' times), the slaves of those
// named, the cursor, the clipboard, the edits in progress and the GSD files'
// use counts. A slot neither in use nor named is left as it is.
// A change that names the slaves it touches (their properties, modules,
// parameters or tags) keeps only those slaves and their masters' heads (on a
// multi-master bus every master's head, whose bus times follow any station):
// the others of their master systems, their number and the other master
// systems' slaves stay as they are.
struct OneSlave {
  size_t slot = 0;
  size_t position = 0;  // in the master's Slaves
  bool operator==(const OneSlave&) const = default;
};

// What of the named slaves a change may alter; the rest is not kept.
enum class SlavePart : uint8_t {
  Whole,      // anything of them
  OwnFields,  // their own fields and parameters, not their modules (a SET of a slave's properties)
  Tags,       // their modules' tags alone
  OneModule,  // one module of theirs (TouchedSlaves::module), its tags included
};

struct TouchedSlaves {
  std::vector<OneSlave> slaves;
  // The change adds, removes or moves modules: the masters' memory maps are
  // made again from the modules after it, and the modules' places are held
  // to their rules.
  bool movesModules = false;
  // Master slots to whose slaves the change only appends new ones (adding a
  // slave): their slaves before stay as they are, and the new ones are the
  // slaves it touches.
  std::vector<size_t> appendsTo;
  SlavePart part = SlavePart::Whole;
  size_t module = 0;  // the module's position, for SlavePart::OneModule
  // The edits in progress the change may alter besides the cursors: the user
  // parameters' working copy and undo, the tag cursor and its saved lists.
  // A change of whole master systems may alter both, and the clipboard.
  bool touchesPrmEdit = false;
  bool touchesTagCursor = false;
  // Of the user parameters' edit, the undo copy too (taking it anew); a
  // change that sets values leaves it as it is.
  bool touchesPrmUndo = false;
  bool Empty() const { return slaves.empty() && appendsTo.empty(); }
};

class ModelSnapshot {
 public:
  ModelSnapshot(ModelEngine& engine, const std::vector<size_t>& slots, const TouchedSlaves& only = {});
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
  ModelEngine& engine_;
  std::unique_ptr<SnapshotState, SnapshotStateDeleter> state_;
};

// The master systems a change names: each of `numbers` (master system numbers
// 1..16, others left out) and the current one, once each.
std::vector<size_t> ChangedSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers);
// ChangedSlots, and every master system in use where the masters share one
// bus (the multi-master profile: a rate, HSA or Delta_TTR set on one is set on
// all) or where `profileChange` says the change reaches them all (the profile
// MultiMasterDP taken, which brings them onto one bus; an undo).
std::vector<size_t> BusSlots(const ModelEngine& engine, std::initializer_list<int32_t> numbers,
                             bool profileChange = false);

// Holds one change to the rules. Made before the change; Finish after it.
class RuleKeeper {
 public:
  RuleKeeper(ModelEngine& engine, std::vector<size_t> slots, TouchedSlaves only = {});

  // The change answered `result`. A refusal (negative) is the call's own and
  // stands as it is. A success that breaks a rule not broken before is taken
  // back whole, cursors included, answering that rule's code with its reason
  // as the last error. With `trial` the change is taken back in any case: its
  // answer is what it would have been.
  int32_t Finish(int32_t result, bool trial = false);

  // Rules that count as broken before the change, wherever they stand: the
  // marks a moved or pasted station carries to its new place.
  void CountAsBrokenBefore(std::vector<RuleBreak> breaks) { carried_ = std::move(breaks); }
  // The change puts modules of the station at `station` of master slot
  // `slot` at other positions: the module at position i + 1 goes to
  // `positions[i]`. A module keeps its bytes and tags where it goes, so
  // the rules it broke before are judged as broken at its new position,
  // and only there: one put where it stood is judged anew.
  void RenumberModulesBefore(size_t slot, int32_t station, std::vector<int32_t> positions) {
    renumbered_ = Renumbered{slot, station, std::move(positions)};
  }

 private:
  // The rules the master systems break now: all of those of `slots_`, or,
  // for a change that names its slaves, what those slaves can break.
  std::vector<RuleBreak> BreaksNow(bool scoped) const;
  // The first rule the change broke anew, if any.
  std::optional<RuleBreak> FirstNewBreak(bool scoped);

  ModelEngine& engine_;
  std::vector<size_t> slots_;
  TouchedSlaves only_;
  std::vector<size_t> appendedFrom_;  // each of only_.appendsTo's slave count before the change
  std::optional<ModelSnapshot> snapshot_;
  // With the check on, what a change of named slaves must leave as it was,
  // since its snapshot does not keep it (KeptRules.h).
  struct Untouched;
  std::shared_ptr<const Untouched> untouched_;
  void CheckUntouched() const;
  std::vector<RuleBreak> carried_;
  struct Renumbered {
    size_t slot = 0;
    int32_t station = 0;
    std::vector<int32_t> positions;
  };
  std::optional<Renumbered> renumbered_;
  // The bus times of the master systems the change may have altered, brought
  // to what their stations now give before the rules are asked of them.
  void BringChangedBusTimesInLine();
  // Last, so that it ends first: the project's tag names follow what the
  // change left, taken back or not.
  std::optional<TagNameFollower> tagNames_;
  TagNameScope TagScope() const;
};

// The rules broken where an undo point is taken, which its undo brings back
// with what it puts back (RuleKeeper::CountAsBrokenBefore): those of every
// master system in use, or those of the station at `position` of master slot
// `slot` and of its master. Nothing while the rules are set aside.
std::vector<RuleBreak> UndoPointBreaks(ModelEngine& engine);
std::vector<RuleBreak> UndoPointBreaks(ModelEngine& engine, size_t slot, size_t position);

// For the benchmarks alone: with `aside`, changes are made as the calls make
// them but not held to the rules, to measure what holding them costs.
void SetRulesAsideForMeasurement(ModelEngine& engine, bool aside);

// A change that only appends slaves to master slot `slot` (its modules' places included).
TouchedSlaves AppendedSlaves(size_t slot);

// The slaves a change names through the cursors, each once: the current
// slave, and those at `others` (master slot, slave position) that exist.
// Empty when the current slave does not exist: such a change is held to the
// rules of its master systems whole.
TouchedSlaves CursorSlaves(const ModelEngine& engine, std::initializer_list<std::pair<int32_t, int32_t>> others,
                           bool movesModules = false);

template <class Change>
int32_t KeepingRules(ModelEngine& engine, std::vector<size_t> slots, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots));
  return keeper.Finish(change());
}

// A change of the slaves `only` names alone, held to the rules those slaves
// can break (or, when it names none, to those of `slots`).
template <class Change>
int32_t KeepingRules(ModelEngine& engine, std::vector<size_t> slots, TouchedSlaves only, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots), std::move(only));
  return keeper.Finish(change());
}

// A change of fields that no rule reads but one its own checks keep (a
// station's name, a switch the call takes as 0 or 1 alone, a station's groups
// whose new membership the call holds to the group rule): made without the
// keeper. With the check on it is made under the keeper, and a change the
// rules refuse where the call took it ends the process.
void NoRuleReadsBroken(const ModelEngine& engine);
template <class Change>
int32_t ChangeNoRuleReads(ModelEngine& engine, std::vector<size_t> slots, TouchedSlaves only, Change&& change) {
  if (!engine.rules.checkKept) return change();
  int32_t own = 0;
  const int32_t kept = KeepingRules(engine, std::move(slots), std::move(only), [&] { return own = change(); });
  if (kept != own) NoRuleReadsBroken(engine);
  return kept;
}

template <class Change>
int32_t TryKeepingRules(ModelEngine& engine, std::vector<size_t> slots, Change&& change) {
  RuleKeeper keeper(engine, std::move(slots));
  return keeper.Finish(change(), true);
}

}  // namespace pb
