// Installing GSD files into the catalog folder, the engine and the tree.
#pragma once

#include <QStringList>

#include "catalog/CatalogState.h"

class CatalogTreeBuilder;

#include "catalog/TreLLANCatalog.h"

class CatalogInstall {
 public:
  CatalogInstall(CatalogState& state, CatalogHost& host, CatalogTreeBuilder& treeBuilder)
      : state_(state), host_(host), treeBuilder_(treeBuilder) {}

  void ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName);
  void InstallGSDFile(const QString& folder, const QString& name);
  // `chosenFile` names the file in failure messages; empty: the catalog file.
  bool AddCatalogFileToTree(const QString& catalogFile, const QString& chosenFile = {});
  bool ReplaceInstalledFile(const QString& source, const QString& catalogFile, const QString& name);
  // Deletes the nodes made from the file; answers the models of the master
  // entries among them.
  QStringList Find_Delete_Node(const QString& name);
  void PictureStep();
  // Tells (in the report of the install, else in a box) when another
  // installed GSD file has the ident number of the file just installed.
  void TellSharedIdent(const QString& name);
  // Tells (in the report of the install, else in a box) the engine's warning
  // on the file just installed: a slave's file that contradicts itself, or a
  // master module's file that lacks its area sizes.
  void TellInstallWarning(const QString& name);
  // Each open bus view shows the files installed since the last call on
  // its stations (their picture and texts).
  void ShowInstalledInBusViews();

 private:
  // Whether the tree has a device or master node made from the file.
  bool HasCatalogNode(const QString& name) const;
  // The files of `names` that the tree has a node of, in tree order.
  QStringList FilesWithCatalogNodes(const QStringList& names) const;

  CatalogState& state_;
  CatalogHost& host_;
  CatalogTreeBuilder& treeBuilder_;
  // The files installed by the command under way.
  QStringList installed_;
};
