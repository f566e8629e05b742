// The network scan window: which stations answer on the bus of one master
// system, matched against the installed GSD files and their modules, one
// table row per station (and one further row per further module of a slave).
// The bus view's scan command starts the master module, calls
// GetDataFromMainForm, which runs the first scan, and shows the window
// modeless over the disabled main window.
//
// The selection marks of column 0 are states of the table's model
// (ScanMark), drawn as boxes; texts and colours of the other cells follow
// the scan's findings.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "services/GridWheel.h"

class NetworkScanCaller;
class QComboBox;
class QPushButton;
class ScanAdoption;
class ScanMatching;
class ScanTableEditing;
class QTableWidget;
class frmHelp;

// The selection mark of a table row.
enum class ScanMark {
  None = 0,        // a module row: no mark
  Selected = 1,    // adopted with the selected stations
  Unselected = 2,  // may be selected
  Fixed = 3,       // cannot be selected
};

class NetworkScan : public QWidget, public MouseWheelTarget {
  Q_OBJECT

 public:
  // Table columns.
  enum Column { ColMark = 0, ColState, ColAddress, ColIdent, ColModel, ColVendor, ColModule, ColGsd, ColumnCount };
  // Item data role that holds a row's ScanMark in column 0.
  static constexpr int kMarkRole = Qt::UserRole + 1;
  // Colours of the table's texts (0x00BBGGRR).
  static constexpr uint32_t kGreen = 0x006600;
  static constexpr uint32_t kGrey = 0x736F6E;
  static constexpr uint32_t kDarkRed = 0x000099;
  static constexpr uint32_t kRed = 0x0000FF;
  static constexpr uint32_t kBlue = 0xFF0000;
  static constexpr uint32_t kBlack = 0x000000;
  // How often an empty live list is read again, and the pause before each.
  static constexpr int kEmptyListRetries = 3;
  static constexpr int kRetryPauseMs = 1000;

  explicit NetworkScan(QWidget* parent = nullptr);
  ~NetworkScan() override;

  // Sets the window up for master system PBNoValue and runs the first scan.
  // Always true.
  bool GetDataFromMainForm(int32_t PBNoValue, int32_t MasterAddr, int16_t MAIndex, NetworkScanCaller* ParentForm);

  // The address the set-slave-address dialog gave a station last; empty
  // when the last dialog changed nothing (0 is an address like any other).
  std::optional<int16_t> NewAddressForSlave;

  // ---- Controls ----
  QTableWidget* MSFlexGridNetworkScan = nullptr;
  QPushButton* cmdSelectAll = nullptr;
  QPushButton* cmdDeselectAll = nullptr;
  QPushButton* cmdRescan = nullptr;
  QPushButton* cmdAddress = nullptr;
  QPushButton* cmdAdoptSelectedSlaves = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;
  // The in-place lists over a cell of column 6 (modules of the same
  // configuration bytes) and of column 7 (GSD files of the same ident).
  QComboBox* ComboForModule = nullptr;
  QComboBox* ComboForGSD = nullptr;

  // ---- What the last scan found (read by adopting and editing) ----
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
  std::vector<int32_t> ScannedSlaveAddresses;
  std::vector<GsdChoiceRecord> GsdChoices;
  std::vector<CfgModuleRecord> CfgModuleTable;
  // One "<picture index>@" per row whose configured slave differs.
  QString DifferingPictures;

  // ---- Cells ----
  ScanMark Mark(int row) const;
  void SetMark(int row, ScanMark mark, uint32_t color);
  QString CellText(int row, int column) const;
  // The cell's text colour (0x00BBGGRR), or nullopt for the table's default.
  std::optional<uint32_t> CellColor(int row, int column) const;

  // The table's current row (numbered as the rows here, heading 0) and
  // column; 0 and -1 when there is no current cell.
  int CurrentRow() const;
  int CurrentColumn() const;
  void SetCurrentCell(int row, int column);

  // ---- Matching one station row again ----
  // Evaluates a station row again with the GSD file given, or with the first
  // installed file of the ident number when the name is empty.
  void ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber);
  // Inserts an empty row directly below `row` and makes it current.
  void MSFlexGridInsertRow(int row);

  // ---- Editing the table ----
  void MSFlexGridNetworkScan_MouseDown(int row, int column);
  void MSFlexGridNetworkScan_KeyDown(int KeyCode, int Shift);
  void ComboForModule_Click();
  void ComboForGSD_Click();
  void ComboForModule_KeyDown(int KeyCode);
  void ComboForGSD_KeyDown(int KeyCode);
  void ComboForGSD_LostFocus();
  void Form_MouseDown();

  // ---- Adopting, set address, rescan, cancel ----
  void cmdAdoptSelectedSlaves_Click();
  void cmdAddress_Click();
  void cmdRescan_Click();
  void cmdCancel_Click();
  // The adoption records of the checked rows as the table stands, in table
  // order: GSD file, address, ident, model, replaced picture or "0", then
  // the modules.
  QStringList AdoptedStationStrings() const;

  // ---- Commands and helpers ----
  void cmdSelectAll_Click();
  void cmdDeselectAll_Click();
  void cmdHelp_Click();
  void SetLanguage();
  void EnableButtons(bool enabled);
  // One complete scan; Attempt counts the re-reads of an empty live list.
  void cmdGetNetworkScan_Click(int16_t Attempt);
  // The hover help of the table at (X, Y) in the table's own pixels.
  void MSFlexGridNetworkScan_MouseMove(int X, int Y);
  void DisplayHelp(const QString& Help);
  // The hover help's text of a column-6 cell: lines of 94 characters, each
  // block of 96 characters losing its last two.
  static QString HelpLines(const QString& text);
  // "0x10, 0x2A" for the configuration bytes "016@042@".
  static QString CfgBytesAsHex(const QString& byteList);
  void MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) override;
  frmHelp* HoverHelp() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class ScanAdoption;
  friend class ScanMatching;
  friend class ScanTableEditing;

  void SetScanHelpContext();
  void CheckMSFlexGridNetworkScanBounds(int GridRow);
  bool IsModuleInCfg(const QString& CfgData, const QString& ModuleCfg, const QString& GsdFile);
  void SetCell(int row, int column, const QString& text);
  void SetCellColor(int row, int column, std::optional<uint32_t> color);
  void ClearGrid();
  void BeginBusy();
  void EndBusy();
  void FitShortColumns();
  // The rows of one live-list record; answers the last row it used.
  int MasterRow(int row, const QStringList& fields);
  int SlaveRow(int row, const QStringList& fields);
  // The GSD file for a scanned ident: fills `name`, answers whether found.
  bool FindGsd(int row, const QString& identField, bool configured, bool keepConfigured, QString& name);
  void ShowModelAndVendor(int row, bool slave);

  int32_t scanPBNo_ = 0;
  int32_t scanMasterAddr_ = 0;
  NetworkScanCaller* parentForm_ = nullptr;
  QString currentModuleName_;
  QString strSlaveLocked_, strSlaveDiffer_, strSlaveInConfig_, strSlaveNotInConfig_, strMasterInConfig_,
      strMasterNotInConfig_, strNoGSDFound_, strNoCfgData_, strUnknown_, strClickToInstall_, strErrorGeneral_;
  QPointer<frmHelp> hoverHelp_;
  bool helpBusy_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  bool busy_ = false;
  bool registered_ = false;
  std::unique_ptr<ScanMatching> matching_;
  std::unique_ptr<ScanTableEditing> editing_;
  std::unique_ptr<ScanAdoption> adoption_;
};
