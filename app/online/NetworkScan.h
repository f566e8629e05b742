// The network scan window: which stations answer on the bus of one master
// system, matched against the installed GSD files and their modules, one
// table row per station (and one further row per further module of a slave).
// The bus view's scan command starts the master module, calls
// GetDataFromMainForm, which runs the first scan, and shows the window
// modeless over the disabled main window.
//
// Reading the live list into the table, matching a station again, editing
// the table in place and adopting are collaborators that hold the table, the
// scan's state and the narrow ScanWindow interface (online/ScanState.h).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "online/ScanState.h"
#include "online/ScanTable.h"
#include "services/GridWheel.h"

class NetworkScanCaller;
class QComboBox;
class QPushButton;
class ScanAdoption;
class ScanMatching;
class ScanReading;
class ScanTableEditing;
class QTableWidget;
class frmHelp;

class NetworkScan : public QWidget, public MouseWheelTarget, public ScanTableNames, private ScanWindow {
  Q_OBJECT

 public:
  using GsdChoiceRecord = ScanState::GsdChoiceRecord;
  using CfgModuleRecord = ScanState::CfgModuleRecord;

  // How often an empty live list is read again, and the pause before each.
  static constexpr int kEmptyListRetries = 3;
  static constexpr int kRetryPauseMs = 1000;

  // `parent`: the window that owns it (the main window, which is disabled
  // while the scan window is open).
  explicit NetworkScan(QWidget* parent = nullptr);
  ~NetworkScan() override;

  // Sets the window up for master system PBNoValue and runs the first scan.
  // Always true.
  bool GetDataFromMainForm(int32_t PBNoValue, int32_t MasterAddr, int16_t MAIndex, NetworkScanCaller* ParentForm);

  // What the last scan found, for reading; tests also set findings up.
  const ScanState& Findings() const { return state_; }
  ScanState& FindingsForTests() { return state_; }

  // The address the set-slave-address dialog gave a station last; empty
  // when the last dialog changed nothing (0 is an address like any other).
  std::optional<int16_t> NewAddressForSlave() const { return state_.NewAddressForSlave; }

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
  void MSFlexGridNetworkScan_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);
  void ComboForModule_Click();
  void ComboForGSD_Click();
  void ComboForModule_KeyDown(Qt::Key key);
  void ComboForGSD_KeyDown(Qt::Key key);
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
  void EnableButtons(bool enabled) override;
  // One complete scan; Attempt counts the re-reads of an empty live list.
  void cmdGetNetworkScan_Click(int16_t Attempt);
  // The hover help of the table at (X, Y) in the table's own pixels.
  void MSFlexGridNetworkScan_MouseMove(int X, int Y);
  void DisplayHelp(const QString& Help);
  // The hover help for where the pointer is now: after the table changed
  // under a pointer that stayed put (a choice in a list), or a list opened.
  void RefreshHoverHelp();
  // Where the hover help of `size` goes for the pointer at `pointer`: below
  // it, kept inside `screen` (the screen's available area).
  static QRect HelpGeometry(QPoint pointer, QSize size, const QRect& screen);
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
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Places the table and the row of buttons for the window's size.
  void LayOut();
  // ScanWindow: what the collaborators ask of the window.
  QWidget* Widget() override { return this; }
  void EnableAddressButton(bool enabled) override;
  void Scan() override { cmdGetNetworkScan_Click(0); }
  void Rescan() override { cmdRescan_Click(); }
  void CloseWindow() override { close(); }

  void BuildButtons();
  void BuildLists();
  void SetScanHelpContext();
  void BeginBusy();
  void EndBusy();
  void FitShortColumns();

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

  ScanState state_;
  std::unique_ptr<ScanTable> table_;
  QPointer<frmHelp> hoverHelp_;
  bool helpBusy_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  bool busy_ = false;
  bool registered_ = false;
  std::unique_ptr<ScanReading> reading_;
  std::unique_ptr<ScanMatching> matching_;
  std::unique_ptr<ScanTableEditing> editing_;
  std::unique_ptr<ScanAdoption> adoption_;
};
