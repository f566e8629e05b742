// Switching the catalog to another folder, taking the installed files along
// when the user wants.
#pragma once

#include "catalog/TreLLANCatalog.h"

class CatalogFolderSwitch {
 public:
  explicit CatalogFolderSwitch(TreLLANCatalog& catalog) : catalog_(catalog) {}

  void MenuFileOpenNewGSDPath_Click(TreLLAN& main);
  bool CopyGSDFilesToNewDirectory(const QString& oldFolder);

 private:
  TreLLANCatalog& catalog_;
};
