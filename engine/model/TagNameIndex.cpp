/*
 * Keeps a count of how many tags in the project bear each name, so that a name query is one hash
 * lookup. The counts are built by a full walk when first asked for, and dropped again by
 * ForgetTagNames. While they are valid, a TagNameFollower brings them up to date: it notes its
 * scope's names at the start of a change, and its destructor adds the names found then and
 * subtracts the noted ones. The index, its valid flag, the open-change count and the current
 * follower are shared through engine.project.tagNames.
 */
#include "model/TagNameIndex.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "model/ModelEngine.h"

namespace pb {

namespace {

using Uses = std::unordered_map<std::string, uint32_t>;

template <class Visit>
void VisitSlaveTags(const SlaveRecord& slave, Visit&& visit) {
  for (const ModuleRecord& module : slave.Modules)
    for (const auto* list : {&module.m_InputTagList, &module.m_OutputTagList})
      for (const TagRecord& tag : *list) visit(tag.Name);
}

Uses ProjectTagNameUses(const ModelEngine& engine) {
  Uses uses;
  for (const MasterRecord& master : engine.project.Masters)
    for (const SlaveRecord& slave : master.Slaves)
      VisitSlaveTags(slave, [&uses](const std::string& name) { ++uses[name]; });
  return uses;
}

}  // namespace

// Made once from the project, when first asked after it was let go; a change
// under way follows it from there.
ProjectState::TagNameIndex& TagNameFollower::Index(ModelEngine& engine) {
  ProjectState::TagNameIndex& index = engine.project.tagNames;
  if (!index.valid) {
    index.uses = ProjectTagNameUses(engine);
    index.valid = true;
    // The fresh counts already include what the open change has done so far, so its follower must
    // note the names from this moment.
    if (index.follower != nullptr) index.follower->Follow();
  }
  return index;
}

void TagNameFollower::Follow() {
  follows_ = true;
  VisitScope([this](const std::string& name) { before_.push_back(name); });
}

uint32_t TagNameUses(ModelEngine& engine, const std::string& name) {
  const Uses& uses = TagNameFollower::Index(engine).uses;
  const auto found = uses.find(name);
  return found == uses.end() ? 0 : found->second;
}

bool TagNameUsed(ModelEngine& engine, const std::string& name, const TagRecord* except) {
  // The excepted tag accounts for one use if it bears the name: a count of 1 is then not a use by
  // another tag, a count of 2 is.
  const uint32_t others = except != nullptr && except->Name == name ? 1 : 0;
  return TagNameUses(engine, name) > others;
}

void ForgetTagNames(ModelEngine& engine) {
  ProjectState::TagNameIndex& index = engine.project.tagNames;
  index.valid = false;
  index.uses.clear();
}

void CheckTagNames(ModelEngine& engine) {
  const ProjectState::TagNameIndex& index = engine.project.tagNames;
  // During a change the counts may lag behind the tags, so they are compared only once no change
  // is open.
  if (!engine.rules.checkKept || !index.valid || index.changesOpen != 0) return;
  const Uses fresh = ProjectTagNameUses(engine);
  if (fresh == index.uses) return;
  for (const auto& [name, count] : fresh)
    if (const auto kept = index.uses.find(name); kept == index.uses.end() || kept->second != count) {
      std::fprintf(stderr, "the kept tag names count \"%s\" %u times, the project %u times\n", name.c_str(),
                   kept == index.uses.end() ? 0u : kept->second, count);
      std::abort();
    }
  for (const auto& [name, count] : index.uses)
    if (!fresh.contains(name)) {
      std::fprintf(stderr, "the kept tag names count \"%s\" %u times, which the project does not hold\n", name.c_str(),
                   count);
      std::abort();
    }
}

template <class Visit>
void TagNameFollower::VisitScope(Visit&& visit) const {
  // Parts of a scope must not overlap, or a tag's change would be counted twice. Positions are
  // checked anew because the lists may have shrunk since the scope was made.
  const auto& masters = engine_.project.Masters;
  for (const size_t slot : scope_.slots)
    if (slot < masters.size())
      for (const SlaveRecord& slave : masters[slot].Slaves) VisitSlaveTags(slave, visit);
  for (const auto& [slot, position] : scope_.slaves)
    if (slot < masters.size() && position < masters[slot].Slaves.size())
      VisitSlaveTags(masters[slot].Slaves[position], visit);
  for (const auto& [slot, first] : scope_.appended)
    if (slot < masters.size())
      for (size_t p = first; p < masters[slot].Slaves.size(); ++p) VisitSlaveTags(masters[slot].Slaves[p], visit);
}

TagNameFollower::TagNameFollower(ModelEngine& engine, TagNameScope scope) : engine_(engine), scope_(std::move(scope)) {
  ProjectState::TagNameIndex& index = engine.project.tagNames;
  // A change inside another is the outer one's. An index let go (by a load)
  // is followed from when the change first asks it.
  if (index.changesOpen++ != 0) return;
  // An inner change's scope is not followed, so the outer scope must cover it.
  index.follower = this;
  if (index.valid) Follow();
}

TagNameFollower::~TagNameFollower() {
  ProjectState::TagNameIndex& index = engine_.project.tagNames;
  // Lowered before CheckTagNames below, which returns early while a change is open.
  --index.changesOpen;
  if (index.follower == this) index.follower = nullptr;
  if (!follows_ || !index.valid) return;
  try {
    Uses& uses = index.uses;
    // Adding before subtracting keeps an unchanged name in the map: 1, 2, then 1 again.
    VisitScope([&uses](const std::string& name) { ++uses[name]; });
    for (const std::string& name : before_)
      if (const auto found = uses.find(name); found != uses.end() && --found->second == 0) uses.erase(found);
  } catch (...) {
    // Without room to follow the change, the index is made anew when next asked.
    ForgetTagNames(engine_);
    return;
  }
  CheckTagNames(engine_);
}

}  // namespace pb
