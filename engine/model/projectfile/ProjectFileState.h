// What the project file keeps between calls: the program version of the project,
// the checksum and fields of the file as last saved or loaded, and the lines a load has to
// report (legacy tag types it translated), and where a load reports its progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pbcore.h"

namespace pb {

struct LoadInfoList {
  std::vector<std::string> lines;
  size_t readPosition = 0;
};

// The notes `taken` not read yet leave `list`: a mark mended is no news to a
// client reading the notes after, and the notes of a change undone go with
// it.
void TakeBackUnreadNotes(LoadInfoList& list, const std::vector<std::string>& taken);

// The file the project was last saved to (a remembered save) or loaded from,
// as the change test needs it: the fields it was written with besides the
// project itself, so that the test builds what such a save would write.
struct SavedProjectFile {
  std::string gsdFolder;
  std::optional<std::string> guiVersion;  // none: the file has no version element
  // CRC-32 of what such a save wrote of the project as it stood then: the
  // change test compares the project with it, not with the file's bytes,
  // which another build's version text or another spelling of a character
  // would tell apart.
  uint32_t projectCrc = 0;
};

struct ProjectFileState {
  // Program version that wrote (or last saved) the project; empty until the first
  // remembered save with a version or a load of a file with one. Older versions
  // read some values differently.
  std::string ProjectGuiVersion;
  // CRC-32 of the project file's bytes as last saved (remembered) or loaded,
  // once a file was (removing every master system forgets the file's fields
  // below, not its bytes: the file on disk is still the one last written).
  uint32_t SavedProjectCrc = 0;
  bool savedCrcKnown = false;
  // None while the project has no file: never saved or loaded, or emptied of
  // every master system since.
  std::optional<SavedProjectFile> saved;
  LoadInfoList loadInfo;
  // What keeps the change test's references cheap (ChangeReference.h): the
  // count of the calls that may have changed the project, counted once the
  // first call came through the calls' barrier; the CRC of the saved file's
  // document as the project wrote it at a count, with the library's changes
  // then; and whether the change test's reference (saved->projectCrc) stands
  // for the project as it is now, not written out until a call is about to
  // change it.
  uint64_t revision = 0;
  bool revisionTracked = false;
  struct DocumentCrcKept {
    bool known = false;
    uint64_t revision = 0;
    uint64_t libraryChanges = 0;
    uint32_t crc = 0;
  } documentCrc;
  bool referenceIsNow = false;
  // The caller's callback for the progress of its loads; none when null.
  PbcoreLoadProgress loadProgress = nullptr;
  void* loadProgressContext = nullptr;
};

}  // namespace pb
