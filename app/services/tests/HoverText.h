// The tool tip a widget shows where the mouse rests, as the user reads it.
#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

// Asks a widget for its tool tip at a point, as hovering does: the tool tip
// as it reads on the screen, empty when the widget shows none. Qt hides a
// tool tip only after a delay: a marker tip shown before tells the two apart.
inline QString HoverText(QWidget* widget, QPoint at) {
  const QString marker = QStringLiteral("marker");
  QToolTip::showText(widget->mapToGlobal(at), marker, widget);
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
  if (tip == marker) return {};
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}
