// Whether each named control of a window shows the text of its own language
// key. A check that the keys exist passes a control that shows the text of
// another key; this compares what the user reads.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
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

// One line per control of the window, shown or not, whose caption is wider
// than the room the control gives it: a label or check box narrower than its
// text, a button narrower than its text and the style's margins, a frame
// narrower than its title. A word-wrapped label finds its own room.
inline QStringList CutCaptions(const QWidget* window) {
  QStringList cut;
  for (const QWidget* control : window->findChildren<const QWidget*>()) {
    int needed = 0;
    QString caption;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
      caption = label->text();
      needed = label->sizeHint().width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
      caption = QString(button->text()).remove(QLatin1Char('&'));
      if (caption.isEmpty()) continue;
      const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      needed = button->fontMetrics().horizontalAdvance(caption) + 2 * margin;
    } else if (const auto* option = qobject_cast<const QAbstractButton*>(control)) {
      caption = option->text();
      if (caption.isEmpty()) continue;
      needed = option->sizeHint().width();
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
      caption = frame->title();
      if (caption.isEmpty()) continue;
      needed = frame->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) +
               2 * frame->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, frame);
    } else {
      continue;
    }
    if (needed > control->width())
      cut << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4")
                 .arg(control->objectName(), caption)
                 .arg(needed)
                 .arg(control->width());
  }
  return cut;
}
