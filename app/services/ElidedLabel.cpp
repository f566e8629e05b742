#include "services/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

QRect ElidedLabel::TextArea() const {
  QRect area = contentsRect();
  const int indentation = indent() < 0 ? 0 : indent();
  area.adjust(indentation, 0, 0, 0);
  return area;
}

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, TextArea().width());
}

int ElidedLabel::WholeTextWidth() const {
  return QLabel::sizeHint().width();
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}
