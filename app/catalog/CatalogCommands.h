// The catalog tree's events: expanding and collapsing, keys, mouse, popup
// and the drag that hands a device over to a bus view.
#pragma once

#include "catalog/CatalogState.h"

class CatalogTreeBuilder;

#include "catalog/TreLLANCatalog.h"

class CatalogCommands {
 public:
  CatalogCommands(CatalogState& state, CatalogHost& host, CatalogTreeBuilder& treeBuilder)
      : state_(state), host_(host), treeBuilder_(treeBuilder) {}

  void GSDTreeView_Expand(QTreeWidgetItem* node);
  void GSDTreeView_Collapse(QTreeWidgetItem* node);
  void GSDTreeView_GotFocus();
  void GSDTreeView_MouseDown(const QPoint& position);
  void GSDTreeView_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);
  void InsertKey(QTreeWidgetItem* node);
  void GSDTreeView_ContextMenu(TreLLAN& main, const QPoint& position);
  void GSDTreeView_MouseUp(const QPoint& position, bool openPopup);
  void GSDPopUPAddDeviceToBusView_Click(TreLLAN& main);
  void GSDPopUpOpenGSDWithViewer_Click(TreLLAN& main);
  QMimeData* GSDTreeView_OLEStartDrag(int* allowedEffect);
  void FinishDrag(QTreeWidgetItem* pressed);

 private:
  CatalogState& state_;
  CatalogHost& host_;
  CatalogTreeBuilder& treeBuilder_;
};
