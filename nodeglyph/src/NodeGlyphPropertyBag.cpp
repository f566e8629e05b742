/*
 * Keeps named values in the order first written and finds them by a linear, case-sensitive search,
 * so WriteProperty, ReadProperty and contains must agree on a name's exact spelling.
 */
#include "NodeGlyphPropertyBag.h"

void NodeGlyphPropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
  if (value == defaultValue) return;
  for (auto& entry : m_entries) {
    if (entry.first == name) {
      // Overwriting in place keeps the name's position in names() and leaves one entry per name.
      entry.second = value;
      return;
    }
  }
  m_entries.append({name, value});
}

QVariant NodeGlyphPropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
  for (const auto& entry : m_entries) {
    if (entry.first == name) return entry.second;
  }
  return defaultValue;
}

bool NodeGlyphPropertyBag::contains(const QString& name) const {
  for (const auto& entry : m_entries) {
    if (entry.first == name) return true;
  }
  return false;
}

QStringList NodeGlyphPropertyBag::names() const {
  QStringList result;
  result.reserve(m_entries.size());
  for (const auto& entry : m_entries) result.append(entry.first);
  return result;
}
