// The memory monitor of one master system's master module, opened by the bus
// view in monitor mode for its master station. Three pages: the live list of
// the bus, the address grid with which the user watches and writes the
// module's dual-port memory by address, and the module's hardware and
// software information. A 250 ms timer refreshes the address lines and the
// stations' states from the engine's copies while monitor mode is on.
//
// The address grid's lines are numbered as the design numbers them: row 0 is
// the header, rows 1 and up are the lines (the table's row r - 1).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

#include "online/MonitorCycleWatch.h"
#include "services/GridWheel.h"

class AddressGridEditors;
class AddressListFile;
class MemoryAddressGrid;
class MemoryLiveList;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

class MonitorModifyAddressesForMaster : public QDialog, public MouseWheelTarget {
  Q_OBJECT

 public:
  explicit MonitorModifyAddressesForMaster(QWidget* parent = nullptr);
  ~MonitorModifyAddressesForMaster() override;

  // The bus view's command: builds the window for master system pbNo, shows
  // it modally and destroys it when it closes.
  static void ShowModal(int32_t pbNo, int32_t masterAddr, int16_t maIndex, QWidget* parentForm);

  // Sets the window up for a master system (before it is shown); always true.
  bool GetDataFromMainForm(int32_t PBNoValue, int32_t MasterAddr, int16_t MAIndex, QWidget* ParentForm);

  void MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) override;

  // The buttons locked while a cell is edited; with Enable true also the
  // timers run again and OK takes the focus.
  void EnableEditButtons(bool Enable);

  // One tick of the cycle: activity bar, address lines, station states.
  void MonitorModifyCyclic();

  // Reads the live list of the bus into page 0.
  void cmdGetLiveList_Click();

  // The texts of the language document.
  void SetLanguage();
  // The file buttons under the address page, each showing its whole
  // caption, with the progress bar beside them.
  void FitFileButtons();

  // ---- Controls ----
  QTabWidget* MonitorModifyAddrTab = nullptr;
  QGroupBox* frmLiveList = nullptr;
  QGroupBox* frmAddresses = nullptr;
  QGroupBox* frmHWInformation = nullptr;
  QTableWidget* MSFlexGridLiveList = nullptr;
  QTableWidget* MSFlexGridAddr = nullptr;
  QComboBox* ComboInOutPut = nullptr;
  QComboBox* ComboFormat = nullptr;
  QLineEdit* txtStart = nullptr;
  QLineEdit* txtLength = nullptr;
  QLineEdit* txtChangeValue = nullptr;
  QPushButton* cmdGetLiveList = nullptr;
  QPushButton* cmdLoad = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdSaveAs = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdHelp = nullptr;
  QProgressBar* ProgressBarMaster = nullptr;
  QTimer* TimerAddr = nullptr;
  QLabel* lblModuleType = nullptr;
  QLabel* lblModuleTypeValue = nullptr;
  QLabel* lblFieldbusType = nullptr;
  QLabel* lblFieldbusTypeValue = nullptr;
  QLabel* lblVendor = nullptr;
  QLabel* lblVendorValue = nullptr;
  QLabel* lblSerialNo = nullptr;
  QLabel* lblSerialNoValue = nullptr;
  QLabel* lblBootLoaderVersion = nullptr;
  QLabel* lblBootLoaderVersionValue = nullptr;
  QLabel* lblModuleVersion = nullptr;
  QLabel* lblModuleVersionValue = nullptr;

  // ---- Window state ----
  int32_t PBNoValue = 0;
  int32_t MasterAddr = 0;
  int16_t MAIndex = 0;
  QPointer<QWidget> ParentForm;
  QString MasterName;
  QList<int32_t> SlaveAddrList;
  bool AddrFileReadOnly = false;
  bool LiveListFailed = false;
  int16_t CurrentRow = 0;
  int16_t CurrentCol = 0;
  int32_t HeartbeatValue = 0;
  int16_t HeartbeatFalling = 0;

  // ---- Texts kept from the language document ----
  QString AddrListInputText;
  QString AddrListOutputText;
  // The six format names in value-format order (hex, bin, bool, dec, real, str).
  std::array<QString, 6> FormatNames;
  QString OutsideIODataText;
  QString FrmAddressesText;
  QString ReadOnlyText;
  QString FaultText;
  QString OKText;
  QString DiagText;
  QString SlaveText;
  QString MasterText;

  // ---- Cells of the grids, by the design's row numbers ----
  QString AddrCell(int row, int col) const;
  void SetAddrCell(int row, int col, const QString& text);
  int AddrRows() const;  // the header row included
  QString LiveCell(int row, int col) const;
  void SetLiveCell(int row, int col, const QString& text);
  int LiveRows() const;

  // Lays an editor exactly over a cell of the address grid, cut at the
  // grid's right edge, in the grid's font.
  void PlaceEditor(QWidget* editor, int row, int col);
  // Makes a cell the address grid's current cell.
  void SetCurrentAddrCell(int row, int col);
  // Records the grid's current cell in CurrentRow and CurrentCol.
  void MSFlexGridAddr_RowColChange();
  // Hides the five editors of the address grid, committing nothing.
  void HideEditors();

  // Once the current edit has ended (no editor shown any more), the buttons
  // come back and monitoring resumes; checked after the focus change that
  // ended it.
  void ResumeWhenIdle();

  MemoryAddressGrid& AddressGrid() { return *addressGrid_; }
  AddressGridEditors& Editors() { return *editors_; }
  AddressListFile& ListFile() { return *addressListFile_; }
  MemoryLiveList& LiveList() { return *liveList_; }

  // The address-list file of this run, shown again at every opening.
  static QString& AddrFilePath();
  static QString& AddrFileTitle();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void cmdOK_Click();
  void cmdHelp_Click();
  void MonitorModifyAddrTab_Click();
  void TimerAddr_Timer();
  void Form_MouseDown();
  void MSFlexGridLiveList_Click();
  void cmdLoad_Click();
  void cmdSave_Click();
  void cmdSaveAs_Click();

 private:
  void Form_Load();
  // The controls, page by page.
  void BuildControls();
  void BuildCellEditors();
  void BuildInformationPage();
  void BuildButtons();
  void ConnectControls();
  void FillHardwareInformation();
  void ShowAddressListFile();

  bool inRowColChange_ = false;
  std::unique_ptr<MemoryAddressGrid> addressGrid_;
  std::unique_ptr<MemoryLiveList> liveList_;
  AddressGridEditors* editors_ = nullptr;
  std::unique_ptr<AddressListFile> addressListFile_;
  MonitorCycleWatch cycleWatch_;
};
