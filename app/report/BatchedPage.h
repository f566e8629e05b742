// A report page painted for a printer or a PDF file. The print engines write
// a graphics state and a fill for every border edge and background of every
// table cell, so that printing a large plant took longer than laying it out.
// Painted through this device, plain-colour fills wait and reach the printer
// as one path per colour: when the page ends, or as soon as something painted
// later (the text on a cell's background) overlaps them. Everything else goes
// straight through. Only fills that overlap nothing painted between them
// change their order, so the page looks the same.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>

#include <memory>

class QPainter;
class QPolygonF;
class BatchedPageEngine;

// Paints a polygon as a paint engine's polygon call names it.
void DrawPolygonAs(QPainter& painter, const QPolygonF& polygon, QPaintEngine::PolygonDrawMode mode);

class BatchedPageDevice : public QPaintDevice {
 public:
  // `target` is active on the printer (or any device) and stays so; a painter
  // on this device paints on it with the same measures.
  explicit BatchedPageDevice(QPainter& target);
  ~BatchedPageDevice() override;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QPainter& target_;
  std::unique_ptr<BatchedPageEngine> engine_;
};
