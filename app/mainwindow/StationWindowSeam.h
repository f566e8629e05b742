// The windows a bus view opens for one station or one of its modules: the
// slave and module properties dialogs and the monitors. Each is installed by the
// window that provides it (its Install function, called from main.cpp); while
// one is not installed, the commands that would open it are disabled.
//
// The windows of app/dialogs and app/online reach the bus view that opened
// them only through StationWindowView, so that they need not know the bus view
// window itself.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QTreeWidget;
class QWidget;

// What a station's or a module's window reaches of the bus view that opens it.
class StationWindowView {
 public:
  virtual ~StationWindowView() = default;
  // The view's window: the parent of what opens.
  virtual QWidget* ViewWindow() = 0;
  // The view's module list, whose rows the module properties dialog reads
  // and whose address cells it rewrites.
  virtual QTreeWidget* ModuleListWidget() = 0;
  // The view's module list filled again from the engine where the user left
  // it: a module's window changed what a row shows (the bytes the file's
  // defaults gave the module, its addresses).
  virtual void ShowModulesAgain() = 0;
  // The slave properties dialog, set up for the slave of picture `index` and
  // shown modally.
  virtual void ShowSlaveProperties(const QString& gsdFile, int16_t address, int16_t index, bool changeable) = 0;
};

struct StationWindowOpeners {
  // A slave's properties dialog, shown modally.
  std::function<void(const QString& gsdFile, int16_t address, int16_t pbNo, int16_t index, StationWindowView& view,
                     bool changeable)>
      slaveProperties;
  // The master's memory monitor: shown modally when its set-up succeeds.
  std::function<void(int32_t pbNo, int32_t masterAddress, int16_t masterIndex, StationWindowView& view)> masterMonitor;
  // A slave's monitor, which sets itself up and shows itself.
  std::function<void(const QString& name, const QString& address, StationWindowView& view, int32_t pbNo)> slaveMonitor;
  // A module's properties dialog for the module-list row `itemId` (from 1) of
  // the view, whose list shows the modules of the slave at `slaveAddress` of
  // master system `pbNo`; shown modally, read-only when `changeable` is false.
  std::function<void(const QString& moduleDescription, int16_t itemId, int32_t slaveAddress, int32_t pbNo,
                     StationWindowView& view, bool changeable)>
      moduleProperties;
  // A module's monitor for the module in slot `slotNumber` (as the module list
  // shows it, not the engine's position) of the slave at `slaveAddress`, shown modally.
  std::function<void(const QString& moduleName, int32_t slotNumber, int32_t slaveAddress, StationWindowView& view,
                     int32_t pbNo)>
      moduleMonitor;
};

StationWindowOpeners& StationWindows();
