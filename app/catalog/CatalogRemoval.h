// Removing a GSD file from the catalog: its file, its pictures no other file
// uses, and its node with the folders it leaves empty.
#pragma once

#include "catalog/CatalogState.h"

class CatalogTreeBuilder;

#include "catalog/TreLLANCatalog.h"

class CatalogRemoval {
 public:
  CatalogRemoval(CatalogState& state, CatalogHost& host, CatalogTreeBuilder& treeBuilder)
      : state_(state), host_(host), treeBuilder_(treeBuilder) {}

  bool PictureSharedByOtherGsd(const QString& pictureName, const QString& exceptName);
  void GSDPopUpDeinstallGSDFile_Click(TreLLAN& main);

 private:
  CatalogState& state_;
  CatalogHost& host_;
  CatalogTreeBuilder& treeBuilder_;
};
