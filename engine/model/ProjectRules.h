// The rules that tie a project's values together: a rate and the GSD files of
// the stations, the group modes, the hot-standby switch and the bus profile,
// the slots and lengths of a station's modules, its parameter bytes, the
// modules' places in the master module's memory, the tags on their bytes,
// the titles of the master systems. They have one owner, here: a loaded
// project is held to them (each rule it breaks is a load note and a mark on
// the master or station concerned), every call that changes a master system
// is held to them (it is refused when its result breaks a rule that was not
// broken before), and a download is refused while a master system breaks one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

struct ModelEngine;
class MasterRecord;
class ModuleRecord;
struct SlaveRecord;
struct GsdLibraryEntry;

// The rule of a master or station whose GSD file is not installed. It follows
// the library, not a change: a call that moves or pastes such a station is
// not refused for it (RuleKeeping.cpp); installing the file mends it.
inline constexpr const char* kGsdNotInstalledRule = "gsd-not-installed";

// The rule of a station that gives the master module no input or output
// data: it has no module, or its modules carry no bytes. No value breaks a
// rule there: the station is not complete yet (a modular station added from
// the catalog has no module until one is added), as the calls leave it and
// a save writes it. So no change is refused for it; a load notes it as it
// notes every mark it opens with, its mark stands where the station shows,
// and it keeps the master system from being downloaded (and from its
// download database) as every mark does, the download being what would
// send the module a station it has nothing to exchange with.
inline constexpr const char* kNoDataRule = "no-io-data";

// The station of a mark that concerns the master itself.
inline constexpr int32_t kMasterStation = -1;

// One rule a master system breaks: where it stands and why. `rule` names the
// rule within its station and module, so that the same rule broken before and
// after a change is known as the same, whatever its reason says now.
struct RuleBreak {
  RuleBreak() = default;
  RuleBreak(int32_t slot_, int32_t station_, int32_t module_, std::string rule_, int32_t code_, std::string reason_)
      : slot(slot_),
        station(station_),
        module(module_),
        rule(std::move(rule_)),
        code(code_),
        reason(std::move(reason_)) {}

  int32_t slot = 0;                  // master system 0..15
  int32_t station = kMasterStation;  // a slave's station address, or kMasterStation
  int32_t module = 0;                // module number from 1; 0 the station as a whole
  std::string rule;
  int32_t code = -1;   // what a call that would break it answers
  std::string reason;  // names the station and module, not the master system, in the dialogs' words
  // The project file's elements and the GSD file's keywords the rule reads,
  // for the load note, which names them after the reason: the mark and a
  // refusal say it in the dialogs' words alone.
  std::string elements;
  // A rule of the station as a whole whose bytes its modules carry (a length
  // rule): a mark for each module that carries them, with its own reason.
  // The station's break is the rule's one note, refusal and download refusal;
  // the marks (MasterSystemMarks) show the modules besides.
  struct ModuleMark {
    int32_t module = 0;
    std::string reason;
  };
  std::vector<ModuleMark> moduleMarks;
  // How far the rule is broken, where it has a measure: amounts (the modules
  // past a compact station's one, the bytes past each length, a value's
  // distance outside its range) and members (the groups that break it, as
  // bits). Zero where the rule is broken or not, no more.
  struct Measure {
    std::array<int64_t, 3> amounts{};
    uint64_t members = 0;
    bool operator==(const Measure&) const = default;
  };
  Measure measure;

  // The load note's text: the reason with the elements it reads.
  std::string NoteText() const { return elements.empty() ? reason : reason + " (" + elements + ")"; }

  bool SameRule(const RuleBreak& other) const {
    return slot == other.slot && station == other.station && module == other.module && rule == other.rule;
  }
  // The same rule broken further than `before`: an amount grown or a member
  // added. A change that does so breaks it anew, though it was broken before.
  bool WorseThan(const RuleBreak& before) const {
    for (size_t i = 0; i < measure.amounts.size(); ++i)
      if (measure.amounts[i] > before.measure.amounts[i]) return true;
    return (measure.members & ~before.measure.members) != 0;
  }
};

// The reason of the mark of a master whose GSD file `fileName` is named but
// not installed.
std::string MasterFileNotInstalledText(std::string_view fileName);
// The same for the master's file as the library holds it now: where the file
// of that name describes a slave, the text says so.
std::string MasterFileMissingText(ModelEngine& engine, std::string_view fileName);

// Whether a change that breaks `broken` anew is refused for it: every
// rule's but kNoDataRule's. A load notes every rule it finds broken.
inline bool RefusesChange(const RuleBreak& broken) {
  return broken.rule != kNoDataRule;
}

// "master system 3 (BusNo 2)": a master system as a load note names it, by
// its number and the file's bus number.
std::string MasterSystemText(size_t slot);
// `master system 3 "Line 3"`: a master system as the program names it to the
// user, by its number and the bus title its bus view shows (the number alone
// while it has none), for refusals and the reasons that name another one.
std::string MasterSystemName(const ModelEngine& engine, size_t slot);
// A bus profile as the master dialog's list of profiles names it; empty for
// a number it does not list.
std::string ProfileText(uint32_t profile);
// "station 5", "master": the place of a mark, as its reason begins.
std::string StationText(int32_t station);
// A module as the station's module list shows it: by its slot (its number
// less one) and its name, `slot 3 "AI 2"`; a free slot (IsFreeSlot) as `free
// slot 3`; a module without a name that holds something as `slot 3 (module
// without a name)`.
std::string SlotText(int32_t moduleNo, const ModuleRecord& module);

// Every rule master system `slot` breaks (none for an unused slot): the
// master's first, then each slave's in station address order (a station's
// own rules before its modules'), then the modules' places in memory. Rules between master systems (a title twice,
// a hot-standby master beside a MultiMasterDP bus) are answered for each
// master system they concern.
std::vector<RuleBreak> MasterSystemRuleBreaks(ModelEngine& engine, size_t slot);

// The marks of master system `slot`: each rule it breaks, as
// MasterSystemRuleBreaks answers them, followed by the marks of the modules
// that carry the bytes of a station's length rule.
std::vector<RuleBreak> MasterSystemMarks(ModelEngine& engine, size_t slot);

// Whether two records of a slave agree in what the rules read of it: its own
// fields and parameters (with `fields`; name and comment aside), its modules'
// content (with `modules`) and their tags (with `tags`).
bool SameSlaveForRules(const SlaveRecord& a, const SlaveRecord& b, bool fields, bool modules, bool tags);
// The same of one module: its content (with `content`) and its tags (with `tags`).
bool SameModuleForRules(const ModuleRecord& a, const ModuleRecord& b, bool content, bool tags);

// The rules one slave breaks against its GSD file (`entry`) and its master
// system, appended to `out`. Its modules' places in memory and the rules
// between slaves are answered by MasterSystemRuleBreaks.
void AppendSlaveRuleBreaks(ModelEngine& engine, size_t slot, const MasterRecord& master, const SlaveRecord& slave,
                           GsdLibraryEntry& entry, std::vector<RuleBreak>& out);

// Makes the master's memory maps hold exactly the bytes of its modules: after
// a change to a master system whose modules shared bytes, freeing one module
// freed the other's cells too.
void RebuildDprMaps(MasterRecord& master);

}  // namespace pb
