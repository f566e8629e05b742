#include "mainwindow/DeviceCatalog.h"

#include <QTreeWidget>

#include "mainwindow/TreLLAN.h"

namespace {

// Until the catalog is installed the panel shows what the tree of an empty
// catalog folder shows: its root node.
class RootOnlyCatalog : public DeviceCatalog {
 public:
  bool InitializeTreeView(TreLLAN& main, const QString&) override {
    // The tree owns its items, so clearing it first deletes an earlier root instead of adding a
    // second one.
    main.GSDTreeView->clear();
    auto* root = new QTreeWidgetItem(main.GSDTreeView, {main.StrRootElement});
    root->setIcon(0, main.GSDImage(1));
    main.TreeViewInitialized = true;
    return true;
  }
  void ToolsInstallNewGSD_Click(TreLLAN&, int16_t, const QString&) override {}
  void MenuFileOpenNewGSDPath_Click(TreLLAN&) override {}
  void GSDPopUpOpenGSDWithViewer_Click(TreLLAN&) override {}
  void GSDPopUpDeinstallGSDFile_Click(TreLLAN&) override {}
  void GSDPopUPAddDeviceToBusView_Click(TreLLAN&) override {}
  void GSDTreeView_ContextMenu(TreLLAN&, const QPoint&) override {}
};

DeviceCatalogFactory& Factory() {
  static DeviceCatalogFactory factory;
  return factory;
}

}  // namespace

void SetDeviceCatalogFactory(DeviceCatalogFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<DeviceCatalog> MakeDeviceCatalog() {
  if (Factory()) {
    // An installed factory may still return nullptr; the fallback below covers that too.
    if (auto catalog = Factory()()) return catalog;
  }
  return std::make_unique<RootOnlyCatalog>();
}
