// The tags of a module: listing, adding, removing and editing them, with an undo copy.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "gsd/TagRecord.h"
#include "model/ProjectState.h"

namespace pb {

struct ModelEngine;

// The text form of a tag: name@type@first byte@first bit@last byte@last bit@0@format.
std::string TagString(const TagRecord& tag);

// Reads a TagString into a tag (name, type, positions, format). The name runs to the
// first "@" (to the first "," or ";" in a text without "@"). False, with `why`, for a
// name TagNameRefusal or ProjectTextRefusal refuses (empty, holding a separator, past
// the text bound), fewer than eight fields, or a number field that is not a whole
// number of its field (TagField): type
// 0..15, byte 0..214748363 (the position byte * 10 + bit is 32 bits), bit 0..7,
// format 0..3. `array` tells whether a ninth field of 1 marks an array.
bool ParseTagString(std::string_view text, TagRecord& tag, std::string* why = nullptr, bool* array = nullptr);

// False for names that hold a separator of TagString ("@", ",", ";").
bool IsValidTagName(std::string_view name);

// A tag on the tag cursor's module, held to TagRefusal (the rule a loaded tag is
// judged by too), with the reason left when it refuses. `kept` is the tag being edited: set back with its type and bits
// it keeps its width. True when the cursor names no module.
bool CheckTagOnModule(ModelEngine& engine, const TagRecord& tag, int32_t direction, bool array, const TagRecord* kept);

// A name for a tag called `name` that `used` does not hold, made the way
// NameCopiedTags makes it; it joins `used`.
std::string UniqueTagName(const std::string& name, int32_t position, std::unordered_set<std::string>& used);

// Gives every tag of `modules` (a copy about to join the project) whose name the
// project already has a name of its own, so that tag names stay unique: the old
// name cut short enough that "_" and `position` (where the copy goes: a station
// address or a module number) follow within the length the tag editor allows,
// as bit tags are named; "_2", "_3", ... follow that while it is still taken.
void NameCopiedTags(ModelEngine& engine, std::span<ModuleRecord> modules, int32_t position);

// The first name of a tag of `incoming` (modules about to be put back in the
// project, each in the place of the one `replaced` names at its position) that
// another tag of the project, or another of `incoming`, holds; empty when
// there is none. The tags of the modules replaced are not counted.
std::string TakenTagNameAmong(ModelEngine& engine, std::span<const ModuleRecord> incoming,
                              std::span<const ModuleRecord* const> replaced);
// -11 with the reason that the tag name is used in the project.
int32_t RefuseUsedTagName(ModelEngine& engine, const std::string& name);

// The list of a direction (0 input, anything else output) of the tag cursor's module.
std::vector<TagRecord>* CurrentTagList(ModelEngine& engine, int32_t direction);

// The calls that name a module (moduleNo) take it in the current module list,
// which must be a slave's: while it is a GSD file's module definitions (after
// GetGsdFirstModuleName) they refuse with -1 and the reason.
// Count and the first tag; 0 none; -5 no such module.
int32_t GetFirstTag(ModelEngine& engine, int32_t moduleNo, int32_t direction, std::string& text);
// Number of the delivered tag; 0 after the last.
int32_t GetNextTag(ModelEngine& engine, std::string& text);
// 0; -5 no such module.
int32_t SaveTagDef(ModelEngine& engine, int32_t moduleNo);
// 0; -5; -11 (the reason left) when a tag it would put back is named like a
// tag added elsewhere since: nothing is put back.
int32_t UndoTagMod(ModelEngine& engine, int32_t moduleNo);
// 1; -5 no such module; -11 name used; -1 a malformed text or a tag that does not
// fit its module (CheckTagOnModule). Every refusal leaves its reason.
int32_t AddModuleTag(ModelEngine& engine, int32_t moduleNo, int32_t direction, std::string_view text);
// 1; -5.
int32_t RemTag(ModelEngine& engine, int32_t direction, int32_t tagNo);
// GET: the tag's text. SET: 1; -5; -11; -1.
int32_t GetTagProperty(ModelEngine& engine, int32_t direction, int32_t tagNo, std::string& text);
int32_t SetTagProperty(ModelEngine& engine, int32_t direction, int32_t tagNo, std::string_view text);

}  // namespace pb
