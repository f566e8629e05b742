#include "model/Tags.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/Fields.h"
#include "model/ModelEngine.h"
#include "model/RuleKeeping.h"
#include "model/SlaveModules.h"
#include "model/Slaves.h"
#include "model/TagNameIndex.h"
#include "model/ValueChecks.h"

namespace pb {

namespace {

constexpr std::string_view kTagSeparators = "@,;";
// The longest tag name the tag editor lets the user type.
constexpr size_t kTagNameRoom = 32;

// The module the tag cursor names, or nullptr when it is gone.
ModuleRecord* TagModule(ModelEngine& engine) {
  const TagCursor& c = engine.project.tags;
  if (!c.valid || c.moduleNo < 1) return nullptr;
  MasterRecord& master = engine.project.Masters[static_cast<size_t>(c.master)];
  if (c.slave < 0 || static_cast<size_t>(c.slave) >= master.Slaves.size()) return nullptr;
  std::vector<ModuleRecord>& list = master.Slaves[static_cast<size_t>(c.slave)].Modules;
  if (static_cast<size_t>(c.moduleNo) > list.size()) return nullptr;
  return &list[static_cast<size_t>(c.moduleNo - 1)];
}

// Points the tag cursor at module moduleNo of the current module list: 0; -5
// when there is none; -1 (with the reason) while the module list is a GSD
// file's module definitions, which hold no tags: a tag put there would come
// with every module made from that definition later, and the project would
// hold its name twice.
int32_t SelectTagModule(ModelEngine& engine, int32_t moduleNo) {
  ProjectState& project = engine.project;
  if (project.CurrentModuleList == ModuleListKind::GsdModules) {
    engine.error.SetText(
        "the module list is a GSD file's module definitions, which hold no tags: select a slave's "
        "modules first (PBCORE_SetActiveSlave or PBCORE_GetSlaveModuleCnt)");
    return -1;
  }
  std::vector<ModuleRecord>* list = CurrentModuleListRecords(engine);
  if (!list || moduleNo < 1 || static_cast<size_t>(moduleNo) > list->size()) return -5;
  TagCursor& c = project.tags;
  c.valid = true;
  c.master = project.CurrentMaster;
  c.slave = project.CurrentSlave;
  c.moduleNo = moduleNo;
  return 0;
}

std::vector<TagRecord>& ListOf(ModuleRecord& module, int32_t direction) {
  return direction == 0 ? module.m_InputTagList : module.m_OutputTagList;
}

// `name` cut so that `suffix` follows within the room of a tag name.
std::string NameWithSuffix(const std::string& name, const std::string& suffix) {
  const size_t room = kTagNameRoom > suffix.size() ? kTagNameRoom - suffix.size() : 0;
  return name.substr(0, room) + suffix;
}

// -1, leaving the reason a tag text was refused.
int32_t RefuseTag(ModelEngine& engine, const std::string& why) {
  engine.error.SetText(why.empty() ? std::string("the tag text is not a tag") : why);
  return -1;
}

}  // namespace

int32_t RefuseUsedTagName(ModelEngine& engine, const std::string& name) {
  engine.error.SetText("tag name \"" + ValueAsGiven(name) + "\" is used in the project");
  return -11;
}

std::string TakenTagNameAmong(ModelEngine& engine, std::span<const ModuleRecord> incoming,
                              std::span<const ModuleRecord* const> replaced) {
  // How many more (or fewer) tags have a name once the modules are put back.
  std::unordered_map<std::string, int64_t> change;
  for (const ModuleRecord* module : replaced)
    for (const auto* list : {&module->m_InputTagList, &module->m_OutputTagList})
      for (const TagRecord& tag : *list) --change[tag.Name];
  for (const ModuleRecord& module : incoming)
    for (const auto* list : {&module.m_InputTagList, &module.m_OutputTagList})
      for (const TagRecord& tag : *list) {
        int64_t& more = change[tag.Name];
        if (TagNameUses(engine, tag.Name) + more > 0) return tag.Name;
        ++more;
      }
  return {};
}

std::string TagString(const TagRecord& tag) {
  return tag.Name + "@" + std::to_string(tag.Type) + "@" + std::to_string(tag.StartPos / 10) + "@" +
         std::to_string(tag.StartPos % 10) + "@" + std::to_string(tag.EndPos / 10) + "@" +
         std::to_string(tag.EndPos % 10) + "@0@" + std::to_string(tag.Format);
}

bool IsValidTagName(std::string_view name) {
  return name.find_first_of(kTagSeparators) == std::string_view::npos;
}

bool CheckTagOnModule(ModelEngine& engine, const TagRecord& tag, int32_t direction, bool array, const TagRecord* kept) {
  const ModuleRecord* module = TagModule(engine);
  if (module == nullptr) return true;
  // A tag set back as it stands (type and bits) keeps its width: an array the
  // engine holds carries no mark of being one, and a width a project file gave
  // it beside its type's is marked, not broken further.
  const bool same = kept && kept->Type == tag.Type && kept->StartPos == tag.StartPos && kept->EndPos == tag.EndPos;
  const int32_t d = direction == 0 ? 0 : 1;
  const std::string why = same ? TagPlacementRefusal(tag, *module, d) : TagRefusal(tag, module, d, array);
  if (why.empty()) return true;
  engine.error.SetText(why);
  return false;
}

bool ParseTagString(std::string_view text, TagRecord& tag, std::string* why, bool* array) {
  // The name runs to the first "@" of a text that has one, so that a "," or ";"
  // in it is seen as part of the name (and refused there) rather than shifting
  // every later field; a text without "@" is separated by "," or ";" alone.
  const size_t nameEnd = text.find_first_of(text.find('@') != std::string_view::npos ? "@" : ",;");
  const std::string_view name = text.substr(0, nameEnd);
  std::vector<std::string> fields = {std::string(name)};
  if (nameEnd != std::string_view::npos) {
    const std::vector<std::string> rest = SplitFields(text.substr(nameEnd + 1), kTagSeparators);
    fields.insert(fields.end(), rest.begin(), rest.end());
  }
  std::string reason = TagNameRefusal(fields[0]);
  if (reason.empty()) reason = ProjectTextRefusal("tag name", fields[0]);
  if (!reason.empty()) {
    if (why) *why = reason;
    return false;
  }
  if (fields.size() < 8 || fields.size() > 10) {
    if (why)
      *why = "tag text \"" + ValueAsGiven(text) + "\" has " + std::to_string(fields.size()) + " fields; it takes 8" +
             (fields.size() < 8 ? "" : " to 10 (a ninth marks an array, a tenth counts its elements)");
    return false;
  }
  // Field 7 holds 0; a ninth field marks an array (0 or 1) and a tenth counts
  // its elements, as the tag editor sends them. Anything else in them is no
  // value the engine reads: refused, naming the field, never passed over.
  int64_t unused = 0;
  if (!NumberTextRefusal(fields[6], {"tag field 7", 0, 0}, unused).empty()) {
    if (why) *why = "tag field 7 \"" + ValueAsGiven(fields[6]) + "\" is not 0, the value the field holds";
    return false;
  }
  bool arrayFlag = false;
  if (fields.size() > 8) reason = FlagTextRefusal(fields[8], "tag field 9 (array)", arrayFlag);
  if (reason.empty() && fields.size() > 9)
    reason =
        NumberTextRefusal(fields[9], {"tag field 10 (array size)", 0, std::numeric_limits<int32_t>::max()}, unused);
  if (!reason.empty()) {
    if (why) *why = reason;
    return false;
  }
  // A number the tag cannot hold as typed is refused, never cut to one it can.
  struct Field {
    size_t index;
    const char* name;
  };
  constexpr Field kNumbers[] = {{1, "type"},      {2, "first byte"}, {3, "first bit"},
                                {4, "last byte"}, {5, "last bit"},   {7, "format"}};
  std::array<int64_t, 8> numbers{};
  for (const Field& f : kNumbers)
    if (reason = NumberTextRefusal(fields[f.index], TagField(f.name), numbers[f.index]); !reason.empty()) {
      if (why) *why = reason;
      return false;
    }
  tag.Name = fields[0];
  tag.Type = static_cast<uint32_t>(numbers[1]);
  tag.StartPos = static_cast<int32_t>(numbers[2] * 10 + numbers[3]);
  tag.EndPos = static_cast<int32_t>(numbers[4] * 10 + numbers[5]);
  tag.Format = static_cast<uint8_t>(numbers[7]);
  tag.ComputeBitPositions();
  // A ninth field of 1 marks an array of the type's elements; the engine keeps no mark of it.
  if (array) *array = arrayFlag;
  return true;
}

namespace {

// A name for a tag called `name` that `taken` refuses, made the way
// NameCopiedTags makes it.
template <class Taken>
std::string UniqueName(const std::string& name, int32_t position, Taken&& taken) {
  const std::string suffix = "_" + std::to_string(position);
  std::string unique = NameWithSuffix(name, suffix);
  for (int32_t n = 2; taken(unique); ++n) unique = NameWithSuffix(name, suffix + "_" + std::to_string(n));
  return unique;
}

}  // namespace

std::string UniqueTagName(const std::string& name, int32_t position, std::unordered_set<std::string>& used) {
  std::string unique = UniqueName(name, position, [&used](const std::string& n) { return used.contains(n); });
  used.insert(unique);
  return unique;
}

void NameCopiedTags(ModelEngine& engine, std::span<ModuleRecord> modules, int32_t position) {
  // Names the project does not have yet stay; only then are new names chosen,
  // so that a new name never takes one that a later tag of the copy keeps.
  std::unordered_set<std::string> copied;
  std::vector<TagRecord*> taken;
  for (ModuleRecord& module : modules)
    for (auto* list : {&module.m_InputTagList, &module.m_OutputTagList})
      for (TagRecord& tag : *list)
        if (TagNameUses(engine, tag.Name) > 0 || !copied.insert(tag.Name).second) taken.push_back(&tag);
  const auto used = [&](const std::string& name) { return TagNameUses(engine, name) > 0 || copied.contains(name); };
  for (TagRecord* tag : taken) {
    tag->Name = UniqueName(tag->Name, position, used);
    copied.insert(tag->Name);
  }
}

std::vector<TagRecord>* CurrentTagList(ModelEngine& engine, int32_t direction) {
  ModuleRecord* module = TagModule(engine);
  return module ? &ListOf(*module, direction) : nullptr;
}

int32_t GetFirstTag(ModelEngine& engine, int32_t moduleNo, int32_t direction, std::string& text) {
  if (const int32_t refused = SelectTagModule(engine, moduleNo); refused < 0) return refused;
  TagCursor& c = engine.project.tags;
  c.CurrentTagDirection = direction;
  c.CurrentTagPos = 0;
  const std::vector<TagRecord>& list = *CurrentTagList(engine, direction);
  if (list.empty()) return 0;
  text = TagString(list.front());
  return static_cast<int32_t>(list.size());
}

int32_t GetNextTag(ModelEngine& engine, std::string& text) {
  TagCursor& c = engine.project.tags;
  const std::vector<TagRecord>* list = CurrentTagList(engine, c.CurrentTagDirection);
  if (!list || c.CurrentTagPos + 1 >= static_cast<int32_t>(list->size())) return 0;
  ++c.CurrentTagPos;
  text = TagString((*list)[static_cast<size_t>(c.CurrentTagPos)]);
  return c.CurrentTagPos + 1;
}

int32_t SaveTagDef(ModelEngine& engine, int32_t moduleNo) {
  if (const int32_t refused = SelectTagModule(engine, moduleNo); refused < 0) return refused;
  ModuleRecord& module = *TagModule(engine);
  TagCursor& c = engine.project.tags;
  c.SavedInputTags = module.m_InputTagList;
  c.SavedOutputTags = module.m_OutputTagList;
  c.savedBreaks = UndoPointBreaks(engine, static_cast<size_t>(c.master), static_cast<size_t>(c.slave));
  c.saved.Take();
  c.savedMaster = c.master;
  c.savedSlave = c.slave;
  c.savedModuleNo = c.moduleNo;
  return 0;
}

int32_t UndoTagMod(ModelEngine& engine, int32_t moduleNo) {
  if (const int32_t refused = SelectTagModule(engine, moduleNo); refused < 0) return refused;
  // The copy goes back into the module it was taken of alone.
  const TagCursor& c = engine.project.tags;
  if (!c.saved.live) {
    engine.error.SetText(c.saved.Refusal("PBCORE_UndoTagMod", "no undo point was taken (PBCORE_SaveTagDef)"));
    return PBCORE_ERR_GENERAL;
  }
  if (c.master != c.savedMaster || c.slave != c.savedSlave || c.moduleNo != c.savedModuleNo) {
    engine.error.SetText("PBCORE_UndoTagMod changes nothing: its undo point was taken of module " +
                         std::to_string(c.savedModuleNo) + " of station " +
                         std::to_string(engine.project.Masters[static_cast<size_t>(c.savedMaster)]
                                            .Slaves[static_cast<size_t>(c.savedSlave)]
                                            .Address) +
                         " of master system " + std::to_string(c.savedMaster + 1) + ", not of this one");
    return PBCORE_ERR_GENERAL;
  }
  ModuleRecord& module = *TagModule(engine);
  // Tag names are the project's once: a name given elsewhere since the copy
  // was taken keeps its tag, and the copy waits.
  ModuleRecord restored;
  restored.m_InputTagList = engine.project.tags.SavedInputTags;
  restored.m_OutputTagList = engine.project.tags.SavedOutputTags;
  const ModuleRecord* replaced[] = {&module};
  if (const std::string taken = TakenTagNameAmong(engine, {&restored, 1}, replaced); !taken.empty())
    return RefuseUsedTagName(engine, taken);
  module.m_InputTagList = std::move(restored.m_InputTagList);
  module.m_OutputTagList = std::move(restored.m_OutputTagList);
  return 0;
}

int32_t AddModuleTag(ModelEngine& engine, int32_t moduleNo, int32_t direction, std::string_view text) {
  if (const int32_t refused = SelectTagModule(engine, moduleNo); refused < 0) return refused;
  TagCursor& c = engine.project.tags;
  c.CurrentTagDirection = direction;
  TagRecord tag;
  std::string why;
  bool array = false;
  if (!ParseTagString(text, tag, &why, &array)) return RefuseTag(engine, why);
  if (!CheckTagOnModule(engine, tag, direction, array, nullptr)) return -1;
  if (TagNameUsed(engine, tag.Name)) return RefuseUsedTagName(engine, tag.Name);
  CurrentTagList(engine, direction)->push_back(tag);
  return 1;
}

int32_t RemTag(ModelEngine& engine, int32_t direction, int32_t tagNo) {
  std::vector<TagRecord>* list = CurrentTagList(engine, direction);
  if (!list || tagNo < 1 || static_cast<size_t>(tagNo) > list->size()) return -5;
  list->erase(list->begin() + (tagNo - 1));
  // The last tag of a nameless module without bytes (a file of an earlier
  // version) leaves a free slot: at the end of the list it goes.
  if (const ModuleRecord* module = TagModule(engine); module && IsFreeSlot(*module)) {
    const TagCursor& c = engine.project.tags;
    DropFreeSlotsAtTheEnd(engine.project.Masters[static_cast<size_t>(c.master)].Slaves[static_cast<size_t>(c.slave)]);
  }
  return 1;
}

int32_t GetTagProperty(ModelEngine& engine, int32_t direction, int32_t tagNo, std::string& text) {
  std::vector<TagRecord>* list = CurrentTagList(engine, direction);
  if (!list || tagNo < 1 || static_cast<size_t>(tagNo) > list->size()) return -5;
  text = TagString((*list)[static_cast<size_t>(tagNo - 1)]);
  return 1;
}

int32_t SetTagProperty(ModelEngine& engine, int32_t direction, int32_t tagNo, std::string_view text) {
  std::vector<TagRecord>* list = CurrentTagList(engine, direction);
  if (!list || tagNo < 1 || static_cast<size_t>(tagNo) > list->size()) return -5;
  TagRecord& tag = (*list)[static_cast<size_t>(tagNo - 1)];
  TagRecord edited;
  std::string why;
  bool array = false;
  if (!ParseTagString(text, edited, &why, &array)) return RefuseTag(engine, why);
  if (!CheckTagOnModule(engine, edited, direction, array, &tag)) return -1;
  if (TagNameUsed(engine, edited.Name, &tag)) return RefuseUsedTagName(engine, edited.Name);
  tag = edited;
  return 1;
}

}  // namespace pb
