// The bus view opens a module's properties through its opener slot; the
// dialog works on the view's own module list.
#include <QTreeWidget>

#include "busview/BusViewForm.h"
#include "busview/StationWindows.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/module/PropertySlaveModule.h"

void InstallModuleProperties() {
  StationWindows().moduleProperties = [](const QString& moduleDescription, int16_t itemId, BusViewForm& view,
                                         bool changeable) {
    ModuleListRows rows(&view, view.SlaveModuleListView);
    PropertySlaveModule dialog(&view);
    dialog.GetDataFromMainForm(moduleDescription, itemId, &rows, changeable);
    dialog.exec();
  };
}
