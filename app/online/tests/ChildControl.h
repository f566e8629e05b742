// A window's control by its object name: the controls of a window are its
// own, and tests reach them as a user's tools would, by name.
#pragma once

#include <QObject>
#include <QtGlobal>

template <class T>
T* Child(const QObject* window, const char* name) {
  T* child = window != nullptr ? window->findChild<T*>(QLatin1String(name)) : nullptr;
  if (child == nullptr) qFatal("no control named %s", name);
  return child;
}
