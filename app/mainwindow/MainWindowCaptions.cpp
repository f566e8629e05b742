// The main window's texts from the language document, its language entries
// and its View menu.
#include "mainwindow/MainWindowCaptions.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "mainwindow/DeviceCatalog.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/TreLLAN.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// A tool tip from a menu text: without the access-key marks and the dots.
QString ToolTipText(QString text) {
  // Each "@" and each dot goes, wherever it stands: "@Open..." becomes "Open".
  return text.remove(QLatin1Char('@')).remove(QLatin1Char('.'));
}

// Each text stands alone: a key the document lacks keeps the former text.
void SetCaption(QAction* action, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) action->setText(GetMenuWithAlt(*text));
}
void SetCaption(QMenu* menu, const char* key) {
  // A menu's title is the text of its menu action, so both kinds of entry share one path.
  SetCaption(menu->menuAction(), key);
}
void SetText(QString& target, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) target = *text;
}

}  // namespace

bool MainWindowCaptions::FillMenu(const QString& language) {
  (void)language;
  // Taken before SetText replaces StrTrellanUntitled below; the title check near the end needs the
  // former text to see whether the window still shows it.
  const QString formerUntitled = main_.StrTrellanUntitled;
  SetCaption(main_.MenuFile, "/File");
  SetCaption(main_.MenuFileNew, "/New");
  SetCaption(main_.MenuFileOpen, "/Open");
  SetCaption(main_.MenuFileClose, "/Close");
  SetCaption(main_.MenuFileSave, "/Save");
  SetCaption(main_.MenuFileSaveAs, "/SaveAs");
  SetCaption(main_.MenuFileOpenNewGSDPath, "/OpenNewGSDPath");
  SetCaption(main_.MenuFileExit, "/Exit");
  SetCaption(main_.MenuView, "/View");
  SetCaption(main_.MenuViewToolbar, "/Toolbar");
  SetCaption(main_.MenuViewStatusbar, "/StatusBar");
  SetCaption(main_.MenuViewDeviceCatalog, "/DeviceCatalog");
  SetCaption(main_.MenuOption, "/Option");
  SetCaption(main_.MenuOptionLanguage, "/Language");
  SetCaption(main_.MenuTools, "/Tools");
  SetCaption(main_.MenuToolsInstallNewGSDFile, "/InstallNewGSD");
  SetCaption(main_.MenuHelp, "/Help");
  SetCaption(main_.MenuHelpContent, "/Content");
  SetCaption(main_.MenuHelpGettingStarted, "/GettingStarted");
  SetCaption(main_.MenuHelpAbout, "/About");
  SetCaption(main_.GSDPopUPNewGSDFile, "/GSDPopUPNewGSDFile");
  SetCaption(main_.GSDPopUpOpenGSDWithViewer, "/GSDPopUpOpenGSDWithViewer");
  SetCaption(main_.GSDPopUpDeinstallGSDFile, "/GSDPopUpDeinstallGSDFile");
  SetCaption(main_.GSDPopUPAddDeviceToBusView, "/AddDeviceToBusView");

  // Tool tips of the nine buttons; the separators carry none.
  const struct {
    int position;
    const char* key;
    bool plain;
  } tips[] = {{1, "/New", false},          {2, "/Open", false},         {3, "/Save", false},   {5, "/Print", false},
              {6, "/PrintPreview", false}, {8, "/DownLoadTitel", true}, {9, "/MonitorU", true}};
  // The position counts the separators as well, so it must follow the toolbar's layout: 4 and 7
  // are skipped in the table and cleared in the next loop. A plain text is shown as it stands, the
  // others are menu texts and lose their marks first.
  for (const auto& tip : tips) {
    QAction* button = main_.ToolbarButton(tip.position);
    if (button == nullptr) continue;
    if (const auto text = Lng(QString::fromLatin1(tip.key))) button->setToolTip(tip.plain ? *text : ToolTipText(*text));
  }
  for (int separator : {4, 7}) {
    if (QAction* button = main_.ToolbarButton(separator)) button->setToolTip(QString());
  }

  // ShowMonitorState picks between these two: the first while monitor mode is off, the second
  // while it is on.
  SetText(main_.MonitorToolText1, "/MonitorU");
  SetText(main_.MonitorToolText2, "/MonitorP");
  // From here on the texts are only stored in the main window. The catalog tree takes them over in
  // ApplyLanguage, which must therefore run after these lines.
  SetText(main_.StrGeneral, "/MDIForm/General");
  SetText(main_.StrDrives, "/MDIForm/Drives");
  SetText(main_.StrSwitchingDevices, "/MDIForm/SwitchingDevice");
  SetText(main_.StrIO, "/MDIForm/IO");
  SetText(main_.StrValves, "/MDIForm/Valves");
  SetText(main_.StrControllers, "/MDIForm/Controller");
  SetText(main_.StrHMI, "/MDIForm/HMI");
  SetText(main_.StrEncoder, "/MDIForm/Encoder");
  SetText(main_.StrNC, "/MDIForm/NC");
  SetText(main_.StrGateway, "/MDIForm/Gateway");
  SetText(main_.StrPLCs, "/MDIForm/PLCs");
  SetText(main_.StrIdentSystems, "/MDIForm/IdentSystems");
  SetText(main_.StrPA, "/MDIForm/PA");
  SetText(main_.StrOthers, "/MDIForm/Other");
  SetText(main_.StrRootElement, "/MDIForm/TVRootElement");
  SetText(main_.StrTVMaster, "/MDIForm/TVMaster");
  SetText(main_.StrGSDPath, "/MDIForm/GSDPath");
  SetText(main_.StrTrellanUntitled, "/TrellanUntitled");

  // Texts already on show follow the switch at once.
  if (!formerUntitled.isEmpty() && main_.windowTitle() == formerUntitled)
    main_.setWindowTitle(main_.StrTrellanUntitled);
  // These two steps come last because they work on a main window whose texts are already the new
  // ones. The catalog may not exist yet when the captions are first filled, hence the null check.
  main_.ShowCatalogFolderLabel();
  if (state_.catalog) state_.catalog->ApplyLanguage(main_);
  return false;
}

void MainWindowCaptions::MenuOptionLanguage_Click(int n) {
  SwitchLanguage(*&main_, n);
}

namespace {

// One rule for the three view entries: the entry's mark decides.
void ToggleView(QAction* entry, QWidget* item, bool& flag, const char* registryValue) {
  // The mark is used and not the item's visibility, because Qt reports a child as not visible
  // while its window is hidden. Item, mark, flag and registry value all take the same new state: a
  // marked entry hides its item, loses the mark, sets the flag to false and writes "false".
  const bool show = !entry->isChecked();
  item->setVisible(show);
  entry->setChecked(show);
  flag = show;
  WriteRegistryKey(QString::fromLatin1(registryValue), show ? QStringLiteral("true") : QStringLiteral("false"),
                   RegText);
}

}  // namespace

void MainWindowCaptions::MenuViewToolbar_Click() {
  ToggleView(main_.MenuViewToolbar, main_.Toolbar, main_.Sel_Toolbar, "Toolbar");
}

void MainWindowCaptions::MenuViewStatusbar_Click() {
  ToggleView(main_.MenuViewStatusbar, main_.StatusBar, main_.Sel_Statusbar, "Statusbar");
}

void MainWindowCaptions::MenuViewDeviceCatalog_Click() {
  ToggleView(main_.MenuViewDeviceCatalog, main_.GSDPicture, main_.Sel_DeviceCatalog, "DeviceCatalog");
}
