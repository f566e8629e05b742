/*
 * Keeps the one shared set of openers, empty until installed.
 */
#include "mainwindow/StationWindowSeam.h"

StationWindowOpeners& StationWindows() {
  static StationWindowOpeners openers;
  return openers;
}
