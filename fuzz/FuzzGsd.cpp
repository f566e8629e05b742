#include "FuzzGsd.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "FuzzEngine.h"

namespace fuzz {

namespace {

// Every parameter of module m (0: the slave itself) with its value list.
void WalkUserParameters(int32_t m, GsdReach& reach) {
  Text bytes;
  PBCORE_GetModuleUserPrmData(m, &bytes);
  PBCORE_SaveUserPrmDataProperties(m);
  Text ref;
  const int32_t prms = PBCORE_GetFirstUserPrmDataRefText(m, &ref);
  if (prms > 0) reach.userParameters += prms;
  for (int32_t p = 1; p <= prms && p <= 64; ++p) {
    Text def;
    PBCORE_GetUserPrmDataStructureDef(p, &def);
    Text entry;
    for (int i = 0; i < 300 && PBCORE_GetUserPrmDataStructureDefText(&entry) > 0; ++i) ++reach.parameterTexts;
    PBCORE_SetUserPrmDataStructureValue(static_cast<double>(p) * 3.5 - 7);
  }
  PBCORE_UndoUserPrmDataModifications();
}

// A slave of the current GSD file under the master of the session, with every
// module the file offers.
void WalkSlave(int32_t modules, GsdReach& reach) {
  Text slaveName("S");
  if (PBCORE_AddSlave(1, 5, &slaveName) < 0) return;
  if (PBCORE_SetActiveSlave(1, 5) < 0) return;
  const int32_t own = PBCORE_GetSlaveModuleCnt();
  if (modules > 64) modules = 64;
  // A modular station's slots begin at its module offset (slot s is position
  // s + 1); the engine takes as many modules as the station has slots.
  Text modular;
  Text offset;
  const bool slotted =
      PBCORE_GetGSDProperty(11, &modular) == 1 && modular.str() == "1" && PBCORE_GetGSDProperty(6, &offset) == 1;
  const int64_t first = slotted ? std::min<int64_t>(std::atoll(offset.str().c_str()), 240) + 1 : 1;
  int32_t position = std::max<int32_t>(own + 1, static_cast<int32_t>(first));
  for (int32_t m = 1; m <= modules; ++m) PBCORE_AddSlaveModule(position++, m);
  const int32_t count = PBCORE_GetSlaveModuleCnt();
  for (int32_t m = 1; m <= count; ++m) {
    Text name;
    if (PBCORE_GetSlaveModuleName(m, &name) > 0 && !name.str().empty()) ++reach.modulesAdded;
  }
  for (int32_t m = 0; m <= count; ++m) {
    WalkUserParameters(m, reach);
    if (m > 0) {
      Text cfg;
      PBCORE_GetModuleCfgData(m, &cfg);
      Text consistency;
      PBCORE_GetModuleConsistency(m, &consistency);
    }
  }
  Text dpv1;
  PBCORE_GetSetSlaveProperty(SLAVE_DPV1_DATA, PBCORE_PROPERTY_GET, &dpv1);
  PBCORE_RemSlave();
}

void QueryAll(const std::string& name, GsdReach& reach) {
  Text text(name);
  reach.stationType = PBCORE_SetCurrentGSD_GetTreeViewPath(&text);
  if (reach.stationType < 0) return;
  for (int32_t id = -1; id <= 60; ++id) {
    Text answer;
    PBCORE_GetGSDProperty(id, &answer);
  }
  Text module;
  reach.modulesOffered = PBCORE_GetGSDFirstModuleName(1, &module);
  for (int32_t i = 0; i < 300 && PBCORE_GetGSDNextModuleName(i & 1, &module) > 0; ++i) {
  }
  Text ident;
  PBCORE_SearchGSDIdx(0, &ident);

  if (reach.stationType == 1) {
    Text masterName("M");
    PBCORE_AddMaster(2, 1, &masterName);
    uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
    PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0);
    PBCORE_RemMaster(2);
    return;
  }
  // The queries above moved the current GSD file; the slave is made of ours.
  // The first call wrote its answer (the catalog path) into `text`: the name
  // goes in afresh.
  Text again(name);
  if (PBCORE_SetCurrentGSD_GetTreeViewPath(&again) < 0) return;
  WalkSlave(reach.modulesOffered, reach);
}

}  // namespace

GsdReach RunGsdInput(const uint8_t* data, size_t size) {
  SetupEngineOnce();
  // Every input starts from the same library and project: the demo master alone.
  RemoveUsedMasters();
  PBCORE_DeInstallAll();
  Text masterFile(DemoGsdFolder() + "/ZEPF0A1C.GSD");
  PBCORE_Install(&masterFile);
  Text masterName("Master");
  PBCORE_AddMaster(1, 1, &masterName);

  GsdReach reach;
  const std::string file = ScratchFolder() + "/FUZZ.GSD";
  WriteFile(file, data, size);
  Text path(file);
  reach.installed = PBCORE_Install(&path) >= 1;
  if (reach.installed) QueryAll("FUZZ.GSD", reach);
  return reach;
}

}  // namespace fuzz
