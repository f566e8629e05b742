#include "KnownFaults.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "pbcore.h"

namespace calls {

namespace {

bool Names(const std::string& text, std::initializer_list<const char*> any) {
  return std::any_of(any.begin(), any.end(),
                     [&text](const char* part) { return text.find(part) != std::string::npos; });
}

bool KindIs(const Fault& fault, std::initializer_list<const char*> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&fault](const char* kind) { return fault.kind == kind; });
}

// The call after which the fault showed; none for the checks at the end.
const Step* RoadCall(const Run& run) {
  if (!run.fault || run.reach.roundTrip || run.fault->afterCalls == 0 || run.fault->afterCalls > run.steps.size())
    return nullptr;
  return &run.steps[run.fault->afterCalls - 1];
}

// Hot-standby factors other than those every master starts with were set.
bool SetHotStandbyFactors(const Run& run) {
  return std::any_of(run.steps.begin(), run.steps.end(), [](const Step& step) {
    const std::string& text = step.call.text;
    return step.call.fn == Fn::MasterSet && step.call.b == PBMASTER_HSBY_SWITCHOVERTIME && step.result >= 0 &&
           text.find('@') != std::string::npos && text.substr(text.find('@')).rfind("@1@1@1@1@1@1@2@2@2@2", 0) != 0;
  });
}

// A project was loaded while the catalog was empty.
bool LoadedWithoutCatalog(const Run& run) {
  bool empty = false;
  for (const Step& step : run.steps) {
    if (step.result < 0) continue;
    if (step.call.fn == Fn::EmptyCatalog) empty = true;
    if (step.call.fn == Fn::InstallCatalog || step.call.fn == Fn::InstallRevision) empty = false;
    if (step.call.fn == Fn::LoadXml && empty) return true;
  }
  return false;
}

const char* const kReopenKinds[] = {"the saved project loads with a note",
                                    "the open project and a fresh load of its save answer differently",
                                    "the saved project loads with other marks than it held"};

bool ReopenKind(const Fault& fault) {
  return std::find(std::begin(kReopenKinds), std::end(kReopenKinds), fault.kind) != std::end(kReopenKinds);
}

struct Known {
  const char* name;
  bool (*matches)(const Run& run, const Step* road);
};

const Known kKnownUntilMerged[] = {
    // The file writes the switch-over time, not the ten factors the
    // watchdog of a hot-standby master is reckoned with.
    {"a hot-standby master's switch-over factors are not in the project file",
     [](const Run& run, const Step*) {
       return SetHotStandbyFactors(run) && ReopenKind(*run.fault) &&
              Names(run.fault->detail, {"mRecord_Watchdog", "PBMASTER_BUSPAR", "GetWD_Factor", "InitMaster(0)",
                                        "PBMASTER_HSBY_SWITCHOVERTIME"});
     }},
    // The master systems of the bus a load touches keep their watchdog.
    {"a load into an open project leaves the bus times of the other master systems",
     [](const Run& run, const Step* road) {
       return road != nullptr && road->call.fn == Fn::LoadXml &&
              KindIs(*run.fault, {"the bus times a master system holds differ from those calculated"});
     }},
    // The undo copies back what the master's GSD file owned before the
    // catalog changed.
    {"an undo after a catalog change brings back the values of the master's former GSD file",
     [](const Run& run, const Step* road) {
       return road != nullptr && road->call.fn == Fn::UndoMasterProp && ReopenKind(*run.fault) &&
              Names(run.fault->detail, {"the values of the master's GSD file", "PBMASTER_DPR_"});
     }},
    // The catalog installed after the load leaves what the load renews
    // under it (the bus times of the stations whose files come with it).
    {"a catalog installed after the load does not do the catalog step the load does",
     [](const Run& run, const Step* road) {
       return road != nullptr && LoadedWithoutCatalog(run) &&
              (road->call.fn == Fn::InstallCatalog || road->call.fn == Fn::ReinstallCatalog ||
               road->call.fn == Fn::InstallRevision) &&
              (ReopenKind(*run.fault) ||
               KindIs(*run.fault, {"the bus times a master system holds differ from those calculated"}));
     }},
    // InitMaster(0) keeps in the master's record the block it built for the
    // checksum (its minimum slave interval, its target rotation time).
    {"InitMaster(0) changes the master's record",
     [](const Run& run, const Step* road) {
       return road != nullptr && road->call.fn == Fn::InitMaster &&
              KindIs(*run.fault, {"the bus times a master system holds differ from those calculated",
                                  "InitMaster(0) changed the project"});
     }},
};

}  // namespace

const char* KnownUntilMerged(const Run& run) {
  if (!run.fault) return nullptr;
  if (const char* off = std::getenv("TRELLAN_CALLS_KNOWN"); off != nullptr && std::string(off) == "fail")
    return nullptr;
  const Step* road = RoadCall(run);
  for (const Known& known : kKnownUntilMerged)
    if (known.matches(run, road)) return known.name;
  return nullptr;
}

}  // namespace calls
