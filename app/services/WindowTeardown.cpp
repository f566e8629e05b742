#include "services/WindowTeardown.h"

#include <QCoreApplication>
#include <QList>
#include <QWidget>

void DetachWindow(QWidget* window) {
  // The window and the helper objects it owns directly can be filters or
  // receivers; the child widgets' own filters on each other go with them.
  QList<QObject*> listeners{window};
  for (QObject* child : window->children())
    if (!child->isWidgetType()) listeners.append(child);
  QList<QObject*> watched = window->findChildren<QObject*>();
  if (QCoreApplication* app = QCoreApplication::instance()) watched.append(app);
  for (QObject* object : watched) {
    for (QObject* listener : listeners) {
      if (object == listener) continue;
      object->removeEventFilter(listener);
      QObject::disconnect(object, nullptr, listener, nullptr);
    }
  }
}
