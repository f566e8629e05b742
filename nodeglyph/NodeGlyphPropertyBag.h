// The saved design state of a station picture: named values in the order they were written.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "NodeGlyphExport.h"

class NODEGLYPH_EXPORT NodeGlyphPropertyBag {
 public:
  // Stores `value` under `name` unless it equals `defaultValue` (a default is never stored). Writing a name that is
  // already stored replaces its value in place.
  void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

  // The stored value of `name`, or `defaultValue` when nothing is stored under it.
  QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

  bool contains(const QString& name) const;
  bool isEmpty() const { return m_entries.isEmpty(); }
  // Stored names in the order of their first write.
  QStringList names() const;
  void clear() { m_entries.clear(); }

 private:
  QList<QPair<QString, QVariant>> m_entries;
};
