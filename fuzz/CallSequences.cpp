// The session of a call sequence: each call checked as it is made, the
// checks at the end, replay, the search for a shorter failing sequence and
// the description of a run.
#include "CallSequences.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CallSteps.h"
#include "ProjectReader.h"
#include "model/BusTimes.h"
#include "model/CursorGuard.h"
#include "model/GsdAccess.h"
#include "model/KeptRules.h"
#include "model/MasterGsdFile.h"
#include "model/MasterProperties.h"
#include "model/ProjectRules.h"
#include "model/ValueChecks.h"
#include "model/projectfile/ProjectFile.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace calls {

SeededChoices::SeededChoices(uint64_t seed, uint64_t sequence) {
  std::seed_seq seeds{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(sequence),
                      static_cast<uint32_t>(sequence >> 32)};
  random_.seed(seeds);
}

uint32_t SeededChoices::Below(uint32_t n) {
  if (n < 2) return 0;
  return static_cast<uint32_t>(random_() % n);
}

uint32_t ByteChoices::Below(uint32_t n) {
  if (n < 2) return 0;
  uint32_t value = 0;
  // As many bytes as the choice needs; zeros past the end.
  for (uint32_t range = 1; range < n && range != 0; range <<= 8) {
    value = (value << 8) | (at_ < size_ ? data_[at_] : 0u);
    ++at_;
  }
  return value % n;
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Answer(PbcoreText& text) {
  return std::string(text.data, static_cast<size_t>(text.length));
}

std::string LastError() {
  std::vector<char> bytes(PBCORE_TEXT_CAPACITY + 1, '\0');
  PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
  int32_t written = 0;
  int32_t ext = 0;
  PBCORE_GetExtErrorInfo(&written, &ext, &text);
  return Answer(text);
}

// The project as a save writes it, taken in memory: the save's writer with
// the cursor kept where the caller had it (a save moves none). Taken before
// and after every call that fails, so that a save to disk each time would
// cost more than the calls.
std::string ProjectBytes() {
  pb::Engine& engine = pb::GetEngine();
  const pb::CursorGuard cursor(engine);
  return pb::BuildProjectFileBytes(engine, "GSD", std::string("1.0.0"));
}

// The first line where two project files part, both ways round.
std::string FirstDifference(const std::string& before, const std::string& after) {
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  const size_t lineStart = before.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const auto line = [from](const std::string& text) {
    const size_t end = text.find('\n', from);
    std::string l = from < text.size() ? text.substr(from, end == std::string::npos ? end : end - from) : "";
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l.size() > 200 ? l.substr(0, 200) + "..." : l;
  };
  const size_t lineNo = static_cast<size_t>(std::count(before.begin(), before.begin() + static_cast<long>(from), '\n'));
  return "line " + std::to_string(lineNo + 1) + " was <" + line(before) + "> and is <" + line(after) + ">";
}

// Calls that read the project, move a cursor, save it, or set an undo point
// or the clipboard: whatever they answer, the project a save writes stays as
// it was. Between changes the project is taken once: a call that fails
// compares with it, so a reading call that did change the project shows
// there too.
bool LeavesProjectAsItWas(const Call& call) {
  switch (call.fn) {
    case Fn::GetUserPrm:
    case Fn::SelectGsd:
    case Fn::GetMaster:
    case Fn::MasterGet:
    case Fn::SaveMasterProp:
    case Fn::OpenGroupOverview:
    case Fn::SetActiveSlave:
    case Fn::CopySlave:
    case Fn::TestPasteSlave:
    case Fn::SaveUserPrm:
    case Fn::FirstPrm:
    case Fn::PrmDef:
    case Fn::PrmDefText:
    case Fn::SaveTagDef:
    case Fn::FirstTag:
    case Fn::SlaveGet:
    case Fn::TagGet:
    case Fn::FirstSlave:
    case Fn::PbAddresses:
    case Fn::FirstMark:
    case Fn::ModuleCount:
    case Fn::ModuleName:
    case Fn::ModuleCfg:
    case Fn::ProjectChanged:
    case Fn::SaveXml:
      return true;
    case Fn::DprBase:
      return call.b == INPUT_DPR_GET || call.b == OUTPUT_DPR_GET;
    case Fn::ReplaceModule:
      return call.c == 1;
    case Fn::SetMasterGsd:
      return call.c != 0;
    case Fn::InitMaster:
      return true;
    default:
      return false;
  }
}

bool ChangesTheCatalog(const Call& call) {
  return call.fn == Fn::InstallRevision || call.fn == Fn::DeInstall || call.fn == Fn::ReinstallCatalog ||
         call.fn == Fn::EmptyCatalog || call.fn == Fn::InstallCatalog || call.fn == Fn::InstallOver;
}

// A file's name in capitals: the catalog holds one entry per name, whatever
// its letter case.
std::string Capitals(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The paths of a call's text, one a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A master system or a station of the project names the file.
bool ProjectUses(const std::string& fileName) {
  const std::string name = Capitals(fileName);
  for (const pb::MasterRecord& master : pb::GetEngine().project.Masters) {
    if (!master.IsUsed()) continue;
    if (Capitals(master.GSDFileName) == name) return true;
    for (const pb::SlaveRecord& slave : master.Slaves)
      if (Capitals(slave.GSDFileName) == name) return true;
  }
  return false;
}

// The call that sets the undo point an undo call goes back to.
std::optional<Fn> UndoPointOf(Fn undo) {
  switch (undo) {
    case Fn::UndoMasterProp:
      return Fn::SaveMasterProp;
    case Fn::UndoUserPrm:
      return Fn::SaveUserPrm;
    case Fn::UndoTagMod:
      return Fn::SaveTagDef;
    case Fn::CancelGroupOverview:
      return Fn::OpenGroupOverview;
    default:
      return std::nullopt;
  }
}

const pb::MasterRecord* UsedMaster(int32_t pbNo) {
  if (pbNo < 1 || pbNo > 16) return nullptr;
  const pb::MasterRecord& master = pb::GetEngine().project.Masters[static_cast<size_t>(pbNo - 1)];
  return master.IsUsed() ? &master : nullptr;
}

std::string Hex4(int64_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
  return hex;
}

// What SetMasterGSDFile names when it changes: the master's file and model
// name, the values its file owns, and its bus parameters.
std::vector<ShownValue> MasterShown(const pb::MasterRecord& m) {
  const auto none = [](const std::string& text) { return text.empty() ? std::string("(none)") : text; };
  const auto number = [](int64_t v) { return std::to_string(v); };
  std::vector<ShownValue> shown = {
      {"master's GSD file", none(m.GSDFileName), ""},           {"model name", none(m.Model_Name), ""},
      {"ident number", Hex4(m.Block.IdentNumber), ""},          {"input area", number(m.Adressing_Size_Inp), " bytes"},
      {"output area", number(m.Adressing_Size_Outp), " bytes"}, {"input offset", number(m.Adressing_Offset_Inp), ""},
      {"output offset", number(m.Adressing_Offset_Outp), ""},   {"memory type", number(m.Dual_Port_Ram_Type), ""},
      {"addressing mode", number(m.Block.WordAddr_Mode), ""},   {"word format", number(m.Block.Motorola__Format), ""},
  };
  const pb::BusParameterFields bus = pb::GetMasterBusParameters(m);
  for (size_t i = 0; i < bus.size(); ++i)
    shown.push_back({std::string(pb::kBusParameterFields[i].name), number(bus[i]), ""});
  return shown;
}

bool AnyMasterUsed() {
  const auto& masters = pb::GetEngine().project.Masters;
  return std::any_of(masters.begin(), masters.end(), [](const pb::MasterRecord& m) { return m.IsUsed(); });
}

// The current GSD file as the calls left it, put back after the session's
// own reads and reload, which select every station (and with it its file):
// the next call builds from what the calls made current (an add right after
// an install, from the file installed), as it would without the checks.
class CurrentGsdKept {
 public:
  CurrentGsdKept() {
    if (const pb::GsdLibraryEntry* entry = pb::GetEngine().gsd.CurrentGsd()) name_ = entry->FileName;
  }
  ~CurrentGsdKept() {
    pb::GsdState& gsd = pb::GetEngine().gsd;
    gsd.CurrentGsdIndex = name_ ? gsd.FindGsdLibraryEntry(*name_) : -1;
  }
  CurrentGsdKept(const CurrentGsdKept&) = delete;
  CurrentGsdKept& operator=(const CurrentGsdKept&) = delete;

 private:
  std::optional<std::string> name_;
};

// RemMaster of each master system in use: a slot not in use holds nothing to remove.
void RemoveAllMasters() {
  const auto& masters = pb::GetEngine().project.Masters;
  for (size_t slot = 0; slot < masters.size(); ++slot)
    if (masters[slot].IsUsed()) PBCORE_RemMaster(static_cast<int32_t>(slot + 1));
}

// The load notes of the last load: the first, and the list emptied.
std::string FirstLoadNote() {
  std::vector<char> bytes(PBCORE_TEXT_CAPACITY + 1, '\0');
  std::string first;
  for (int i = 0; i < 100000; ++i) {
    PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
    if (PBCORE_LoadXML_GetLoadInfo(&text) != 0) break;
    if (first.empty()) first = Answer(text);
  }
  return first;
}

// The load notes of the last load, all of them, the list emptied.
std::vector<std::string> LoadNotes() {
  std::vector<char> bytes(PBCORE_TEXT_CAPACITY + 1, '\0');
  std::vector<std::string> notes;
  for (int i = 0; i < 100000; ++i) {
    PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
    if (PBCORE_LoadXML_GetLoadInfo(&text) != 0) break;
    notes.push_back(Answer(text));
  }
  return notes;
}

// The notes every load of the project gives, whatever its calls: a master's
// file that states no area sizes is named with the sizes the project holds,
// which stand, and a station without data is noted. Sorted.
std::vector<std::string> NotesOfEveryLoad() {
  pb::Engine& engine = pb::GetEngine();
  std::vector<std::string> notes;
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot) {
    const pb::MasterRecord& master = engine.project.Masters[slot];
    if (!master.IsUsed() || master.GSDFileName.empty()) continue;
    const pb::GsdLibraryEntry* entry = pb::FindEntryByName(engine, master.GSDFileName);
    if (entry == nullptr) continue;
    if (const std::string unstated = pb::UnstatedMasterGsdValues(master, *entry); !unstated.empty())
      notes.push_back(pb::MasterSystemText(slot) + ", master: " + unstated);
  }
  // A station not complete yet (without data) is noted at each load.
  for (size_t slot = 0; slot < engine.project.Masters.size(); ++slot)
    for (const pb::RuleBreak& broken : pb::MasterSystemRuleBreaks(engine, slot))
      if (broken.rule == pb::kNoDataRule) notes.push_back(pb::MasterSystemText(slot) + ", " + broken.NoteText());
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Every mark the project's master systems hold, each as "master system n,
// station s, module m: <reason>".
std::vector<std::string> Marks() {
  std::vector<std::string> marks;
  std::vector<char> bytes(PBCORE_TEXT_CAPACITY + 1, 0);
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
    PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t station = 0;
    int32_t moduleNo = 0;
    for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &moduleNo, &text); n > 0;
         n = PBCORE_GetNextMark(&station, &moduleNo, &text)) {
      marks.push_back("master system " + std::to_string(pbNo) + ", station " + std::to_string(station) + ", module " +
                      std::to_string(moduleNo) + ": " + Answer(text));
      text = PbcoreText{bytes.data(), 0, PBCORE_TEXT_CAPACITY};
    }
  }
  return marks;
}

// Whether a master system breaks a rule whose note a session does not
// foresee: a project that breaks none loads without a note but those every
// load of it gives (NotesOfEveryLoad), whatever marks of stations not
// complete yet it holds.
bool HoldsNotedMarks() {
  for (size_t slot = 0; slot < static_cast<size_t>(pb::kMasterSlotCount); ++slot)
    for (const pb::RuleBreak& broken : pb::MasterSystemRuleBreaks(pb::GetEngine(), slot))
      if (broken.rule != pb::kNoDataRule) return true;
  return false;
}

// An answer as a fault shows it: its first 300 characters.
std::string Shown(const Answers& answers, const std::string& call) {
  const auto at = answers.find(call);
  if (at == answers.end()) return "nothing (not asked)";
  const std::string& answer = at->second;
  return answer.size() > 300 ? answer.substr(0, 300) + "... (" + std::to_string(answer.size()) + " characters)"
                             : answer;
}

// The calls whose answers differ (the first three, and how many in all):
// which call, and both answers.
std::string FirstDifference(const Answers& first, const char* firstName, const Answers& second,
                            const char* secondName) {
  std::vector<std::string> calls;
  for (const auto& [call, answer] : first)
    if (const auto other = second.find(call); other == second.end() || other->second != answer) calls.push_back(call);
  for (const auto& [call, answer] : second)
    if (!first.contains(call)) calls.push_back(call);
  std::string text;
  for (size_t i = 0; i < calls.size() && i < 3; ++i)
    text += (i > 0 ? "; " : "") + calls[i] + " answers " + Shown(first, calls[i]) + " " + firstName + " and " +
            Shown(second, calls[i]) + " " + secondName;
  if (calls.size() > 3) text += "; and " + std::to_string(calls.size() - 3) + " more calls answer otherwise";
  return text;
}

}  // namespace

Session::Session(const Settings& settings) : settings_(settings) {
  if (settings_.startEngine) {
    settings_.startEngine();
  } else {
    RemoveAllMasters();
    FirstLoadNote();
  }
  for (const pb::GsdLibraryEntry& entry : pb::GetEngine().gsd.GsdLibrary)
    installed_[Capitals(entry.FileName)] = settings_.gsdFolder + "/" + entry.FileName;
  // Each change held to the rules of the slaves it names is judged again by
  // all the rules of its master systems, and a difference ends the run.
  pb::CheckKeptRuleBreaks(pb::GetEngine(), settings_.checkKeptRulesEachCall);
}

void Session::Fail(const std::string& kind, const std::string& detail) {
  if (!run_.fault) run_.fault = Fault{kind, detail, run_.steps.size()};
}

void Session::NoteRoadAhead(const Call& call) {
  installOverInUse_ = Over::kNone;
  masterWithoutAreas_ = false;
  if (call.fn == Fn::InstallOver) {
    const std::string name = FileNameOf(call.text);
    const auto at = installed_.find(Capitals(name));
    if (at != installed_.end() && ProjectUses(name))
      installOverInUse_ = at->second == call.text ? Over::kSameFile : Over::kOtherFile;
  }
  if (call.fn == Fn::AddMaster && call.a >= 1 && call.a <= 16) {
    const pb::GsdState& gsd = pb::GetEngine().gsd;
    const int32_t current = gsd.CurrentGsdIndex;
    if (current >= 0 && static_cast<size_t>(current) < gsd.GsdLibrary.size()) {
      const pb::GsdLibraryEntry& entry = gsd.GsdLibrary[static_cast<size_t>(current)];
      masterWithoutAreas_ = entry.STATION_TYPE != 0 && entry.MasterAreaSizesStated != 0b11;
    }
  }
}

void Session::NoteInstalled(const Step& step) {
  const Call& call = step.call;
  if (step.result >= 0) {
    if (call.fn == Fn::ReinstallCatalog) installed_.clear();
    if (call.fn == Fn::InstallRevision || call.fn == Fn::InstallOver || call.fn == Fn::ReinstallCatalog ||
        call.fn == Fn::InstallCatalog)
      for (const std::string& path : Lines(call.text)) installed_[Capitals(FileNameOf(path))] = path;
  }
  // Whatever the call answered, a file the catalog no longer holds is gone
  // (a refused catalog change may have taken out some of its files).
  const pb::GsdState& gsd = pb::GetEngine().gsd;
  std::erase_if(installed_, [&gsd](const auto& file) { return gsd.FindGsdLibraryEntry(file.first) < 0; });
  // A file from elsewhere than the demo catalog's folder is a revision.
  revised_ = std::any_of(installed_.begin(), installed_.end(), [this](const auto& file) {
    return file.second.compare(0, settings_.gsdFolder.size() + 1, settings_.gsdFolder + "/") != 0;
  });
}

void Session::NoteReach(const Step& step) {
  Reach& reach = run_.reach;
  int32_t used = 0;
  for (const pb::MasterRecord& master : pb::GetEngine().project.Masters) used += master.IsUsed() ? 1 : 0;
  reach.mastersUsed = std::max(reach.mastersUsed, used);
  if (step.call.fn == Fn::ReplaceModule && step.call.c == 0) ++reach.modulesReplaced;
  // Asked, whatever the answer: a master file without area sizes may be refused.
  if (masterWithoutAreas_) ++reach.mastersFromFileWithoutAreas;
  if (step.result < 0) {
    ++reach.refusals;
    return;
  }
  const Fn fn = step.call.fn;
  if (installOverInUse_ == Over::kSameFile) ++reach.installsOverSameFileInUse;
  if (installOverInUse_ == Over::kOtherFile) ++reach.installsOverRevisionInUse;
  if ((fn == Fn::AddMaster || fn == Fn::AddSlave) && run_.steps.size() >= 2) {
    const Step& before = run_.steps[run_.steps.size() - 2];
    if (before.call.fn == Fn::InstallOver && before.result >= 0) ++reach.addsRightAfterInstallOver;
  }
  if (fn == Fn::LoadXml) {
    ++reach.loads;
    if (revised_) ++reach.loadsUnderRevision;
  }
  if (fn == Fn::AddSlave) ++reach.slavesAdded;
  if (fn == Fn::AddModule || fn == Fn::CopyModule) ++reach.modulesAdded;
  if (fn == Fn::PasteSlave || fn == Fn::MoveSlave) {
    // Into another master system: the one the slave came from is not the one it went to.
    const size_t n = run_.steps.size();
    for (size_t i = n - 1; i-- > 0;) {
      const Fn earlier = run_.steps[i].call.fn;
      if (earlier != Fn::SetActiveSlave) continue;
      if (run_.steps[i].call.a != step.call.a) ++reach.acrossSystems;
      break;
    }
  }
}

const Step& Session::Make(const Call& call) {
  if (Failed()) return none_;
  if (!beforeKnown_) {
    before_ = ProjectBytes();
    beforeKnown_ = true;
    beforeTakenAt_ = run_.steps.size();
    readSinceCompared_ = false;
  }
  const bool usedBefore = AnyMasterUsed();
  masterBefore_.clear();
  if (call.fn == Fn::SetMasterGsd)
    if (const pb::MasterRecord* master = UsedMaster(call.a)) masterBefore_ = MasterShown(*master);
  NoteRoadAhead(call);
  run_.steps.push_back(Execute(call));
  const Step& step = run_.steps.back();
  if (ChangesTheCatalog(call)) NoteInstalled(step);
  NoteReach(step);
  if (step.result >= 0 && ChangesTheCatalog(call)) ++catalogChanges_;
  // After a change of the catalog, before any check of the session reads a
  // GSD file again: each read answers alike whichever reads came before it.
  const bool catalogChanged = step.result >= 0 && ChangesTheCatalog(call) && AnyMasterUsed();
  const bool road = step.result >= 0 && AnyMasterUsed() && IsComparedRoad(step, usedBefore);
  // While an undo point stands, the reload after a change of the catalog
  // waits for the undo: the load would end the point.
  const bool compare = road || (catalogChanged && undoPointsAt_.empty());
  const std::string afterCall = "after call " + std::to_string(run_.steps.size()) + ", " + Describe(step);
  std::optional<Answers> open;
  std::optional<CurrentGsdKept> currentGsd;
  if (catalogChanged || road) currentGsd.emplace();
  if ((catalogChanged || road) && !(open = ReadTwice(afterCall))) return run_.steps.back();
  // What the bus parameters answer is what InitMaster sends and a save
  // writes: after every call, read or change, each master system holds the
  // bus times its stations and profile give. Asked before anything the check
  // itself runs (the save's writer calculates them) could cover a difference.
  if (std::string which; !pb::BusTimesAreInLine(pb::GetEngine(), &which)) {
    Fail("the bus times a master system holds differ from those calculated", which);
    return run_.steps.back();
  }
  if (call.fn == Fn::SetMasterGsd) CheckMasterFileNamed(step);
  if (Failed()) return run_.steps.back();
  // The checksum of a download is asked for between changes: it leaves what
  // the next save writes as it was, at once.
  if (call.fn == Fn::InitMaster) {
    ++run_.reach.initMasters;
    CheckUnchanged("InitMaster(0) changed the project");
    return run_.steps.back();
  }
  if (step.result >= 0) {
    NoteUndoPoints(step);
    // A call that leaves the project as it was needs neither a new copy nor
    // a new look at the rules: the next comparison covers it.
    if (LeavesProjectAsItWas(call)) {
      readSinceCompared_ = true;
      return step;
    }
    beforeKnown_ = false;
    // What the calls hold the next change to must be what the rules answer afresh.
    if (settings_.checkKeptRulesEachCall && !pb::KeptRuleBreaksAreFresh(pb::GetEngine()))
      Fail("the rules' kept answers differ from those found afresh",
           "after " + std::to_string(run_.steps.size()) + " calls");
    // What it answers now is what the reload of its save answers.
    if (!Failed() && compare) {
      if (catalogChanged) ++run_.reach.reopenedAfterCatalogChanges;
      Reopen(afterCall, *open, "Reopened.xml", nullptr);
      undoPointsAt_.clear();
    }
  } else {
    CheckUnchanged("a call that failed changed the project");
  }
  return run_.steps.back();
}

bool Session::IsComparedRoad(const Step& step, bool usedBefore) {
  Reach& reach = run_.reach;
  const Call& call = step.call;
  switch (call.fn) {
    case Fn::LoadXml:
      // The master systems the file holds replace those of their numbers,
      // the others stay. A load without the catalog marks what it cannot
      // find: the catalog filled after it must give what a load after the
      // catalog gives (compared once the catalog is filled).
      loadedWithoutCatalog_ = pb::GetEngine().gsd.GsdLibrary.empty();
      if (usedBefore) ++reach.loadsIntoOpenProject;
      return usedBefore;
    case Fn::InstallCatalog:
    case Fn::ReinstallCatalog:
    case Fn::InstallRevision:
    case Fn::InstallOver:
      if (!loadedWithoutCatalog_) return false;
      loadedWithoutCatalog_ = false;
      ++reach.loadsBeforeTheirCatalog;
      return true;
    case Fn::SetMasterGsd:
      if (call.c != 0) return false;
      ++reach.masterFilesNamed;
      return true;
    case Fn::MasterSet:
      if (call.b != PBMASTER_HSBY_SWITCHOVERTIME) return false;
      ++reach.hotStandbyFactorsSet;
      return true;
    default:
      break;
  }
  const std::optional<Fn> point = UndoPointOf(call.fn);
  if (!point) return false;
  const auto at = undoPointsAt_.find(*point);
  if (at == undoPointsAt_.end() || at->second == catalogChanges_) return false;
  ++reach.undosAfterCatalogChanges;
  return true;
}

void Session::NoteUndoPoints(const Step& step) {
  const Fn fn = step.call.fn;
  if (fn == Fn::SaveMasterProp || fn == Fn::SaveUserPrm || fn == Fn::SaveTagDef || fn == Fn::OpenGroupOverview)
    undoPointsAt_[fn] = catalogChanges_;
  else if (const std::optional<Fn> point = UndoPointOf(fn))
    undoPointsAt_.erase(*point);
  else if (fn == Fn::LoadXml)
    undoPointsAt_.clear();
}

void Session::CheckMasterFileNamed(const Step& step) {
  const Call& call = step.call;
  if (call.c != 0) return;
  // The program asks first what the change would be: the change answers it.
  if (run_.steps.size() >= 2) {
    const Step& trial = run_.steps[run_.steps.size() - 2];
    if (trial.call.fn == Fn::SetMasterGsd && trial.call.c != 0 && trial.call.a == call.a &&
        (trial.result != step.result || trial.answer != step.answer))
      return Fail("SetMasterGSDFile answers otherwise than its test did",
                  "the test " + std::to_string(trial.result) + " " + Quoted(trial.answer) + ", the change " +
                      std::to_string(step.result) + " " + Quoted(step.answer));
  }
  if (step.result != 1) return;
  const pb::MasterRecord* master = UsedMaster(call.a);
  if (master == nullptr) return Fail("SetMasterGSDFile took a master system that holds no master", Describe(step));
  const pb::GsdLibraryEntry* entry = pb::FindEntryByName(pb::GetEngine(), master->GSDFileName);
  if (entry == nullptr) return Fail("SetMasterGSDFile named a file the catalog does not hold", master->GSDFileName);
  pb::MasterRecord asFile = *master;
  if (const auto differ = pb::TakeMasterGsdValues(asFile, *entry, pb::kAllMasterGsdValues); !differ.empty())
    return Fail("a master's file named in place leaves it values other than the file's",
                "master system " + std::to_string(call.a) + ": " + pb::MasterGsdChangesByElement(differ, 0) +
                    " (held -> the file's)");
  // Each value that changed has its line, and no other value has one.
  std::vector<std::string> expected;
  const std::vector<ShownValue> after = MasterShown(*master);
  for (size_t i = 0; i < after.size() && i < masterBefore_.size(); ++i)
    if (masterBefore_[i].value != after[i].value)
      expected.push_back(after[i].label + ": " + masterBefore_[i].value + " -> " + after[i].value + after[i].unit);
  std::vector<std::string> answered;
  for (size_t start = 0; !step.answer.empty() && start <= step.answer.size();) {
    const size_t end = std::min(step.answer.find("\r\n", start), step.answer.size());
    answered.push_back(step.answer.substr(start, end - start));
    start = end + 2;
  }
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  std::sort(expected.begin(), expected.end());
  std::sort(answered.begin(), answered.end());
  std::set_difference(expected.begin(), expected.end(), answered.begin(), answered.end(), std::back_inserter(missing));
  std::set_difference(answered.begin(), answered.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  if (!missing.empty() || !extra.empty())
    Fail("SetMasterGSDFile's answer does not name what changed",
         "master system " + std::to_string(call.a) + ": " + (missing.empty() ? "" : "no line <" + missing[0] + ">") +
             (missing.empty() || extra.empty() ? "" : ", ") + (extra.empty() ? "" : "the line <" + extra[0] + ">") +
             " in " + Quoted(step.answer));
}

void Session::CheckUnchanged(const std::string& kind) {
  readSinceCompared_ = false;
  const std::string after = ProjectBytes();
  if (after == before_) return;
  // Since the copy was taken only calls that leave the project as it was
  // were made; which of them changed it, the description of the calls shows.
  const size_t last = run_.steps.size();
  std::string detail = FirstDifference(before_, after);
  if (last > beforeTakenAt_ + 1)
    detail += " (between calls " + std::to_string(beforeTakenAt_ + 1) + " and " + std::to_string(last) +
              ", which read the project or failed)";
  Fail(kind, detail);
}

std::optional<Answers> Session::ReadTwice(const std::string& when) {
  // Each read answers alike whichever reads came before it, and none changes the project.
  const std::string before = ProjectBytes();
  Answers open = ReadProject(false);
  const Answers again = ReadProject(true);
  if (const std::string after = ProjectBytes(); after != before) {
    Fail("reading the whole project changed it", when + ": " + FirstDifference(before, after));
    return std::nullopt;
  }
  if (const std::string d = FirstDifference(open, "at the first reading", again, "when read again after the others");
      !d.empty()) {
    Fail("a read answers otherwise after other reads", when + ": " + d);
    return std::nullopt;
  }
  return open;
}

bool Session::Reopen(const std::string& when, const Answers& open, const std::string& fileName, std::string* saved) {
  const std::string saveText = settings_.folder + "/" + fileName + "@" + settings_.gsdFolder + "@1.0.0";
  std::vector<char> bytes(std::max<size_t>(PBCORE_TEXT_CAPACITY, saveText.size()) + 1, '\0');
  const auto text = [&bytes](const std::string& in) {
    std::copy(in.begin(), in.end(), bytes.begin());
    bytes[in.size()] = '\0';
    return PbcoreText{bytes.data(), static_cast<int32_t>(in.size()), static_cast<int32_t>(bytes.size() - 1)};
  };
  // A project loaded under a revised catalog holds marks: it saves (with a
  // warning where a marked master system gets no download database) and loads
  // again with those marks, each a note; one without such marks (a station
  // without data is noted as every load of it notes it) loads with no note
  // but those every load of it gives.
  const std::vector<std::string> marks = Marks();
  const bool notedMarks = HoldsNotedMarks();
  const std::vector<std::string> notesOfEveryLoad = NotesOfEveryLoad();
  const auto saves = [&marks](int32_t r) { return r == 0 || (r == PBCORE_SAVED_WITH_WARNING && !marks.empty()); };
  PbcoreText save = text(saveText);
  if (const int32_t r = PBCORE_SaveXML(&save); !saves(r)) {
    Fail("the project does not save", when + ": SaveXML = " + std::to_string(r) + ": " + LastError());
    return false;
  }
  const std::string path = Answer(save);
  if (saved != nullptr) *saved = ReadFile(path);

  RemoveAllMasters();
  FirstLoadNote();
  PbcoreText load = text(path);
  if (const int32_t r = PBCORE_LoadXML(&load); r != 1) {
    Fail("the saved project does not load", when + ": LoadXML = " + std::to_string(r) + ": " + LastError());
    return false;
  }
  if (std::vector<std::string> notes = LoadNotes(); !notedMarks) {
    std::sort(notes.begin(), notes.end());
    std::vector<std::string> extra;
    std::vector<std::string> missing;
    std::set_difference(notes.begin(), notes.end(), notesOfEveryLoad.begin(), notesOfEveryLoad.end(),
                        std::back_inserter(extra));
    std::set_difference(notesOfEveryLoad.begin(), notesOfEveryLoad.end(), notes.begin(), notes.end(),
                        std::back_inserter(missing));
    if (!extra.empty()) {
      Fail("the saved project loads with a note", when + ": " + extra.front());
      return false;
    }
    if (!missing.empty()) {
      Fail("the saved project loads without the note of what its master's file does not state",
           when + ": " + missing.front());
      return false;
    }
  }
  if (const std::vector<std::string> again = Marks(); again != marks) {
    const size_t at = static_cast<size_t>(std::mismatch(marks.begin(), marks.end(), again.begin(), again.end()).first -
                                          marks.begin());
    Fail("the saved project loads with other marks than it held",
         when + ": mark " + std::to_string(at + 1) + " was <" + (at < marks.size() ? marks[at] : "none") +
             "> and is <" + (at < again.size() ? again[at] : "none") + ">");
    return false;
  }
  const Answers reopened = WithoutOrder(ReadProject(false));
  if (const std::string d =
          FirstDifference(WithoutOrder(open), "in the open project", reopened, "in a fresh load of its save");
      !d.empty()) {
    Fail("the open project and a fresh load of its save answer differently", when + ": " + d);
    return false;
  }
  return true;
}

void Session::CheckEnd() {
  if (Failed()) return;
  // The calls since the last copy, all of which left the project as it was.
  if (beforeKnown_ && readSinceCompared_) {
    CheckUnchanged("a call that reads the project changed it");
    if (Failed()) return;
  }
  if (!pb::KeptRuleBreaksAreFresh(pb::GetEngine()))
    return Fail("the rules' kept answers differ from those found afresh", "at the sequence's end");
  run_.reach.roundTrip = true;
  std::string first;
  const std::optional<Answers> open = ReadTwice("at the sequence's end");
  if (!open || !Reopen("at the sequence's end", *open, "Sequence.xml", &first)) return;
  const std::string saveText = settings_.folder + "/Sequence.xml@" + settings_.gsdFolder + "@1.0.0";
  std::vector<char> bytes(std::max<size_t>(PBCORE_TEXT_CAPACITY, saveText.size()) + 1, '\0');
  std::copy(saveText.begin(), saveText.end(), bytes.begin());
  PbcoreText save{bytes.data(), static_cast<int32_t>(saveText.size()), static_cast<int32_t>(bytes.size() - 1)};
  const int32_t r = PBCORE_SaveXML(&save);
  if (r != 0 && r != PBCORE_SAVED_WITH_WARNING)
    return Fail("the loaded project does not save", "SaveXML = " + std::to_string(r) + ": " + LastError());
  const std::string second = ReadFile(Answer(save));
  if (second != first) Fail("a second save differs from the first", FirstDifference(first, second));
}

Run Replay(const std::vector<Call>& calls, const Settings& settings) {
  Session session(settings);
  for (const Call& call : calls) {
    if (session.Failed()) break;
    session.Make(call);
  }
  session.CheckEnd();
  return std::move(session.Result());
}

std::vector<Call> CallsOf(const Run& run) {
  std::vector<Call> calls;
  calls.reserve(run.steps.size());
  for (const Step& step : run.steps) calls.push_back(step.call);
  return calls;
}

namespace {}  // namespace

std::string FaultSignature(const Fault& fault) {
  std::string signature = fault.kind + ": ";
  bool inNumber = false;
  for (char c : fault.detail) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !inNumber) signature += '#';
    if (!digit) signature += c;
    inNumber = digit;
  }
  return signature;
}

namespace {

// The calls up to the one the fault showed after (those after it play no part).
std::vector<Call> UpToFault(const Run& run) {
  std::vector<Call> calls = CallsOf(run);
  if (run.fault && run.fault->afterCalls < calls.size()) calls.resize(run.fault->afterCalls);
  return calls;
}

}  // namespace

std::vector<Call> Minimize(const Run& run, const Settings& settings, int replays) {
  if (!run.fault) return CallsOf(run);
  const std::string wanted = FaultSignature(*run.fault);
  std::vector<Call> calls = UpToFault(run);
  // Leaves out pieces of halving size while the fault stays (delta debugging).
  size_t pieces = 2;
  while (calls.size() > 1 && replays > 0) {
    const size_t size = (calls.size() + pieces - 1) / pieces;
    bool shorter = false;
    for (size_t start = 0; start < calls.size() && replays > 0; start += size) {
      std::vector<Call> candidate(calls.begin(), calls.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(), calls.begin() + static_cast<long>(std::min(start + size, calls.size())),
                       calls.end());
      --replays;
      const Run tried = Replay(candidate, settings);
      if (tried.fault && FaultSignature(*tried.fault) == wanted) {
        calls = UpToFault(tried);
        pieces = std::max<size_t>(pieces - 1, 2);
        shorter = true;
        break;
      }
    }
    if (!shorter) {
      if (pieces >= calls.size()) break;
      pieces = std::min(calls.size(), pieces * 2);
    }
  }
  return calls;
}

std::string Describe(const std::string& header, const Run& run) {
  std::string text = header + "\n";
  for (size_t i = 0; i < run.steps.size(); ++i)
    text += "  " + std::to_string(i + 1) + ". " + Describe(run.steps[i]) + "\n";
  if (run.fault) {
    text += "fault";
    if (!run.reach.roundTrip)
      text += " at call " + std::to_string(run.fault->afterCalls);
    else
      text += " at the end (SaveXML, LoadXML, SaveXML)";
    text += ": " + run.fault->kind + ": " + run.fault->detail + "\n";
  }
  return text;
}

}  // namespace calls
