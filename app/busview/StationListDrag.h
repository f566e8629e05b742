// Drag and drop on a bus view's station list: a station row dragged onto a
// free row moves the station to that address (a slave dragged with Ctrl alone
// is copied there instead), and a master or a slave dragged in from the
// device catalog is added at the address of the row it is dropped on.
#pragma once

#include <QString>

#include <cstdint>

class BusViewHost;
struct BusViewParts;
class QMimeData;
class QTreeWidgetItem;
struct StationDragText;

class StationListDrag {
 public:
  StationListDrag(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  void MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects);
  void MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y);
  void MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y);

 private:
  // The steps of a drop; false when the drop ends without the common tail.
  bool DropCatalogMaster(const QString& text, QTreeWidgetItem* target, float X, float Y);
  bool DropMasterMove(const StationDragText& drag, QTreeWidgetItem* target);
  bool DropCatalogSlave(const QString& text, QTreeWidgetItem* target);
  bool DropSlaveMoveOrCopy(const StationDragText& drag, QTreeWidgetItem* target, int16_t Shift);
  // The slave's move; false when it was cancelled or refused.
  bool MoveSlave(QTreeWidgetItem* target);
  // The slave's copy; false when the drop ends there.
  bool CopySlave(QTreeWidgetItem* target);
  // Asks about an address that a station of another master system holds;
  // false when the user cancelled (or the engine failed fatally).
  bool AddressAccepted(int32_t address);
  void CommonTail();

  BusViewParts& view_;
  BusViewHost& host_;
};
