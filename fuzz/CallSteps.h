// Pieces of the call sequences shared by their files: one call made through
// the C interface, its description, and the session that makes the calls of
// one sequence and checks them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CallSequences.h"

namespace calls {

// What the reads answer of a project, each under the call that asked it.
using Answers = std::map<std::string, std::string>;

// Makes the call through the C interface; a failure's reason with it.
Step Execute(const Call& call);

// One line: the call with its arguments, its result, answer and reason.
std::string Describe(const Step& step);

// The names of the master's and the slave's property identifiers.
std::string MasterIdName(int32_t id);
std::string SlaveIdName(int32_t id);

// A text as a description shows it: quoted, its first 40 characters, the
// length of a longer one.
std::string Quoted(const std::string& text);

// A value of a master as SetMasterGSDFile's answer names it: "input area: 0
// -> 1024 bytes" is label, value before, value after, unit.
struct ShownValue {
  std::string label;
  std::string value;
  std::string unit;
};

// The calls of one sequence, from an empty project (or a fresh engine, when
// the settings say how to start one), each checked as it is made, and the
// checks of its end.
class Session {
 public:
  explicit Session(const Settings& settings);

  // Makes the call (nothing once a fault was found) and answers what it did.
  const Step& Make(const Call& call);
  void CheckEnd();

  bool Failed() const { return run_.fault.has_value(); }
  const Settings& Config() const { return settings_; }
  size_t Count() const { return run_.steps.size(); }
  Run& Result() { return run_; }

 private:
  void Fail(const std::string& kind, const std::string& detail);
  // What the call about to be made meets, for the roads it counts: a file
  // installed over the one of its name that the project uses (the same
  // bytes, or others), an AddMaster from a master file that states no area
  // sizes.
  void NoteRoadAhead(const Call& call);
  void NoteReach(const Step& step);
  // The catalog's files after a call that changes it, each with the path it
  // was installed from.
  void NoteInstalled(const Step& step);
  // Fails with `kind` where the project differs from the copy taken before.
  void CheckUnchanged(const std::string& kind);
  // The project read whole twice, in opposite orders: every answer the same,
  // the project unchanged (`when` says at which point of the sequence). The
  // first reading's answers; none after a fault.
  std::optional<Answers> ReadTwice(const std::string& when);
  // The project saved to `fileName` in the scratch folder, closed, opened
  // again from that save and read whole again: each answer is the open
  // project's (`open`), and the marks and load notes are those the save
  // holds. The save's bytes go to `saved`. False after a fault.
  bool Reopen(const std::string& when, const Answers& open, const std::string& fileName, std::string* saved);

  // A road after which the open project is compared with a fresh load of its
  // save (a load over master systems in use or without the catalog, a
  // master's file named, hot-standby settings, an undo of a point set before
  // the catalog changed); counts it.
  bool IsComparedRoad(const Step& step, bool usedBefore);
  void NoteUndoPoints(const Step& step);
  // A master's file named in place: the master holds what its file owns,
  // the answer names what changed, and a test of the call just before
  // answered the same.
  void CheckMasterFileNamed(const Step& step);

  const Settings& settings_;
  Run run_;
  // The master system a SetMasterGSDFile names a file for, as it was before
  // the call: its file, model name, the values its file owns and its bus
  // parameters, each as "label: value".
  std::vector<ShownValue> masterBefore_;
  // Changes of the catalog so far, and at which of them each undo point
  // still standing was set (by the call that sets it).
  int32_t catalogChanges_ = 0;
  std::map<Fn, int32_t> undoPointsAt_;
  // A load was made while the catalog was empty, and no file was installed since.
  bool loadedWithoutCatalog_ = false;
  std::string before_;  // the project before the next call, as a save writes it
  bool beforeKnown_ = false;
  size_t beforeTakenAt_ = 0;        // the count of calls made when it was taken
  bool readSinceCompared_ = false;  // a call that leaves the project as it was answered since
  bool revised_ = false;            // a GSD file of the catalog was replaced by a revision
  // Each file of the catalog (its name in capitals, as the catalog ignores
  // letter case) and the path it was installed from.
  std::map<std::string, std::string> installed_;
  enum class Over { kNone, kSameFile, kOtherFile };
  Over installOverInUse_ = Over::kNone;  // of the call being made
  bool masterWithoutAreas_ = false;      // of the call being made
  Step none_;
};

}  // namespace calls
