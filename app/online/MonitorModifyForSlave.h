// The online window of one DP slave, opened from a bus view in monitor mode:
// the slave's modules with their current input and output bytes, the modules'
// tags with their values, the slave's diagnosis text and DP-V1 access. A
// 250 ms timer refreshes the grids and the diagnosis while monitor mode is on.
// The grids, editors and DP-V1 page are worked by collaborators that hold
// the part of the window they need (online/SlaveMonitorParts.h).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

#include "online/MonitorCycleWatch.h"
#include "online/MonitorTimerOwner.h"
#include "online/SlaveDiagnosisBox.h"
#include "online/SlaveMonitorParts.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class SlaveMonitorEditors;
class SlaveMonitorDpv1;
class SlaveMonitorRows;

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

  // The window's state (the texts it keeps included), for reading.
  const SlaveMonitorState& State() const { return state_; }
  // Tests set a state the window reaches only by the user's steps.
  SlaveMonitorState& StateForTests() { return state_; }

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
  void Form_Load();
  // The controls, page by page.
  void BuildControls();
  QList<QWidget*> BuildPages();
  void BuildGridPages(QWidget* modules, QWidget* tags);
  void BuildDiagnosisPage(QWidget* page);
  void BuildDpv1Page(QWidget* page);
  void BuildButtons();
  void ConnectControls();
  void AddHelp();
  void SetLanguage();
  void SetDpv1Language();
  void ReadStateTexts();
  void ReadDiagnosis(bool inCycle);
  void StopDPV1IfStarted();
  void ReportCommunicationLoss(int32_t code);

  SlaveMonitorGrids grids_;
  SlaveMonitorDpv1Controls dpv1Controls_;
  SlaveMonitorState state_;
  QPointer<QWidget> parentForm_;

  QTabWidget* MonitorModifyForSlaveTab = nullptr;
  QGroupBox* frmInputModule = nullptr;
  QGroupBox* frmOutputModule = nullptr;
  QGroupBox* frmInputTag = nullptr;
  QGroupBox* frmOutputTag = nullptr;
  QGroupBox* frmSlaveDiagnostic = nullptr;
  QPlainTextEdit* txtSlaveDiag = nullptr;
  SlaveDiagnosisBox diagnosis_;
  QCheckBox* chkDetailDiagSlave = nullptr;
  QGroupBox* frmRead = nullptr;
  QGroupBox* frmWrite = nullptr;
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
  QPushButton* cmdHelp = nullptr;

  std::unique_ptr<SlaveMonitorRows> rows_;
  MonitorCycleWatch cycleWatch_;
  SlaveMonitorEditors* editors_ = nullptr;
  SlaveMonitorDpv1* dpv1_ = nullptr;
  bool closed_ = false;
};
