// Exports of the model family: module tags. Tag texts are read up to their NUL.
#include <string>
#include <utility>
#include <vector>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "model/RuleKeeping.h"
#include "model/Tags.h"
#include "model/projectfile/ChangeReference.h"
#include "state/Engine.h"

using pb::GetEngine;

namespace pb {
namespace {

// A change of the tags of the module the tag cursor names, held to the project's rules.
// `before`: rules counted as broken before it (RuleKeeper::CountAsBrokenBefore).
// `part`: what of the slave the change may alter (a removal of the last tag
// of a nameless module at the end of the list takes that free slot too).
template <class Change>
int32_t TagChange(Change&& change, std::vector<RuleBreak> before = {}, SlavePart part = SlavePart::Tags) {
  Engine& engine = GetEngine();
  // The module is the current slave's, or the one the tag cursor names.
  TouchedSlaves touched = engine.project.tags.valid
                              ? CursorSlaves(engine, {{engine.project.tags.master, engine.project.tags.slave}})
                              : CursorSlaves(engine, {});
  touched.part = part;
  touched.touchesTagCursor = true;
  RuleKeeper keeper(engine, ChangedSlots(engine, {engine.project.tags.master + 1}), std::move(touched));
  keeper.CountAsBrokenBefore(std::move(before));
  return keeper.Finish(change(engine));
}

}  // namespace
}  // namespace pb

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstTag, (int32_t moduleNo, int32_t direction, PbcoreText* text), (text), {
  std::string answer;
  const int32_t result = pb::GetFirstTag(GetEngine(), moduleNo, direction, answer);
  if (result > 0) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetNextTag, (PbcoreText * text), (text), {
  std::string answer;
  const int32_t result = pb::GetNextTag(GetEngine(), answer);
  if (result > 0) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SaveTagDef, (int32_t moduleNo),
                      { return pb::TagChange([&](pb::Engine& engine) { return pb::SaveTagDef(engine, moduleNo); }); })

// What the station broke when the copy was taken comes back with it.
PBCORE_EXPORT_GUARDED(PBCORE_UndoTagMod, (int32_t moduleNo), {
  return pb::TagChange([&](pb::Engine& engine) { return pb::UndoTagMod(engine, moduleNo); },
                       GetEngine().project.tags.savedBreaks);
})

PBCORE_EXPORT_TEXTS(PBCORE_AddModuleTag, (int32_t moduleNo, int32_t direction, PbcoreText* text), (text), {
  return pb::TagChange(
      [&](pb::Engine& engine) { return pb::AddModuleTag(engine, moduleNo, direction, pb::ReadTextToNul(text)); });
})

PBCORE_EXPORT_GUARDED(PBCORE_RemTag, (int32_t direction, int32_t tagNo), {
  return pb::TagChange([&](pb::Engine& engine) { return pb::RemTag(engine, direction, tagNo); }, {},
                       pb::SlavePart::Whole);
})

PBCORE_EXPORT_TEXTS(PBCORE_GetSetTagProperty, (int32_t direction, int32_t tagNo, int32_t access, PbcoreText* text),
                    (text), {
                      if (access == PBCORE_PROPERTY_SET) {
                        pb::ProjectEditBegins(GetEngine());
                        return pb::TagChange([&](pb::Engine& engine) {
                          return pb::SetTagProperty(engine, direction, tagNo, pb::ReadTextToNul(text));
                        });
                      }
                      std::string answer;
                      const int32_t result = pb::GetTagProperty(GetEngine(), direction, tagNo, answer);
                      if (result == 1) pb::WriteText(text, answer);
                      return result;
                    })
