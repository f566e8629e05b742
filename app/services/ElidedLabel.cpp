/*
 * Shortens the text anew at each paint and each hover to the label's current width, so no
 * shortened copy is stored that a resize or font change could make stale.
 */
#include "services/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include "services/OutsideText.h"

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

QRect ElidedLabel::TextArea() const {
  QRect area = contentsRect();
  // QLabel's indent is negative while none is set; used as it stands, it would move the area left
  // of the contents.
  const int indentation = indent() < 0 ? 0 : indent();
  area.adjust(indentation, 0, 0, 0);
  return area;
}

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(ReadableBeginning(text()), Qt::ElideRight, TextArea().width());
}

int ElidedLabel::WholeTextWidth() const {
  // Names the QLabel version because this class's own sizeHint answers a width of 0.
  return QLabel::sizeHint().width();
}

bool ElidedLabel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !toolTip().isEmpty()) return QLabel::event(event);
  if (ShownText() == text()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainToolTip(text()), this, rect());
  }
  return true;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}
