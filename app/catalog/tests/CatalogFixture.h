// The main window with the device catalog installed, started in a program
// folder of the test's own against the built engine; helpers to reach the
// catalog's nodes and a folder of GSD files to build catalogs from.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QtTest>

#include "MainWindowFixture.h"
#include "catalog/CatalogBusView.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/BusViewSeam.h"
#include "services/FileDialogs.h"
#include "services/GsdViewer.h"

// The vendors' GSD files, an extra corpus that is not always at hand (the
// tests over it skip with "no vendors' GSD files at" when it is absent).
inline QString RealGsdFolder() {
  return qEnvironmentVariable("TRELLAN_GSD_REAL_DIR");
}
inline bool HaveRealGsdFiles() {
  return !RealGsdFolder().isEmpty() && QDir(RealGsdFolder()).exists();
}
inline QString DemoGsdFolder() {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/data/GSD");
}
// GSD files of our own for the tests: a modular station head whose modules
// carry parameters and a picture name, and a meter of 1.5 Mbit/s at most.
inline QString FixtureGsdFolder() {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/engine/gsd/tests/fixtures");
}

// The texts of a node's children.
inline QStringList ChildTexts(const QTreeWidgetItem* node) {
  QStringList texts;
  for (int i = 0; node && i < node->childCount(); ++i) texts << node->child(i)->text(0);
  return texts;
}
inline QString Tag(const QTreeWidgetItem* node) {
  return node ? node->data(0, kRoleTag).toString() : QString();
}
inline QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
  for (int i = 0; node && i < node->childCount(); ++i) {
    if (node->child(i)->text(0) == text) return node->child(i);
  }
  return nullptr;
}
// Every node of the tree with this tag.
inline QList<QTreeWidgetItem*> NodesTagged(QTreeWidget* tree, const QString& tag) {
  QList<QTreeWidgetItem*> found;
  QList<QTreeWidgetItem*> pending;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) pending << tree->topLevelItem(i);
  while (!pending.isEmpty()) {
    QTreeWidgetItem* node = pending.takeFirst();
    if (Tag(node) == tag) found << node;
    for (int i = 0; i < node->childCount(); ++i) pending << node->child(i);
  }
  return found;
}

// A bus view as the catalog sees it: records what the catalog hands over.
class FakeBusView : public QWidget, public CatalogBusView, public BusViewWindow {
 public:
  FakeBusView() {
    moduleList = new QWidget(this);
    stationList = new QWidget(this);
    canvas = new QWidget(this);
    for (QWidget* w : {moduleList, stationList, canvas}) w->setFocusPolicy(Qt::StrongFocus);
  }
  State state;
  QMap<int, QString> records;
  QStringList added;
  QList<ModuleRow> rows;
  QList<ModuleRow> refillRows;
  QList<int> scrolled;
  QList<QPair<int, QString>> refills;
  int clears = 0;
  bool moduleCatalogHidden = false;
  bool setUp = true;
  QWidget* moduleList;
  QWidget* stationList;
  QWidget* canvas;

  State CatalogState() const override { return state; }
  void CatalogSetNumberOfMaster(uint8_t value) override { state.NumberOfMaster = value; }
  QString CatalogStationRecord(int16_t index) const override { return records.value(index); }
  void CatalogAddStation(const QString& text) override { added << text; }
  QList<ModuleRow> CatalogModuleRows() const override { return rows; }
  void CatalogClearModuleList() override {
    rows.clear();
    ++clears;
  }
  void CatalogFillModuleList(int32_t address, const QString& gsd) override {
    refills.append({address, gsd});
    rows = refillRows;
  }
  void CatalogShowModuleList() override { moduleList->show(); }
  void CatalogScrollModuleRow(int row) override { scrolled << row; }
  QWidget* CatalogControl(Control control) const override {
    switch (control) {
      case Control::SlaveModuleListView:
        return moduleList;
      case Control::MasterListView:
        return stationList;
      case Control::InnerProfibusFrame:
        return canvas;
    }
    return nullptr;
  }

  QString StrBusView() const override { return QStringLiteral("Master system"); }
  void SetPBNo(int16_t) override {}
  int16_t PBNo() const override { return static_cast<int16_t>(state.PBNo); }
  bool IsSetUp() const override { return setUp; }
  bool HoldsMaster() const override { return state.NumberOfMaster != 0; }
  bool IsOnline() const override { return false; }
  void MenuTargetSystemMonitor_Click() override {}
  void SetMonitorCommandEnabled(bool) override {}
  void ShowNewViewParts() override {}
  void HideModuleCatalog() override { moduleCatalogHidden = true; }
  void MenuFilePrint_Click() override {}
  void MenuFilePrintPreview_Click() override {}
  void MenuTargetSystemDownloadConfiguration_Click() override {}
};

class CatalogFixture : public MainWindowFixture {
 public:
  CatalogFixture() {
    InstallDeviceCatalog();
    files = &ScriptFileDialogs();
  }
  ~CatalogFixture() {
    SetGsdViewerLaunchForTests({});
    SetFileDialogHandler(nullptr);
    SetDeviceCatalogFactory(nullptr);
    // Read-only catalog files must not keep the temporary folder alive.
    QDirIterator it(folder.Path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  TreLLAN* StartCatalog() {
    window = Start();
    catalog = TreLLANCatalog::Instance();
    tree = window ? window->GSDTreeView : nullptr;
    return window;
  }

  // A folder below the test folder holding copies of the given files.
  QString FolderWith(const QString& name, const QStringList& files) const {
    const QString path = folder.Path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    for (const QString& file : files) QFile::copy(file, path + QLatin1Char('/') + QFileInfo(file).fileName());
    return path;
  }
  static QStringList FilesOf(const QString& folder) {
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) files << info.filePath();
    return files;
  }

  // A bus view inside the frame, made the frame's current child.
  FakeBusView* OpenBusView() {
    auto* view = new FakeBusView;
    WindowRegistry::Instance().Add(view);
    QMdiSubWindow* frame = window->MdiArea->addSubWindow(view);
    frame->show();
    window->MdiArea->setActiveSubWindow(frame);
    return view;
  }

  TreLLAN* window = nullptr;
  TreLLANCatalog* catalog = nullptr;
  QTreeWidget* tree = nullptr;
  ScriptedFileDialogs* files = nullptr;
};
