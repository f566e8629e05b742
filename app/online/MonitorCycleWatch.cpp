#include "online/MonitorCycleWatch.h"

#include "services/PbCore.h"

MonitorCycleWatch::Look MonitorCycleWatch::Next() {
  int32_t cycle = 0;
  // A failing call (no engine) judges nothing: the windows' own reads report it.
  if (PbCore::Instance().PBCORE_GetMonitorCycle(&cycle) < 0) return Look::Fresh;
  if (cycle != lastCycle_ || !sinceFresh_.isValid()) {
    lastCycle_ = cycle;
    sinceFresh_.start();
    return Look::Fresh;
  }
  return sinceFresh_.elapsed() > kOverdueMs ? Look::Overdue : Look::Waiting;
}
