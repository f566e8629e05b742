// The pages of the report one below the other, as the preview shows them.
// Only the pages in sight are painted; pages that are still being laid out
// appear as they come.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class PagedReport;

class ReportPageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ReportPageView(QWidget* parent = nullptr);

  // The report shown (not owned); nullptr shows nothing.
  void SetReport(PagedReport* report);

  void zoomIn();
  void zoomOut();
  // The page fills the width of the view, also when the view is resized.
  void fitToWidth();
  // Screen pixels per pixel of the page.
  qreal Scale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout();
  QSizeF PageOnScreen() const;

  QPointer<PagedReport> report_;
  bool fitWidth_ = true;
  // Relative to the page's real size on this screen.
  qreal zoom_ = 1.0;
};
