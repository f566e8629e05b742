// The program's loaded windows in the order they were loaded, hidden ones
// included. Windows that other windows reach (the main window, bus views,
// dialogs that stay loaded) register themselves when they are created; a
// window leaves the registry when it is destroyed or unloaded.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  void Add(QWidget* window);
  void Remove(QWidget* window);

  // Loaded windows, first loaded first.
  QList<QWidget*> Windows() const;
  int Count() const { return static_cast<int>(Windows().size()); }
  bool Contains(const QWidget* window) const;

  // Loaded windows of one class, first loaded first.
  template <class T>
  QList<T*> OfType() const {
    QList<T*> found;
    for (QWidget* w : Windows()) {
      if (T* typed = qobject_cast<T*>(w)) found.append(typed);
    }
    return found;
  }
  // The first loaded window of one class, or nullptr.
  template <class T>
  T* First() const {
    const QList<T*> all = OfType<T>();
    return all.isEmpty() ? nullptr : all.front();
  }

  void ClearForTests();

 private:
  QList<QPointer<QWidget>> windows_;
};
