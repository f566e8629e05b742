/*
 * Passes a catalog change to the registered windows that implement CatalogBusView; other windows
 * are skipped.
 */
#include "catalog/CatalogBusView.h"

#include <QWidget>

#include "services/WindowRegistry.h"

void ShowCatalogChangeInBusViews() {
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    if (auto* view = dynamic_cast<CatalogBusView*>(window)) view->CatalogChanged();
  }
}
