// A GSD file from outside: installed, then asked everything a program can ask
// of it, and used for a master or a slave with all its modules and parameters.
#include <cstdint>
#include <string>

#include "FuzzEngine.h"

namespace {

void QueryAll(const std::string& name) {
  fuzz::Text text(name);
  const int32_t stationType = PBCORE_SetCurrentGSD_GetTreeViewPath(&text);
  if (stationType < 0) return;
  for (int32_t id = -1; id <= 60; ++id) {
    fuzz::Text answer;
    PBCORE_GetGSDProperty(id, &answer);
  }
  fuzz::Text module;
  int32_t modules = PBCORE_GetGSDFirstModuleName(1, &module);
  for (int32_t i = 0; i < 300 && PBCORE_GetGSDNextModuleName(i & 1, &module) > 0; ++i) {
  }
  fuzz::Text ident;
  PBCORE_SearchGSDIdx(0, &ident);

  if (stationType == 1) {
    fuzz::Text masterName("M");
    PBCORE_AddMaster(2, 1, &masterName);
    uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
    PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0);
    PBCORE_RemMaster(2);
    return;
  }
  // A slave of this file under the master of the session, with every module it offers.
  fuzz::Text slaveName("S");
  PBCORE_SetCurrentGSD_GetTreeViewPath(&text);
  if (PBCORE_AddSlave(1, 5, &slaveName) < 0) return;
  if (PBCORE_SetActiveSlave(1, 5) < 0) return;
  const int32_t own = PBCORE_GetSlaveModuleCnt();
  if (modules > 64) modules = 64;
  for (int32_t m = 1; m <= modules; ++m) PBCORE_AddSlaveModule(own + m, m);
  const int32_t count = PBCORE_GetSlaveModuleCnt();
  for (int32_t m = 0; m <= count; ++m) {
    fuzz::Text bytes;
    PBCORE_GetModuleUserPrmData(m, &bytes);
    PBCORE_SaveUserPrmDataProperties(m);
    fuzz::Text ref;
    const int32_t prms = PBCORE_GetFirstUserPrmDataRefText(m, &ref);
    for (int32_t p = 1; p <= prms && p <= 64; ++p) {
      fuzz::Text def;
      PBCORE_GetUserPrmDataStructureDef(p, &def);
      fuzz::Text entry;
      for (int i = 0; i < 300 && PBCORE_GetUserPrmDataStructureDefText(&entry) > 0; ++i) {
      }
      PBCORE_SetUserPrmDataStructureValue(static_cast<double>(p) * 3.5 - 7);
    }
    PBCORE_UndoUserPrmDataModifications();
    if (m > 0) {
      fuzz::Text cfg;
      PBCORE_GetModuleCfgData(m, &cfg);
      fuzz::Text consistency;
      PBCORE_GetModuleConsistency(m, &consistency);
    }
  }
  fuzz::Text dpv1;
  PBCORE_GetSetSlaveProperty(SLAVE_DPV1_DATA, PBCORE_PROPERTY_GET, &dpv1);
  PBCORE_RemSlave();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetupEngineOnce();
  // Every input starts from the same library and project: the demo master alone.
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) PBCORE_RemMaster(pbNo);
  PBCORE_DeInstallAll();
  fuzz::Text masterFile(fuzz::ProgramFolder() + "/GSD/ZEPF0A1C.GSD");
  PBCORE_Install(&masterFile);
  fuzz::Text masterName("Master");
  PBCORE_AddMaster(1, 1, &masterName);

  const std::string file = fuzz::ScratchFolder() + "/FUZZ.GSD";
  fuzz::WriteFile(file, data, size);
  fuzz::Text path(file);
  if (PBCORE_Install(&path) == 1) QueryAll("FUZZ.GSD");
  return 0;
}
