// Whether an undo point still holds a copy its undo may put back, and why not
// when it does not. An undo point ends with what it copied: a load, or the
// removal of the master systems or the station it was taken of, ends it, and
// its undo then changes nothing and answers why.
#pragma once

#include <string>
#include <utility>

namespace pb {

struct UndoPointLife {
  bool live = false;
  std::string whyNot;  // while not live: what ended it, or that none was taken

  void Take() {
    live = true;
    whyNot.clear();
  }
  // Ends a live point with its reason; one not live keeps its own.
  void End(std::string why) {
    if (!live) return;
    live = false;
    whyNot = std::move(why);
  }
  // The refusal of its undo: "<undo> changes nothing: <why>".
  std::string Refusal(const std::string& undo, const std::string& neverTaken) const {
    return undo + " changes nothing: " + (whyNot.empty() ? neverTaken : whyNot);
  }
};

// What ends the undo points.
inline constexpr const char* kUndoEndedByLoad = "a project was loaded since its undo point was taken";
inline constexpr const char* kUndoEndedByMasterRemoval =
    "the master system its undo point was taken of was removed or replaced since";
inline constexpr const char* kUndoEndedByMasterGsdFile =
    "the master's GSD file of a master system its undo point was taken of was named anew since "
    "(PBCORE_SetMasterGSDFile)";
inline constexpr const char* kUndoEndedByStationRemoval = "the station its undo point was taken of was removed since";

}  // namespace pb
