// Editing the network scan's table in place: ticking stations, picking
// another module where several share the configuration bytes, picking another
// GSD file where several carry the ident number, installing a GSD file for a
// station without one, choosing the station whose address is to change, and
// F5 for a new scan. The two in-place lists lie over the cell they edit;
// while one is open the command buttons are off.
#pragma once

#include <QtCore/qnamespace.h>
#include <QString>

class InPlaceEditor;
class QComboBox;
class ScanMatching;
class ScanTable;
class ScanWindow;
struct ScanState;

class ScanTableEditing {
 public:
  // The two in-place lists (the window's).
  struct Lists {
    QComboBox* ComboForModule = nullptr;
    QComboBox* ComboForGSD = nullptr;
  };

  ScanTableEditing(ScanTable& table, ScanState& state, ScanWindow& window, ScanMatching& matching, Lists lists);

  void MSFlexGridNetworkScan_MouseDown(int row, int column);
  // The row holds a slave found on the bus: neither a master, nor a further
  // module of a slave, nor the empty row that closes the table.
  bool IsSlaveRow(int row) const;
  // Another row became current (Select all, Deselect all, the keys): "Set
  // slave address" is offered only while a slave's row is current.
  void CurrentRowChanged(int row);
  void MSFlexGridNetworkScan_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);
  void ComboForModule_Click();
  void ComboForGSD_Click();
  // Enter (the keypad's too) and, for the module list, Escape close the list.
  void ComboForModule_KeyDown(Qt::Key key);
  void ComboForGSD_KeyDown(Qt::Key key);
  void ComboForGSD_LostFocus();
  void Form_MouseDown();
  void HideLists();

 private:
  void OpenModuleList();
  void OpenGsdList();
  void ShowList(QComboBox* list);
  void SizeCombo(QComboBox* list);
  // The list's in-place editor: Enter chooses, leaving the list closes it.
  InPlaceEditor* MakeEditor(QComboBox* list);
  bool CurrentCellIsBlue() const;
  // The station row a module row belongs to (a station row is its own).
  int StationRowOf(int row) const;

  ScanTable& table_;
  ScanState& state_;
  ScanWindow& window_;
  ScanMatching& matching_;
  Lists lists_;
  InPlaceEditor* moduleEditor_ = nullptr;
  InPlaceEditor* gsdEditor_ = nullptr;
};
