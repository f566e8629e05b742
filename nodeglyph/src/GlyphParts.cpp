#include "GlyphParts.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

#include "GlyphColor.h"

namespace nodeglyph {

GlyphBox::GlyphBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphBox::setBackColor(uint oleColor) {
  if (m_backColor == oleColor) return;
  m_backColor = oleColor;
  update();
}

void GlyphBox::setBordered(bool bordered) {
  if (m_bordered == bordered) return;
  m_bordered = bordered;
  update();
}

QPoint GlyphBox::clientOrigin() const {
  return m_bordered ? QPoint(kBorderWidth, kBorderWidth) : QPoint(0, 0);
}

void GlyphBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), glyphColor(m_backColor, palette()));
  if (m_bordered) qDrawWinPanel(&painter, rect(), palette(), true, nullptr);
}

namespace {

// No band shows more characters than this, whatever caption a host sets: measuring
// and eliding a caption costs time by its length.
constexpr int kLongestMeasured = 256;

}  // namespace

GlyphTitle::GlyphTitle(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The design's title font is a small 8-point face; keep it within the 15-pixel band.
  QFont titleFont = font();
  titleFont.setPixelSize(kTitlePixelSize);
  setFont(titleFont);
}

QRect GlyphTitle::band() const {
  return rect().adjusted(1, 0, 0, 0);
}

QFont GlyphTitle::shownFont() const {
  // The captions are cut to as many characters as the design's narrow face
  // fits: "(12) " and six letters. A wider face draws them a pixel or two
  // smaller rather than cutting them again.
  const QString caption = m_text.left(kLongestMeasured);
  QFont shown = font();
  for (int size = kTitlePixelSize; size >= kSmallestPixelSize; --size) {
    shown.setPixelSize(size);
    // Asked as the drawing asks: an advance equal to the band may still be cut.
    if (QFontMetrics(shown).elidedText(caption, Qt::ElideRight, band().width(), Qt::TextSingleLine) == caption)
      return shown;
  }
  return shown;
}

QString GlyphTitle::shownText() const {
  return QFontMetrics(shownFont())
      .elidedText(m_text.left(kLongestMeasured), Qt::ElideRight, band().width(), Qt::TextSingleLine);
}

void GlyphTitle::setText(const QString& text) {
  if (m_text == text) return;
  m_text = text;
  update();
}

void GlyphTitle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), glyphColor(m_backColor, palette()));
  painter.setPen(glyphColor(m_foreColor, palette()));
  // The band holds one line. A caption too wide for it ends in "…" where it is cut:
  // wrapping would put the rest of a name (all of it, when its second word is a
  // little too wide) on a line that nobody sees. The whole title is in the tool tip.
  painter.setFont(shownFont());
  painter.drawText(band(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText());
}

GlyphFocusFrame::GlyphFocusFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FocusMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void GlyphFocusFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Dotted in the text colour, as the platform marks a focused item, so that
  // it shows on the selected colour and on the normal one alike.
  QPen pen(glyphColor(0x80000012, palette()));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

GlyphMendMark::GlyphMendMark(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MendMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  resize(kSize, kSize);
  hide();
}

void GlyphMendMark::paintSign(QPainter& painter, const QRect& square) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPolygonF triangle{{r.center().x(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
  painter.setPen(QPen(QColor(0x40, 0x28, 0x00), 1.2));
  painter.setBrush(QColor(0xFF, 0xB4, 0x00));
  painter.drawPolygon(triangle);
  // The "!": a bar and a dot, black, in the triangle's lower two thirds.
  const double x = r.center().x();
  const double h = r.height();
  painter.setPen(QPen(Qt::black, std::max(1.6, h / 8.0), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(x, r.top() + h * 0.36), QPointF(x, r.top() + h * 0.66));
  painter.drawPoint(QPointF(x, r.top() + h * 0.83));
  painter.restore();
}

void GlyphMendMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintSign(painter, rect());
}

GlyphImage::GlyphImage(QWidget* parent) : QWidget(parent) {}

void GlyphImage::setPicture(const QPixmap& picture) {
  m_picture = picture;
  update();
}

void GlyphImage::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), m_picture);
}

}  // namespace nodeglyph
