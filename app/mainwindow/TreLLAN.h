// The main window: the program's one multiple-document frame. It builds
// itself in a fixed order when it is first shown (command line, folders,
// language, view options, engine set-up, pictures, toolbar, catalog panel,
// project from the command line), holds the values every other window reads,
// and shuts the program down in order.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "mainwindow/CommandLine.h"
#include "services/Languages.h"

class BusViewWindow;
class DeviceCatalog;
class QKeyEvent;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QWidget;

// A window inside the frame that brings its own menu bar (the bus view): while
// it is the active window, the frame's menu bar shows its menus in place of
// the frame's own, so that only its shortcuts are live.
class MdiMenuProvider {
 public:
  virtual ~MdiMenuProvider() = default;
  virtual QList<QMenu*> MdiMenus() const = 0;
};

class MainWindowCaptions;
class MainWindowCommands;
class MainWindowFileMenu;
class MainWindowProject;
class MainWindowStartup;
class MainWindowShutdown;
struct MainWindowState;

class TreLLAN : public QMainWindow, public LanguageMenuHost {
  Q_OBJECT

 public:
  explicit TreLLAN(QWidget* parent = nullptr);
  ~TreLLAN() override;

  // The one main window of the run; nullptr before it is created and after it
  // has gone.
  static TreLLAN* Instance();

  // ---- Public values other windows read (and some write) ----
  QString AppPath;
  QString XmlPath;
  QString GSDPath;
  QString SystemGSDPath;
  QString LogoPath;
  QString IconPath;
  QString TrellanBitmapPath;
  QString SystemBitmapPath;
  QString ProjectToOpen;
  bool GsdInstall = false;
  bool OpenProject = false;
  bool Sel_Toolbar = false;
  bool Sel_Statusbar = false;
  bool Sel_DeviceCatalog = false;
  bool Sel_ArrangeIcons = false;
  QString MonitorToolText1;
  QString MonitorToolText2;
  QString StrGeneral, StrDrives, StrSwitchingDevices, StrIO, StrValves, StrControllers, StrIdentSystems, StrOthers,
      StrHMI, StrEncoder, StrNC, StrGateway, StrPLCs, StrPA;
  QString StrRootElement;
  QString StrTVMaster;
  QString StrTrellanUntitled;
  QString StrGSDPath;
  int16_t ExistingGSDPath = 0;
  int16_t ZaehlerPBNo = 0;
  bool MonitorModify = false;
  bool TreeViewInitialized = false;
  // The bus view that File > New created last.
  QPointer<QWidget> bvf;
  // Number 1 to 10 of the current language entry, 0 before the first choice.
  int16_t Actual_Language() const { return ActualLanguage(); }
  // Set by the start-up: a project file to create (missing ".XML" file) or
  // open, the data folder, and the command line as read.
  const StartCommandLine& CommandLine() const;

  // ---- Public methods ----
  bool InitializeTreeView(QString gsdFolder);
  void ToolsInstallNewGSD_Click(int16_t MultiSelction = 0, QString GSDFileName = {});
  void MenuFileExit_Click();
  void MenuFileOpenNewGSDPath_Click();
  void MenuOptionLanguage_Click(int n);
  bool FillMenu(const QString& language) override;
  QAction* LanguageMenuEntry(int n) override;

  // File menu (also the toolbar's New, and the start-up for a project file
  // named on the command line).
  void MenuFileNew_Click();
  void MenuFileOpen_Click();
  void MenuFileLastFile_Click(int n);
  void MenuFileSave_Click();
  void MenuFileSaveAs_Click();
  // Opens a project file whose path is known (the command line, the catalog's
  // folder switch).
  void OpenProjectWithPath(const QString& path);

  // Toolbar commands: the clicked button's description chooses the command.
  void Toolbar_ButtonClick(QAction* button);
  // The monitor button's look from MonitorModify: pressed with picture 7 and
  // MonitorToolText2 while monitor mode is on, else released with picture 8
  // and MonitorToolText1. The bus views call it when monitor mode changes.
  void ShowMonitorState();

  // Help menu.
  void MenuHelpContent_Click();
  void MenuHelpGettingStarted_Click();
  void MenuHelpAbout_Click();

  // View menu handlers (also run by the start-up to apply the stored options).
  void MenuViewToolbar_Click();
  void MenuViewStatusbar_Click();
  void MenuViewDeviceCatalog_Click();

  // Picture n (1 to 36) of the catalog tree's picture list; null when absent.
  QIcon GSDImage(int n) const;
  // Picture n (1 to 8) of the toolbar's picture list.
  QIcon ToolbarImage(int n) const;
  // Toolbar button at position 1 to 9 (4 and 7 are separators).
  QAction* ToolbarButton(int position) const;
  // The buttons that need a project: Save, Print, Print Preview, Download and
  // Monitor (positions 3, 5, 6, 8 and 9). Download and Monitor act on the
  // active bus view and stay disabled while it has no slaves.
  void SetProjectButtonsEnabled(bool enabled);
  // Whether the active bus view has slaves: Download and Monitor have
  // nothing to act on in a view without them.
  bool ActiveViewHoldsSlaves() const;
  // The label above the catalog tree: the catalog folder GSDPath, or nothing
  // when there is none.
  void ShowCatalogFolderLabel();
  // Ctrl+G from any part of the frame and its views: the keyboard focus to
  // the catalog tree, while the catalog panel is shown.
  void FocusDeviceCatalog();
  // Every set-up bus view puts its module catalog away (a click on the empty
  // frame, a toolbar command, the catalog tree taking the focus).
  void HideModuleCatalogs();

  // How the program ends once the main window has closed (by default the
  // application's event loop is left with the code); tests record it.
  static void SetProgramQuit(std::function<void(int)> quit);

  // True once the load step has run to its normal end.
  bool LoadCompleted() const;
  // True when the load step or a close request has ended the program.
  bool ProgramEnding() const;

  // ---- Controls other windows reach ----
  QMdiArea* MdiArea = nullptr;
  QWidget* GSDPicture = nullptr;
  QTreeWidget* GSDTreeView = nullptr;
  QLabel* lblGSDPath = nullptr;
  QToolBar* Toolbar = nullptr;
  QStatusBar* StatusBar = nullptr;
  QMenu* MenuFile = nullptr;
  QAction* MenuFileNew = nullptr;
  QAction* MenuFileOpen = nullptr;
  QAction* MenuFileClose = nullptr;
  QAction* MenuFileSave = nullptr;
  QAction* MenuFileSaveAs = nullptr;
  QAction* MenuFileLine2 = nullptr;
  QAction* MenuFileOpenNewGSDPath = nullptr;
  QAction* MenuFileLine3 = nullptr;
  std::array<QAction*, 4> MenuFileLastFile{};
  QAction* MenuFileLine4 = nullptr;
  QAction* MenuFileExit = nullptr;
  QMenu* MenuView = nullptr;
  QAction* MenuViewToolbar = nullptr;
  QAction* MenuViewStatusbar = nullptr;
  QAction* MenuViewDeviceCatalog = nullptr;
  QMenu* MenuOption = nullptr;
  QMenu* MenuOptionLanguage = nullptr;
  std::array<QAction*, kLanguageEntries> MenuOptionLanguage_{};
  QMenu* MenuTools = nullptr;
  QAction* MenuToolsInstallNewGSDFile = nullptr;
  QMenu* MenuHelp = nullptr;
  QAction* MenuHelpContent = nullptr;
  QAction* MenuHelpGettingStarted = nullptr;
  QAction* MenuHelpAbout = nullptr;
  QMenu* GSDPopUpMenu = nullptr;
  QAction* GSDPopUPNewGSDFile = nullptr;
  QAction* GSDPopUpOpenGSDWithViewer = nullptr;
  QAction* GSDPopUpDeinstallGSDFile = nullptr;
  QAction* GSDPopUPAddDeviceToBusView = nullptr;

 protected:
  void setVisible(bool visible) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void MdiArea_SubWindowActivated(QMdiSubWindow* window);

 private:
  // Construction of the window's parts, menu by menu.
  void BuildMenus();
  void BuildFileMenu();
  void BuildViewMenu();
  void BuildOptionMenu();
  void BuildToolsAndHelpMenus();
  void BuildCatalogPopup();
  void BuildToolbar();
  void BuildCatalogPanel();
  void ShowFrameMenus(const QList<QMenu*>& menus);

  // The window's own state, shared with the collaborators below and nothing else.
  std::unique_ptr<MainWindowState> state_;
  // The window as the project workflow reaches it, and its showing of the
  // open project (caption, save commands).
  std::unique_ptr<MainWindowProject> project_;
  // The collaborators that own the window's concerns; each holds the window's
  // public interface, the state and the collaborators it hands work to.
  std::unique_ptr<MainWindowCaptions> captions_;
  std::unique_ptr<MainWindowCommands> commands_;
  std::unique_ptr<MainWindowFileMenu> fileMenu_;
  std::unique_ptr<MainWindowShutdown> shutdown_;
  std::unique_ptr<MainWindowStartup> startup_;
};
