/*
 * Holds the one factory for bus view windows and answers nullptr until it is set.
 */
#include "mainwindow/BusViewSeam.h"

namespace {
BusViewFactory& Factory() {
  static BusViewFactory factory;
  return factory;
}
}  // namespace

void SetBusViewFactory(BusViewFactory factory) {
  Factory() = std::move(factory);
}

QWidget* MakeBusView(TreLLAN& main) {
  return Factory() ? Factory()(main) : nullptr;
}
