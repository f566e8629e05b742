// Switching the catalog to another folder, taking the installed files along
// when the user wants.
#pragma once

#include "catalog/CatalogState.h"

class CatalogTreeBuilder;

#include "catalog/TreLLANCatalog.h"

class CatalogFolderSwitch {
 public:
  CatalogFolderSwitch(CatalogState& state, CatalogHost& host, CatalogTreeBuilder& treeBuilder)
      : state_(state), host_(host), treeBuilder_(treeBuilder) {}

  void MenuFileOpenNewGSDPath_Click(TreLLAN& main);
  bool CopyGSDFilesToNewDirectory(const QString& oldFolder);

 private:
  CatalogState& state_;
  CatalogHost& host_;
  CatalogTreeBuilder& treeBuilder_;
};
