// Random sequences of the calls a program or a client makes on a project
// (master systems, slaves, modules, tags, every SET with values inside and
// outside their fields, parameters, groups, rates, profiles, hot standby,
// copy, cut, paste and move across master systems), made through the engine's
// C interface, and the rules every such sequence must keep:
//  - a call that fails leaves the project as it was, byte for byte as a save
//    writes it (a refusal that stored half its change shows here), and so
//    does a call that only reads the project, moves a cursor or sets an undo
//    point or the clipboard, whatever it answers;
//  - the rules' answers the engine keeps are those it finds afresh, after
//    every call that may change the project (or at the end alone);
//  - at the end the project saves, loads again with the marks it held (and,
//    without marks, without a load note), and a second save is byte for
//    byte the first;
//  - every read answers the same whatever reads came before it: after each
//    change of the catalog and at the end, the project is read whole (every
//    GET of each master system, station, module, tag and parameter, the
//    marks, InitMaster(0) of each master system, the project's GSD files)
//    twice, in opposite orders, and the answers must agree;
//  - the open project and a fresh load of its save agree: after each change
//    of the catalog that leaves master systems in use (a file taken out, a
//    revision installed, the demo catalog's file installed again, a file
//    installed over the one of its name while the project uses it, the
//    catalog emptied and filled again) and at the end, the project is saved,
//    closed and opened again from that save, and read whole again: each
//    answer is the open project's. The sequence goes on with the project
//    opened again, as after a user's save and reopen. The same comparison
//    follows each load (over master systems in use too), each master's file
//    named in place, each SET of the hot-standby switch-over time and
//    factors, and each undo of a point set before the catalog changed (the
//    comparison after that change waits for the undo, as the reload would
//    end the point);
//  - InitMaster(0) leaves the project as it was, byte for byte;
//  - a master's file named in place gives the master every value the file
//    owns (the memory offsets among them), its answer names each value that
//    changed (the bus parameters among them) and nothing else, and a test of
//    it answers what the change then answers.
// Between the calls the project is saved and loaded again, now and then
// after a GSD file of its catalog was replaced by a revision that no longer
// allows what the project holds, so that the calls also meet marked
// projects and undo points taken of a project since replaced.
// One generator serves the interface test (seeded choices) and the fuzz
// target (choices read from the fuzzer's bytes). A failing sequence is
// described by its calls, with arguments, results and the reasons of the
// refusals, so that it can be replayed by hand or by Replay().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace calls {

// Where the generator's choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number 0..n-1 (0 for n below 2).
  virtual uint32_t Below(uint32_t n) = 0;
  // No further choices: the sequence ends.
  virtual bool Exhausted() const { return false; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
};

// Choices of a pseudo-random generator, one stream per sequence of a seed, so
// that a sequence replays from its seed and index alone.
class SeededChoices : public Choices {
 public:
  SeededChoices(uint64_t seed, uint64_t sequence);
  uint32_t Below(uint32_t n) override;

 private:
  std::mt19937_64 random_;
};

// Choices read from bytes (a fuzzer's input); exhausted at their end.
class ByteChoices : public Choices {
 public:
  ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Below(uint32_t n) override;
  bool Exhausted() const override { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The calls of a sequence. The names are the exports' without "PBCORE_".
enum class Fn : uint8_t {
  SelectGsd,
  AddMaster,
  RemMaster,
  MoveMaster,
  GetMaster,
  MasterGet,
  MasterSet,
  SaveMasterProp,
  UndoMasterProp,
  OpenGroupOverview,
  CancelGroupOverview,
  SetMasterHsa,
  ReCalculateTtr,
  AddSlave,
  SetActiveSlave,
  SlaveSet,
  CutSlave,
  CopySlave,
  TestPasteSlave,
  PasteSlave,
  RemSlave,
  MoveSlave,
  AddModule,
  RemModule,
  MoveModule,
  CopyModule,
  // A module replaced by a definition of the station's file (c: 1 only asks
  // what the replacement would keep and drop).
  ReplaceModule,
  ModuleCount,
  DprBase,
  GetUserPrm,
  SetUserPrm,
  SaveUserPrm,
  UndoUserPrm,
  FirstPrm,
  PrmDef,
  PrmDefText,
  PrmValue,
  SaveTagDef,
  UndoTagMod,
  AddTag,
  FirstTag,
  TagSet,
  RemTag,
  // Reads that answer what the project holds.
  SlaveGet,
  TagGet,
  FirstSlave,
  PbAddresses,
  FirstMark,
  ModuleName,
  ModuleCfg,
  ProjectChanged,
  // The project saved to the sequence's file, that file loaded, and a GSD
  // file of the catalog replaced by a revision of it (text: the revised
  // file's path) or by the demo catalog's own again (installed also where it
  // was taken out).
  SaveXml,
  LoadXml,
  InstallRevision,
  // A GSD file taken out of the catalog (text: its name), and the whole
  // catalog emptied and filled again (text: the files' paths, one a line).
  DeInstall,
  ReinstallCatalog,
  // The catalog emptied, and GSD files installed into it as it stands (text:
  // their paths, one a line): a project loaded in between meets its files
  // after the load.
  EmptyCatalog,
  InstallCatalog,
  // The current GSD file named as the master module's file of master system
  // a in place (c: 1 only asks what the change would be).
  SetMasterGsd,
  // InitMaster(0) of master system a: the checksum of what a download would
  // send, which changes nothing of the project.
  InitMaster,
  // A GSD file installed over the installed one of its name without taking
  // that out first (text: the file's path), as a user installs a file again
  // while the project uses it: the entry is replaced in place and becomes the
  // current GSD file, and what the project builds from it is brought in line.
  InstallOver,
};

// One call with its arguments (which of a, b, c, text and value it takes
// depends on the function).
struct Call {
  Fn fn = Fn::SelectGsd;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  std::string text;
  double value = 0;
};

// A call made: its result, its answer text and, for a failure, its reason.
struct Step {
  Call call;
  int32_t result = 0;
  std::string answer;
  std::string reason;
};

struct Settings {
  std::string folder;     // scratch folder of the saves and of the revised GSD files
  std::string gsdFolder;  // the catalog folder the saves name
  uint32_t minCalls = 20;
  uint32_t maxCalls = 60;
  // Starts a fresh engine with the demo catalog for each sequence, so that
  // nothing an earlier sequence left (the copied slave, the undo points) is
  // seen; without it a sequence starts by removing every master system.
  std::function<void()> startEngine;
  // The rules' kept answers checked against fresh ones after every call
  // taken that may change the project; otherwise once, at the sequence's
  // end (the fuzz target's pace).
  bool checkKeptRulesEachCall = true;
  // The roads where the open project and the reload of its save once
  // parted, each taken by the generator while it is on.
  struct Roads {
    bool loadIntoOpenProject = true;     // a file loaded over master systems in use
    bool loadBeforeCatalog = true;       // loaded with the catalog empty, then installed
    bool undoAfterCatalogChange = true;  // an undo point set, the catalog changed, the undo
    bool initMasterBetweenCalls = true;  // InitMaster(0) between the calls
    bool hotStandbyFactors = true;       // every field of the switch-over time and its factors
    bool masterFileNamed = true;         // SetMasterGSDFile, and its test
    bool installOver = true;             // a file installed over the one of its name, then an add from it
    bool masterFileWithoutAreas = true;  // a master added from a master file that states no area sizes
  } roads;
};

// A rule the sequence broke: what (`kind`), the details, and the call after
// which it showed (the count of calls made; the whole sequence for the checks
// at its end).
struct Fault {
  std::string kind;
  std::string detail;
  size_t afterCalls = 0;
};

// How far a sequence reached, for the seed corpus test of the fuzz target.
struct Reach {
  int32_t mastersUsed = 0;  // most master systems used at once
  int32_t slavesAdded = 0;
  int32_t modulesAdded = 0;
  int32_t modulesReplaced = 0;  // replacements asked for (not only tried), taken or refused
  int32_t refusals = 0;
  int32_t acrossSystems = 0;       // pastes and moves into another master system that were taken
  int32_t loads = 0;               // projects saved and loaded again between the calls
  int32_t loadsUnderRevision = 0;  // of those, loads after a GSD file was replaced by a revision
  // Changes of the catalog under master systems in use, after which the
  // project was compared with a fresh load of its save.
  int32_t reopenedAfterCatalogChanges = 0;
  // The roads where the open project once differed from the reload of its
  // save, each taken and then compared with a fresh load of the save: a load
  // over master systems in use, a load while the catalog was empty (the
  // catalog filled after it), an undo of a point set before the catalog
  // changed, InitMaster(0), a master's file named in place, hot-standby
  // factors set.
  int32_t loadsIntoOpenProject = 0;
  int32_t loadsBeforeTheirCatalog = 0;
  int32_t undosAfterCatalogChanges = 0;
  int32_t initMasters = 0;
  int32_t masterFilesNamed = 0;
  int32_t hotStandbyFactorsSet = 0;
  // A file installed over the installed one of its name while the project
  // uses it: the same bytes again, or other bytes (a revision); an add from
  // the current GSD file right after such an install, taken; and an
  // AddMaster (into a slot 1..16, free or in use) from a master file that
  // states no area sizes, whatever it answers.
  int32_t installsOverSameFileInUse = 0;
  int32_t installsOverRevisionInUse = 0;
  int32_t addsRightAfterInstallOver = 0;
  int32_t mastersFromFileWithoutAreas = 0;
  bool roundTrip = false;  // the end checks ran
};

struct Run {
  std::vector<Step> steps;
  std::optional<Fault> fault;
  Reach reach;
};

// Makes a sequence from an empty project and checks it. The engine must be
// set up with the demo catalog (ZEPF0A1C, ZEP0B10..ZEP0B13) installed. Ends
// at the first fault.
Run Generate(Choices& choices, const Settings& settings);

// Makes the given calls from an empty project and checks them the same way.
Run Replay(const std::vector<Call>& calls, const Settings& settings);

// The shortest sequence found, by leaving calls out, that still fails with
// the fault of `run` (the same signature). At most
// `replays` replays.
std::vector<Call> Minimize(const Run& run, const Settings& settings, int replays = 200);

// What tells one fault from another: its kind and its details read without
// their numbers (addresses, positions and line numbers move as calls are
// left out).
std::string FaultSignature(const Fault& fault);

// A bounded description of a run: the header, each call with its arguments,
// result and reason, and the fault.
std::string Describe(const std::string& header, const Run& run);

// The calls of a run, to replay.
std::vector<Call> CallsOf(const Run& run);

}  // namespace calls
