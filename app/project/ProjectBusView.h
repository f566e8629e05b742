// The bus view window (one per master system) as the project workflow and the
// main window reach it: BusViewWindow; what closing the project needs of it
// beyond that (the slave count and the master flag that the close clears),
// ProjectBusView; and the view's menu items, which the menu state reaches by
// their object names. Windows without BusViewWindow are no bus views to them.
//
// A bus view implements both and names its menu
// actions (and whole menus) as the workflow addresses them: MenuFileNewProject,
// MenuFileOpenProject, MenuFileSave, MenuFileSaveAs, MenuFileOpenNewGSDPath,
// MenuFilePrint, MenuFilePrintPreview, MenuFileLine3, MenuFileLastFile1 to
// MenuFileLastFile4, MenuFileLine4, MenuFileExit, MenuProfibusNewMaster,
// MenuProfibusLine1, MenuProfibusObjectProperty,
// MenuTargetSystemDownloadConfiguration, MenuTargetSystemMonitor,
// MenuTargetSystemDriverSelection, MenuTargetSystemLine2,
// MenuTargetSystemScanNetwork, MenuTargetSystemSetSlaveAddr,
// MenuOptionArrangeIconEverOn, MenuTools, MenuWindows, MenuHelpGettingStarted.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class QAction;
class QWidget;

class BusViewWindow {
 public:
  virtual ~BusViewWindow() = default;
  // Caption prefix of bus views ("/BusViewTitel"), set while the view loads.
  virtual QString StrBusView() const = 0;
  virtual void SetPBNo(int16_t number) = 0;
  // The view's master system number.
  virtual int16_t PBNo() const = 0;
  // False while the view still has its initial caption of fifteen blanks.
  virtual bool IsSetUp() const = 0;
  // Whether the view holds a master system.
  virtual bool HoldsMaster() const = 0;
  // Monitor mode of this view, and its Target System > Monitor command.
  virtual bool IsOnline() const = 0;
  virtual void MenuTargetSystemMonitor_Click() = 0;
  virtual void SetMonitorCommandEnabled(bool enabled) = 0;
  // Shows the station list, the list panel, the bus frames, the splitter and
  // the view's status bar of a new view.
  virtual void ShowNewViewParts() = 0;
  // Hides the module catalog list of the selected slave.
  virtual void HideModuleCatalog() = 0;
  virtual void MenuFilePrint_Click() = 0;
  virtual void MenuFilePrintPreview_Click() = 0;
  virtual void MenuTargetSystemDownloadConfiguration_Click() = 0;
};

class ProjectBusView {
 public:
  virtual ~ProjectBusView() = default;
  // Number of slave stations on the view.
  virtual int16_t NumberOfSlaves() const = 0;
  // 1 while the view holds its master station; the project's closing sets 0
  // once it has taken the master out of the engine.
  virtual void SetNumberOfMaster(uint8_t value) = 0;
};

// The caption a bus view has from its creation until it shows a master system.
inline const QString kBlankBusViewCaption = QString(15, QLatin1Char(' '));

// True for a loaded bus view whose caption is still the fifteen blanks.
bool IsBlankBusView(const QWidget* window);
// The loaded bus views (blank ones included), the one opened last first.
QList<QWidget*> BusViewsNewestFirst();
// Puts the blank bus views out of sight (in the MDI area their frames); they
// stay loaded.
void HideBlankBusViews();
// The menu item of that name on a window: an action, or a whole menu's
// action; nullptr when the window has none.
QAction* NamedMenuItem(const QWidget* window, const QString& name);
// Shows or hides, enables or disables the window's menu item of that name;
// nothing when the window has none.
void ShowMenuItem(const QWidget* window, const char* name, bool visible);
void EnableMenuItem(const QWidget* window, const char* name, bool enabled);
// Unloads a window: closes it (a bus view through its frame in the main
// window's MDI area), takes it off the loaded windows and deletes it once the
// current event is done. False when the window refused to close.
bool UnloadWindow(QWidget* window);
