// Removing a GSD file from the catalog: its file, its pictures no other file
// uses, and its node with the folders it leaves empty.
#pragma once

#include "catalog/TreLLANCatalog.h"

class CatalogRemoval {
 public:
  explicit CatalogRemoval(TreLLANCatalog& catalog) : catalog_(catalog) {}

  bool PictureSharedByOtherGsd(const QString& pictureName, const QString& exceptName);
  void GSDPopUpDeinstallGSDFile_Click(TreLLAN& main);
  void RemoveNodeAndEmptyParents(QTreeWidgetItem* node);

 private:
  TreLLANCatalog& catalog_;
};
