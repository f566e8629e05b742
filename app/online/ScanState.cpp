/*
 * Holds what a scan finds along with its texts, and maps configuration bytes to module names.
 * CollectModules walks the modules of the engine's current GSD file, and IsModuleInCfg records
 * those whose bytes occur in the station's; DecodeCfg then splits a station's bytes along these
 * records. Names with equal bytes in one file share a record, which leaves the choice between them
 * to the caller.
 */
#include "online/ScanState.h"

#include <algorithm>

#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

void ReadText(const char* key, QString& target) {
  if (auto text = Lng(QLatin1String(key))) target = *text;
}

}  // namespace

void ScanState::ReadTexts() {
  ReadText("/SlaveLocked", SlaveLocked);
  ReadText("/SlaveDiffer", SlaveDiffer);
  ReadText("/SlaveInConfig", SlaveInConfig);
  ReadText("/SlaveNotInConfig", SlaveNotInConfig);
  ReadText("/MasterInConfig", MasterInConfig);
  ReadText("/MasterNotInConfig", MasterNotInConfig);
  ReadText("/NoGSDFound", NoGSDFound);
  ReadText("/Unknown", Unknown);
  ReadText("/NoCfgData", NoCfgData);
  ReadText("/ClickToInstall", ClickToInstall);
  ReadText("/Error/ErrorGeneral", ErrorGeneral);
}

void ScanState::ClearFindings() {
  DifferingPictures.clear();
  ScannedSlaveAddresses = {0};
  GsdChoices.clear();
  CfgModuleTable.clear();
}

void ScanState::CollectModules(const QString& cfg, const QString& gsdFile) {
  PbCore& core = PbCore::Instance();
  const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
  for (int32_t rc = core.PBCORE_GetGSDFirstModuleName(1, blanks); rc > 0;
       rc = core.PBCORE_GetGSDNextModuleName(1, blanks)) {
    // The last piece is the module's name and those before it are its bytes: "016@042@Name" gives
    // "Name" and "016@042@". A text without "@" gives no bytes and is turned away by
    // IsModuleInCfg.
    QStringList parts = core.TransferText().split(QLatin1Char('@'));
    const QString name = parts.takeLast();
    QString moduleCfg;
    for (const QString& part : parts) moduleCfg += part + QLatin1Char('@');
    IsModuleInCfg(cfg, moduleCfg, gsdFile, name);
  }
}

bool ScanState::IsModuleInCfg(const QString& CfgData, const QString& ModuleCfg, const QString& GsdFile,
                              const QString& moduleName) {
  if (ModuleCfg.isEmpty() || !CfgData.contains(ModuleCfg)) return false;
  auto record = std::find_if(CfgModuleTable.begin(), CfgModuleTable.end(),
                             [&](const CfgModuleRecord& r) { return r.CfgBytes == ModuleCfg && r.GsdFile == GsdFile; });
  if (record == CfgModuleTable.end()) {
    CfgModuleTable.push_back({GsdFile, ModuleCfg, {}});
    // The push_back may have invalidated the iterator, so it is taken anew.
    record = CfgModuleTable.end() - 1;
  }
  if (!record->Names.contains(moduleName)) record->Names.append(moduleName);
  return true;
}

// The search restarts at the first record after each hit, so "016@042@016@" with records "016@"
// and "042@" gives 0, 1, 0. A hit is never taken back: if "016@" stands before "016@042@" in the
// same file, the longer record is not reached.
std::vector<size_t> ScanState::DecodeCfg(QString cfg, const QString& gsdFile, QString* rest) const {
  // A record without bytes would take nothing and never let the bytes run
  // out, so it never fits.
  std::vector<size_t> taken;
  size_t k = 0;
  while (k < CfgModuleTable.size() && !cfg.isEmpty()) {
    const CfgModuleRecord& record = CfgModuleTable[k];
    if (record.CfgBytes.isEmpty() || record.GsdFile != gsdFile || !cfg.startsWith(record.CfgBytes)) {
      ++k;
      continue;
    }
    taken.push_back(k);
    cfg.remove(0, record.CfgBytes.size());
    k = 0;
  }
  if (rest != nullptr) *rest = cfg;
  return taken;
}
