/*
 * Holds the one set of openers all callers share.
 */
#include "busview/StationWindows.h"

StationWindowOpeners& StationWindows() {
  // Built on first call, every opener empty until assigned.
  static StationWindowOpeners openers;
  return openers;
}
