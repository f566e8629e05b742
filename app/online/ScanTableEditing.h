// Editing the network scan's table in place: ticking stations, picking
// another module where several share the configuration bytes, picking another
// GSD file where several carry the ident number, installing a GSD file for a
// station without one, choosing the station whose address is to change, and
// F5 for a new scan. The two in-place lists lie over the cell they edit;
// while one is open the command buttons are off.
#pragma once

#include <QString>

class NetworkScan;
class QComboBox;

class ScanTableEditing {
 public:
  explicit ScanTableEditing(NetworkScan& scan) : scan_(scan) {}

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

  NetworkScan& scan_;
};
