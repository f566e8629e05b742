// The module list of a bus view: one row per module slot of the selected
// slave, below the graphic, with the configuration bytes, the designation and
// the memory addresses of the module each slot holds. It is always filled
// from the engine; rows are found again by their slot number, so nothing
// keeps a row across a rebuild.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "busview/BusViewHost.h"
#include "catalog/CatalogBusView.h"
#include "dialogs/module/ModuleDialogHost.h"

class QTreeWidgetItem;

// The configuration cell of an engine byte list ("19@35"): "0x13, 0x23".
QString ModuleCfgText(const QString& byteList);

class ModuleList {
 public:
  ModuleList(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Rows with fewer slots than this fall back to it when the GSD file does not
  // say how many modules the station takes.
  static constexpr int kFallbackRows = 300;

  QList<CatalogBusView::ModuleRow> CatalogModuleRows() const;
  void CatalogClearModuleList();
  void CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName);
  void CatalogShowModuleList();
  void CatalogScrollModuleRow(int row);

  // Empties the list and fills it with the slots of the slave at `address`
  // of this view's master system. A slave the engine cannot select, or a GSD
  // file it does not know, leaves the list empty: it never shows the modules
  // of the slave that was current before.
  void GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName);
  // The slots of the rows, in row order, that GetData_SlaveModuleListView
  // would show for the slave at `address`, read from the engine without
  // touching the list (a command that puts modules into many slaves in turn
  // fills the list once at its end); empty where the list would be.
  std::vector<int> RowSlots(int32_t address, const QString& gsdFileName);
  // Fills the list again for the selected station picture (a slave in use)
  // and shows it; true when there was such a slave.
  bool Rebuild();
  // Fills the list again for the station `station`, from the engine, where
  // the user left it: the row at the top and the current row stay those of
  // the same slots. What a window changed in the station's modules (bytes,
  // names, addresses) shows at once, not only once the station is selected
  // again.
  void FillAgain(const StationTag& station);
  // FillAgain for the selected station, while the list shows it.
  void ShowHeldAgain();

  // The selected station's record, when its picture is in use.
  std::optional<StationTag> SelectedStation() const;
  // The station address whose slots the list shows; nullopt while it shows
  // none.
  std::optional<int32_t> ShownStation() const { return shownStation_; }

  // Rows are counted from 1.
  QTreeWidgetItem* Row(int row) const;
  int RowCount() const;
  int RowIndex(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* RowOfSlot(int slot) const;
  // The slot number a row shows (its first column), nullopt for no row.
  static std::optional<int> SlotOf(const QTreeWidgetItem* row);
  static bool HoldsModule(const QTreeWidgetItem* row);
  // Whether the user may delete the module of a row: any module of a
  // modular station; of a compact station (the list is locked) only one that
  // must go.
  bool Deletable(const QTreeWidgetItem* row) const;
  // How many modules the shown station holds, as the list was filled last.
  int HeldModules() const { return heldModules_; }
  // Whether the shown station's own GSD file is missing (not installed, or
  // one of the other kind), as the list was filled last: its modules are
  // locked, and their properties are shown read-only.
  bool FileMissing() const { return fileMissing_; }
  // Whether `slot` is one of the slots the shown station's GSD file gives,
  // as the list was filled last (none while its file is missing).
  bool InStationSlots(int slot) const { return slot >= firstSlot_ && slot < firstSlot_ + slotCount_; }
  // The first of those slots whose row holds no module; nullopt when each
  // holds one.
  std::optional<int> FirstFreeSlot() const;
  static QString RowTag(const QTreeWidgetItem* row);
  // Takes the module out of a row: no tag, no detail cells.
  static void EmptyRow(QTreeWidgetItem* row);
  // The first row in view (from 1; 0 for an empty list) and scrolling a row
  // to the top.
  int FirstVisibleRow() const;
  void ScrollRowToTop(int row);
  // Marks a row as selected (the list's current row) without an event.
  void SelectRow(int row);

 private:
  // What the list shows of a slave, as the engine gives it: its rows' slots
  // from `lowSlot` to before `endSlot`, and the module each position holds.
  // Not complete when a module's bytes could not be read (the list stays
  // empty then).
  struct Held {
    QString name;
    QString cfg;
  };
  struct Contents {
    std::optional<double> modular;
    bool fileMissing = false;  // the station's own GSD file is not installed
    int lowSlot = 0;
    int endSlot = 0;
    // The slots the station's file gives: from firstSlot, slotCount of them.
    int firstSlot = 0;
    int slotCount = 0;
    std::vector<std::optional<Held>> held;
    bool complete = false;
  };
  // Nullopt when the slave or its file cannot be selected; the engine's
  // refusals are told as the list's.
  std::optional<Contents> ReadContents(int32_t address, const QString& gsdFileName);

  BusViewParts& view_;
  BusViewHost& host_;
  std::optional<int32_t> shownStation_;
  int heldModules_ = 0;
  bool fileMissing_ = false;
  int firstSlot_ = 0;
  int slotCount_ = 0;
};
