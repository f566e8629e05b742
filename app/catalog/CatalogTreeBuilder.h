// Building the catalog tree: rebuilding it from a catalog folder, filling in
// one GSD file, the module nodes of a device, the sorting and the device
// pictures.
#pragma once

#include "catalog/CatalogState.h"

#include "catalog/TreLLANCatalog.h"

class CatalogTreeBuilder {
 public:
  CatalogTreeBuilder(CatalogState& state, CatalogHost& host) : state_(state), host_(host) {}

  // A node as the last child of `parent`, or at its place when the parent
  // keeps its children sorted.
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int image, int selected);
  // Tags a device or master node with its GSD file ("kind@file" + rest) and
  // names the file in its tool tip.
  void SetFileTag(QTreeWidgetItem* node, const QString& kind, const QString& file, const QString& rest = {});
  void AddPlaceholder(QTreeWidgetItem* device);
  QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& text) const;
  void DeleteItem(QTreeWidgetItem* item);
  // Deletes a device or master node with its children, and the vendor and
  // category folders it leaves empty; the root and the masters' group stay.
  void DeleteNodeAndEmptyParents(QTreeWidgetItem* node);
  bool InitializeTreeView(TreLLAN& main, const QString& gsdFolder);
  // Retitles the root, the master stations and the category nodes with the
  // main window's current texts; later files are sorted by the new captions.
  void ApplyLanguage(TreLLAN& main);
  // `shownPath` names the file in failure messages (the file the user chose
  // when it is installed from elsewhere); empty: gsdFilePath.
  bool FillIn_GSD_TreeView(const QString& gsdFilePath, QTreeWidgetItem* root, const QString& shownPath = {});
  void PlaceSlave(const QString& name);
  // The master entry of the current GSD file `name`'s model: one entry for
  // the files of one model, made from a file that can make a master where
  // one is installed.
  void PlaceMaster(const QString& name);
  // The master entry of `model` after its file went: from another installed
  // file of that model, if there is one.
  void PlaceMastersOfModel(const QString& model);
  // Whether a master can be added from the installed master file `name`.
  bool MakesMaster(const QString& name) const;
  void FillInModulesToDevice(const QString& gsdFileName, QTreeWidgetItem* device);
  void SortCatalogNodes();
  void SetSlavePicture(int16_t family, QTreeWidgetItem* device);

 private:
  CatalogState& state_;
  CatalogHost& host_;
};
