#include "busview/BusCanvas.h"

#include <QPainter>

#include "busview/BusViewForm.h"
#include "services/Conversions.h"

BusCanvas::BusCanvas(QWidget* parent, LineSource lines) : QWidget(parent), lines_(std::move(lines)) {
  setObjectName(QStringLiteral("InnerProfibusFrame"));
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void BusCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const auto& [index, line] : lines_()) {
    if (!line.Visible) continue;
    QPen pen(DesignColor(line.BorderColor));
    pen.setWidth(line.BorderWidth);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const auto px = [](double twips) { return static_cast<double>(twips) / kTwipsPerPixel; };
    painter.drawLine(QPointF(px(line.X1), px(line.Y1)), QPointF(px(line.X2), px(line.Y2)));
  }
}
