// Dragging modules on the module list: a module row dragged onto a free row
// of the same list moves there (with Ctrl: is copied), and a module dragged
// from the device catalog is added to the selected slave at the free row it
// is dropped on. Every change is read back from the engine.
#pragma once

#include <QString>

#include <cstdint>

class BusViewHost;
struct BusViewParts;
class QMimeData;

class ModuleListDrag {
 public:
  ModuleListDrag(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Drop effects: 0 none, 1 copy, 2 move. Shift is the key state (1 Shift,
  // 2 Ctrl, 4 Alt); positions are twips of the list.
  void SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects);
  // The effect for a drag of `text` over the list (`offered` when the list
  // has no view of its own on the text). `leaving` is the drag's leaving
  // the list, which does not scroll it.
  int SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y, bool leaving);
  void SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y);

  // The drag text of a module row: "ModuleMove@tag@cfg@name@in@out@slot";
  // empty for a free row.
  static QString ModuleMoveText(const class QTreeWidgetItem* row);

 private:
  // A catalog module dropped on the row of a marked module (its file revised
  // since): offers to put the catalog's module `gsdModuleNo` ("name") in its
  // place, saying what the replacement drops. True when it was replaced;
  // false when the row carries no mark, the user declined or the engine
  // refused (the user has been told why). `movedNotice` is what to tell the
  // user of the module's memory addresses that moved (empty when none did).
  // A module in no slot of its station is replaced in the first free one
  // (moved there first, with its tags): `placedSlot` is where the new module
  // stands.
  bool ReplaceMarkedModule(int32_t address, int slot, int32_t gsdModuleNo, const QString& name, QString& movedNotice,
                           int& placedSlot);
  // The memory addresses of the current slave's module at `position`: its
  // input and output bytes and their first addresses.
  struct ModulePlace {
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t input = -1;
    int32_t output = -1;
  };
  static ModulePlace ReadModulePlace(int32_t position);
  // Whether the station at `address` carries a mark on its module in `slot`.
  bool MarkedSlot(int32_t address, int slot) const;
  // After a replacement in `slot` of the station at `address`: the notice of
  // which of the module's memory addresses differ from `before`; empty when
  // none does.
  static QString MovedModuleAddresses(int32_t address, int slot, const QString& name, const ModulePlace& before);

  BusViewParts& view_;
  BusViewHost& host_;
};
