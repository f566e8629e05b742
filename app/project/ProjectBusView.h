// What the project workflow needs of a bus view beyond BusViewWindow: the
// slave count and the master flag that closing the project clears, and the
// view's menu items, which the menu state reaches by their object names.
//
// A bus view implements this next to BusViewWindow and names its menu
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
