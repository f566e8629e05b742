// A report page painted ahead on a worker thread and printed later, in page
// order, by the thread that owns the printer. Painting a page walks the laid-
// out text and tables, which takes most of a print; replaying the recording
// only hands the printer what that walk found: its fills, lines and the
// glyphs of its text, already placed.
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QRawFont>
#include <QTransform>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "report/PagedReport.h"

class QPainter;
class RecordingEngine;

class RecordedPage : public QPaintDevice {
 public:
  // The page measures as a device of `geometry` does.
  explicit RecordedPage(const PageGeometry& geometry);
  ~RecordedPage() override;

  // Paints the page on this device (on any thread), through the device that
  // hands the printer the cells' many fills together.
  void Record(const PagedReport::PagePainting& painting);
  // The fonts the recordings' text is written in, taken once on the
  // replaying thread (and valid there only).
  class Fonts {
   public:
    const QRawFont& Of(const QFont& font);

   private:
    std::deque<std::pair<QFont, QRawFont>> fonts_;
  };
  // Paints what was recorded on `painter`, whose coordinates are the pixels
  // of a device of the same geometry.
  void Replay(QPainter& painter, Fonts& fonts) const;

  struct Replaying {
    QTransform base;
    Fonts& fonts;
  };
  using Step = std::function<void(QPainter& painter, Replaying& replaying)>;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  PageGeometry geometry_;
  std::vector<Step> steps_;
  std::unique_ptr<RecordingEngine> engine_;
};
