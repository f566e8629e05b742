#include "busview/BusCanvas.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "busview/BusViewForm.h"
#include "services/Conversions.h"

BusCanvas::BusCanvas(QWidget* parent, LineSource lines) : QWidget(parent), lines_(std::move(lines)) {
  setObjectName(QStringLiteral("InnerProfibusFrame"));
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void BusCanvas::SetDropHandlers(DragOver over, Drop drop) {
  over_ = std::move(over);
  drop_ = std::move(drop);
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

bool BusCanvas::Accepts(const QMimeData* data) const {
  // Only plain text from the catalog; anything else (files, pictures) is no
  // station.
  return over_ && data != nullptr && data->hasText() && over_(data->text()) == 1;
}

void BusCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BusCanvas::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BusCanvas::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!drop_ || data == nullptr || !data->hasText()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  drop_(data->text(), event->position().toPoint());
}
