// The windows a bus view opens for one station: the slave properties
// dialog and the monitors. Each is installed by the window that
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
};

StationWindowOpeners& StationWindows();
