/*
 * Holds weak pointers to the registered windows in one process-wide list. Add takes each window
 * once and ties its destroyed signal to Remove, and lookups skip pointers that have gone null.
 */
#include "services/WindowRegistry.h"

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry registry;
  return registry;
}

void WindowRegistry::Add(QWidget* window) {
  if (window == nullptr || Contains(window)) return;
  windows_.append(QPointer<QWidget>(window));
  QObject::connect(window, &QObject::destroyed, [this, window] { Remove(window); });
}

void WindowRegistry::Remove(QWidget* window) {
  // QPointers are already null when destroyed is emitted, so matching the address alone would
  // leave the dead entry.
  windows_.removeIf([window](const QPointer<QWidget>& p) { return p.isNull() || p.data() == window; });
}

QList<QWidget*> WindowRegistry::Windows() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& p : windows_) {
    if (!p.isNull()) out.append(p.data());
  }
  return out;
}

bool WindowRegistry::Contains(const QWidget* window) const {
  for (const QPointer<QWidget>& p : windows_) {
    if (!p.isNull() && p.data() == window) return true;
  }
  return false;
}

void WindowRegistry::ClearForTests() {
  windows_.clear();
}
