// The module list's popup and its commands: Cut, Copy and Paste of a module
// within the selected slave, Delete, Modules (the module catalog of the
// slave's GSD file beside the list), and the module's properties dialog and
// monitor. The clipboard keeps the slot number of the marked row, so a
// rebuilt list never leaves it pointing at a row that is gone.
#pragma once

#include <optional>

class BusViewHost;
struct BusViewParts;
class QTreeWidget;
class QTreeWidgetItem;

struct ModuleClipboard {
  // The slot marked by Copy or Cut.
  std::optional<int> source;
  // Paste moves the marked module when true, copies it when false.
  bool cut = false;
};

class ModulePopup {
 public:
  ModulePopup(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Makes the popup menu with its items; once, while the view is built.
  void Build();
  // Sets which items the popup offers for a module row (`moduleRow`) or a
  // free slot and opens it; a free slot in monitor mode opens nothing.
  void Open(bool moduleRow);

  void ModuleLVPopUpMenuCopy_Click();
  void ModuleLVPopUpMenuCut_Click();
  void ModuleLVPopUpMenuPaste_Click();
  void ModuleLVPopUpMenuDelete_Click();
  void ModuleLVPopUpMenuModules_Click();
  void ModuleLVPopUpMenuObjectProperty_Click();
  void ModuleLVPopUpMenuOnlineProperty_Click();

  ModuleClipboard& Clipboard() { return clipboard_; }
  // Every marked row gets its normal colour back.
  void ClearCutMarks();

 private:
  // The row worked on, when it is there and shows a slot.
  QTreeWidgetItem* CurrentRow() const;
  // Makes the slave the list shows the engine's current slave; false when the
  // view has no slave selected or the engine refuses it.
  bool SelectShownSlave() const;
  // Sizes and places the filled module catalog list.
  void PlaceCatalog(QTreeWidget* catalog);

  BusViewParts& view_;
  BusViewHost& host_;
  ModuleClipboard clipboard_;
};
