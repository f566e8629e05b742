// Editing the network scan's table in place: ticking stations, picking
// another module where several share the configuration bytes, picking another
// GSD file where several carry the ident number, installing a GSD file for a
// station without one, choosing the station whose address is to change, and
// F5 for a new scan. The two in-place lists lie over the cell they edit;
// while one is open the command buttons are off.
#pragma once

#include <QString>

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

  ScanTableEditing(ScanTable& table, ScanState& state, ScanWindow& window, ScanMatching& matching, Lists lists)
      : table_(table), state_(state), window_(window), matching_(matching), lists_(lists) {}

  void MSFlexGridNetworkScan_MouseDown(int row, int column);
  void MSFlexGridNetworkScan_KeyDown(int KeyCode, int Shift);
  void ComboForModule_Click();
  void ComboForGSD_Click();
  void ComboForModule_KeyDown(int KeyCode);
  void ComboForGSD_KeyDown(int KeyCode);
  void ComboForGSD_LostFocus();
  void Form_MouseDown();
  void HideLists();

 private:
  void OpenModuleList();
  void OpenGsdList();
  void ShowList(QComboBox* list);
  void SizeCombo(QComboBox* list);
  bool CurrentCellIsBlue() const;

  ScanTable& table_;
  ScanState& state_;
  ScanWindow& window_;
  ScanMatching& matching_;
  Lists lists_;
};
