// The station list of a bus view: its clicks, keys and mouse, the popup with
// the items offered for the row and the mode, and the popup's commands. The
// list edits the project only through the station pictures' own commands
// (copy, cut, delete) and the paste of the engine's clipboard slave, so that
// the engine, the pictures and the rows change in one place.
#pragma once

#include <cstdint>

class BusViewHost;
struct BusViewParts;
struct KeyStroke;

class QAbstractItemView;
class QTreeWidgetItem;

class StationList {
 public:
  StationList(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // The popup menu with its items, owned by the view.
  void BuildPopup();
  // Hands the list control's events to the view's handlers.
  void Connect();

  void MasterListView_ItemClick(QTreeWidgetItem* Item);
  void MasterListView_DblClick();
  void MasterListView_KeyDown(const KeyStroke& Key);
  void MasterListView_KeyUp(const KeyStroke& Key);
  void MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);

  void MasterLVPopUpMenuCopy_Click();
  void MasterLVPopUpMenuCut_Click();
  // True when the station was pasted.
  bool MasterLVPopUpMenuPaste_Click();
  void MasterLVPopUpMenuDelete_Click();
  void MasterLVPopUpMenuObjectProperty_Click();
  void MasterLVPopUpMenuOnlineProperty_Click();

  void LvwScrollToRow(QAbstractItemView* ListView, int32_t Row);

 private:
  // The picture of the current row's station, searched from picture `start`
  // by address; 0 when no picture in use shows it.
  int16_t FindStationPicture(int start) const;
  // Makes the slave of the current row the engine's current slave; false (the
  // user has been told, unless the engine failed fatally) when it did not.
  bool MakeRowSlaveCurrent();
  void SetPopupItems(bool occupied, bool master, bool monitor);

  BusViewParts& view_;
  BusViewHost& host_;
};
