// The windows a bus view opens for one station or one of its modules: the
// slave and module properties dialogs and the monitors. Each is installed by the window that
// provides it (its Install function, called from main.cpp); while one is not
// installed, the commands that would open it are disabled.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class BusViewForm;

struct StationWindowOpeners {
  // A slave's properties dialog, shown modally.
  std::function<void(const QString& gsdFile, int16_t address, int16_t pbNo, int16_t index, BusViewForm& view,
                     bool changeable)>
      slaveProperties;
  // The master's memory monitor: shown modally when its set-up succeeds.
  std::function<void(int32_t pbNo, int32_t masterAddress, int16_t masterIndex, BusViewForm& view)> masterMonitor;
  // A slave's monitor, which sets itself up and shows itself.
  std::function<void(const QString& name, const QString& address, BusViewForm& view, int32_t pbNo)> slaveMonitor;
  // A module's properties dialog for the module-list row `itemId` (from 1) of
  // the view, shown modally; read-only when `changeable` is false.
  std::function<void(const QString& moduleDescription, int16_t itemId, BusViewForm& view, bool changeable)>
      moduleProperties;
  // A module's monitor for the module in slot `slotNumber` (as the module list
  // shows it, not the engine's position) of the slave at `slaveAddress`, shown modally.
  std::function<void(const QString& moduleName, int32_t slotNumber, int32_t slaveAddress, BusViewForm& view,
                     int32_t pbNo)>
      moduleMonitor;
};

StationWindowOpeners& StationWindows();
