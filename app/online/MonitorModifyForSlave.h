// The online window of one DP slave, opened from a bus view in monitor mode:
// the slave's modules with their current input and output bytes, the modules'
// tags with their values, the slave's diagnosis text and DP-V1 access. A
// 250 ms timer refreshes the grids and the diagnosis while monitor mode is on.
//
// Grid rows are numbered as the design numbers them: row 0 is the heading
// row, rows 1 and up are data rows (the table's row r - 1).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "online/MonitorCycleWatch.h"
#include "online/MonitorTimerOwner.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class SlaveMonitorEditors;
class SlaveMonitorDpv1;
class SlaveMonitorRows;
class ValidatingLineEdit;

class MonitorModifyForSlave : public QDialog, public MonitorTimerOwner {
  Q_OBJECT

 public:
  explicit MonitorModifyForSlave(QWidget* parent = nullptr);
  ~MonitorModifyForSlave() override;

  // The bus view's command: builds the window for the slave at station
  // address `adresse` of master system PBNoVal, shows it modally and returns
  // when it has closed.
  static void GetDataForMonitorModify(const QString& SlaveName, const QString& adresse, QWidget* ParentForm,
                                      int32_t PBNoVal);

  // The set-up without the modal show: grids, diagnosis, DP-V1 page, timer.
  void SetUp(const QString& SlaveName, const QString& adresse, QWidget* ParentForm, int32_t PBNoVal);

  // One tick of the cycle: heartbeat, grids (not on the DP-V1 page), diagnosis.
  void MonitorModifyCyclic();

  // ---- Controls ----
  QTabWidget* MonitorModifyForSlaveTab = nullptr;
  QGroupBox* frmInputModule = nullptr;
  QGroupBox* frmOutputModule = nullptr;
  QGroupBox* frmInputTag = nullptr;
  QGroupBox* frmOutputTag = nullptr;
  QGroupBox* frmSlaveDiagnostic = nullptr;
  QTableWidget* MSFlexGridInputModule = nullptr;
  QTableWidget* MSFlexGridOutputModule = nullptr;
  QTableWidget* MSFlexGridInputTag = nullptr;
  QTableWidget* MSFlexGridOutputTag = nullptr;
  QLineEdit* txtInModule = nullptr;
  QLineEdit* txtOutModule = nullptr;
  QComboBox* ComboInModule = nullptr;
  QComboBox* ComboOutModule = nullptr;
  QLineEdit* txtInTag = nullptr;
  QLineEdit* txtOutTag = nullptr;
  QPlainTextEdit* txtSlaveDiag = nullptr;
  QCheckBox* chkDetailDiagSlave = nullptr;
  QGroupBox* frmRead = nullptr;
  QGroupBox* frmWrite = nullptr;
  ValidatingLineEdit* txtSlotR = nullptr;
  ValidatingLineEdit* TxtIndexR = nullptr;
  ValidatingLineEdit* txtReadLen = nullptr;
  QPushButton* cmdRead = nullptr;
  QPlainTextEdit* txtDataRValue = nullptr;
  QLabel* lblStatusRValue = nullptr;
  ValidatingLineEdit* txtSlotW = nullptr;
  ValidatingLineEdit* txtIndexW = nullptr;
  ValidatingLineEdit* txtWriteLen = nullptr;
  ValidatingLineEdit* txtDataW = nullptr;
  QPushButton* cmdWrite = nullptr;
  QLabel* lblStatusWValue = nullptr;
  QLabel* lblSlotR = nullptr;
  QLabel* lblIndexR = nullptr;
  QLabel* lblReadLen = nullptr;
  QLabel* lblDataR = nullptr;
  QLabel* LblHexR = nullptr;
  QLabel* lblStatusR = nullptr;
  QLabel* LblSlotW = nullptr;
  QLabel* lblIndexW = nullptr;
  QLabel* lblWriteLen = nullptr;
  QLabel* lblDataW = nullptr;
  QLabel* lblHexW = nullptr;
  QLabel* lblStatusW = nullptr;
  QProgressBar* ProgressBarSlave = nullptr;
  QTimer* TimerSlave = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdHelp = nullptr;

  // ---- Window state ----
  int32_t SlaveAddress = 0;
  QPointer<QWidget> ParentForm;
  int32_t PBNo = 0;
  double ModuleOffset = 0;
  int16_t SlotLimit = 0;
  int32_t DiagMode = 2;
  QString DiagText;
  QString DataRText;
  int32_t HeartbeatValue = 0;
  int16_t HeartbeatDown = 0;
  int InModuleRow = 1, InModuleCol = 0, OutModuleRow = 1, OutModuleCol = 0;
  int InTagRow = 1, InTagCol = 0, OutTagRow = 1, OutTagCol = 0;
  QString DPV1Setting;
  int16_t DPV1Started = 0;
  bool CommunicationLost = false;

  // ---- Texts kept from the language document ----
  QString StatusTextFault, StatusTextOK, StatusTextDiag, StatusTextOutside;
  QString FormatHex, FormatBin, FormatBool, FormatDec, FormatReal, FormatStr;
  std::array<QString, 20> TagTypeNames;

  // The format name of a value-format code and back (-1 for a text that is
  // none of the six names).
  QString FormatName(int32_t code) const;
  int32_t FormatCode(const QString& name) const;

  // Cells by the design's row numbers.
  static QString Cell(const QTableWidget* grid, int row, int col);
  static void SetCell(QTableWidget* grid, int row, int col, const QString& text);
  // Rows of a grid, the heading row included.
  static int Rows(const QTableWidget* grid);

  SlaveMonitorRows& RowModel() { return *rows_; }
  SlaveMonitorEditors& Editors() { return *editors_; }
  SlaveMonitorDpv1& Dpv1() { return *dpv1_; }

  // Opens the module monitor for the module of a module-grid row.
  void OpenModuleMonitor(bool input, int row);

  // MonitorTimerOwner: the module monitor switches the refresh back on.
  bool MonitorTimerEnabled() const override;
  void EnableMonitorTimer() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void cmdOK_Click();
  void cmdHelp_Click();
  void MonitorModifyForSlaveTab_Click();
  void TimerSlave_Timer();
  void chkDetailDiagSlave_Click();
  void txtSlaveDiag_Change();

 private:
  friend class SlaveMonitorRows;
  void Form_Load();
  void BuildControls();
  void AddHelp();
  void SetLanguage();
  void ReadDiagnosis(bool inCycle);
  void StopDPV1IfStarted();
  void ReportCommunicationLoss(int32_t code);

  std::unique_ptr<SlaveMonitorRows> rows_;
  MonitorCycleWatch cycleWatch_;
  SlaveMonitorEditors* editors_ = nullptr;
  SlaveMonitorDpv1* dpv1_ = nullptr;
  bool restoringDiag_ = false;
  bool closed_ = false;
};
