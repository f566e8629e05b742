// The monitor thread's cycle. Started by monitor mode (Monitor.h).
#pragma once

#include <cstdint>
#include <vector>

#include "online/OnlineState.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// What the thread works on, taken from the selected master when monitor mode
// is entered: the program leaves the project alone while monitor mode is on,
// and the thread never reads the project records the program's thread owns.
struct MonitorPlan {
  std::vector<uint8_t> stations;  // configured station addresses, in slave-list order
  uint32_t inputBytesInUse = 0;
  uint32_t outputBytesInUse = 0;
  // The master system monitored, with the path identifier and serial number
  // its path was opened by: the only owner of the open path whose module the
  // thread's mails may reach.
  PathOwner sendingFor;
};

// The thread's body: cycles until a stop request, a link failure or the
// path taken for another master system.
void MonitorThread(OnlineEngine& engine, MonitorPlan plan);

}  // namespace pb::online
