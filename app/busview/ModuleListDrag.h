// Dragging modules on the module list: a module row dragged onto a free row
// of the same list moves there (with Ctrl: is copied), and a module dragged
// from the device catalog is added to the selected slave at the free row it
// is dropped on. Every change is read back from the engine.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "busview/StationRecords.h"

class BusViewHost;
struct BusViewParts;
class QMimeData;
class QTreeWidgetItem;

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
  // Where a drop on the list lands: the row under the pointer (1-based,
  // 0 for none) and its item, the slot to select once the list is refilled,
  // the station the list shows, and whether the row is a free slot.
  struct Drop {
    int row = 0;
    const QTreeWidgetItem* target = nullptr;
    std::optional<int> placedSlot;
    std::optional<StationTag> station;
    bool slaveShown = false;
    bool free = false;
  };
  // What became of a drop: taken (or nothing to do), refused with the
  // user told why, or ended without the list's reselection (the engine
  // failed fatally, a module of another station's file).
  enum class DropOutcome { Taken, Refused, Ended };
  // A compact station's locked list takes only a catalog module in place
  // of a marked one: true (the user told why) when it refuses the drop.
  bool LockedListRefuses(const QString& text, const Drop& drop) const;
  // A module row of the list dropped on a free row: moved there, or copied
  // with Ctrl.
  DropOutcome MoveOrCopyModule(const QStringList& fields, int16_t Shift, const Drop& drop);
  // A module of the catalog dropped on a free row (added there) or on a
  // marked module (put in its place; `drop.placedSlot` follows it).
  DropOutcome DropCatalogModule(const QStringList& fields, Drop& drop);
  // The list after a drop: the placed or dropped-on row selected, scrolled
  // as it was, the station's picture selected and the list focused.
  void ShowAfterDrop(bool refused, const Drop& drop, int firstRow);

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
