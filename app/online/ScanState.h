// What the network scan window and its collaborators share: the master
// system scanned and the bus view that asked, the texts of the table, what
// the last scan found, and the few things the collaborators ask of the window.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class NetworkScanCaller;
class QWidget;

struct ScanState {
  // ---- The scan asked for ----
  int32_t PBNo = 0;
  int32_t MasterAddr = 0;
  NetworkScanCaller* Caller = nullptr;

  // ---- Texts of the table, from the language document ----
  QString SlaveLocked, SlaveDiffer, SlaveInConfig, SlaveNotInConfig, MasterInConfig, MasterNotInConfig, NoGSDFound,
      NoCfgData, Unknown, ClickToInstall, ErrorGeneral;
  void ReadTexts();
  bool IsMasterState(const QString& state) const { return state == MasterInConfig || state == MasterNotInConfig; }

  // ---- What the last scan found ----
  struct GsdChoiceRecord {
    int Row = 0;
    QStringList Files;
  };
  struct CfgModuleRecord {
    QString GsdFile;
    QString CfgBytes;
    QStringList Names;
  };
  // Station addresses of the slave rows in table order, followed by one spare
  // element.
  std::vector<int32_t> ScannedSlaveAddresses{0};
  std::vector<GsdChoiceRecord> GsdChoices;
  std::vector<CfgModuleRecord> CfgModuleTable;
  // One "<picture index>@" per row whose configured slave differs.
  QString DifferingPictures;
  // The address the set-slave-address dialog gave a station last; empty
  // when the last dialog changed nothing (0 is an address like any other).
  std::optional<int16_t> NewAddressForSlave;

  // Forgets the findings of the last scan.
  void ClearFindings();
  // Records the modules of the current GSD file (the engine's) whose
  // configuration bytes stand in `cfg`, by file and bytes.
  void CollectModules(const QString& cfg, const QString& gsdFile);
  bool IsModuleInCfg(const QString& CfgData, const QString& ModuleCfg, const QString& GsdFile,
                     const QString& moduleName);
  // How the recorded modules of `gsdFile` take `cfg` apart from its start:
  // each time the first record, in the order the scan met them, whose bytes
  // stand at the start of what is left. The records' indexes in that order;
  // `rest` gets the bytes that no record took.
  std::vector<size_t> DecodeCfg(QString cfg, const QString& gsdFile, QString* rest) const;
};

// What the collaborators ask of the scan window.
class ScanWindow {
 public:
  virtual ~ScanWindow() = default;
  // The window: the parent of dialogs and the frame the in-place lists lie in.
  virtual QWidget* Widget() = 0;
  // The command buttons (not "Set slave address") on or off.
  virtual void EnableButtons(bool enabled) = 0;
  virtual void EnableAddressButton(bool enabled) = 0;
  // One complete scan from the start; the rescan command, which asks first.
  virtual void Scan() = 0;
  virtual void Rescan() = 0;
  virtual void CloseWindow() = 0;
};
