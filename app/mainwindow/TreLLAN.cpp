/*
 * Builds the main window's menus, toolbar, catalog panel and MDI area and passes the work behind
 * them to collaborators. The constructor makes the shared state and the collaborators first and
 * the widgets after, so a slot is in most cases a single call onward. Key presses, filtered events
 * and showing go to a collaborator first, whose answer decides whether Qt's own handling follows.
 * The menu bar changes hands at run time: the active view's menus replace the frame's, which stay
 * in the state until they are needed again. The destructor cuts the MDI area's ties before the
 * collaborators go.
 */
#include "mainwindow/TreLLAN.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mainwindow/DeviceCatalog.h"
#include "mainwindow/MainWindowCaptions.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowFileMenu.h"
#include "mainwindow/MainWindowProject.h"
#include "mainwindow/MainWindowShutdown.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/MainWindowState.h"
#include "project/ProjectBusView.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ElidedLabel.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// Returned as a reference to the pointer, so that the constructor and destructor can set it
// through the same function that Instance reads.
TreLLAN*& TheMainWindow() {
  static TreLLAN* window = nullptr;
  return window;
}

// Catalog panel: the tree starts 360 twips below the panel's top and ends
// 40 twips above its bottom; the label of the catalog folder sits above it.
constexpr int kTreeTopTwips = 360;
constexpr int kTreeBottomGapTwips = 40;
// The starting width, about 2.9 inches at 1440 twips to the inch; the user can drag the splitter
// afterwards.
constexpr int kPanelWidthTwips = 4200;

// The object name is part of the contract: RefreshRecentFileMenu, for one, finds its actions by
// name, so renaming one silently cuts it off. The parent owns the action.
QAction* NamedAction(QObject* parent, const char* name, const QString& caption) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// A menu entry with a check mark whose handler decides by the mark as it was
// before the click: the mark Qt has just flipped is put back first.
template <typename Handler>
void ConnectTickEntry(QAction* action, QObject* context, Handler handler) {
  action->setCheckable(true);
  // With the mark on, a click makes Qt turn it off and pass false; setting it to true again lets
  // the handler see the mark as on. The signal is triggered, which setChecked does not send, so
  // putting the mark back does not call the handler again.
  QObject::connect(action, &QAction::triggered, context, [action, handler](bool checked) {
    action->setChecked(!checked);
    handler();
  });
}

}  // namespace

// Null before the window is constructed and after it is destroyed, so callers have to test the
// result.
TreLLAN* TreLLAN::Instance() {
  return TheMainWindow();
}

// The collaborators take references to the state and to each other: shutdown_ needs commands_, and
// startup_ needs shutdown_. C++ initialises members in the order the class declares them, not the
// order written here, so the declarations must keep this sequence. The collaborators receive the
// window before its widgets exist.
TreLLAN::TreLLAN(QWidget* parent)
    : QMainWindow(parent),
      state_(std::make_unique<MainWindowState>()),
      project_(std::make_unique<MainWindowProject>(*this)),
      captions_(std::make_unique<MainWindowCaptions>(*this, *state_)),
      commands_(std::make_unique<MainWindowCommands>(*this, *state_)),
      fileMenu_(std::make_unique<MainWindowFileMenu>(*this)),
      shutdown_(std::make_unique<MainWindowShutdown>(*this, *state_, *commands_)),
      startup_(std::make_unique<MainWindowStartup>(*this, *state_, *shutdown_)) {
  setObjectName(QStringLiteral("TreLLAN"));
  // Qt deletes the window once a close is accepted, so it must be created with new and not used
  // after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Set before the builders run, so that code called from them already finds the window through
  // Instance.
  TheMainWindow() = this;
  state_->catalog = MakeDeviceCatalog();

  BuildMenus();
  BuildToolbar();
  BuildCatalogPanel();

  commands_->SetHelpContextIds();
  // One slot serves the whole toolbar and gets the action that was clicked, so buttons added later
  // need no connection of their own.
  connect(Toolbar, &QToolBar::actionTriggered, this, &TreLLAN::Toolbar_ButtonClick);
  connect(MenuHelpContent, &QAction::triggered, this, &TreLLAN::MenuHelpContent_Click);
  connect(MenuHelpGettingStarted, &QAction::triggered, this, &TreLLAN::MenuHelpGettingStarted_Click);
  connect(MenuHelpAbout, &QAction::triggered, this, &TreLLAN::MenuHelpAbout_Click);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);

  // The frame never gets smaller than 8000 x 2500 twips in its normal state.
  setMinimumSize(TwipsToPixels(QSize(8000, 2500)));
  FitToAvailableScreen(this, TwipsToPixels(QSize(15000, 10500)));
  WindowRegistry::Instance().Add(this);
}

TreLLAN::~TreLLAN() {
  // The children go after this part of the window: none of their signals
  // (the MDI area activating the next view as views close) may reach it, and
  // the project workflow no longer reaches it.
  project_.reset();
  // Qt destroys the child widgets in the base class destructor, after this class's members are
  // gone. A late subWindowActivated would then reach MdiArea_SubWindowActivated and read a state_
  // that no longer exists.
  MdiArea->disconnect(this);
  // The same holds for events of the viewport, which eventFilter would hand to commands_.
  MdiArea->viewport()->removeEventFilter(this);
  // Runs in the destructor's body, while the state and the other collaborators it refers to are
  // still alive.
  shutdown_->MDIForm_Terminate();
  // Cleared only if it still points here, so a window made later keeps its entry.
  if (TheMainWindow() == this) TheMainWindow() = nullptr;
}

void TreLLAN::BuildMenus() {
  BuildFileMenu();
  BuildViewMenu();
  BuildOptionMenu();
  BuildToolsAndHelpMenus();
  // The five menus must exist by now. This list is what ShowFrameMenus puts back when no view
  // offers menus, so a new frame menu has to be added here to survive a change of view.
  state_->frameMenus = {MenuFile, MenuView, MenuOption, MenuTools, MenuHelp};
  for (QMenu* menu : state_->frameMenus) menuBar()->addMenu(menu);
  BuildCatalogPopup();
}

void TreLLAN::BuildFileMenu() {
  MenuFile = new QMenu(QStringLiteral("&Project"), this);
  MenuFile->setObjectName(QStringLiteral("MenuFile"));
  MenuFileNew = NamedAction(this, "MenuFileNew", QStringLiteral("&New"));
  MenuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  MenuFileOpen = NamedAction(this, "MenuFileOpen", QStringLiteral("Open"));
  MenuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  MenuFileClose = NamedAction(this, "MenuFileClose", QStringLiteral("Close"));
  MenuFileClose->setVisible(false);
  MenuFileSave = NamedAction(this, "MenuFileSave", QStringLiteral("Save"));
  MenuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Hidden in the frame's menu, yet created and connected, so that it can be reached by name or
  // member like the others.
  MenuFileSave->setVisible(false);
  MenuFileSaveAs = NamedAction(this, "MenuFileSaveAs", QStringLiteral("Save as..."));
  MenuFileSaveAs->setVisible(false);
  MenuFileOpenNewGSDPath =
      NamedAction(this, "MenuFileOpenNewGSDPath", QStringLiteral("Open another Device Catalog Path"));
  MenuFileExit = NamedAction(this, "MenuFileExit", QStringLiteral("Exit"));
  MenuFile->addActions({MenuFileNew, MenuFileOpen, MenuFileClose, MenuFileSave, MenuFileSaveAs});
  MenuFileLine2 = MenuFile->addSeparator();
  MenuFileLine2->setObjectName(QStringLiteral("MenuFileLine2"));
  MenuFile->addAction(MenuFileOpenNewGSDPath);
  MenuFileLine3 = MenuFile->addSeparator();
  MenuFileLine3->setObjectName(QStringLiteral("MenuFileLine3"));
  // The captions are placeholders until real paths are set. Entries count from 1 and the array
  // from 0, so entry 4 is in slot 3.
  for (int n = 1; n <= 4; ++n) {
    QAction* entry = new QAction(QStringLiteral("Last File %1").arg(n), this);
    entry->setObjectName(QStringLiteral("MenuFileLastFile%1").arg(n));
    MenuFileLastFile[static_cast<size_t>(n - 1)] = entry;
    MenuFile->addAction(entry);
  }
  MenuFileLine4 = MenuFile->addSeparator();
  MenuFileLine4->setObjectName(QStringLiteral("MenuFileLine4"));
  MenuFile->addAction(MenuFileExit);
  connect(MenuFileNew, &QAction::triggered, this, &TreLLAN::MenuFileNew_Click);
  connect(MenuFileOpen, &QAction::triggered, this, &TreLLAN::MenuFileOpen_Click);
  connect(MenuFileSave, &QAction::triggered, this, &TreLLAN::MenuFileSave_Click);
  connect(MenuFileSaveAs, &QAction::triggered, this, &TreLLAN::MenuFileSaveAs_Click);
  for (int n = 1; n <= 4; ++n) {
    // The number is captured by value, which gives each entry its own; a reference to n would
    // dangle once the loop has ended.
    connect(MenuFileLastFile[static_cast<size_t>(n - 1)], &QAction::triggered, this,
            [this, n] { MenuFileLastFile_Click(n); });
  }
  connect(MenuFileExit, &QAction::triggered, this, &TreLLAN::MenuFileExit_Click);
  connect(MenuFileOpenNewGSDPath, &QAction::triggered, this, &TreLLAN::MenuFileOpenNewGSDPath_Click);
}

void TreLLAN::BuildViewMenu() {
  MenuView = new QMenu(QStringLiteral("View"), this);
  MenuView->setObjectName(QStringLiteral("MenuView"));
  MenuViewToolbar = NamedAction(this, "MenuViewToolbar", QStringLiteral("Toolbar"));
  MenuViewStatusbar = NamedAction(this, "MenuViewStatusbar", QStringLiteral("Statusbar"));
  MenuViewDeviceCatalog = NamedAction(this, "MenuViewDeviceCatalog", QStringLiteral("Device Catalog"));
  MenuView->addActions({MenuViewToolbar, MenuViewStatusbar, MenuViewDeviceCatalog});
  // The handlers hang on triggered, so the setChecked calls that follow and those made when the
  // menu opens change the marks without running them.
  ConnectTickEntry(MenuViewToolbar, this, [this] { MenuViewToolbar_Click(); });
  ConnectTickEntry(MenuViewStatusbar, this, [this] { MenuViewStatusbar_Click(); });
  ConnectTickEntry(MenuViewDeviceCatalog, this, [this] { MenuViewDeviceCatalog_Click(); });
  // The design sets the three marks; the start-up presets them from the
  // registry before it runs the toggles.
  MenuViewToolbar->setChecked(true);
  MenuViewStatusbar->setChecked(true);
  MenuViewDeviceCatalog->setChecked(true);
  // Opening the menu shows the marks of the flags, which a bus view's own
  // View menu may have changed.
  connect(MenuView, &QMenu::aboutToShow, this, [this] {
    MenuViewToolbar->setChecked(Sel_Toolbar);
    MenuViewStatusbar->setChecked(Sel_Statusbar);
    MenuViewDeviceCatalog->setChecked(Sel_DeviceCatalog);
  });
}

void TreLLAN::BuildOptionMenu() {
  MenuOption = new QMenu(QStringLiteral("Option"), this);
  MenuOption->setObjectName(QStringLiteral("MenuOption"));
  MenuOptionLanguage = MenuOption->addMenu(QStringLiteral("Language"));
  MenuOptionLanguage->setObjectName(QStringLiteral("MenuOptionLanguage"));
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QAction* entry = new QAction(QStringLiteral("Language %1").arg(n), this);
    entry->setObjectName(QStringLiteral("MenuOptionLanguage_%1").arg(n));
    // One entry shows at first; the others wait hidden until a language is assigned to them.
    entry->setVisible(n == 1);
    MenuOptionLanguage_[static_cast<size_t>(n - 1)] = entry;
    MenuOptionLanguage->addAction(entry);
    ConnectTickEntry(entry, this, [this, n] { MenuOptionLanguage_Click(n); });
  }
}

void TreLLAN::BuildToolsAndHelpMenus() {
  MenuTools = new QMenu(QStringLiteral("Tools"), this);
  MenuTools->setObjectName(QStringLiteral("MenuTools"));
  MenuToolsInstallNewGSDFile = NamedAction(this, "MenuToolsInstallNewGSDFile", QStringLiteral("Install new GS*-File"));
  MenuTools->addAction(MenuToolsInstallNewGSDFile);
  // A lambda supplies the two arguments that the signal cannot: 1 for a choice of several files
  // and an empty name, as no file is given yet.
  connect(MenuToolsInstallNewGSDFile, &QAction::triggered, this, [this] { ToolsInstallNewGSD_Click(1, QString()); });

  MenuHelp = new QMenu(QStringLiteral("Help"), this);
  MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
  MenuHelpContent = NamedAction(this, "MenuHelpContent", QStringLiteral("Content"));
  MenuHelpGettingStarted = NamedAction(this, "MenuHelpGettingStarted", QStringLiteral("Getting Started"));
  MenuHelpAbout = NamedAction(this, "MenuHelpAbout", QStringLiteral("About"));
  MenuHelp->addActions({MenuHelpContent, MenuHelpGettingStarted});
  MenuHelp->addSeparator()->setObjectName(QStringLiteral("MenuHelpLine1"));
  MenuHelp->addAction(MenuHelpAbout);
}

// This menu is not in frameMenus, so it does not appear in the menu bar.
void TreLLAN::BuildCatalogPopup() {
  GSDPopUpMenu = new QMenu(this);
  GSDPopUpMenu->setObjectName(QStringLiteral("GSDPopUpMenu"));
  GSDPopUPNewGSDFile = NamedAction(this, "GSDPopUPNewGSDFile", QStringLiteral("Install New GS*-File"));
  GSDPopUpOpenGSDWithViewer =
      NamedAction(this, "GSDPopUpOpenGSDWithViewer", QStringLiteral("Open GS*-File with Viewer"));
  GSDPopUpDeinstallGSDFile = NamedAction(this, "GSDPopUpDeinstallGSDFile", QStringLiteral("Deinstall GS*-File"));
  GSDPopUPAddDeviceToBusView =
      NamedAction(this, "GSDPopUPAddDeviceToBusView", QStringLiteral("Add Decice to active  BusView"));
  GSDPopUpMenu->addActions({GSDPopUPNewGSDFile, GSDPopUpOpenGSDWithViewer, GSDPopUpDeinstallGSDFile});
  GSDPopUpMenu->addSeparator()->setObjectName(QStringLiteral("GSDPopUPLine1"));
  GSDPopUpMenu->addAction(GSDPopUPAddDeviceToBusView);
  // Like Tools > Install, the popup lets the user pick several files at once.
  connect(GSDPopUPNewGSDFile, &QAction::triggered, this, [this] { ToolsInstallNewGSD_Click(1, QString()); });
  // The catalog is looked up in the state at the moment of the click, so the connection holds no
  // pointer of its own to it.
  connect(GSDPopUpOpenGSDWithViewer, &QAction::triggered, this,
          [this] { state_->catalog->GSDPopUpOpenGSDWithViewer_Click(*this); });
  connect(GSDPopUpDeinstallGSDFile, &QAction::triggered, this,
          [this] { state_->catalog->GSDPopUpDeinstallGSDFile_Click(*this); });
  connect(GSDPopUPAddDeviceToBusView, &QAction::triggered, this,
          [this] { state_->catalog->GSDPopUPAddDeviceToBusView_Click(*this); });
}

// Makes the bar without buttons. Until the slots in the state are filled, ToolbarButton returns
// null for every position.
void TreLLAN::BuildToolbar() {
  Toolbar = new QToolBar(this);
  Toolbar->setObjectName(QStringLiteral("Toolbar"));
  Toolbar->setMovable(false);
  Toolbar->setFloatable(false);
  Toolbar->setIconSize(QSize(16, 16));
  Toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Hiding is the View menu's business, not the toolbar area's context menu.
  Toolbar->toggleViewAction()->setVisible(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, Toolbar);
}

void TreLLAN::BuildCatalogPanel() {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter"));
  // A drag stops at the minimum widths set below, 1500 twips for the panel and 300 for the
  // windows' area, instead of folding either side away.
  splitter->setChildrenCollapsible(false);

  GSDPicture = new QWidget(splitter);
  GSDPicture->setObjectName(QStringLiteral("GSDPicture"));
  auto* layout = new QVBoxLayout(GSDPicture);
  // The tree keeps a margin of 100 on its left and is 160 narrower than the panel.
  layout->setContentsMargins(TwipsToPixels(100), 0, TwipsToPixels(60), TwipsToPixels(kTreeBottomGapTwips));
  // With no spacing and no top margin, the label's fixed height alone decides where the tree
  // begins.
  layout->setSpacing(0);
  lblGSDPath = new ElidedLabel(GSDPicture);
  lblGSDPath->setObjectName(QStringLiteral("lblGSDPath"));
  lblGSDPath->setFixedHeight(TwipsToPixels(kTreeTopTwips));
  lblGSDPath->setIndent(1);
  GSDTreeView = new QTreeWidget(GSDPicture);
  GSDTreeView->setObjectName(QStringLiteral("GSDTreeView"));
  GSDTreeView->setHeaderHidden(true);
  // Device and vendor names come from GSD files.
  ShowReadableCells(GSDTreeView);
  MarkFocusByHighlight(GSDTreeView);
  // Makes Qt send customContextMenuRequested instead of handling the click itself; without it the
  // connection below would stay silent.
  GSDTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GSDTreeView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { state_->catalog->GSDTreeView_ContextMenu(*this, position); });
  layout->addWidget(lblGSDPath);
  layout->addWidget(GSDTreeView, 1);
  // Ctrl+G reaches the catalog from every control of the frame and of its
  // views, whatever has the focus there.
  QAction* toCatalog = NamedAction(this, "FocusDeviceCatalog", QString());
  toCatalog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  toCatalog->setShortcutContext(Qt::WindowShortcut);
  // The action is in no menu or toolbar, so it has to be added to the window for its shortcut to
  // work.
  addAction(toCatalog);
  connect(toCatalog, &QAction::triggered, this, &TreLLAN::FocusDeviceCatalog);
  GSDPicture->setMinimumWidth(TwipsToPixels(1500));

  MdiArea = new QMdiArea(splitter);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  // Dragging the catalog panel may leave the windows' area as narrow as the
  // panel's own rule allows.
  MdiArea->setMinimumWidth(TwipsToPixels(300));
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(MdiArea, &QMdiArea::subWindowActivated, this, &TreLLAN::MdiArea_SubWindowActivated);

  splitter->addWidget(GSDPicture);
  splitter->addWidget(MdiArea);
  // Factors 0 and 1 give extra width to the windows' area when the frame grows, while the panel
  // keeps its own. The indexes follow the order of the two addWidget calls.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  // Shares out the 15000 twips of the starting width: 4200 for the panel and 10800 for the
  // windows' area.
  splitter->setSizes({TwipsToPixels(kPanelWidthTwips), TwipsToPixels(15000 - kPanelWidthTwips)});
  setCentralWidget(splitter);
}

// Entries count from 1, so 1 reads slot 0; 0 or a number above kLanguageEntries gives null.
QAction* TreLLAN::LanguageMenuEntry(int n) {
  if (n < 1 || n > kLanguageEntries) return nullptr;
  return MenuOptionLanguage_[static_cast<size_t>(n - 1)];
}

// There are 36 pictures: 36 reads slot 35, while 0 and 37 give an empty icon. A slot not loaded
// yet gives an empty icon too, so a caller cannot tell the two cases apart.
QIcon TreLLAN::GSDImage(int n) const {
  if (n < 1 || n > static_cast<int>(state_->gsdImages.size())) return {};
  return state_->gsdImages[static_cast<size_t>(n - 1)];
}

QIcon TreLLAN::ToolbarImage(int n) const {
  if (n < 1 || n > static_cast<int>(state_->toolbarImages.size())) return {};
  return state_->toolbarImages[static_cast<size_t>(n - 1)];
}

// Null stands both for a position outside 1 to 9 and for a slot without a button, so callers test
// the result before using it.
QAction* TreLLAN::ToolbarButton(int position) const {
  if (position < 1 || position > static_cast<int>(state_->toolbarButtons.size())) return nullptr;
  return state_->toolbarButtons[static_cast<size_t>(position - 1)];
}

// Buttons 3, 5 and 6 follow the argument, while 8 and 9 also need slaves in the active view. With
// true and an active view without slaves, the first three are on and the last two off. The result
// is not kept up to date when another view becomes active.
void TreLLAN::SetProjectButtonsEnabled(bool enabled) {
  for (int position : {3, 5, 6}) {
    if (QAction* button = ToolbarButton(position)) button->setEnabled(enabled);
  }
  const bool online = enabled && ActiveViewHoldsSlaves();
  for (int position : {8, 9}) {
    if (QAction* button = ToolbarButton(position)) button->setEnabled(online);
  }
}

bool TreLLAN::ActiveViewHoldsSlaves() const {
  // currentSubWindow still names the view when the main window is not the active one, where
  // activeSubWindow would give null and the online buttons would go off.
  QMdiSubWindow* child = MdiArea != nullptr ? MdiArea->currentSubWindow() : nullptr;
  const auto* view = child != nullptr ? dynamic_cast<const ProjectBusView*>(child->widget()) : nullptr;
  // The null test comes first because the later ones use the view. A blank view counts as having
  // no slaves.
  return view != nullptr && !IsBlankBusView(child->widget()) && view->NumberOfSlaves() > 0;
}

void TreLLAN::MdiArea_SubWindowActivated(QMdiSubWindow* window) {
  // The active view's menu bar takes the place of the frame's; with no view
  // (or one without menus) the frame's own menus come back. Minimised, the
  // main window reports no active view, yet the view stays the current one
  // and is the one that shows when the window comes back: it keeps its
  // menus. A disabled main window (a scan works over it) would not activate
  // the view again when it is restored.
  if (window == nullptr && MdiArea != nullptr) window = MdiArea->currentSubWindow();
  const auto* provider = window ? dynamic_cast<const MdiMenuProvider*>(window->widget()) : nullptr;
  const QList<QMenu*> menus = provider ? provider->MdiMenus() : QList<QMenu*>{};
  // An empty list is treated like no provider at all, so the menu bar is not left bare.
  ShowFrameMenus(menus.isEmpty() ? state_->frameMenus : menus);
}

// Clearing the bar takes the menus out without deleting them, and adding them does not pass on
// ownership. The same menus can therefore be swapped in and out for as long as their own windows
// live.
void TreLLAN::ShowFrameMenus(const QList<QMenu*>& menus) {
  QMenuBar* bar = menuBar();
  bar->clear();
  for (QMenu* menu : menus) bar->addMenu(menu);
}

bool TreLLAN::InitializeTreeView(QString gsdFolder) {
  return state_->catalog->InitializeTreeView(*this, gsdFolder);
}

void TreLLAN::ToolsInstallNewGSD_Click(int16_t MultiSelction, QString GSDFileName) {
  state_->catalog->ToolsInstallNewGSD_Click(*this, MultiSelction, GSDFileName);
}

void TreLLAN::MenuFileOpenNewGSDPath_Click() {
  state_->catalog->MenuFileOpenNewGSDPath_Click(*this);
}

bool TreLLAN::FillMenu(const QString& language) {
  return captions_->FillMenu(language);
}

void TreLLAN::MenuOptionLanguage_Click(int n) {
  captions_->MenuOptionLanguage_Click(n);
}

void TreLLAN::MenuViewToolbar_Click() {
  captions_->MenuViewToolbar_Click();
}

void TreLLAN::MenuViewStatusbar_Click() {
  captions_->MenuViewStatusbar_Click();
}

void TreLLAN::MenuViewDeviceCatalog_Click() {
  captions_->MenuViewDeviceCatalog_Click();
}

void TreLLAN::FocusDeviceCatalog() {
  // With the catalog panel hidden the shortcut does nothing: the focus stays where it is and the
  // panel is not opened.
  if (GSDTreeView != nullptr && GSDTreeView->isVisible()) GSDTreeView->setFocus(Qt::ShortcutFocusReason);
}

void TreLLAN::HideModuleCatalogs() {
  commands_->HideModuleCatalogs();
}

void TreLLAN::Toolbar_ButtonClick(QAction* button) {
  commands_->Toolbar_ButtonClick(button);
}

void TreLLAN::ShowMonitorState() {
  commands_->ShowMonitorState();
}

void TreLLAN::MenuHelpContent_Click() {
  commands_->MenuHelpContent_Click();
}

void TreLLAN::MenuHelpGettingStarted_Click() {
  commands_->MenuHelpGettingStarted_Click();
}

void TreLLAN::MenuHelpAbout_Click() {
  commands_->MenuHelpAbout_Click();
}

bool TreLLAN::eventFilter(QObject* watched, QEvent* event) {
  // The commands see the event first. If they return true it counts as handled and goes no
  // further; otherwise the base class decides.
  return commands_->eventFilter(watched, event) || QMainWindow::eventFilter(watched, event);
}

void TreLLAN::keyPressEvent(QKeyEvent* event) {
  // The base class gets the key only when the commands have not used it, so one press is not
  // handled twice.
  if (!commands_->keyPressEvent(event)) QMainWindow::keyPressEvent(event);
}

void TreLLAN::MenuFileNew_Click() {
  fileMenu_->MenuFileNew_Click();
}

void TreLLAN::MenuFileOpen_Click() {
  fileMenu_->MenuFileOpen_Click();
}

void TreLLAN::MenuFileLastFile_Click(int n) {
  fileMenu_->MenuFileLastFile_Click(n);
}

void TreLLAN::MenuFileSave_Click() {
  fileMenu_->MenuFileSave_Click();
}

void TreLLAN::MenuFileSaveAs_Click() {
  fileMenu_->MenuFileSaveAs_Click();
}

void TreLLAN::OpenProjectWithPath(const QString& path) {
  fileMenu_->OpenProjectWithPath(path);
}

void TreLLAN::setVisible(bool visible) {
  // Qt's show and hide also arrive here, because they call setVisible. The start-up may do its own
  // work and return false, and the base call is then left out, so the window's visibility does not
  // change through this call.
  if (startup_->setVisible(visible)) QMainWindow::setVisible(visible);
}

void TreLLAN::ShowCatalogFolderLabel() {
  startup_->ShowCatalogFolderLabel();
}

const StartCommandLine& TreLLAN::CommandLine() const {
  // The reference points into the window's state and is valid only while the window exists.
  return state_->commandLine;
}

bool TreLLAN::LoadCompleted() const {
  return state_->loadCompleted;
}

bool TreLLAN::ProgramEnding() const {
  return state_->ending;
}

void TreLLAN::SetProgramQuit(std::function<void(int)> quit) {
  // Called on the class and not on shutdown_, so the function is not tied to this window's own
  // shut-down object.
  MainWindowShutdown::SetProgramQuit(std::move(quit));
}

void TreLLAN::MenuFileExit_Click() {
  shutdown_->MenuFileExit_Click();
}

void TreLLAN::closeEvent(QCloseEvent* event) {
  // The shut-down alone accepts or refuses the event; the base handler is not called. Accepting
  // leads to the deletion of the window, because WA_DeleteOnClose is set.
  shutdown_->closeEvent(event);
}
