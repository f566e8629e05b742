// The toolbar's commands, the click on the empty frame, and help.
#include <QAction>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/Help.h"
#include "services/WindowRegistry.h"

namespace {

// Used by the Content entry and by F1 both in the window and in its menus, so these change
// together.
constexpr int kMainHelpContext = 90;
constexpr int kGettingStartedContext = 94;

}  // namespace

// Null covers two cases, no active window and an active window that holds something other than a
// bus view, so callers need only one test.
BusViewWindow* TreLLAN::ActiveBusView() const {
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  return active ? dynamic_cast<BusViewWindow*>(active->widget()) : nullptr;
}

void TreLLAN::HideModuleCatalogs() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  // The loop walks a local copy of the list, so a change in the registry during a call does not
  // shift the positions still to come.
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    if (auto* view = dynamic_cast<BusViewWindow*>(windows[i]); view && view->IsSetUp()) view->HideModuleCatalog();
  }
}

void TreLLAN::EndMonitorModeOnEveryView() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    // The same handler also starts monitor mode, which is how Toolbar_ButtonClick uses it. The
    // IsOnline() test is therefore needed: without it, a view that is offline would be asked to
    // start.
    if (auto* view = dynamic_cast<BusViewWindow*>(windows[i]); view && view->IsOnline())
      view->MenuTargetSystemMonitor_Click();
  }
}

// Called from eventFilter for a mouse press on the viewport of MdiArea.
void TreLLAN::MDIForm_Click() {
  HideModuleCatalogs();
}

void TreLLAN::Toolbar_ButtonClick(QAction* button) {
  if (button == nullptr) return;
  // This comes before the command is looked up, so the catalogs are put away even when the
  // button's data matches none of the branches.
  HideModuleCatalogs();
  // The data is the description that SetWindowSettingsAndToolbar gave the button. Both places must
  // use the same spelling, or the click runs no command.
  const QString key = button->data().toString();
  if (key == QLatin1String("New")) {
    MenuFileNew_Click();
  } else if (key == QLatin1String("Open")) {
    MenuFileOpen_Click();
  } else if (key == QLatin1String("Save")) {
    MenuFileSave_Click();
  } else if (key == QLatin1String("Print")) {
    // Without an active bus view the command does nothing and shows no message; the same holds for
    // preview and download.
    if (BusViewWindow* view = ActiveBusView()) view->MenuFilePrint_Click();
  } else if (key == QLatin1String("PrintPreview")) {
    if (BusViewWindow* view = ActiveBusView()) view->MenuFilePrintPreview_Click();
  } else if (key == QLatin1String("Download")) {
    if (BusViewWindow* view = ActiveBusView()) view->MenuTargetSystemDownloadConfiguration_Click();
  } else if (key == QLatin1String("MonitorModify")) {
    // MonitorModify is only read here. ShowMonitorState afterwards takes whatever value the views'
    // handlers left, so if the flag is still false after a try to start, the button goes back to
    // released.
    if (MonitorModify) {
      // Monitor mode ends on every view, whichever is active.
      EndMonitorModeOnEveryView();
    } else if (BusViewWindow* view = ActiveBusView()) {
      view->MenuTargetSystemMonitor_Click();
    }
    // The button shows monitor mode as it now is, not the click.
    ShowMonitorState();
  }
}

void TreLLAN::ShowMonitorState() {
  QAction* button = ToolbarButton(9);
  if (button == nullptr) return;
  // A checkable action flips its own mark when it is clicked, so the mark is set again from the
  // flag.
  button->setChecked(MonitorModify);
  button->setIcon(ToolbarImage(MonitorModify ? 7 : 8));
  button->setToolTip(MonitorModify ? MonitorToolText2 : MonitorToolText1);
}

void TreLLAN::MenuHelpContent_Click() {
  ShowHelpTopic(this, kMainHelpContext);
}

void TreLLAN::MenuHelpGettingStarted_Click() {
  ShowHelpTopic(this, kGettingStartedContext);
}

void TreLLAN::MenuHelpAbout_Click() {
  ShowAboutWindow(nullptr);
}

// The menus, their entries and MdiArea are used without a null test, so all of them must be built
// before this runs.
void TreLLAN::SetHelpContextIds() {
  const auto set = [](QAction* action, int id) { HelpService::SetHelpContextID(action, id); };
  set(MenuFile->menuAction(), 142);
  for (QAction* action : {MenuFileNew, MenuFileOpen, MenuFileClose, MenuFileSave, MenuFileSaveAs, MenuFileLine2,
                          MenuFileLine4, MenuFileExit})
    set(action, 143);
  for (QAction* action : MenuFileLastFile) set(action, 143);
  set(MenuFileOpenNewGSDPath, 0);
  set(MenuFileLine3, 0);
  for (QAction* action : {MenuView->menuAction(), MenuViewToolbar, MenuViewStatusbar}) set(action, 121);
  set(MenuViewDeviceCatalog, 128);
  set(MenuOption->menuAction(), 124);
  set(MenuOptionLanguage->menuAction(), 124);
  for (QAction* action : MenuOptionLanguage_) set(action, 124);
  set(MenuTools->menuAction(), 125);
  set(MenuToolsInstallNewGSDFile, 200);
  for (QAction* action : MenuHelp->actions()) set(action, 90);
  set(MenuHelp->menuAction(), 90);
  set(GSDPopUpMenu->menuAction(), 90);
  // Gives the whole popup a common number first; the calls below replace it for three entries. The
  // loop must stay ahead of them, or it would overwrite their own numbers.
  for (QAction* action : GSDPopUpMenu->actions()) set(action, 200);
  set(GSDPopUpOpenGSDWithViewer, 198);
  set(GSDPopUpDeinstallGSDFile, 211);
  set(GSDPopUPAddDeviceToBusView, 196);
  // An open menu receives the keys itself, so F1 would not reach the window's keyPressEvent; the
  // filter catches it at the menu.
  for (QMenu* menu : {MenuFile, MenuView, MenuOption, MenuOptionLanguage, MenuTools, MenuHelp, GSDPopUpMenu})
    menu->installEventFilter(this);
  // A QMdiArea gets the mouse events of its empty surface through its viewport, so the filter has
  // to sit there and not on the area.
  MdiArea->viewport()->installEventFilter(this);
}

bool TreLLAN::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      // F1 on a highlighted entry opens its topic; an entry without a number
      // of its own opens the main window's.
      QAction* entry = menu->activeAction();
      // A property that was never set also reads as 0, so it is treated like the explicit 0 of
      // MenuFileOpenNewGSDPath: F1 on either opens topic 90.
      int id = entry ? entry->property(HelpService::kHelpContextProperty).toInt() : 0;
      if (id == 0) id = kMainHelpContext;
      ShowHelpTopic(this, id);
      // Ends the handling of this key press, so that the menu does not process F1 as well.
      return true;
    }
  }
  // The press is only noticed here and still goes on to the base class, so the area handles it as
  // usual.
  if (watched == MdiArea->viewport() && event->type() == QEvent::MouseButtonPress) MDIForm_Click();
  return QMainWindow::eventFilter(watched, event);
}

void TreLLAN::keyPressEvent(QKeyEvent* event) {
  // Serves F1 while no menu is open; eventFilter answers it for the menus.
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(this, kMainHelpContext);
    return;
  }
  QMainWindow::keyPressEvent(event);
}
