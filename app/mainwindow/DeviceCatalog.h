// The device catalog as the main window reaches it: the catalog builds its
// tree into the main window's catalog panel and handles the catalog's menu
// entries. The catalog window code implements this interface and installs a
// factory for it (main.cpp) before the main window is created; without one the
// main window shows the panel with the tree's root node only.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TreLLAN;

class DeviceCatalog {
 public:
  virtual ~DeviceCatalog() = default;

  // Empties the tree (main.GSDTreeView), installs every GSD file of the folder
  // into the engine, fills the tree and sets main.TreeViewInitialized.
  virtual bool InitializeTreeView(TreLLAN& main, const QString& gsdFolder) = 0;
  // Tools > Install new GSD file, and the popup's install entry.
  virtual void ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName) = 0;
  // File > Open another device catalog folder.
  virtual void MenuFileOpenNewGSDPath_Click(TreLLAN& main) = 0;
  // The catalog tree's popup menu (main.GSDPopUpMenu): shown by the catalog
  // itself on a right click in the tree; its entries call these.
  virtual void GSDPopUpOpenGSDWithViewer_Click(TreLLAN& main) = 0;
  virtual void GSDPopUpDeinstallGSDFile_Click(TreLLAN& main) = 0;
  virtual void GSDPopUPAddDeviceToBusView_Click(TreLLAN& main) = 0;
  // A right click in the tree at a point of the tree's viewport.
  virtual void GSDTreeView_ContextMenu(TreLLAN& main, const QPoint& position) = 0;
  // The language changed: the tree's own captions (root, master stations,
  // categories) take the main window's new texts.
  virtual void ApplyLanguage(TreLLAN& main) { (void)main; }
};

using DeviceCatalogFactory = std::function<std::unique_ptr<DeviceCatalog>()>;
// Installs the catalog the next main window uses (nullptr: the root-only panel).
void SetDeviceCatalogFactory(DeviceCatalogFactory factory);
std::unique_ptr<DeviceCatalog> MakeDeviceCatalog();
