// The engine-wide state of one user-parameter edit: the undo copy and where it came
// from, the working copy of the walked module and the selected parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gsd/GsdRecords.h"
#include "gsd/ModuleRecord.h"
#include "model/ProjectRules.h"
#include "model/SlaveRecord.h"

namespace pb {

struct UserPrmEditState {
  ModuleRecord UserPrmUndoModule;
  SlaveRecord UserPrmUndoSlave;
  int32_t UserPrmModifiedState = -1;  // -1 nothing changed since the undo copy, 1 changed
  // Where the undo copy was taken, so that Cancel restores that very record.
  bool undoTaken = false;
  std::string undoWhyNot;  // while not taken: what ended the copy (UndoPoint.h), or nothing
  int32_t undoMaster = 0;
  int32_t undoSlave = 0;
  int32_t undoModuleNo = 0;
  // The rules its station broke when the copy was taken: Cancel brings them
  // back with it.
  std::vector<RuleBreak> undoBreaks;
  // Ends the undo copy with its reason (one not taken keeps its own).
  void EndUndo(const char* why) {
    if (!undoTaken) return;
    undoTaken = false;
    undoWhyNot = why;
  }
  bool dpv1SettingsTouched = false;  // a DP-V1 setting of the copied slave was set since (its own bytes follow it)

  ModuleRecord UserPrmWorkModule;
  // Where the working copy was read (module 0: the slave's own), so that a value
  // set goes back into that very record, wherever the cursor has gone since.
  bool workTaken = false;
  int32_t workMaster = 0;
  int32_t workSlave = 0;
  int32_t workModuleNo = 0;
  int32_t UserPrmEnumPos = 0;
  int32_t SelectedPrmNo = 0;
  ExtUserPrmDataValue SelectedPrmValue;
  ExtUserPrmData SelectedPrmDef;
  bool selected = false;
  int32_t PrmTextListPos = 0;
};

}  // namespace pb
