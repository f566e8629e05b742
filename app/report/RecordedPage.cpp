/*
 * Records the painting of one page as a list of steps and plays them back later into another
 * painter, which may run on another thread. Record paints through a batching device onto this
 * page; its engine turns each state change and drawing call into a closure appended to steps_,
 * which Replay runs in the same order. The closures hold their own values, so nothing in them
 * points back to the painter that was recorded. Fonts are the exception to plain copying: glyphs
 * and their places are settled while recording, but the raw font is taken again by the replaying
 * thread.
 */
#include "report/RecordedPage.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextItem>

#include <deque>
#include <utility>

#include "report/BatchedPage.h"

class RecordingEngine : public QPaintEngine {
 public:
  using Step = RecordedPage::Step;
  using Replaying = RecordedPage::Replaying;
  // Claiming all features keeps QPainter from emulating transforms, gradients or opacity itself:
  // calls arrive in logical coordinates, and the recorded state applies to them at replay.
  explicit RecordingEngine(std::vector<Step>& steps) : QPaintEngine(AllFeatures), steps_(steps) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override {
    // The glyphs' fonts belong to the recording thread.
    fonts_.clear();
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  // Only the parts flagged as changed become steps, so each step relies on those before it. The
  // values are copied out now because the state belongs to the live painter.
  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) Add([pen = state.pen()](QPainter& p, Replaying&) { p.setPen(pen); });
    if (flags & DirtyBrush) Add([brush = state.brush()](QPainter& p, Replaying&) { p.setBrush(brush); });
    if (flags & DirtyBrushOrigin)
      Add([origin = state.brushOrigin()](QPainter& p, Replaying&) { p.setBrushOrigin(origin); });
    if (flags & DirtyBackground)
      Add([brush = state.backgroundBrush()](QPainter& p, Replaying&) { p.setBackground(brush); });
    if (flags & DirtyBackgroundMode)
      Add([mode = state.backgroundMode()](QPainter& p, Replaying&) { p.setBackgroundMode(mode); });
    // The clip is given in the coordinates of the transform: that goes first.
    if (flags & DirtyTransform)
      Add([t = state.transform()](QPainter& p, Replaying& r) { p.setWorldTransform(t * r.base); });
    if (flags & DirtyClipEnabled) Add([on = state.isClipEnabled()](QPainter& p, Replaying&) { p.setClipping(on); });
    if (flags & DirtyClipRegion) {
      Add([region = state.clipRegion(), op = state.clipOperation()](QPainter& p, Replaying&) {
        p.setClipRegion(region, op);
      });
    }
    if (flags & DirtyClipPath) {
      Add([path = state.clipPath(), op = state.clipOperation()](QPainter& p, Replaying&) { p.setClipPath(path, op); });
    }
    if (flags & DirtyHints) {
      Add([hints = state.renderHints()](QPainter& p, Replaying&) {
        // setRenderHints only switches the named hints, so all are cleared first; otherwise hints
        // already on in the replaying painter would stay on.
        p.setRenderHints(~QPainter::RenderHints(), false);
        p.setRenderHints(hints, true);
      });
    }
    if (flags & DirtyCompositionMode)
      Add([mode = state.compositionMode()](QPainter& p, Replaying&) { p.setCompositionMode(mode); });
    if (flags & DirtyOpacity) Add([o = state.opacity()](QPainter& p, Replaying&) { p.setOpacity(o); });
  }

  void drawRects(const QRectF* rects, int count) override {
    // The array is the caller's and lasts only for this call, hence the copy. Integer rectangles
    // arrive here too, converted by QPaintEngine's default overload.
    Add([r = std::vector<QRectF>(rects, rects + count)](QPainter& p, Replaying&) {
      p.drawRects(r.data(), static_cast<int>(r.size()));
    });
  }
  void drawLines(const QLineF* lines, int count) override {
    Add([l = std::vector<QLineF>(lines, lines + count)](QPainter& p, Replaying&) {
      p.drawLines(l.data(), static_cast<int>(l.size()));
    });
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    Add([polygon = QPolygonF(QList<QPointF>(points, points + count)), mode](QPainter& p, Replaying&) {
      DrawPolygonAs(p, polygon, mode);
    });
  }
  void drawPath(const QPainterPath& path) override {
    Add([path](QPainter& p, Replaying&) { p.drawPath(path); });
  }
  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    // A pixmap belongs to the window thread; its picture goes along.
    Add([r, image = pixmap.toImage(), source](QPainter& p, Replaying&) { p.drawImage(r, image, source); });
  }
  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override {
    Add([r, image, source, flags](QPainter& p, Replaying&) { p.drawImage(r, image, source, flags); });
  }
  void drawTextItem(const QPointF& position, const QTextItem& item) override;

 private:
  void Add(Step step) { steps_.push_back(std::move(step)); }

  // The glyphs of a text item's font, and the same font by its size in
  // pixels, as the replaying thread takes it. A page has a few fonts.
  const std::pair<QRawFont, QFont>& FontOf(const QFont& font) {
    for (const auto& [known, fonts] : fonts_) {
      if (known == font) return fonts;
    }
    QRawFont raw = QRawFont::fromFont(font);
    QFont sized = font;
    // A size in pixels does not depend on the resolution of the device, as one in points would. It
    // is rounded to a whole number: 33.33 becomes 33.
    sized.setPixelSize(qRound(raw.pixelSize()));
    sized.setUnderline(false);
    sized.setStrikeOut(false);
    sized.setOverline(false);
    fonts_.emplace_back(font, std::make_pair(std::move(raw), std::move(sized)));
    return fonts_.back().second;
  }

  std::vector<Step>& steps_;
  // A deque keeps the references FontOf returns valid when further fonts are appended.
  std::deque<std::pair<QFont, std::pair<QRawFont, QFont>>> fonts_;
};

void RecordingEngine::drawTextItem(const QPointF& position, const QTextItem& item) {
  // The glyphs are looked up and placed here; the printer only writes them.
  // Lines and underlines of the text reach this engine on their own. The
  // fonts of this thread go with it: the glyphs are written in a font of the
  // same size taken on the printing thread.
  const auto& [raw, font] = FontOf(item.font());
  const QString text = item.text();
  if (!raw.isValid() || text.isEmpty()) return;
  QList<quint32> glyphs = raw.glyphIndexesForString(text);
  const QList<QPointF> advances =
      raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::KernedAdvances);
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  QPointF at;
  // Turns advances into places relative to the start of the text: advances of 10, 8 and 9 give
  // places 0, 10 and 18. The last advance places nothing.
  for (const QPointF& advance : advances) {
    positions.append(at);
    at += advance;
  }
  // Only the QFont is captured, never the QRawFont, which must stay on the thread that made it.
  Add([position, font = font, glyphs = std::move(glyphs), positions = std::move(positions)](QPainter& p, Replaying& r) {
    QGlyphRun run;
    run.setRawFont(r.fonts.Of(font));
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(position, run);
  });
}

// Makes each raw font on its first use and keeps it for later steps. A Fonts object therefore has
// to stay with the one thread that replays with it.
const QRawFont& RecordedPage::Fonts::Of(const QFont& font) {
  for (const auto& [known, raw] : fonts_) {
    if (known == font) return raw;
  }
  fonts_.emplace_back(font, QRawFont::fromFont(font));
  return fonts_.back().second;
}

RecordedPage::RecordedPage(const PageGeometry& geometry)
    : geometry_(geometry), engine_(std::make_unique<RecordingEngine>(steps_)) {}

// Defined here, where RecordingEngine is a complete type that can be deleted.
RecordedPage::~RecordedPage() = default;

QPaintEngine* RecordedPage::paintEngine() const {
  return engine_.get();
}

// The locals end in reverse order: the batching painter first, then its device, while target is
// still active to receive what they pass on. Ending target calls the engine's end(). Steps are
// appended, so a second call adds to the first painting.
void RecordedPage::Record(const PagedReport::PagePainting& painting) {
  QPainter target(this);
  BatchedPageDevice device(target);
  QPainter batched(&device);
  painting(batched);
}

void RecordedPage::Replay(QPainter& painter, Fonts& fonts) const {
  painter.save();
  // The painter's transform on entry is the base that each recorded transform is combined with,
  // the recorded one applying first. With a base scaling by 2, a recorded shift of 10 moves the
  // origin to 20.
  Replaying replaying{painter.worldTransform(), fonts};
  for (const Step& step : steps_) step(painter, replaying);
  painter.restore();
}

int RecordedPage::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return qRound(geometry_.page.width());
    case PdmHeight:
      return qRound(geometry_.page.height());
    case PdmWidthMM:
      // Pixels over dots per inch gives inches, times 25.4 gives millimetres: 2480 pixels at 300
      // dpi are 210 mm.
      return qRound(geometry_.page.width() / geometry_.dpiX * 25.4);
    case PdmHeightMM:
      return qRound(geometry_.page.height() / geometry_.dpiY * 25.4);
    case PdmDpiX:
    case PdmPhysicalDpiX:
      return qRound(geometry_.dpiX);
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return qRound(geometry_.dpiY);
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return INT_MAX;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt expects this ratio as a fixed-point number, so 1 is answered as 65536.
      return qRound(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}
