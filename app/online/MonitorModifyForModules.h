// The online window of one module of a slave, opened from a bus view's
// module list or from a module row of the slave monitor while monitor mode is
// on: the module's input and output bytes in a value format of the user's
// choice, the slave's state and a heartbeat bar. A 250 ms timer refreshes it;
// the output bytes are changed in place (ModuleOutputEditor).
//
// Grid rows are numbered as the design numbers them: row 0 is the heading
// row, rows 1 to 245 hold the values.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "online/MonitorCycleWatch.h"

class ModuleOutputEditor;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

class MonitorModifyForModules : public QDialog {
  Q_OBJECT

 public:
  explicit MonitorModifyForModules(QWidget* parent = nullptr);
  ~MonitorModifyForModules() override;

  // The openers' command: prepares the window for module SlotNumber (0-based)
  // of the slave at SlaveAddress, shows it modally and returns when it has
  // closed.
  static void ShowModal(const QString& ModuleName, int32_t SlotNumber, int32_t SlaveAddress, QWidget* ParentForm,
                        int32_t PBNoValue);

  // Prepares the window without showing it: caption, one poll, the timer on.
  void GetDataFromMainForm(const QString& ModuleName, int32_t SlotNumber, int32_t SlaveAddress, QWidget* ParentForm,
                           int32_t PBNoValue);

  // One poll: heartbeat, byte counts, both grids and the state text.
  void MonitotModifyCyclic();

  // ---- Controls ----
  QLabel* lblFormat = nullptr;
  QComboBox* ComboFormat = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblStatusValue = nullptr;
  QGroupBox* frmInput = nullptr;
  QTableWidget* MSFlexGridIn = nullptr;
  QGroupBox* frmOutput = nullptr;
  QTableWidget* MSFlexGridOut = nullptr;
  QLineEdit* txtOut = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdHelp = nullptr;
  QProgressBar* ProgressBarModul = nullptr;
  QTimer* TimerModule = nullptr;

  // ---- Window state ----
  int32_t SlotNumber = 0;
  int32_t SlaveAddress = 0;
  QPointer<QWidget> ParentForm;
  int32_t PBNoValue = 0;
  int32_t InputLength = 0;
  int32_t OutputLength = 0;
  int32_t HeartbeatValue = 0;
  int16_t HeartbeatFalling = 0;
  int16_t FormLoaded = 0;

  // ---- Texts kept from the language document ----
  QString StatusFaultText, StatusOkText, StatusDiagText, OutsideIODataText;
  QString FormatNameHex, FormatNameBin, FormatNameBool, FormatNameDec, FormatNameReal, FormatNameChar;

  // The value format chosen in ComboFormat (VTYPE_HEX to VTYPE_STR).
  int32_t ValueFormat() const;

  ModuleOutputEditor& Editor() { return *editor_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void ComboFormat_Click();
  void cmdOK_Click();
  void cmdHelp_Click();
  void TimerModule_Timer();
  void MSFlexGridIn_EnterCell();

 private:
  void BuildControls();
  void Form_Load();
  // Reads one direction into its grid; false when the poll has to stop.
  bool ReadDirection(bool input);
  void StopPolling();

  ModuleOutputEditor* editor_ = nullptr;
  bool closed_ = false;
  MonitorCycleWatch cycleWatch_;
};

// Makes the module monitor the bus views' monitor of a module-list entry.
void InstallModuleMonitor();
