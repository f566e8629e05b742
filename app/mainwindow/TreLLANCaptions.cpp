// The main window's texts from the language document, its language entries
// and its View menu.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "mainwindow/TreLLAN.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// A tool tip from a menu text: without the access-key marks and the dots.
QString ToolTipText(QString text) {
  // The text comes in by value, so the marks are cut from a copy and the menu caption itself keeps
  // them: "@Save as..." gives "Save as". Dots inside the text go as well.
  return text.remove(QLatin1Char('@')).remove(QLatin1Char('.'));
}

// Each text stands alone: a key the document lacks keeps the former text.
void SetCaption(QAction* action, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) action->setText(GetMenuWithAlt(*text));
}
// A menu's title belongs to its menuAction(), so the version for entries serves menus too.
void SetCaption(QMenu* menu, const char* key) {
  SetCaption(menu->menuAction(), key);
}
// Unlike a caption, a new text in a member reaches the screen only when some code next reads that
// member, as ShowMonitorState does with the two monitor texts.
void SetText(QString& target, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) target = *text;
}

}  // namespace

// The argument is not used: the texts come from whatever document Lng reads at the time, so the
// wanted language must be in place before the call.
bool TreLLAN::FillMenu(const QString& language) {
  (void)language;
  SetCaption(MenuFile, "/File");
  SetCaption(MenuFileNew, "/New");
  SetCaption(MenuFileOpen, "/Open");
  SetCaption(MenuFileClose, "/Close");
  SetCaption(MenuFileSave, "/Save");
  SetCaption(MenuFileSaveAs, "/SaveAs");
  SetCaption(MenuFileOpenNewGSDPath, "/OpenNewGSDPath");
  SetCaption(MenuFileExit, "/Exit");
  SetCaption(MenuView, "/View");
  SetCaption(MenuViewToolbar, "/Toolbar");
  SetCaption(MenuViewStatusbar, "/StatusBar");
  SetCaption(MenuViewDeviceCatalog, "/DeviceCatalog");
  SetCaption(MenuOption, "/Option");
  SetCaption(MenuOptionLanguage, "/Language");
  SetCaption(MenuTools, "/Tools");
  SetCaption(MenuToolsInstallNewGSDFile, "/InstallNewGSD");
  SetCaption(MenuHelp, "/Help");
  SetCaption(MenuHelpContent, "/Content");
  SetCaption(MenuHelpGettingStarted, "/GettingStarted");
  SetCaption(MenuHelpAbout, "/About");
  SetCaption(GSDPopUPNewGSDFile, "/GSDPopUPNewGSDFile");
  SetCaption(GSDPopUpOpenGSDWithViewer, "/GSDPopUpOpenGSDWithViewer");
  SetCaption(GSDPopUpDeinstallGSDFile, "/GSDPopUpDeinstallGSDFile");
  SetCaption(GSDPopUPAddDeviceToBusView, "/AddDeviceToBusView");

  // Tool tips of the nine buttons; the separators carry none.
  const struct {
    int position;
    const char* key;
    // False sends the text through ToolTipText. "/New", "/Open" and "/Save" need that, because the
    // same keys serve as menu captions with their marks.
    bool plain;
  } tips[] = {{1, "/New", false},          {2, "/Open", false},         {3, "/Save", false},   {5, "/Print", false},
              {6, "/PrintPreview", false}, {8, "/DownLoadTitel", true}, {9, "/MonitorU", true}};
  for (const auto& tip : tips) {
    QAction* button = ToolbarButton(tip.position);
    // A null button is skipped, so the menus can still get their texts while the toolbar has no
    // buttons.
    if (button == nullptr) continue;
    if (const auto text = Lng(QString::fromLatin1(tip.key))) button->setToolTip(tip.plain ? *text : ToolTipText(*text));
  }
  for (int separator : {4, 7}) {
    if (QAction* button = ToolbarButton(separator)) button->setToolTip(QString());
  }

  SetText(MonitorToolText1, "/MonitorU");
  SetText(MonitorToolText2, "/MonitorP");
  SetText(StrGeneral, "/MDIForm/General");
  SetText(StrDrives, "/MDIForm/Drives");
  SetText(StrSwitchingDevices, "/MDIForm/SwitchingDevice");
  SetText(StrIO, "/MDIForm/IO");
  SetText(StrValves, "/MDIForm/Valves");
  SetText(StrControllers, "/MDIForm/Controller");
  SetText(StrHMI, "/MDIForm/HMI");
  SetText(StrEncoder, "/MDIForm/Encoder");
  SetText(StrNC, "/MDIForm/NC");
  SetText(StrGateway, "/MDIForm/Gateway");
  SetText(StrPLCs, "/MDIForm/PLCs");
  SetText(StrIdentSystems, "/MDIForm/IdentSystems");
  SetText(StrPA, "/MDIForm/PA");
  SetText(StrOthers, "/MDIForm/Other");
  SetText(StrRootElement, "/MDIForm/TVRootElement");
  SetText(StrTVMaster, "/MDIForm/TVMaster");
  // ShowCatalogFolderLabel hands this text to CatalogFolderCaption, so start-up has to fill the
  // captions before it sets up the catalog panel.
  SetText(StrGSDPath, "/MDIForm/GSDPath");
  SetText(StrTrellanUntitled, "/TrellanUntitled");
  // The result is the same whether or not keys were missing, so a caller cannot read success or
  // failure from it.
  return false;
}

// n counts from 1, while LanguageList() counts from 0: the start-up passes 1 for element 0.
void TreLLAN::MenuOptionLanguage_Click(int n) {
  SwitchLanguage(*this, n);
}

namespace {

// One rule for the three view entries: the entry's mark decides.
void ToggleView(QAction* entry, QWidget* item, bool& flag, const char* registryValue) {
  // The mark still shows the old state here and the new one is its opposite. If anything flipped
  // the mark before this call, the item would keep its old state.
  const bool show = !entry->isChecked();
  item->setVisible(show);
  entry->setChecked(show);
  flag = show;
  // The words must stay "true" and "false", because the start-up compares the stored text with
  // them to restore the view.
  WriteRegistryKey(QString::fromLatin1(registryValue), show ? QStringLiteral("true") : QStringLiteral("false"),
                   RegText);
}

}  // namespace

// The toolbar's visibility, the entry's mark, Sel_Toolbar and the registry value change together
// here; setting one of them alone would make the next click or the next start act on a wrong
// state.
void TreLLAN::MenuViewToolbar_Click() {
  ToggleView(MenuViewToolbar, Toolbar, Sel_Toolbar, "Toolbar");
}

void TreLLAN::MenuViewStatusbar_Click() {
  ToggleView(MenuViewStatusbar, StatusBar, Sel_Statusbar, "Statusbar");
}

void TreLLAN::MenuViewDeviceCatalog_Click() {
  ToggleView(MenuViewDeviceCatalog, GSDPicture, Sel_DeviceCatalog, "DeviceCatalog");
}
