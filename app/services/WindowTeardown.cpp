#include "services/WindowTeardown.h"

#include <QCoreApplication>
#include <QList>
#include <QWidget>

namespace {

// The window and the helper objects it owns directly: they can be filters or
// receivers. The child widgets' own filters on each other go with them.
QList<QObject*> Listeners(QWidget* window) {
  QList<QObject*> listeners{window};
  for (QObject* child : window->children())
    if (!child->isWidgetType()) listeners.append(child);
  return listeners;
}

void Detach(const QList<QObject*>& watched, const QList<QObject*>& listeners) {
  for (QObject* object : watched) {
    for (QObject* listener : listeners) {
      if (object == listener) continue;
      object->removeEventFilter(listener);
      QObject::disconnect(object, nullptr, listener, nullptr);
    }
  }
}

}  // namespace

void DetachWindow(QWidget* window) {
  QList<QObject*> watched = window->findChildren<QObject*>();
  if (QCoreApplication* app = QCoreApplication::instance()) watched.append(app);
  Detach(watched, Listeners(window));
}

void DetachWindowPart(QWidget* part, QWidget* window) {
  QList<QObject*> watched = part->findChildren<QObject*>();
  watched.append(part);
  Detach(watched, Listeners(window));
}
