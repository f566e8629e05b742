// The bus view's own menu bar: its layout, captions and help topics, and the
// commands of its File, View, Option, Tools, Windows and Help menus. While a
// bus view is the active window of the main window, these menus are the ones
// the user sees; most commands act on the project or on the main window, so
// every bus view offers the same effect.
//
// The handlers keep the names of the menu items they serve and take the view
// whose menu was used, with its widgets and state where they need them.
#pragma once

#include <QString>

#include <cstdint>

class BusViewForm;
struct BusViewParts;
class QMdiArea;

// Lays out the view's menus (items, order, separators, shortcut keys, start
// states), gives the view and its menu items their help topics and connects
// the commands. Runs once, when the view builds its menus; `parts` are the
// view's own widgets and state.
void ConnectBusViewMenus(BusViewForm& view, BusViewParts& parts);

// The captions of the view's menu bar and popup menus from the current
// language document; an item whose key is missing keeps its caption.
void FillBusViewMenuCaptions(BusViewForm& view);

// The tool tips of the main toolbar's nine buttons and the two tips of its
// monitor button from the current language document.
void FillMainToolbarTips();

// Arranges the child windows of a multiple-document area: 0 cascade, 1 tile
// horizontally (one above the other), 2 tile vertically (side by side),
// 3 line up the minimized windows along the bottom edge.
void ArrangeMdiArea(QMdiArea& area, int code);

namespace BusViewMenus {

// Loaded windows besides the main window, views not yet named left out.
int16_t CountOpenWindows();

// Asks the engine, under the wait cursor, whether the project changed; marks
// the status word when it did. Answers the engine's result.
int32_t ProjectChanged();

// The box about closing the project: "/Question/CloseProject", the project's
// file name and on a second line the text of `secondKey`, under the program's
// title. Answers the box's answer.
int AskCloseProject(const QString& fileName, const char* secondKey, int style);

// File menu.
void MenuFile_Click(BusViewForm& view, BusViewParts& parts);
void MenuFileNewProject_Click(BusViewForm& view);
void MenuFileOpenProject_Click(BusViewForm& view);
void MenuFileSave_Click(BusViewForm& view);
void MenuFileSaveAs_Click(BusViewForm& view);
void MenuFileOpenNewGSDPath_Click(BusViewForm& view);
// Entry n (1 to 4) of the recent files.
void MenuFileLastFile_Click(BusViewForm& view, BusViewParts& parts, int n);
void MenuFileExit_Click(BusViewForm& view);
// The project report of the saved project file, printed or previewed; a
// project that has never been saved is offered for saving first.
void MenuFilePrint_Click(BusViewForm& view);
void MenuFilePrintPreview_Click(BusViewForm& view);

// Profibus and Online menus.
void MenuProfibusDPRAddressOverview_Click(BusViewForm& view);
// The sync and freeze group overview of all master systems.
void MenuProfibusGroupOverview_Click(BusViewForm& view);
// The online properties of the selected station: the station popup's command.
void MenuTargetSystemObjectPropertyOnline_Click(BusViewForm& view);

// Help and Option menus.
void MenuHelpContent_Click(BusViewForm& view);
void MenuHelpGettingStarted_Click(BusViewForm& view);
void MenuHelpAbout_Click(BusViewForm& view);
// Language entry n (1 to 10); nothing when the entry is checked already.
void MenuOptionLanguage_Click(BusViewForm& view, int n);

// Tools menu. The GSD viewer is also the station pictures' popup command.
void MenuToolsGSDViewer_Click(BusViewForm& view);
void MenuToolsInstallNewGSDFile_Click(BusViewForm& view);

// View menu: each inverts one view option of the main window, decided by
// this view's check mark.
void MenuViewToolbar_Click(BusViewForm& view, BusViewParts& parts);
void MenuViewStatusbar_Click(BusViewForm& view, BusViewParts& parts);
void MenuViewDeviceCatalog_Click(BusViewForm& view, BusViewParts& parts);

// Windows menu.
void MenuWindowsCascade_Click(BusViewForm& view);
void MenuWindowsSplitHorizontal_Click(BusViewForm& view);
void MenuWindowsSplitVertical_Click(BusViewForm& view);
void MenuWindowsArrangeIcons_Click(BusViewForm& view);
// Lists the open bus views below the window-list item.
void MenuWindows_Click(BusViewForm& view, BusViewParts& parts);

}  // namespace BusViewMenus
