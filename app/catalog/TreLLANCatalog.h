// The device catalog of the main window: the tree of installed GSD files in
// the catalog panel, its keys, mouse and popup, the drag source, installing
// and removing GSD files, the catalog folder switch and the panel's collapse
// handle and splitter. One object per main window, created by the factory
// that main.cpp installs; it takes over the panel's events the first time the
// main window hands it the tree.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "catalog/CatalogState.h"
#include "mainwindow/DeviceCatalog.h"

class CatalogBusView;
class QLabel;
class QMimeData;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

// Item data of the catalog's nodes (column 0).
enum CatalogItemRole : int {
  kRoleTag = Qt::UserRole + 1,       // the node's tag ("" for none)
  kRoleImage = Qt::UserRole + 2,     // picture index, 0 none
  kRoleSelected = Qt::UserRole + 3,  // selected picture index, 0 none
  kRoleExpanded = Qt::UserRole + 4,  // expanded picture index, 0 none
  kRoleSorted = Qt::UserRole + 5,    // true: children kept in alphabetical order
};

class CatalogTreeBuilder;
class CatalogCommands;
class CatalogInstall;
class CatalogRemoval;
class CatalogFolderSwitch;
class CatalogPanel;

class TreLLANCatalog : public QObject, public DeviceCatalog, private CatalogHost {
  Q_OBJECT

 public:
  TreLLANCatalog();
  ~TreLLANCatalog() override;
  // The catalog of the main window; nullptr when there is none.
  static TreLLANCatalog* Instance();

  // ---- DeviceCatalog ----
  bool InitializeTreeView(TreLLAN& main, const QString& gsdFolder) override;
  void ApplyLanguage(TreLLAN& main) override;
  void ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName) override;
  void MenuFileOpenNewGSDPath_Click(TreLLAN& main) override;
  void GSDPopUpOpenGSDWithViewer_Click(TreLLAN& main) override;
  void GSDPopUpDeinstallGSDFile_Click(TreLLAN& main) override;
  void GSDPopUPAddDeviceToBusView_Click(TreLLAN& main) override;
  void GSDTreeView_ContextMenu(TreLLAN& main, const QPoint& position) override;

  // ---- Catalog tree ----
  bool FillIn_GSD_TreeView(const QString& gsdFilePath, QTreeWidgetItem* root, const QString& shownPath = {});
  void FillInModulesToDevice(const QString& gsdFileName, QTreeWidgetItem* device);
  void SortCatalogNodes();
  void SetSlavePicture(int16_t family, QTreeWidgetItem* device);

  // ---- Events of the tree (also driven by tests) ----
  void GSDTreeView_Expand(QTreeWidgetItem* node);
  void GSDTreeView_Collapse(QTreeWidgetItem* node);
  void GSDTreeView_GotFocus();
  void GSDTreeView_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);
  // Right-button release at a point of the tree's viewport: sets the popup
  // node and the items; opens the popup unless monitor mode is on.
  void GSDTreeView_MouseUp(const QPoint& position, bool openPopup = true);
  void GSDTreeView_MouseDown(const QPoint& position);
  // The data a drag of the selected node carries; nullptr when the tree has
  // no selected node. allowedEffect: 1 copy, 0 none, -1 as proposed.
  QMimeData* GSDTreeView_OLEStartDrag(int* allowedEffect);

  // ---- Panel ----
  void GSDLabel_Click();
  void GSDPicture_GotFocus();
  void GSDSplit_MouseDown();
  void GSDSplit_MouseMove(int xTwips);
  void GSDSplit_MouseUp();
  int PanelWidthTwips() const;

  // True while the tree is being rebuilt (a folder switch, an install).
  bool Rebuilding() const { return state_.rebuilding; }

  // The active bus view (the frame's current child window) as a catalog
  // target; nullptr when there is none.
  CatalogBusView* ActiveBusView() const override;

  // Test seam: the remembered nodes, the folders of the last install and the
  // panel's handle as the collaborators keep them.
  CatalogState& StateForTests() { return state_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Attach(TreLLAN& main) override;

  CatalogState state_;
  bool pressed_ = false;
  QPoint pressPosition_;

  // The collaborators that own the catalog's concerns; each holds the shared
  // state, this object as their host and the tree builder where it needs it.
  std::unique_ptr<CatalogTreeBuilder> treeBuilder_;
  std::unique_ptr<CatalogCommands> commands_;
  std::unique_ptr<CatalogInstall> install_;
  std::unique_ptr<CatalogRemoval> removal_;
  std::unique_ptr<CatalogFolderSwitch> folderSwitch_;
  std::unique_ptr<CatalogPanel> panel_;
};

// Pictures of a node from its picture indexes, with its expanded picture
// while it is expanded.
void ApplyNodeIcon(const TreLLAN& main, QTreeWidgetItem* node);

// Installs the catalog's factory for the main window.
void InstallDeviceCatalog();
