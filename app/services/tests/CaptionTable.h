// Whether each named control of a window shows the text of its own language
// key. A check that the keys exist passes a control that shows the text of
// another key; this compares what the user reads.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

struct CaptionRow {
  const char* control;  // object name
  const char* key;      // language key
};

// The text the control shows; an access-key mark is no part of it.
inline QString ShownCaption(const QWidget* control) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(control))
    text = label->text();
  else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
    text = button->text();
  else if (const auto* frame = qobject_cast<const QGroupBox*>(control))
    text = frame->title();
  return text.remove(QLatin1Char('&')).trimmed();
}

// One line per control that is missing or shows another text than its key's.
inline QStringList CaptionMismatches(const QWidget* window, const QList<CaptionRow>& rows) {
  QStringList wrong;
  for (const CaptionRow& row : rows) {
    const QString name = QString::fromLatin1(row.control);
    const auto* control = window->findChild<const QWidget*>(name);
    const std::optional<QString> text = Lng(QString::fromLatin1(row.key));
    if (control == nullptr) {
      wrong << name + QStringLiteral(": no such control");
    } else if (!text) {
      wrong << name + QStringLiteral(": no text for ") + QLatin1String(row.key);
    } else if (ShownCaption(control) != GetMenuWithAlt(*text).remove(QLatin1Char('&')).trimmed()) {
      wrong << QStringLiteral("%1 shows \"%2\", %3 is \"%4\"")
                   .arg(name, ShownCaption(control), QLatin1String(row.key), *text);
    }
  }
  return wrong;
}
