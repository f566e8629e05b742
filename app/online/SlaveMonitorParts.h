// What the slave monitor's collaborators share: the grids with their in-place
// controls, the DP-V1 page's controls, and the window's state they read and
// write. The window owns all of it; the row model, the editors and the DP-V1
// page each hold the part they work on.
//
// Grid rows are numbered as the design numbers them: row 0 is the heading
// row, rows 1 and up are data rows (the table's row r - 1).
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class ValidatingLineEdit;

// The four grids, the controls laid over their cells, the refresh timer and
// the button that takes the focus when an in-place control closes.
struct SlaveMonitorGrids {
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
  QTimer* TimerSlave = nullptr;
  QPushButton* cmdOK = nullptr;
};

// The request fields, buttons and answers of the DP-V1 page.
struct SlaveMonitorDpv1Controls {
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
};

// The window's state and the texts it keeps from the language document.
struct SlaveMonitorState {
  int32_t SlaveAddress = 0;
  int32_t PBNo = 0;
  double ModuleOffset = 0;
  int16_t SlotLimit = 0;
  int32_t DiagMode = 2;
  QString DiagText;
  QString DataRText;
  int32_t HeartbeatValue = 0;
  int16_t HeartbeatDown = 0;
  // The cell each grid's in-place control was last opened over.
  int InModuleRow = 1, InModuleCol = 0, OutModuleRow = 1, OutModuleCol = 0;
  int InTagRow = 1, InTagCol = 0, OutTagRow = 1, OutTagCol = 0;
  QString DPV1Setting;
  int16_t DPV1Started = 0;
  bool CommunicationLost = false;

  QString StatusTextFault, StatusTextOK, StatusTextDiag, StatusTextOutside;
  QString FormatHex, FormatBin, FormatBool, FormatDec, FormatReal, FormatStr;
  std::array<QString, 20> TagTypeNames;

  // The format name of a value-format code and back (-1 for a text that is
  // none of the six names).
  QString FormatName(int32_t code) const;
  int32_t FormatCode(const QString& name) const;
};

// True when an in-place editor or format list lies over that row of a grid.
bool IsUnderEditor(const SlaveMonitorGrids& grids, const SlaveMonitorState& state, const QTableWidget* grid, int row);
