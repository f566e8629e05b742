// The project's part of the engine state: the master slots, their undo copy, the
// clipboard slave, the group snapshot and the cursor most exports work on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/GroupSnapshot.h"
#include "model/MailboxTimeouts.h"
#include "model/MasterRecord.h"
#include "model/ProjectRules.h"
#include "model/SlaveRecord.h"
#include "model/TagCursor.h"
#include "model/UndoPoint.h"
#include "model/UserPrmEditState.h"
#include "model/projectfile/ProjectFileState.h"

namespace pb {

class TagNameFollower;

struct ModelEngine;

inline constexpr int kMasterSlotCount = 16;
// The slave walk's position once it has nothing more to deliver, whatever
// slaves come later.
inline constexpr int32_t kSlaveWalkEnded = 1 << 20;

// Which module list the last module call selected.
enum class ModuleListKind {
  SlaveModules,  // the current slave's modules
  GsdModules,    // the MODULE definitions of the current GSD entry
};

// Writes one time-stamped line into one of the logs the communication code keeps.
// That code installs the writers; without them the model logs nothing.
using LogLineWriter = void (*)(ModelEngine& engine, std::string_view text);

struct ProjectState {
  std::array<MasterRecord, kMasterSlotCount> Masters;
  std::array<MasterRecord, kMasterSlotCount> SavedMasters;
  // The rules the project broke when SavedMasters was taken: the master
  // dialog's undo brings them back with it.
  std::vector<RuleBreak> SavedMastersBreaks;
  // Whether SavedMasters is an undo point still: a load, or the removal of a
  // master system it holds, ends it.
  UndoPointLife SavedMastersLife;
  // The notes the changes since SavedMasters was taken gave (a count of the
  // bus times while a station's file is missing): the undo takes back those
  // not read yet, as it takes back their changes.
  std::vector<std::string> SavedMastersNotes;
  SlaveRecord ClipboardSlave;
  bool ClipboardFilled = false;  // a slave was cut or copied since load
  // The clipboard holds a station cut and not pasted since: its first paste
  // is a move of the station, which takes its own marks and memory addresses
  // along.
  bool ClipboardCut = false;
  GroupSnapshot Groups;

  // The cursor (the current GSD entry is CurrentGsdIndex of the GSD state).
  // CurrentSlave -1: no slave is current.
  int32_t CurrentMaster = 0;
  int32_t CurrentSlave = 0;
  // The slave walk (GetFirstSlave, GetNextSlave): its master slot and the
  // position it delivered last. Apart from CurrentSlave, so that selecting a
  // slave inside a walk does not move the walk.
  int32_t SlaveWalkMaster = 0;
  int32_t SlaveWalkPos = kSlaveWalkEnded;
  ModuleListKind CurrentModuleList = ModuleListKind::SlaveModules;

  // The mark walk (GetFirstMark, GetNextMark): the marks of one master
  // system as the first call found them, and the last one delivered.
  std::vector<RuleBreak> MarkWalkMarks;
  size_t MarkWalkPos = 0;

  UserPrmEditState userPrm;
  TagCursor tags;
  // The tag names of the project, each with the number of its tags, so that
  // a tag added, renamed or put back asks one name rather than walking the
  // project (TagNameIndex.h). Every change held to the rules brings it in
  // line with what the change touched; a load lets it go, and it is made
  // anew, once, when next asked.
  struct TagNameIndex {
    std::unordered_map<std::string, uint32_t> uses;
    bool valid = false;
    // Changes under way: only the outermost one brings the index in line.
    uint32_t changesOpen = 0;
    TagNameFollower* follower = nullptr;
  };
  TagNameIndex tagNames;

  MailboxTimeoutState mailboxTimeouts;
  LogLineWriter commLogLineWriter = nullptr;    // the communication log (bus times)
  LogLineWriter engineLogLineWriter = nullptr;  // the engine log (project load)
  ProjectFileState file;                        // project file: version, saved checksum, load info

  MasterRecord& CurrentMasterRecord() { return Masters[static_cast<size_t>(CurrentMaster)]; }
  const MasterRecord& CurrentMasterRecord() const { return Masters[static_cast<size_t>(CurrentMaster)]; }
};

}  // namespace pb
