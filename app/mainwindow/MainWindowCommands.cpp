// The toolbar's commands, the click on the empty frame, and help.
#include "mainwindow/MainWindowCommands.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/TreLLAN.h"
#include "services/Help.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kMainHelpContext = 90;
constexpr int kGettingStartedContext = 94;

}  // namespace

// Gives nullptr both when no sub-window is active and when the active one holds something other
// than a bus view, so callers must test the result.
BusViewWindow* MainWindowCommands::ActiveBusView() const {
  QMdiSubWindow* active = main_.MdiArea->activeSubWindow();
  return active ? dynamic_cast<BusViewWindow*>(active->widget()) : nullptr;
}

void MainWindowCommands::HideModuleCatalogs() {
  // The loop walks its own copy of the list, so a change to the registry on the way does not shift
  // the indexes. Windows that are no bus view, the main window for instance, fail the cast and are
  // passed over.
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    if (auto* view = dynamic_cast<BusViewWindow*>(windows[i]); view && view->IsSetUp()) view->HideModuleCatalog();
  }
}

void MainWindowCommands::EndMonitorModeOnEveryView() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    // The same command also starts monitor mode, as Toolbar_ButtonClick uses it, so only views
    // that are online may get it; an offline view would be switched on instead.
    if (auto* view = dynamic_cast<BusViewWindow*>(windows[i]); view && view->IsOnline())
      view->MenuTargetSystemMonitor_Click();
  }
}

void MainWindowCommands::MDIForm_Click() {
  HideModuleCatalogs();
}

// The button's data holds the key that chooses the command, independent of caption and language.
// The module catalogs are hidden first whatever the key. Printing and download do nothing without
// an active bus view.
void MainWindowCommands::Toolbar_ButtonClick(QAction* button) {
  if (button == nullptr) return;
  HideModuleCatalogs();
  const QString key = button->data().toString();
  if (key == QLatin1String("New")) {
    main_.MenuFileNew_Click();
  } else if (key == QLatin1String("Open")) {
    main_.MenuFileOpen_Click();
  } else if (key == QLatin1String("Save")) {
    main_.MenuFileSave_Click();
  } else if (key == QLatin1String("Print")) {
    if (BusViewWindow* view = ActiveBusView()) view->MenuFilePrint_Click();
  } else if (key == QLatin1String("PrintPreview")) {
    if (BusViewWindow* view = ActiveBusView()) view->MenuFilePrintPreview_Click();
  } else if (key == QLatin1String("Download")) {
    if (BusViewWindow* view = ActiveBusView()) view->MenuTargetSystemDownloadConfiguration_Click();
  } else if (key == QLatin1String("MonitorModify")) {
    // The main window's flag decides the direction: set, it ends monitor mode everywhere; clear,
    // it starts it on the active view only.
    if (main_.MonitorModify) {
      // Monitor mode ends on every view, whichever is active.
      EndMonitorModeOnEveryView();
    } else if (BusViewWindow* view = ActiveBusView()) {
      view->MenuTargetSystemMonitor_Click();
    }
    // The button shows monitor mode as it now is, not the click.
    ShowMonitorState();
  }
}

void MainWindowCommands::ShowMonitorState() {
  // Position 9 is the monitor button, the same position FillMenu uses for its tool tip. With
  // monitor mode on it is checked and shows image 7, otherwise image 8.
  QAction* button = main_.ToolbarButton(9);
  if (button == nullptr) return;
  button->setChecked(main_.MonitorModify);
  button->setIcon(main_.ToolbarImage(main_.MonitorModify ? 7 : 8));
  button->setToolTip(main_.MonitorModify ? main_.MonitorToolText2 : main_.MonitorToolText1);
}

void MainWindowCommands::MenuHelpContent_Click() {
  ShowHelpTopic(&main_, kMainHelpContext);
}

void MainWindowCommands::MenuHelpGettingStarted_Click() {
  ShowHelpTopic(&main_, kGettingStartedContext);
}

void MainWindowCommands::MenuHelpAbout_Click() {
  ShowAboutWindow(nullptr);
}

// Loops reach only the actions present now, so the menus must be filled before this runs. Where an
// entry is set twice the later number counts, so the order of the lines matters.
void MainWindowCommands::SetHelpContextIds() {
  const auto set = [](QAction* action, int id) { HelpService::SetHelpContextID(action, id); };
  set(main_.MenuFile->menuAction(), 142);
  for (QAction* action : {main_.MenuFileNew, main_.MenuFileOpen, main_.MenuFileClose, main_.MenuFileSave,
                          main_.MenuFileSaveAs, main_.MenuFileLine2, main_.MenuFileLine4, main_.MenuFileExit})
    set(action, 143);
  // The two entries after the recent files get 0, which eventFilter reads as having no number of
  // their own.
  for (QAction* action : main_.MenuFileLastFile) set(action, 143);
  set(main_.MenuFileOpenNewGSDPath, 0);
  set(main_.MenuFileLine3, 0);
  for (QAction* action : {main_.MenuView->menuAction(), main_.MenuViewToolbar, main_.MenuViewStatusbar})
    set(action, 121);
  set(main_.MenuViewDeviceCatalog, 128);
  set(main_.MenuOption->menuAction(), 124);
  set(main_.MenuOptionLanguage->menuAction(), 124);
  for (QAction* action : main_.MenuOptionLanguage_) set(action, 124);
  set(main_.MenuTools->menuAction(), 125);
  set(main_.MenuToolsInstallNewGSDFile, 200);
  for (QAction* action : main_.MenuHelp->actions()) set(action, 90);
  set(main_.MenuHelp->menuAction(), 90);
  set(main_.GSDPopUpMenu->menuAction(), 90);
  // Every popup entry first gets 200; the three lines below then replace it for entries with their
  // own topic.
  for (QAction* action : main_.GSDPopUpMenu->actions()) set(action, 200);
  set(main_.GSDPopUpOpenGSDWithViewer, 198);
  set(main_.GSDPopUpDeinstallGSDFile, 211);
  set(main_.GSDPopUPAddDeviceToBusView, 196);
  // An open menu receives the key presses itself, so F1 on an entry reaches eventFilter only
  // through these filters.
  for (QMenu* menu : {main_.MenuFile, main_.MenuView, main_.MenuOption, main_.MenuOptionLanguage, main_.MenuTools,
                      main_.MenuHelp, main_.GSDPopUpMenu})
    menu->installEventFilter(&main_);
  // Clicks on the empty frame go to the area's viewport, not to the main window.
  main_.MdiArea->viewport()->installEventFilter(&main_);
}

bool MainWindowCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      // F1 on a highlighted entry opens its topic; an entry without a number
      // of its own opens the main window's.
      QAction* entry = menu->activeAction();
      // No highlighted entry, or one without the property, gives 0 and so leads to topic 90.
      int id = entry ? entry->property(HelpService::kHelpContextProperty).toInt() : 0;
      if (id == 0) id = kMainHelpContext;
      ShowHelpTopic(&main_, id);
      return true;
    }
  }
  // The click is only noted: false lets the area handle it as usual, while F1 in a menu ends above
  // with true.
  if (watched == main_.MdiArea->viewport() && event->type() == QEvent::MouseButtonPress) MDIForm_Click();
  return false;
}

// Serves F1 when the key reaches the main window itself; other keys return false and stay with the
// base class.
bool MainWindowCommands::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_F1) return false;
  ShowHelpTopic(&main_, kMainHelpContext);
  return true;
}
