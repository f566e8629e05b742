// The bus view opens a module's properties through its opener slot; the
// dialog works on the view's own module list and the slave it shows.
#include <QTreeWidget>

#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "mainwindow/StationWindowSeam.h"

void InstallModuleProperties() {
  StationWindows().moduleProperties = [](const QString& moduleDescription, int16_t itemId, int32_t slaveAddress,
                                         int32_t pbNo, StationWindowView& view, bool changeable) {
    // The view owns its list: it fills it again when the dialog changed a row.
    ModuleListRows rows(view.ViewWindow(), view.ModuleListWidget(), DialogSlave(pbNo, slaveAddress),
                        [&view] { view.ShowModulesAgain(); });
    PropertySlaveModule dialog(view.ViewWindow());
    dialog.GetDataFromMainForm(moduleDescription, itemId, &rows, changeable);
    dialog.exec();
  };
}
