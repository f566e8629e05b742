// Exports of the model family: user parameter data.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abi/Barrier.h"
#include "abi/model_formats.h"
#include "core/Text.h"
#include "gsd/ModuleRecord.h"
#include "model/RuleKeeping.h"
#include "model/UserPrmData.h"
#include "state/Engine.h"

using pb::GetEngine;

namespace pb {
namespace {

// A change of user parameter data, held to the project's rules: of the
// current master system and of the one whose parameters are being edited.
// `takesUndo`: the change takes the undo copy anew. `movesModules`: it may
// give a module other data lengths and memory places (the file's defaults of a
// module, which bring its definition's configuration bytes).
template <class Change>
int32_t UserPrmChange(Change&& change, bool takesUndo = false, bool movesModules = false) {
  Engine& engine = GetEngine();
  // The bytes are the current slave's, or those of the slave the working copy was read from.
  const UserPrmEditState& edit = engine.project.userPrm;
  TouchedSlaves touched = edit.workTaken ? CursorSlaves(engine, {{edit.workMaster, edit.workSlave}}, movesModules)
                                         : CursorSlaves(engine, {}, movesModules);
  touched.touchesPrmEdit = true;
  touched.touchesPrmUndo = takesUndo;
  return KeepingRules(engine, ChangedSlots(engine, {engine.project.userPrm.workMaster + 1}), std::move(touched),
                      [&] { return change(engine); });
}

// A value set goes into the module the parameter walk read: of a module's
// walk, that module of that slave alone changes, with the edit's state.
int32_t UserPrmValueChange(double value) {
  Engine& engine = GetEngine();
  const UserPrmEditState& edit = engine.project.userPrm;
  const auto set = [&](Engine& e) { return SetUserPrmDataStructureValue(e, value); };
  if (!edit.workTaken || edit.workModuleNo < 1 || edit.workMaster < 0 || edit.workMaster >= kMasterSlotCount)
    return UserPrmChange(set);
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(edit.workMaster)];
  if (edit.workSlave < 0 || static_cast<size_t>(edit.workSlave) >= master.Slaves.size() ||
      static_cast<size_t>(edit.workModuleNo) > master.Slaves[static_cast<size_t>(edit.workSlave)].Modules.size())
    return UserPrmChange(set);
  TouchedSlaves touched;
  touched.slaves = {{static_cast<size_t>(edit.workMaster), static_cast<size_t>(edit.workSlave)}};
  touched.part = SlavePart::OneModule;
  touched.module = static_cast<size_t>(edit.workModuleNo - 1);
  touched.touchesPrmEdit = true;
  return KeepingRules(engine, ChangedSlots(engine, {edit.workMaster + 1}), std::move(touched),
                      [&] { return set(engine); });
}

// Cancel puts back the slave (or module) the copy was taken of, held to the
// rules like any other change of it: its modules may come back with it.
int32_t UndoUserPrm() {
  Engine& engine = GetEngine();
  // A copy that has ended changes nothing and says why.
  if (const UserPrmEditState& edit = engine.project.userPrm; !edit.undoTaken) {
    engine.error.SetText("PBCORE_UndoUserPrmDataModifications changes nothing: " +
                         (edit.undoWhyNot.empty()
                              ? std::string("no undo point was taken (PBCORE_SaveUserPrmDataProperties)")
                              : edit.undoWhyNot));
    return PBCORE_ERR_GENERAL;
  }
  const std::optional<std::pair<size_t, size_t>> place = UserPrmUndoPlace(engine);
  if (!place) return 1;
  TouchedSlaves touched;
  touched.slaves = {{place->first, place->second}};
  touched.movesModules = true;
  touched.touchesPrmEdit = true;
  RuleKeeper keeper(engine, ChangedSlots(engine, {static_cast<int32_t>(place->first) + 1}), std::move(touched));
  // What the station broke when the copy was taken comes back with it.
  keeper.CountAsBrokenBefore(engine.project.userPrm.undoBreaks);
  return keeper.Finish(UndoUserPrmDataModifications(engine));
}

}  // namespace
}  // namespace pb

PBCORE_EXPORT_TEXTS(PBCORE_GetModuleUserPrmData, (int32_t moduleNo, PbcoreText* text), (text), {
  std::vector<uint8_t> bytes;
  const int32_t result = pb::GetModuleUserPrmData(GetEngine(), moduleNo, bytes);
  if (result >= 0) pb::WriteText(text, pb::WithoutLastSeparator(pb::ByteListString(bytes)));
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_SetModuleUserPrmData, (int32_t moduleNo, PbcoreText* text), (text), {
  std::string why;
  const std::optional<std::vector<uint8_t>> bytes = pb::ParseByteList(pb::ReadText(text), &why);
  if (!bytes) {
    GetEngine().error.SetText(why);
    return -1;
  }
  return pb::UserPrmChange([&](pb::Engine& engine) { return pb::SetModuleUserPrmData(engine, moduleNo, *bytes); },
                           false, bytes->empty() && moduleNo != 0);
})

PBCORE_EXPORT_GUARDED(PBCORE_SaveUserPrmDataProperties, (int32_t moduleNo), {
  return pb::UserPrmChange([&](pb::Engine& engine) { return pb::SaveUserPrmDataProperties(engine, moduleNo); }, true);
})

PBCORE_EXPORT_GUARDED(PBCORE_UndoUserPrmDataModifications, (void), { return pb::UndoUserPrm(); })

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstUserPrmDataRefText, (int32_t moduleNo, PbcoreText* text), (text), {
  std::string name;
  const int32_t result = pb::GetFirstUserPrmDataRefText(GetEngine(), moduleNo, name);
  if (result > 0) pb::WriteText(text, name);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetNextUserPrmDataRefText, (PbcoreText * text), (text), {
  std::string name;
  const int32_t result = pb::GetNextUserPrmDataRefText(GetEngine(), name);
  if (result > 0) pb::WriteText(text, name);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetUserPrmDataStructureDef, (int32_t prmNo, PbcoreText* text), (text), {
  std::string answer;
  const int32_t result = pb::GetUserPrmDataStructureDef(GetEngine(), prmNo, answer);
  if (result >= 0) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetUserPrmDataStructureDefText, (PbcoreText * text), (text), {
  std::string answer;
  const int32_t result = pb::GetUserPrmDataStructureDefText(GetEngine(), answer);
  if (result > 0) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetUserPrmDataStructureValue, (double value), { return pb::UserPrmValueChange(value); })
