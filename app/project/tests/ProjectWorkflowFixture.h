// The main window started against the built engine, with a catalog, bus views
// and a load-notes window of the test's own: the catalog installs the GSD
// files of a folder into the engine and answers its folder switch and install
// offer from a script; each loaded master system becomes a small view that
// carries the menu items the workflow switches.
#pragma once

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

#include <memory>

#include "FirstModule.h"
#include "MainWindowFixture.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/DeviceCatalog.h"
#include "project/ProjectBusView.h"
#include "project/ProjectLoading.h"
#include "services/FileDialogs.h"

// A bus view with the public values and named menu items the workflow uses.
class WorkflowView : public QWidget, public BusViewWindow, public ProjectBusView {
 public:
  WorkflowView() {
    for (const char* name : {"MenuFileNewProject",
                             "MenuFileOpenProject",
                             "MenuFileSave",
                             "MenuFileSaveAs",
                             "MenuFileOpenNewGSDPath",
                             "MenuFilePrint",
                             "MenuFilePrintPreview",
                             "MenuFileLine3",
                             "MenuFileLastFile1",
                             "MenuFileLastFile2",
                             "MenuFileLastFile3",
                             "MenuFileLastFile4",
                             "MenuFileLine4",
                             "MenuFileExit",
                             "MenuProfibusNewMaster",
                             "MenuProfibusLine1",
                             "MenuProfibusObjectProperty",
                             "MenuTargetSystemDownloadConfiguration",
                             "MenuTargetSystemMonitor",
                             "MenuTargetSystemDriverSelection",
                             "MenuTargetSystemLine2",
                             "MenuTargetSystemScanNetwork",
                             "MenuTargetSystemSetSlaveAddr",
                             "MenuOptionArrangeIconEverOn",
                             "MenuHelpGettingStarted"}) {
      auto* action = new QAction(this);
      action->setObjectName(QString::fromLatin1(name));
    }
    for (const char* name : {"MenuTools", "MenuWindows"}) {
      auto* menu = new QMenu(this);
      menu->setObjectName(QString::fromLatin1(name));
    }
    setWindowTitle(kBlankBusViewCaption);
    WindowRegistry::Instance().Add(this);
  }
  QAction* Item(const char* name) const { return NamedMenuItem(this, QString::fromLatin1(name)); }

  QString StrBusView() const override { return QStringLiteral("Master system"); }
  void SetPBNo(int16_t number) override { pbNo = number; }
  int16_t PBNo() const override { return pbNo; }
  bool IsSetUp() const override { return windowTitle() != kBlankBusViewCaption; }
  bool HoldsMaster() const override { return numberOfMaster == 1; }
  bool IsOnline() const override { return online; }
  void MenuTargetSystemMonitor_Click() override {}
  void SetMonitorCommandEnabled(bool) override {}
  void ShowNewViewParts() override {}
  void HideModuleCatalog() override {}
  void MenuFilePrint_Click() override {}
  void MenuFilePrintPreview_Click() override {}
  void MenuTargetSystemDownloadConfiguration_Click() override {}
  int16_t NumberOfSlaves() const override { return slaves; }
  void SetNumberOfMaster(uint8_t value) override { numberOfMaster = value; }

  int16_t pbNo = 0;
  uint8_t numberOfMaster = 0;
  int16_t slaves = 0;
  bool online = false;
};

// The catalog: a folder's GSD files go into the engine; the folder switch and
// the install offer answer from the script.
class ScriptedCatalog : public DeviceCatalog {
 public:
  struct Script {
    QStringList builtFrom;      // folders the catalog was built from
    int switches = 0;           // folder switches offered
    QStringList switchAnswers;  // folder chosen per switch ("" cancelled)
    QStringList installOffers;  // GSD names offered for install
    QString installSource;      // folder the offered file is installed from; "" cancels
  };
  explicit ScriptedCatalog(Script* script) : script_(script) {}

  bool InitializeTreeView(TreLLAN& main, const QString& folder) override {
    script_->builtFrom << folder;
    main.TreeViewInitialized = true;
    bool any = false;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.GSD")}, QDir::Files)) {
      if (PbCore::Instance().PBCORE_Install(folder + QLatin1Char('/') + name) >= 0) any = true;
    }
    return any;
  }
  void ToolsInstallNewGSD_Click(TreLLAN& main, int16_t, const QString& name) override {
    script_->installOffers << name;
    main.GsdInstall = false;
    if (script_->installSource.isEmpty()) return;
    const QString target = main.GSDPath + QLatin1Char('/') + name;
    QFile::copy(script_->installSource + QLatin1Char('/') + name, target);
    main.GsdInstall = PbCore::Instance().PBCORE_Install(target) >= 0;
  }
  // As the program's switch: a cancelled picker changes nothing, but a
  // project waiting for a folder goes on with the user's own.
  void MenuFileOpenNewGSDPath_Click(TreLLAN& main) override {
    ++script_->switches;
    const QString chosen = script_->switchAnswers.isEmpty() ? QString() : script_->switchAnswers.takeFirst();
    if (!chosen.isEmpty())
      main.GSDPath = chosen;
    else if (main.ExistingGSDPath == 1)
      main.GSDPath = Globals().UserGSDPath;
  }
  void GSDPopUpOpenGSDWithViewer_Click(TreLLAN&) override {}
  void GSDPopUpDeinstallGSDFile_Click(TreLLAN&) override {}
  void GSDPopUPAddDeviceToBusView_Click(TreLLAN&) override {}
  void GSDTreeView_ContextMenu(TreLLAN&, const QPoint&) override {}

 private:
  Script* script_;
};

class ProjectWorkflowFixture {
 public:
  ProjectWorkflowFixture() {
    SetDeviceCatalogFactory([this] { return std::make_unique<ScriptedCatalog>(&catalog); });
    SetLoadedBusViewBuilder([this](int16_t n, const StationTypeTexts&) { return Build(*TreLLAN::Instance(), n); });
    SetLoadInfoWindow([this](const QStringList& lines, NotesOccasion) { loadNotes << lines; });
    dialogs = &ScriptFileDialogs();
  }
  ~ProjectWorkflowFixture() {
    for (QWidget* view : BusViewsNewestFirst()) UnloadWindow(view);
    RemoveMasters();
    SetDeviceCatalogFactory(nullptr);
    SetLoadedBusViewBuilder(nullptr);
    SetLoadInfoWindow(nullptr);
    SetFileDialogHandler(nullptr);
  }

  // Starts the main window; the engine starts with no master system.
  TreLLAN* Start() {
    main = fx.Start();
    if (main == nullptr || !main->LoadCompleted()) return nullptr;
    RemoveMasters();
    return main;
  }

  static void RemoveMasters() {
    for (int32_t n = 1; n <= 16; ++n) PbCore::Instance().PBCORE_RemMaster(n);
  }
  static bool SlotUsed(int32_t n) {
    int32_t station = 0;
    return PbCore::Instance().PBCORE_GetMaster(n, &station, QString()) >= 0;
  }
  static int UsedSlots() {
    int used = 0;
    for (int32_t n = 1; n <= 16; ++n) used += SlotUsed(n) ? 1 : 0;
    return used;
  }

  // A master system in the engine: the master at `station` and one slave per
  // address of the given GSD file, each with a module.
  static bool AddMasterSystem(int32_t n, int32_t station, const QList<QPair<int32_t, QString>>& slaves,
                              const QString& title = {}) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) < 0) return false;
    if (core.PBCORE_AddMaster(n, station, QStringLiteral("Ferrix")) < 0) return false;
    if (!title.isEmpty() && core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET, title) < 0) return false;
    for (const auto& [address, gsd] : slaves) {
      if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsd) < 0) return false;
      if (core.PBCORE_AddSlave(n, address, QStringLiteral("Slave%1").arg(address)) < 0) return false;
      if (!AddFirstModule(n, address, gsd)) return false;
    }
    return true;
  }

  // A set-up view holding master n, shown in the main window.
  WorkflowView* AddView(int16_t n, int16_t slaves = 0, const QString& caption = {}) {
    auto* view = new WorkflowView;
    view->setWindowTitle(caption.isEmpty() ? QStringLiteral("Bus %1").arg(n) : caption);
    view->pbNo = n;
    view->numberOfMaster = 1;
    view->slaves = slaves;
    main->MdiArea->addSubWindow(view)->show();
    return view;
  }
  WorkflowView* AddBlankView() {
    auto* view = new WorkflowView;
    main->MdiArea->addSubWindow(view)->show();
    return view;
  }

  QList<WorkflowView*> Views() const {
    QList<WorkflowView*> views;
    for (QWidget* w : WindowRegistry::Instance().Windows()) {
      if (auto* v = dynamic_cast<WorkflowView*>(w)) views << v;
    }
    return views;
  }

  QString Saved(const QString& relative) const { return fx.folder.Path() + QLatin1Char('/') + relative; }

  // A saved project with master systems 1 and 3; answers its path.
  QString SavedPlant() {
    if (!AddMasterSystem(1, 2, {{10, "ZEP0B10.GSD"}, {3, "ZEP0B12.GSD"}}, "Line A")) return {};
    if (!AddMasterSystem(3, 1, {}, "Line C")) return {};
    TheOpenProject().Renaming(Saved("Plant.xml"));
    if (!SaveProject(main)) return {};
    return TheOpenProject().Path();
  }

  // The loaded master systems become views; a slave whose GSD file the engine
  // lacks, or slot `endAt`, ends the load.
  LoadedBusView Build(TreLLAN& window, int16_t n) {
    PbCore& core = PbCore::Instance();
    int32_t station = 0;
    if (core.PBCORE_GetMaster(n, &station, QString()) < 0) return {};
    // As the program's views do: a master system found enables the project commands.
    window.SetProjectButtonsEnabled(true);
    auto* view = new WorkflowView;
    window.MdiArea->addSubWindow(view);
    view->pbNo = n;
    view->numberOfMaster = 1;
    if (core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_GET, QString()) == 1)
      view->setWindowTitle(core.TransferText());
    int32_t address = 0;
    for (int32_t rc = core.PBCORE_GetFirstSlave(n, &address, QString()); rc > -1;
         rc = core.PBCORE_GetNextSlave(&address, QString())) {
      ++view->slaves;
    }
    if (n == endAt) return {LoadedBusView::EndLoad, view};
    view->parentWidget()->show();
    built << n;
    return {LoadedBusView::Built, view};
  }

  MainWindowFixture fx;
  ScriptedCatalog::Script catalog;
  ScriptedFileDialogs* dialogs = nullptr;
  TreLLAN* main = nullptr;
  QList<QStringList> loadNotes;
  QList<int16_t> built;
  int16_t endAt = 0;
};
