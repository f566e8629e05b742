#include "report/BatchedPage.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A fill waiting to be painted, in device pixels.
struct Fill {
  QRgb color = 0;
  bool antialiased = false;
  std::shared_ptr<const QPainterPath> clip;
  QRectF bounds;
  // A rectangle (when `polygon` is empty) or a convex polygon turning the
  // way QPainterPath::addRect turns, so that fills of one colour add up.
  QRectF rect;
  QPolygonF polygon;
  // Painted already.
  bool done = false;
};

// Fills side by side (a cell's border and its background) touch along a line
// that rounding moves by a hair: they do not overlap.
constexpr qreal kTouch = 0.05;

bool Overlap(const QRectF& a, const QRectF& b) {
  return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > kTouch &&
         std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > kTouch;
}

// Twice the signed area; positive for the turn of QPainterPath::addRect.
qreal Turn(const QPolygonF& polygon) {
  qreal area = 0;
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon.at(i);
    const QPointF& b = polygon.at((i + 1) % polygon.size());
    area += a.x() * b.y() - b.x() * a.y();
  }
  return area;
}

bool IsConvex(const QPolygonF& polygon) {
  int sign = 0;
  const qsizetype n = polygon.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF a = polygon.at((i + 1) % n) - polygon.at(i);
    const QPointF b = polygon.at((i + 2) % n) - polygon.at((i + 1) % n);
    const qreal cross = a.x() * b.y() - a.y() * b.x();
    if (qFuzzyIsNull(cross)) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// The fills of one colour, smoothing and clip painted as one.
struct Layer {
  QRgb color = 0;
  bool antialiased = false;
  std::shared_ptr<const QPainterPath> clip;
  std::vector<const Fill*> fills;
};

bool Overlaps(const Layer& layer, const QRectF& bounds) {
  return std::any_of(layer.fills.begin(), layer.fills.end(),
                     [&bounds](const Fill* fill) { return Overlap(fill->bounds, bounds); });
}

// The fills in painting order gathered into layers: a fill joins the last
// layer of its colour and clip unless a layer after that one overlaps it.
std::vector<Layer> Layers(const std::vector<const Fill*>& fills) {
  std::vector<Layer> layers;
  for (const Fill* fill : fills) {
    Layer* join = nullptr;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      if (it->color == fill->color && it->antialiased == fill->antialiased && it->clip == fill->clip) {
        join = &*it;
        break;
      }
      if (Overlaps(*it, fill->bounds)) break;
    }
    if (join == nullptr) {
      layers.push_back({fill->color, fill->antialiased, fill->clip, {}});
      join = &layers.back();
    }
    join->fills.push_back(fill);
  }
  return layers;
}

}  // namespace

class BatchedPageEngine : public QPaintEngine {
 public:
  explicit BatchedPageEngine(QPainter& target) : QPaintEngine(AllFeatures), target_(target) {}

  bool begin(QPaintDevice*) override {
    pending_.clear();
    done_ = 0;
    clip_.reset();
    lastClip_.reset();
    clipEnabled_ = true;
    sentClip_.reset();
    clipSent_ = false;
    return true;
  }
  bool end() override {
    PaintPending(std::nullopt);
    target_.setClipping(false);
    target_.setTransform(QTransform());
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override;
  void drawRects(const QRectF* rects, int count) override;
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
  void drawPath(const QPainterPath& path) override;
  void drawLines(const QLineF* lines, int count) override;
  void drawTextItem(const QPointF& p, const QTextItem& item) override;
  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override;
  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override;
  void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override;

 private:
  void UpdateClip(const QPaintEngineState& state, QPaintEngine::DirtyFlags flags);
  std::shared_ptr<const QPainterPath> Clip() const { return clipEnabled_ ? clip_ : nullptr; }
  // A fill that can wait: a plain opaque colour, no outline, drawn over.
  bool CanWait() const {
    return pen_.style() == Qt::NoPen && brush_.style() == Qt::SolidPattern && brush_.color().alpha() == 255 &&
           opacity_ >= 1.0 && composition_ == QPainter::CompositionMode_SourceOver;
  }
  void Wait(Fill fill) {
    fill.color = brush_.color().rgba();
    fill.antialiased = hints_.testFlag(QPainter::Antialiasing);
    fill.clip = Clip();
    pending_.push_back(std::move(fill));
  }
  // Before something is painted over `bounds`: the waiting fills under it
  // (and those under them) go first; without bounds, all go.
  void PaintPending(const std::optional<QRectF>& bounds);
  void PaintLayer(const Layer& layer);
  // The state of this painter given to the target, for a drawing that goes
  // straight through; `bounds` (device pixels) is where it paints.
  void Prepare(const QRectF& bounds);
  QRectF Outline(const QRectF& bounds) const;
  void SetTargetClip(const std::shared_ptr<const QPainterPath>& clip);

  QPainter& target_;
  std::vector<Fill> pending_;
  size_t done_ = 0;
  // Kept between calls, for their storage.
  std::vector<QRectF> over_;
  std::vector<const Fill*> going_;

  QPen pen_;
  QBrush brush_;
  QPointF brushOrigin_;
  QFont font_;
  QTransform transform_;
  QPainter::RenderHints hints_;
  qreal opacity_ = 1.0;
  QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
  bool clipEnabled_ = true;
  std::shared_ptr<const QPainterPath> clip_;
  // The clip set before: a clip set again as it was keeps its identity.
  std::shared_ptr<const QPainterPath> lastClip_;

  // The clip the target was given last (the target's own is not known
  // until then).
  std::shared_ptr<const QPainterPath> sentClip_;
  bool clipSent_ = false;
};

void BatchedPageEngine::updateState(const QPaintEngineState& state) {
  const QPaintEngine::DirtyFlags flags = state.state();
  if (flags & DirtyTransform) transform_ = state.transform();
  if (flags & DirtyPen) pen_ = state.pen();
  if (flags & DirtyBrush) brush_ = state.brush();
  if (flags & DirtyBrushOrigin) brushOrigin_ = state.brushOrigin();
  if (flags & DirtyFont) font_ = state.font();
  if (flags & DirtyHints) hints_ = state.renderHints();
  if (flags & DirtyOpacity) opacity_ = state.opacity();
  if (flags & DirtyCompositionMode) composition_ = state.compositionMode();
  if (flags & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath)) UpdateClip(state, flags);
}

void BatchedPageEngine::UpdateClip(const QPaintEngineState& state, QPaintEngine::DirtyFlags flags) {
  if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
  if (!(flags & (DirtyClipRegion | DirtyClipPath))) return;
  if (state.clipOperation() == Qt::NoClip) {
    clip_.reset();
    return;
  }
  QPainterPath path;
  if (flags & DirtyClipPath) {
    path = state.clipPath();
  } else {
    path.addRegion(state.clipRegion());
  }
  path = transform_.map(path);
  if (state.clipOperation() == Qt::IntersectClip && clip_ != nullptr) path = clip_->intersected(path);
  if (lastClip_ != nullptr && *lastClip_ == path) {
    clip_ = lastClip_;
  } else {
    clip_ = std::make_shared<const QPainterPath>(std::move(path));
    lastClip_ = clip_;
  }
}

void BatchedPageEngine::SetTargetClip(const std::shared_ptr<const QPainterPath>& clip) {
  if (clipSent_ && sentClip_ == clip) return;
  target_.setTransform(QTransform());
  if (clip != nullptr) {
    target_.setClipPath(*clip);
  } else {
    target_.setClipping(false);
  }
  sentClip_ = clip;
  clipSent_ = true;
}

void BatchedPageEngine::Prepare(const QRectF& bounds) {
  PaintPending(bounds);
  SetTargetClip(Clip());
  if (target_.transform() != transform_) target_.setTransform(transform_);
  if (target_.pen() != pen_) target_.setPen(pen_);
  if (target_.brush() != brush_) target_.setBrush(brush_);
  if (target_.brushOrigin() != brushOrigin_) target_.setBrushOrigin(brushOrigin_);
  if (target_.font() != font_) target_.setFont(font_);
  if (target_.renderHints() != hints_) {
    target_.setRenderHints(~hints_, false);
    target_.setRenderHints(hints_, true);
  }
  if (target_.opacity() != opacity_) target_.setOpacity(opacity_);
  if (target_.compositionMode() != composition_) target_.setCompositionMode(composition_);
}

QRectF BatchedPageEngine::Outline(const QRectF& bounds) const {
  QRectF device = transform_.mapRect(bounds);
  if (pen_.style() != Qt::NoPen) {
    // Room for the pen's width and its mitred corners.
    const qreal scale = std::max(std::abs(transform_.m11()) + std::abs(transform_.m21()),
                                 std::abs(transform_.m12()) + std::abs(transform_.m22()));
    const qreal width = pen_.isCosmetic() || pen_.widthF() <= 0 ? 1.0 : pen_.widthF() * scale;
    const qreal room = 2 * width + 1;
    device.adjust(-room, -room, room, room);
  }
  return device;
}

void BatchedPageEngine::PaintPending(const std::optional<QRectF>& bounds) {
  // A fill goes now when what comes overlaps it, or a fill that goes now
  // and was painted after it overlaps it.
  going_.clear();
  over_.clear();
  if (bounds) over_.push_back(*bounds);
  for (size_t i = pending_.size(); i-- > 0;) {
    Fill& fill = pending_[i];
    if (fill.done) continue;
    const QRectF& mine = fill.bounds;
    if (bounds && std::none_of(over_.begin(), over_.end(), [&mine](const QRectF& r) { return Overlap(r, mine); }))
      continue;
    fill.done = true;
    if (bounds) over_.push_back(mine);
    going_.push_back(&fill);
  }
  if (going_.empty()) return;
  std::reverse(going_.begin(), going_.end());
  for (const Layer& layer : Layers(going_)) PaintLayer(layer);
  done_ += going_.size();
  // Painted fills stay as marks until they are the most.
  if (done_ * 2 > pending_.size()) {
    std::erase_if(pending_, [](const Fill& fill) { return fill.done; });
    done_ = 0;
  }
}

void BatchedPageEngine::PaintLayer(const Layer& layer) {
  SetTargetClip(layer.clip);
  // The fills are in device pixels; under a plain translation or scale they
  // go in the coordinates of the drawing around them, which spares the
  // target a change of its transformation each time.
  const bool keep = transform_.type() <= QTransform::TxScale && transform_.isInvertible();
  const QTransform back = keep ? transform_.inverted() : QTransform();
  if (target_.transform() != (keep ? transform_ : QTransform())) target_.setTransform(keep ? transform_ : QTransform());
  target_.setPen(Qt::NoPen);
  target_.setBrush(QColor::fromRgba(layer.color));
  target_.setRenderHint(QPainter::Antialiasing, layer.antialiased);
  if (target_.opacity() != 1.0) target_.setOpacity(1.0);
  if (target_.compositionMode() != QPainter::CompositionMode_SourceOver)
    target_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const bool onlyRects =
      std::all_of(layer.fills.begin(), layer.fills.end(), [](const Fill* fill) { return fill->polygon.isEmpty(); });
  if (onlyRects) {
    std::vector<QRectF> rects;
    rects.reserve(layer.fills.size());
    for (const Fill* fill : layer.fills) rects.push_back(back.mapRect(fill->rect));
    target_.drawRects(rects.data(), static_cast<int>(rects.size()));
    return;
  }
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const Fill* fill : layer.fills) {
    if (fill->polygon.isEmpty()) {
      path.addRect(back.mapRect(fill->rect));
    } else {
      path.addPolygon(back.map(fill->polygon));
      path.closeSubpath();
    }
  }
  target_.drawPath(path);
}

void BatchedPageEngine::drawRects(const QRectF* rects, int count) {
  if (pen_.style() == Qt::NoPen && brush_.style() == Qt::NoBrush) return;
  if (!CanWait()) {
    QRectF bounds;
    for (int i = 0; i < count; ++i) bounds |= rects[i].normalized();
    Prepare(Outline(bounds));
    target_.drawRects(rects, count);
    return;
  }
  const bool plain = transform_.type() <= QTransform::TxScale;
  for (int i = 0; i < count; ++i) {
    Fill fill;
    if (plain) {
      fill.rect = transform_.mapRect(rects[i].normalized());
      fill.bounds = fill.rect;
    } else {
      fill.polygon = transform_.map(QPolygonF(rects[i].normalized()));
      fill.polygon.removeLast();
      if (Turn(fill.polygon) < 0) std::reverse(fill.polygon.begin(), fill.polygon.end());
      fill.bounds = fill.polygon.boundingRect();
    }
    if (!fill.bounds.isEmpty()) Wait(std::move(fill));
  }
}

void BatchedPageEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
  QPolygonF polygon(count);
  std::copy(points, points + count, polygon.begin());
  if (mode != PolylineMode && CanWait() && count >= 3 && IsConvex(polygon)) {
    Fill fill;
    fill.polygon = transform_.map(polygon);
    if (Turn(fill.polygon) < 0) std::reverse(fill.polygon.begin(), fill.polygon.end());
    fill.bounds = fill.polygon.boundingRect();
    if (!fill.bounds.isEmpty()) Wait(std::move(fill));
    return;
  }
  Prepare(Outline(polygon.boundingRect()));
  DrawPolygonAs(target_, polygon, mode);
}

void BatchedPageEngine::drawPath(const QPainterPath& path) {
  Prepare(Outline(path.controlPointRect()));
  target_.drawPath(path);
}

void BatchedPageEngine::drawLines(const QLineF* lines, int count) {
  QRectF bounds;
  for (int i = 0; i < count; ++i) bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
  Prepare(Outline(bounds));
  target_.drawLines(lines, count);
}

void BatchedPageEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
  // The line's box of the glyphs: a cell's text starts right at its
  // border, and room around it would keep the borders from waiting.
  const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
  Prepare(transform_.mapRect(box));
  target_.drawTextItem(p, item);
}

void BatchedPageEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) {
  Prepare(Outline(r));
  target_.drawPixmap(r, pixmap, source);
}

void BatchedPageEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                                  Qt::ImageConversionFlags flags) {
  Prepare(Outline(r));
  target_.drawImage(r, image, source, flags);
}

void BatchedPageEngine::drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) {
  Prepare(Outline(r));
  target_.drawTiledPixmap(r, pixmap, offset);
}

BatchedPageDevice::BatchedPageDevice(QPainter& target)
    : target_(target), engine_(std::make_unique<BatchedPageEngine>(target)) {}

BatchedPageDevice::~BatchedPageDevice() = default;

void DrawPolygonAs(QPainter& painter, const QPolygonF& polygon, QPaintEngine::PolygonDrawMode mode) {
  switch (mode) {
    case QPaintEngine::PolylineMode:
      painter.drawPolyline(polygon);
      break;
    case QPaintEngine::ConvexMode:
      painter.drawConvexPolygon(polygon);
      break;
    case QPaintEngine::WindingMode:
      painter.drawPolygon(polygon, Qt::WindingFill);
      break;
    case QPaintEngine::OddEvenMode:
      painter.drawPolygon(polygon, Qt::OddEvenFill);
      break;
  }
}

QPaintEngine* BatchedPageDevice::paintEngine() const {
  return engine_.get();
}

int BatchedPageDevice::metric(PaintDeviceMetric metric) const {
  const QPaintDevice& device = *target_.device();
  switch (metric) {
    case PdmWidth:
      return device.width();
    case PdmHeight:
      return device.height();
    case PdmWidthMM:
      return device.widthMM();
    case PdmHeightMM:
      return device.heightMM();
    case PdmNumColors:
      return device.colorCount();
    case PdmDepth:
      return device.depth();
    case PdmDpiX:
      return device.logicalDpiX();
    case PdmDpiY:
      return device.logicalDpiY();
    case PdmPhysicalDpiX:
      return device.physicalDpiX();
    case PdmPhysicalDpiY:
      return device.physicalDpiY();
    case PdmDevicePixelRatio:
      return device.devicePixelRatio();
    case PdmDevicePixelRatioScaled:
      return qRound(device.devicePixelRatioF() * devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}
