/*
 * Shows the report as a column of pages in a scrolled viewport. Scale gives the one factor from
 * page pixels to screen pixels; Relayout derives the scroll ranges from it, and paintEvent uses
 * the same sizes and gaps to find and draw the pages in sight. New pages, a resize, a zoom or
 * another report all lead to Relayout, which also asks for a repaint.
 */
#include "report/ReportPageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "report/PagedReport.h"

namespace {

constexpr int kGap = 10;
constexpr qreal kZoomStep = 1.25;

}  // namespace

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
}

// The old report is disconnected before the pointer changes, or its new pages would go on causing
// layouts here.
void ReportPageView::SetReport(PagedReport* report) {
  if (report_ != nullptr) disconnect(report_, nullptr, this, nullptr);
  report_ = report;
  if (report != nullptr) connect(report, &PagedReport::PagesAdded, this, &ReportPageView::Relayout);
  verticalScrollBar()->setValue(0);
  Relayout();
}

// Scale must be read before fitWidth_ is cleared, since it depends on it: zooming goes on from the
// size now shown, also from fit to width.
void ReportPageView::zoomIn() {
  zoom_ = Scale() / (report_ != nullptr ? logicalDpiX() / report_->Geometry().dpiX : 1.0) * kZoomStep;
  fitWidth_ = false;
  Relayout();
}

void ReportPageView::zoomOut() {
  zoom_ = Scale() / (report_ != nullptr ? logicalDpiX() / report_->Geometry().dpiX : 1.0) / kZoomStep;
  fitWidth_ = false;
  Relayout();
}

void ReportPageView::fitToWidth() {
  fitWidth_ = true;
  Relayout();
}

qreal ReportPageView::Scale() const {
  if (report_ == nullptr || report_->Geometry().page.isEmpty()) return 1.0;
  const PageGeometry& geometry = report_->Geometry();
  if (fitWidth_) return std::max(1, viewport()->width() - 2 * kGap) / geometry.page.width();
  // At zoom 1.0, a 96 dpi screen and a 600 dpi page give 0.16.
  return zoom_ * logicalDpiX() / geometry.dpiX;
}

QSizeF ReportPageView::PageOnScreen() const {
  return report_ != nullptr ? report_->Geometry().page * Scale() : QSizeF();
}

void ReportPageView::Relayout() {
  const QSizeF page = PageOnScreen();
  const int pages = report_ != nullptr ? report_->PageCount() : 0;
  // Three pages 500 high take 3 * 510 + 10 = 1540; paintEvent must count the gaps alike.
  const int height = pages * (qCeil(page.height()) + kGap) + kGap;
  const int width = qCeil(page.width()) + 2 * kGap;
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(1, qCeil(page.height()) / 20));
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  viewport()->update();
}

void ReportPageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void ReportPageView::paintEvent(QPaintEvent* event) {
  if (report_ == nullptr || report_->PageCount() == 0) return;
  const QSizeF page = PageOnScreen();
  const int step = qCeil(page.height()) + kGap;
  const int width = qCeil(page.width()) + 2 * kGap;
  const int left =
      width < viewport()->width() ? (viewport()->width() - width) / 2 + kGap : kGap - horizontalScrollBar()->value();
  const int scrolled = verticalScrollBar()->value();
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal scale = Scale();
  // Starts at the page at the scroll position: with a step of 510, scrolled to 1100, (1100 - 10) /
  // 510 gives index 2.
  for (int index = std::max(0, (scrolled - kGap) / step); index < report_->PageCount(); ++index) {
    const int top = kGap + index * step - scrolled;
    if (top > event->rect().bottom()) break;
    const QRectF frame(left, top, page.width(), page.height());
    if (!frame.intersects(event->rect())) continue;
    painter.fillRect(frame, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    painter.save();
    painter.setClipRect(frame);
    // Moved before scaling, so the offset counts in screen pixels.
    painter.translate(frame.topLeft());
    painter.scale(scale, scale);
    report_->PaintPage(painter, index);
    painter.restore();
  }
}
