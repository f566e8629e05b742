// The bus view's menu bar as the user meets it: the items of each menu in
// their order with separators, shortcut keys and start states, the captions in
// the user's language, the help topic of every item and control, and the
// wiring of the commands.
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

#include <initializer_list>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/BusViewMenus.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectBusView.h"
#include "services/Help.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// ---------------------------------------------------------------- items

// The view's item of that name: the one it has, else a new one with the
// design's caption. Items are children of the view, so that the project
// workflow finds them by name.
QAction* Item(BusViewForm& view, const char* name, const char* design) {
  // The search goes through the view's whole object tree, not just its direct children. An action
  // that already exists keeps its identity, so pointers held to it elsewhere stay valid and
  // connections made to it earlier survive.
  QAction* action = view.findChild<QAction*>(QString::fromLatin1(name));
  if (action == nullptr) {
    action = new QAction(&view);
    // Later lookups by name depend on this: without it a second call would make a twin, and
    // captions, help topics and commands would not find the item.
    action->setObjectName(QString::fromLatin1(name));
  }
  // An item that already existed is reset to the design's caption as well. FillBusViewMenuCaptions
  // replaces it later where the language has a text.
  action->setText(QString::fromLatin1(design));
  return action;
}

// A separator of that name, found in the menu or made new; owned by the view.
QAction* Line(BusViewForm& view, QMenu* menu, const char* name) {
  const QString wanted = QString::fromLatin1(name);
  QAction* line = view.findChild<QAction*>(wanted);
  if (line == nullptr) {
    // A separator can sit in a menu that is not below the view in the object tree, where findChild
    // does not see it. Searching the menu's own actions keeps it from being made twice.
    for (QAction* action : menu->actions()) {
      if (action->objectName() == wanted) line = action;
    }
  }
  if (line == nullptr) {
    line = new QAction(&view);
    line->setObjectName(wanted);
  }
  line->setSeparator(true);
  // The new parent changes ownership and leaves the menu's contents alone. A separator taken over
  // from the menu now lives as long as the view, and the next findChild by name reaches it
  // directly.
  line->setParent(&view);
  return line;
}

// The menu holds exactly these items, in this order.
void Lay(QMenu* menu, std::initializer_list<QAction*> items) {
  // removeAction detaches an action without deleting it, so an item left out of the new list lives
  // on with its owner. The loop walks the list that actions() returned, which the removals do not
  // disturb.
  for (QAction* action : menu->actions()) menu->removeAction(action);
  for (QAction* action : items) menu->addAction(action);
}

// A top-level menu becomes the view's own child (still a popup window), so
// that the workflow reaches it by name, as it reaches the items.
void Adopt(BusViewForm& view, QMenu* menu, const char* design) {
  // The flags are passed on because the one-argument setParent clears the window flags, which
  // would turn the popup into a plain child widget drawn inside the view.
  menu->setParent(&view, menu->windowFlags());
  menu->setTitle(QString::fromLatin1(design));
}

// Lays the fixed upper part of the menu with Lay, then appends the recent files, the last
// separator and Exit. The appended items must come after Lay, because Lay empties the menu first.
void LayOutFileMenu(BusViewForm& view, BusViewParts& parts) {
  QAction* newProject = Item(view, "MenuFileNewProject", "New");
  newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  QAction* open = Item(view, "MenuFileOpenProject", "Open");
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  QAction* save = Item(view, "MenuFileSave", "Save");
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* print = Item(view, "MenuFilePrint", "Print Project");
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  QMenu* file = parts.MenuFile;
  Lay(file, {newProject, open, Item(view, "MenuFileClose", "Close"), save, Item(view, "MenuFileSaveAs", "Save As..."),
             Line(view, file, "MenuFileLine1"), Item(view, "MenuFileOpenNewGSDPath", "Open other Device Catalog Path"),
             Line(view, file, "MenuFileLine2"), print, Item(view, "MenuFilePrintPreview", "Print Preview"),
             Line(view, file, "MenuFileLine3")});
  // The number becomes part of the object name: n = 3 gives "MenuFileLastFile3" with the caption
  // "Last File 3". The help table and ConnectCommands look for the same four names, so a change to
  // the count or the spelling has to be made there too.
  for (int n = 1; n <= 4; ++n) {
    const QByteArray name = QByteArray("MenuFileLastFile") + QByteArray::number(n);
    const QByteArray design = QByteArray("Last File ") + QByteArray::number(n);
    file->addAction(Item(view, name.constData(), design.constData()));
  }
  file->addAction(Line(view, file, "MenuFileLine4"));
  file->addAction(Item(view, "MenuFileExit", "Exit"));
}

void LayOutViewAndProfibusMenus(BusViewForm& view, BusViewParts& parts) {
  Lay(parts.MenuView, {Item(view, "MenuViewToolbar", "Toolbar"), Item(view, "MenuViewStatusbar", "Statusbar"),
                       Item(view, "MenuViewDeviceCatalog", "Device Catalog")});
  // Checkable is set before checked, since a mark has meaning only on a checkable action.
  // setChecked emits toggled but not triggered, and the commands hang on triggered, so setting the
  // start state runs none of them.
  for (QAction* mark : {parts.MenuViewToolbar, parts.MenuViewStatusbar, parts.MenuViewDeviceCatalog}) {
    mark->setCheckable(true);
    mark->setChecked(true);
  }

  QMenu* profibus = parts.MenuProfibus;
  QAction* arrange = Item(view, "MenuProfibusArrangeIcons", "Arrange Icons");
  // The item keeps its place and its name, so captions and help topics still find it, but the user
  // neither sees it nor can trigger it.
  arrange->setVisible(false);
  arrange->setEnabled(false);
  Lay(profibus,
      {Item(view, "MenuProfibusNewMaster", "New Profibus Master System"), arrange,
       Line(view, profibus, "MenuProfibusLine1"), Item(view, "MenuProfibusGroupOverview", "Group Overview"),
       Item(view, "MenuProfibusDPRAddressOverview", "Slave DPR-Address Overview"),
       Line(view, profibus, "MenuProfibusLine2"), Item(view, "MenuProfibusObjectProperty", "Object Property")});
  // Start states only. A disabled action does not emit triggered for a click, so the two overview
  // commands connected later stay out of reach until other code enables the items.
  parts.MenuProfibusGroupOverview->setEnabled(false);
  parts.MenuProfibusDPRAddressOverview->setEnabled(false);
}

void LayOutOnlineAndOptionMenus(BusViewForm& view, BusViewParts& parts) {
  QMenu* online = parts.MenuTargetSystem;
  Lay(online,
      {Item(view, "MenuTargetSystemDownloadConfiguration", "Download Configuration"),
       Item(view, "MenuTargetSystemMonitor", "Monitor / Modify"), Line(view, online, "MenuTargetSystemLine1"),
       Item(view, "MenuTargetSystemDriverSelection", "DriverSelection"), Line(view, online, "MenuTargetSystemLine2"),
       Item(view, "MenuTargetSystemScanNetwork", "Scan network..."),
       Item(view, "MenuTargetSystemSetSlaveAddr", "Set Slave Address"), Line(view, online, "MenuTargetSystemLine3"),
       Item(view, "MenuTargetSystemObjectPropertyOnline", "Object Property Online")});

  parts.MenuOptionLanguage->setTitle(QStringLiteral("Language"));
  // Entries count from 1. The texts are placeholders such as "Language 2", and the caption table
  // has no rows for them, so their real names and the visibility of entries 2 and up must come
  // from elsewhere.
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QAction* entry = view.LanguageMenuEntry(n);
    entry->setText(QStringLiteral("Language %1").arg(n));
    entry->setVisible(n == 1);
  }
  // The view's automatic-arrange flag: always on, never offered (pictures
  // placed by hand would leave the pictures added later piled up with their
  // drop lines hanging).
  QAction* everOn = Item(view, "MenuOptionArrangeIconEverOn", "Auto Arrange Icons");
  everOn->setCheckable(true);
  everOn->setChecked(true);
  everOn->setVisible(false);
  everOn->setEnabled(false);
  // Lay takes actions, so the language submenu goes in through its menuAction, the entry that
  // opens it.
  Lay(parts.MenuOption, {parts.MenuOptionLanguage->menuAction(), everOn});
}

void LayOutToolsAndWindowsMenus(BusViewForm& view, BusViewParts& parts) {
  Lay(parts.MenuTools,
      {Item(view, "MenuToolsGSDViewer", "GSD View"), Item(view, "MenuToolsInstallNewGSDFile", "Install New GS*-File")});

  QMenu* windows = parts.MenuWindows;
  // The list of open windows follows this item; it has no command itself.
  QAction* list = Item(view, "MenuWindowsWindowsList", "WindowsList");
  list->setEnabled(false);
  Lay(windows,
      {Item(view, "MenuWindowsCascade", "Cascade"), Item(view, "MenuWindowsSplitHorizontal", "Split Horizontal"),
       Item(view, "MenuWindowsSplitVertical", "Split Vertical"), Line(view, windows, "MenuWindowsLine1"),
       Item(view, "MenuWindowsArrangeIcons", "Arrange Windows Icons"), Line(view, windows, "MenuWindowsLine2"), list});
}

// This popup is not on the menu bar and gets no Adopt call, so its own parent stays as it was.
// Items made here still belong to the view, which lets them be found by name like those of the
// bar.
void LayOutStationPopup(BusViewForm& view, BusViewParts& parts) {
  // The station popup; its users set the items' states before they show it.
  QMenu* popup = parts.ProfibusPicPopUp;
  QAction* onlineProperty = Item(view, "ProfibusPicPopUpOnlineProperty", "Online Property");
  onlineProperty->setVisible(false);
  Lay(popup, {Item(view, "ProfibusPicPopUpCut", "Cut"), Item(view, "ProfibusPicPopUpCopy", "Copy"),
              Item(view, "ProfibusPicPopUpPaste", "Paste"), Line(view, popup, "ProfibusPicPopUpLine1"),
              Item(view, "ProfibusPicPopUpDelete", "Delete"),
              Item(view, "ProfibusPicPopUpReplace", "Replace by the catalog's selected device"),
              Line(view, popup, "ProfibusPicPopUpLine2"),
              Item(view, "ProfibusPicPopUpObjectProperty", "Object Property"), parts.ProfibusPicPopUpArrangeIcons,
              onlineProperty, Item(view, "ProfibusPicOpenGSDWithViewer", "Open GS*-file with viewer..."),
              Line(view, popup, "ProfibusPicPopUpLine3"),
              Item(view, "ProfibusPicPopUpOpenTVOnDevice", "show device in treeview"),
              Item(view, "ProfibusPicPopUpScanNetwork", "Scan network...")});
  // This action comes straight from the parts and not through Item, so its design caption has to
  // be set separately.
  parts.ProfibusPicPopUpArrangeIcons->setText(QStringLiteral("Arrange Icons"));
}

// Adopts the menus of the bar first, so that they and what hangs below them are in the view's
// object tree before the layout functions search it by name. The titles given here are the
// design's and are overwritten once captions are filled in.
void LayOutMenus(BusViewForm& view, BusViewParts& parts) {
  Adopt(view, parts.MenuFile, "&Project");
  Adopt(view, parts.MenuView, "View");
  Adopt(view, parts.MenuProfibus, "Profibus");
  Adopt(view, parts.MenuTargetSystem, "Online");
  Adopt(view, parts.MenuOption, "Option");
  Adopt(view, parts.MenuTools, "Tools");
  Adopt(view, parts.MenuWindows, "Windows");
  Adopt(view, parts.MenuHelp, "Help");
  LayOutFileMenu(view, parts);
  LayOutViewAndProfibusMenus(view, parts);
  LayOutOnlineAndOptionMenus(view, parts);
  LayOutToolsAndWindowsMenus(view, parts);
  LayOutStationPopup(view, parts);
  Lay(parts.MenuHelp,
      {Item(view, "MenuHelpContent", "Content"), Item(view, "MenuHelpGettingStarted", "Getting Started"),
       Line(view, parts.MenuHelp, "MenuHelpLine1"), Item(view, "MenuHelpAbout", "About")});
}

// ---------------------------------------------------------------- captions

struct Caption {
  // Object name of the menu or action. It has to match the name used in the layout exactly,
  // because a row whose item is not found is skipped without a message.
  const char* item;
  // Key handed to Lng. Several items may share one: "/Cut" serves the station popup and both list
  // popups.
  const char* key;
};

// Menu bar and popup items in the order their captions are read.
constexpr Caption kCaptions[] = {
    {"MenuFile", "/Project"},
    {"MenuFileNewProject", "/New"},
    {"MenuFileOpenProject", "/Open"},
    {"MenuFileClose", "/Close"},
    {"MenuFileSave", "/Save"},
    {"MenuFileSaveAs", "/SaveAs"},
    {"MenuFileOpenNewGSDPath", "/OpenNewGSDPath"},
    {"MenuFilePrint", "/Print"},
    {"MenuFilePrintPreview", "/PrintPreview"},
    {"MenuFileExit", "/Exit"},
    {"MenuView", "/View"},
    {"MenuViewToolbar", "/Toolbar"},
    {"MenuViewStatusbar", "/StatusBar"},
    {"MenuViewDeviceCatalog", "/DeviceCatalog"},
    {"MenuProfibus", "/Profibus"},
    {"MenuProfibusNewMaster", "/NewProfibusMaster"},
    {"MenuProfibusArrangeIcons", "/ArrangeIcons"},
    {"MenuProfibusGroupOverview", "/GroupOverView"},
    {"MenuProfibusDPRAddressOverview", "/DPRAddressOverview"},
    {"MenuProfibusObjectProperty", "/ObjectProperty"},
    {"MenuTargetSystem", "/TargetSystem"},
    {"MenuTargetSystemDownloadConfiguration", "/DownloadConfiguration"},
    {"MenuTargetSystemMonitor", "/Monitor"},
    {"MenuTargetSystemDriverSelection", "/DriverSelection"},
    {"MenuTargetSystemScanNetwork", "/ScanNetwork"},
    {"MenuTargetSystemSetSlaveAddr", "/SetSlaveAddr"},
    {"MenuTargetSystemObjectPropertyOnline", "/OnlineProperties"},
    {"MenuOption", "/Option"},
    {"MenuOptionLanguage", "/Language"},
    {"MenuOptionArrangeIconEverOn", "/ArrangeIconEverOn"},
    {"MenuTools", "/Tools"},
    {"MenuToolsGSDViewer", "/GSDViewer"},
    {"MenuToolsInstallNewGSDFile", "/InstallNewGSD"},
    {"MenuWindows", "/Windows"},
    {"MenuWindowsCascade", "/Cascade"},
    {"MenuWindowsSplitHorizontal", "/SplitHorizontal"},
    {"MenuWindowsSplitVertical", "/SplitVertical"},
    {"MenuWindowsArrangeIcons", "/ArrangeWindowIcons"},
    {"MenuWindowsWindowsList", "/WindowList"},
    {"MenuHelp", "/Help"},
    {"MenuHelpContent", "/Content"},
    {"MenuHelpGettingStarted", "/GettingStarted"},
    {"MenuHelpAbout", "/About"},
    {"ProfibusPicPopUpCut", "/Cut"},
    {"ProfibusPicPopUpCopy", "/Copy"},
    {"ProfibusPicPopUpPaste", "/Paste"},
    {"ProfibusPicPopUpDelete", "/Delete"},
    {"ProfibusPicPopUpReplace", "/ReplaceByCatalogDevice"},
    {"ProfibusPicPopUpObjectProperty", "/ObjectProperty"},
    {"ProfibusPicPopUpArrangeIcons", "/ArrangeIcons"},
    {"ProfibusPicPopUpOnlineProperty", "/OnlineProperties"},
    {"ProfibusPicOpenGSDWithViewer", "/GSDPopUpOpenGSDWithViewer"},
    {"ProfibusPicPopUpOpenTVOnDevice", "/OpenTVOnDevice"},
    {"ProfibusPicPopUpScanNetwork", "/ScanNetwork"},
    {"MasterLVPopUpMenuCut", "/Cut"},
    {"MasterLVPopUpMenuCopy", "/Copy"},
    {"MasterLVPopUpMenuPaste", "/Paste"},
    {"MasterLVPopUpMenuDelete", "/Delete"},
    {"MasterLVPopUpMenuObjectProperty", "/ObjectProperty"},
    {"MasterLVPopUpMenuOnlineProperty", "/OnlineProperties"},
    {"ModuleLVPopUpMenuCut", "/Cut"},
    {"ModuleLVPopUpMenuCopy", "/Copy"},
    {"ModuleLVPopUpMenuPaste", "/Paste"},
    {"ModuleLVPopUpMenuDelete", "/Delete"},
    {"ModuleLVPopUpMenuModules", "/Module"},
    {"ModuleLVPopUpMenuObjectProperty", "/ObjectProperty"},
    {"ModuleLVPopUpMenuOnlineProperty", "/OnlineProperties"},
};

// ---------------------------------------------------------------- help topics

struct Topic {
  // Object name, looked up in the same way as in the caption table.
  const char* item;
  // Topic number for the help service. 0 is not usable as a topic, because HelpKeys takes it to
  // mean that none was set.
  int id;
};

// Topic of the view as a whole: given to the view, its frames, scroll bars and master list, and
// used by F1 when neither the menu item nor the control yields one.
constexpr int kWindowTopic = 129;

// Rows are found by name, so their order does not matter. The language entries are not listed,
// since their number depends on kLanguageEntries; AddHelp gives them their topic in a loop.
constexpr Topic kMenuTopics[] = {
    {"MenuFile", 143},
    {"MenuFileNewProject", 143},
    {"MenuFileOpenProject", 143},
    {"MenuFileClose", 143},
    {"MenuFileSave", 143},
    {"MenuFileSaveAs", 143},
    {"MenuFileOpenNewGSDPath", 143},
    {"MenuFilePrint", 143},
    {"MenuFilePrintPreview", 143},
    {"MenuFileLastFile1", 143},
    {"MenuFileLastFile2", 143},
    {"MenuFileLastFile3", 143},
    {"MenuFileLastFile4", 143},
    {"MenuFileExit", 143},
    {"MenuView", 121},
    {"MenuViewToolbar", 121},
    {"MenuViewStatusbar", 121},
    {"MenuViewDeviceCatalog", 243},
    {"MenuProfibus", 122},
    {"MenuProfibusNewMaster", 122},
    {"MenuProfibusArrangeIcons", 122},
    {"MenuProfibusGroupOverview", 239},
    {"MenuProfibusDPRAddressOverview", 122},
    {"MenuProfibusObjectProperty", 122},
    {"MenuTargetSystem", 123},
    {"MenuTargetSystemDownloadConfiguration", 123},
    {"MenuTargetSystemMonitor", 123},
    {"MenuTargetSystemDriverSelection", 123},
    {"MenuTargetSystemScanNetwork", 123},
    {"MenuTargetSystemSetSlaveAddr", 123},
    {"MenuTargetSystemObjectPropertyOnline", 123},
    {"MenuOption", 124},
    {"MenuOptionLanguage", 124},
    {"MenuOptionArrangeIconEverOn", 124},
    {"MenuTools", 125},
    {"MenuToolsGSDViewer", 125},
    {"MenuToolsInstallNewGSDFile", 125},
    {"MenuWindows", 126},
    {"MenuWindowsCascade", 126},
    {"MenuWindowsSplitHorizontal", 126},
    {"MenuWindowsSplitVertical", 126},
    {"MenuWindowsArrangeIcons", 126},
    {"MenuWindowsWindowsList", 126},
    {"MenuHelp", 90},
    {"MenuHelpContent", 90},
    {"MenuHelpGettingStarted", 90},
    {"MenuHelpAbout", 90},
    {"ProfibusPicPopUpCut", 155},
    {"ProfibusPicPopUpCopy", 155},
    {"ProfibusPicPopUpPaste", 155},
    {"ProfibusPicPopUpDelete", 154},
    {"ProfibusPicPopUpReplace", 154},
    {"ProfibusPicPopUpObjectProperty", 90},
    {"ProfibusPicPopUpArrangeIcons", 90},
    {"ProfibusPicPopUpOnlineProperty", 90},
    {"ProfibusPicPopUpOpenTVOnDevice", 90},
    {"ProfibusPicPopUpScanNetwork", 90},
    {"MasterLVPopUpMenuCut", 90},
    {"MasterLVPopUpMenuCopy", 90},
    {"MasterLVPopUpMenuPaste", 90},
    {"MasterLVPopUpMenuDelete", 90},
    {"MasterLVPopUpMenuObjectProperty", 90},
    {"MasterLVPopUpMenuOnlineProperty", 90},
    {"ModuleLVPopUpMenuCut", 90},
    {"ModuleLVPopUpMenuCopy", 90},
    {"ModuleLVPopUpMenuPaste", 90},
    {"ModuleLVPopUpMenuDelete", 90},
    {"ModuleLVPopUpMenuModules", 90},
    {"ModuleLVPopUpMenuObjectProperty", 90},
    {"ModuleLVPopUpMenuOnlineProperty", 90},
};

// F1 opens the topic of the highlighted menu item, else that of the focused
// control (or the nearest of its parents that has one).
class HelpKeys : public QObject {
 public:
  // Being a child of the view, the filter is deleted along with it, so AddHelp does not have to
  // keep or free the pointer.
  explicit HelpKeys(BusViewForm& view) : QObject(&view), view_(view) {}

 protected:
  // One filter object serves the view and its menus, and the type of the watched object tells the
  // two cases apart. An open menu takes the keyboard itself, so F1 would not reach the view while
  // a menu is showing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type is tested before the cast, because the event is a QKeyEvent only if it is a key
    // press; the short circuit keeps other events from being read as one.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return QObject::eventFilter(watched, event);
    int id = 0;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      const QAction* entry = menu->activeAction();
      // With no item highlighted, the menu's own entry answers for it. A property that was not set
      // reads as 0. With Group Overview highlighted the table's 239 applies; with nothing
      // highlighted in the Profibus menu it is that menu's 122.
      id = (entry ? entry : menu->menuAction())->property(HelpService::kHelpContextProperty).toInt();
    } else {
      const QWidget* focus = view_.focusWidget();
      // Focus may be missing or lie outside the view's children, and the view then stands in for
      // the control. With the focus in the slave's module list the result is 158, the topic
      // AddHelp gives that list.
      id = HelpService::HelpContextIdOf(focus != nullptr && view_.isAncestorOf(focus) ? focus : &view_);
    }
    // An id of 0 falls back to the window's topic, so F1 asks for a topic in each case.
    ShowHelpTopic(&view_, id != 0 ? id : kWindowTopic);
    // The key counts as handled; passing it on could let the menu or the view react to F1 a second
    // time.
    return true;
  }

 private:
  BusViewForm& view_;
};

// Must run after the menus are laid out, because topics go to items found by name and the filter
// goes to the menus that exist at this moment. A menu made later gets no F1 handling from here.
void AddHelp(BusViewForm& view, BusViewParts& parts) {
  // The element type is written out because the braces hold pointers to different classes, from
  // which no common type could be deduced.
  for (QObject* control :
       std::initializer_list<QObject*>{&view, parts.InnerProfibusFrameWidget, parts.ProfibusFrameWidget, parts.HScroll1,
                                       parts.VScroll1, parts.MasterListView})
    HelpService::SetHelpContextID(control, kWindowTopic);
  HelpService::SetHelpContextID(parts.SlaveModuleListView, 158);
  HelpService::SetHelpContextID(parts.ModulesLvAsTv, 190);
  for (const Topic& topic : kMenuTopics) {
    // Items that the view does not have are passed over, so the table may name more than one view
    // offers.
    if (QAction* item = NamedMenuItem(&view, QString::fromLatin1(topic.item)))
      HelpService::SetHelpContextID(item, topic.id);
  }
  // The language entries share the Option menu's topic.
  for (int n = 1; n <= kLanguageEntries; ++n) HelpService::SetHelpContextID(view.LanguageMenuEntry(n), 124);

  auto* keys = new HelpKeys(view);
  view.installEventFilter(keys);
  // The search is recursive, so submenus below the view are covered as well as the menus adopted
  // by it.
  for (QMenu* menu : view.findChildren<QMenu*>()) menu->installEventFilter(keys);
  // The station popup was not adopted and may lie outside the view's tree, so it is handled by
  // itself. If the loop did reach it, no harm is done: Qt keeps one entry for a filter installed
  // twice on the same object.
  if (parts.ProfibusPicPopUp) parts.ProfibusPicPopUp->installEventFilter(keys);
}

// ---------------------------------------------------------------- commands

// Connects an item of the view, found by name, to a command of the view.
template <typename Handler>
void On(BusViewForm& view, const char* name, Handler handler) {
  // A missing item is left unconnected without a message, so a misspelt name shows up only as a
  // menu item that does nothing.
  QAction* item = NamedMenuItem(&view, QString::fromLatin1(name));
  if (item == nullptr) return;
  // The view is the context object, so the connection ends with it. The handler is copied into the
  // lambda, and nothing touches the view after the handler returns, which matters for commands
  // that close it.
  QObject::connect(item, &QAction::triggered, &view, [&view, handler] { handler(view); });
}

// An item with a check mark whose command decides by the mark as it was
// before the click: the mark Qt has just flipped is put back first.
template <typename Handler>
void OnTick(BusViewForm& view, QAction* item, Handler handler) {
  // The argument is the mark after the click. If the toolbar's mark was on, Qt turns it off and
  // passes false; setChecked(true) restores it, and the command sees "on" and can switch off.
  // setChecked does not emit triggered, so this does not call itself. The new mark is then left to
  // the command.
  QObject::connect(item, &QAction::triggered, &view, [&view, item, handler](bool checked) {
    item->setChecked(!checked);
    handler(view);
  });
}

// The lambdas hold parts by reference, so it has to live as long as the view's menus can be used;
// a temporary copy must not be passed in.
void ConnectCommands(BusViewForm& view, BusViewParts& parts) {
  using namespace BusViewMenus;
  // Opening any of the menus hides the module catalog list first.
  for (QMenu* menu : view.MdiMenus())
    QObject::connect(menu, &QMenu::aboutToShow, &view, [&view] { view.HideModuleCatalog(); });
  // Runs before the menu is drawn, so the recent file captions and the count of open windows are
  // fresh when the user sees them. Qt calls slots in the order they were connected, which places
  // this after the hiding of the catalog connected above.
  QObject::connect(parts.MenuFile, &QMenu::aboutToShow, &view, [&view, &parts] { MenuFile_Click(view, parts); });
  QObject::connect(parts.MenuWindows, &QMenu::aboutToShow, &view, [&view, &parts] { MenuWindows_Click(view, parts); });

  On(view, "MenuFileNewProject", MenuFileNewProject_Click);
  On(view, "MenuFileOpenProject", MenuFileOpenProject_Click);
  // Commands that are methods of the view are wrapped in a lambda, because On calls its handler
  // with the view as the argument.
  On(view, "MenuFileClose", [](BusViewForm& v) { v.MenuFileClose_Click(); });
  On(view, "MenuFileSave", MenuFileSave_Click);
  On(view, "MenuFileSaveAs", MenuFileSaveAs_Click);
  On(view, "MenuFileOpenNewGSDPath", MenuFileOpenNewGSDPath_Click);
  On(view, "MenuFilePrint", [](BusViewForm& v) { v.MenuFilePrint_Click(); });
  On(view, "MenuFilePrintPreview", [](BusViewForm& v) { v.MenuFilePrintPreview_Click(); });
  // The number is the entry's place in the recent list, from 1 to 4; MenuFileLastFile_Click
  // ignores others. The path is read from the registry at the click and is not stored in the
  // connection.
  On(view, "MenuFileLastFile1", [&parts](BusViewForm& v) { MenuFileLastFile_Click(v, parts, 1); });
  On(view, "MenuFileLastFile2", [&parts](BusViewForm& v) { MenuFileLastFile_Click(v, parts, 2); });
  On(view, "MenuFileLastFile3", [&parts](BusViewForm& v) { MenuFileLastFile_Click(v, parts, 3); });
  On(view, "MenuFileLastFile4", [&parts](BusViewForm& v) { MenuFileLastFile_Click(v, parts, 4); });
  On(view, "MenuFileExit", MenuFileExit_Click);

  OnTick(view, parts.MenuViewToolbar, [&parts](BusViewForm& v) { MenuViewToolbar_Click(v, parts); });
  OnTick(view, parts.MenuViewStatusbar, [&parts](BusViewForm& v) { MenuViewStatusbar_Click(v, parts); });
  OnTick(view, parts.MenuViewDeviceCatalog, [&parts](BusViewForm& v) { MenuViewDeviceCatalog_Click(v, parts); });

  for (int n = 1; n <= kLanguageEntries; ++n) {
    QAction* entry = view.LanguageMenuEntry(n);
    // Drops whatever already links this entry's click to the view, so that a click runs one
    // language command and not two. The lambda made by OnTick also counts as a connection to the
    // view, as the view is its context object.
    QObject::disconnect(entry, &QAction::triggered, &view, nullptr);
    // The number is captured by value, because the loop variable is gone by the time the user
    // clicks.
    OnTick(view, entry, [n](BusViewForm& v) { MenuOptionLanguage_Click(v, n); });
  }

  On(view, "MenuProfibusObjectProperty", [](BusViewForm& v) { v.MenuProfibusObjectProperty_Click(); });
  // Called each time the menu is about to open, before it is drawn, so item states set in there
  // are already visible in the opening menu.
  QObject::connect(parts.MenuProfibus, &QMenu::aboutToShow, &view, [&view] { view.MenuProfibus_Click(); });
  On(view, "MenuProfibusNewMaster", [](BusViewForm& v) { v.MenuProfibusNewMaster_Click(); });
  On(view, "MenuProfibusDPRAddressOverview", MenuProfibusDPRAddressOverview_Click);
  On(view, "MenuProfibusGroupOverview", MenuProfibusGroupOverview_Click);
  On(view, "MenuTargetSystemObjectPropertyOnline", MenuTargetSystemObjectPropertyOnline_Click);
  On(view, "MenuToolsGSDViewer", MenuToolsGSDViewer_Click);
  On(view, "MenuToolsInstallNewGSDFile", MenuToolsInstallNewGSDFile_Click);
  On(view, "MenuWindowsCascade", MenuWindowsCascade_Click);
  On(view, "MenuWindowsSplitHorizontal", MenuWindowsSplitHorizontal_Click);
  On(view, "MenuWindowsSplitVertical", MenuWindowsSplitVertical_Click);
  On(view, "MenuWindowsArrangeIcons", MenuWindowsArrangeIcons_Click);
  On(view, "MenuHelpContent", MenuHelpContent_Click);
  On(view, "MenuHelpGettingStarted", MenuHelpGettingStarted_Click);
  On(view, "MenuHelpAbout", MenuHelpAbout_Click);

  On(view, "ProfibusPicPopUpCut", [](BusViewForm& v) { v.ProfibusPicPopUpCut_Click(); });
  On(view, "ProfibusPicPopUpCopy", [](BusViewForm& v) { v.ProfibusPicPopUpCopy_Click(); });
  On(view, "ProfibusPicPopUpPaste", [](BusViewForm& v) { v.ProfibusPicPopUpPaste_Click(); });
  On(view, "ProfibusPicPopUpDelete", [](BusViewForm& v) { v.ProfibusPicPopUpDelete_Click(); });
  On(view, "ProfibusPicPopUpReplace", [](BusViewForm& v) { v.ProfibusPicPopUpReplace_Click(); });
  On(view, "ProfibusPicPopUpObjectProperty", [](BusViewForm& v) { v.ProfibusPicPopUpObjectProperty_Click(); });
  On(view, "ProfibusPicPopUpOnlineProperty", [](BusViewForm& v) { v.ProfibusPicPopUpOnlineProperty_Click(); });
  On(view, "ProfibusPicOpenGSDWithViewer", [](BusViewForm& v) { v.ProfibusPicOpenGSDWithViewer_Click(); });
  On(view, "ProfibusPicPopUpOpenTVOnDevice", [](BusViewForm& v) { v.ProfibusPicPopUpOpenTVOnDevice_Click(); });
  On(view, "ProfibusPicPopUpScanNetwork", [](BusViewForm& v) { v.ProfibusPicPopUpScanNetwork_Click(); });

  // The layout functions here do not create the list popup's items. They have to exist under these
  // names before the commands are connected, or On passes over them.
  On(view, "MasterLVPopUpMenuCut", [](BusViewForm& v) { v.MasterLVPopUpMenuCut_Click(); });
  On(view, "MasterLVPopUpMenuCopy", [](BusViewForm& v) { v.MasterLVPopUpMenuCopy_Click(); });
  On(view, "MasterLVPopUpMenuPaste", [](BusViewForm& v) { v.MasterLVPopUpMenuPaste_Click(); });
  On(view, "MasterLVPopUpMenuDelete", [](BusViewForm& v) { v.MasterLVPopUpMenuDelete_Click(); });
  On(view, "MasterLVPopUpMenuObjectProperty", [](BusViewForm& v) { v.MasterLVPopUpMenuObjectProperty_Click(); });
  On(view, "MasterLVPopUpMenuOnlineProperty", [](BusViewForm& v) { v.MasterLVPopUpMenuOnlineProperty_Click(); });
}

}  // namespace

// Call once for each view. The layout comes first because the two later steps find their items by
// name. A second call would reuse the items but connect most commands again, so that one click
// would run them twice.
void ConnectBusViewMenus(BusViewForm& view, BusViewParts& parts) {
  LayOutMenus(view, parts);
  AddHelp(view, parts);
  ConnectCommands(view, parts);
}

// Can be run again after a change of language, as it changes texts and no connections. An item
// whose key has no text keeps the caption it has: at first the design's, such as "Save As...",
// later perhaps that of the previous language.
void FillBusViewMenuCaptions(BusViewForm& view) {
  for (const Caption& caption : kCaptions) {
    QAction* item = NamedMenuItem(&view, QString::fromLatin1(caption.item));
    // The table also names items of the list popups, and a view without one of them is no error.
    if (item == nullptr) continue;
    if (const auto text = Lng(QString::fromLatin1(caption.key))) item->setText(GetMenuWithAlt(*text));
  }
}

void FillMainToolbarTips() {
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return;
  // One working text for the five menu-like tips: a tip whose key is missing
  // takes the text of the one before.
  QString working;
  struct Tip {
    // Position as ToolbarButton counts it. Separators take up numbers too, which is why the tips
    // jump from 3 to 5 and from 6 to 8.
    int position;
    const char* key;
  };
  constexpr Tip kMenuTips[] = {{1, "/New"}, {2, "/Open"}, {3, "/Save"}, {5, "/Print"}, {6, "/PrintPreview"}};
  for (const Tip& tip : kMenuTips) {
    // If "/Open" has no text, button 2 shows the text of "/New"; if "/New" itself is missing,
    // button 1 gets an empty tip.
    if (const auto text = Lng(QString::fromLatin1(tip.key))) working = *text;
    // Menu texts can carry '@' and dots that do not belong in a tip: "@Print..." becomes "Print".
    // A text carried over from the tip before is already stripped, so a second pass changes
    // nothing.
    working.remove(QLatin1Char('@')).remove(QLatin1Char('.'));
    if (QAction* button = main->ToolbarButton(tip.position)) button->setToolTip(working);
  }
  for (int separator : {4, 7}) {
    // Clears a tip set on the separator earlier.
    if (QAction* button = main->ToolbarButton(separator)) button->setToolTip(QString());
  }
  constexpr Tip kPlainTips[] = {{8, "/DownLoadTitel"}, {9, "/MonitorU"}};
  for (const Tip& tip : kPlainTips) {
    const auto text = Lng(QString::fromLatin1(tip.key));
    QAction* button = main->ToolbarButton(tip.position);
    // Unlike the menu-like tips, these texts are used unchanged and nothing is carried over:
    // without a text the button keeps the tip it had.
    if (text && button) button->setToolTip(*text);
  }
  // Both monitor texts are kept in the main window even if button 9 does not exist. The first is
  // the same text that button 9 has just received; a missing key leaves the stored text as it was.
  if (const auto text = Lng(QStringLiteral("/MonitorU"))) main->MonitorToolText1 = *text;
  if (const auto text = Lng(QStringLiteral("/MonitorP"))) main->MonitorToolText2 = *text;
}
