// Construction, methods, properties and saved state of the station picture. Input handling is in NodeGlyphInput.cpp.
#include "NodeGlyph.h"

#include <iterator>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

#include "GlyphColor.h"
#include "GlyphParts.h"

using nodeglyph::GlyphBox;
using nodeglyph::GlyphFocusFrame;
using nodeglyph::GlyphImage;
using nodeglyph::GlyphMendMark;
using nodeglyph::GlyphTitle;

namespace {

// Rounds to the nearest pixel in integer arithmetic by adding half a pixel before dividing. At 15
// twips to the pixel, 50 twips become 115 / 30 = 3 pixels. Negative values would not round this
// way, as the division cuts towards zero.
constexpr int px(int twips) {
  return (twips * 2 + NodeGlyph::kTwipsPerPixel) / (2 * NodeGlyph::kTwipsPerPixel);
}

// Position and size are rounded separately, so a right or bottom edge can differ by a pixel from
// the rounded sum in twips.
QRect pxRect(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}

// The children's positions and sizes in twips, each relative to its container's client area.
const QRect kPicture1Rect = pxRect(50, 50, 1235, 1081);
const QRect kInnerRect = pxRect(30, 30, 1096, 958);
const QRect kTitleRect = pxRect(0, 0, 1035, 225);
const QRect kIconRect = pxRect(15, 360, 1035, 525);

// The first is a system colour and follows the palette; the second is a fixed light grey.
constexpr quint32 kWindowBackground = 0x80000005;
constexpr quint32 kSurfaceMonitorColor = 0x00E0E0E0;

// One row of BorderColor's table: the outer frame's fill, and whether both frames have their edge.
struct FrameStyle {
  quint32 color;
  bool bordered;
};

// Saved names and defaults, in saving order.
const QString kEnabled = QStringLiteral("Enabled");
// These strings also go out with propertyChanged, so renaming one affects listeners as well as
// states already saved.
const QString kBackColor = QStringLiteral("BackColor");
const QString kOLEDragMode = QStringLiteral("OLEDragMode");
const QString kMousePointer = QStringLiteral("MousePointer");
const QString kToolTipText = QStringLiteral("ToolTipText");
const QString kHWnd = QStringLiteral("hWnd");
const QString kHDC = QStringLiteral("hDC");
const QString kLinkMode = QStringLiteral("LinkMode");

// fromValue keeps the variant a 16-bit one; the plain QVariant constructor would widen it to int.
// Value and default must pass through the same helper so that they are compared as one type.
QVariant short16(qint16 value) {
  return QVariant::fromValue<qint16>(value);
}
QVariant long32(qint32 value) {
  return QVariant::fromValue<qint32>(value);
}
QVariant colour(quint32 value) {
  return QVariant::fromValue<quint32>(value);
}

}  // namespace

// The children must exist before the properties are set, because the back colour is held by
// m_picProfibus and not by a field of this class.
NodeGlyph::NodeGlyph(QWidget* parent) : QWidget(parent) {
  buildChildren();
  InitProperties();
}

// A bag without a back colour gives kDefaultBackColor here, whereas a picture built without a bag
// starts with kFreshBackColor.
NodeGlyph::NodeGlyph(const NodeGlyphPropertyBag& saved, QWidget* parent) : QWidget(parent) {
  buildChildren();
  ReadProperties(saved);
}

NodeGlyph::~NodeGlyph() = default;

// Builds the nesting: the outer frame in this widget, the inner frame in the outer one, and title,
// icon and both marks in the inner one. Each child is owned by its Qt parent. Siblings created
// later lie on top, so the marks start above title and icon.
void NodeGlyph::buildChildren() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);

  m_picture1 = new GlyphBox(this);
  m_picture1->setObjectName(QStringLiteral("Picture1"));
  m_picProfibus = new GlyphBox(m_picture1);
  m_picProfibus->setObjectName(QStringLiteral("PicProfibus"));
  m_picProfibus->setBackColor(kDefaultBackColor);
  m_picProfibus->setFocusPolicy(Qt::ClickFocus);
  m_title = new GlyphTitle(m_picProfibus);
  m_title->setObjectName(QStringLiteral("lblTitle"));
  m_title->setText(QStringLiteral("Titel"));
  m_icon = new GlyphImage(m_picProfibus);
  m_icon->setObjectName(QStringLiteral("ImgIcon"));
  m_focusFrame = new GlyphFocusFrame(m_picProfibus);
  m_mendMark = new GlyphMendMark(m_picProfibus);

  // The two marks are left out because they let the mouse through. Tracking is set per widget;
  // without it a child would report moves only while a button is held.
  for (QWidget* child : {static_cast<QWidget*>(m_picture1), static_cast<QWidget*>(m_picProfibus),
                         static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_icon)}) {
    child->setMouseTracking(true);
    child->installEventFilter(this);
  }
  placeChildren();
  resize(px(kDefaultWidthTwips), px(kDefaultHeightTwips));
}

void NodeGlyph::InitProperties() {
  m_enabled = false;
  m_mousePointer = 0;
  m_hWnd = 0;
  m_hDC = 0;
  m_linkMode = 0;
  setBackColor(kFreshBackColor);
}

// Works from the outside in, since each container's border shifts the origin of what it holds. It
// must run again whenever a border is switched; sizes of frames, title and icon stay the same,
// only the focus frame grows or shrinks with the client area.
void NodeGlyph::placeChildren() {
  m_picture1->setGeometry(kPicture1Rect);
  m_picProfibus->setGeometry(kInnerRect.translated(m_picture1->clientOrigin()));
  const QPoint inner = m_picProfibus->clientOrigin();
  m_title->setGeometry(kTitleRect.translated(inner));
  m_icon->setGeometry(kIconRect.translated(inner));
  const QRect client(inner, kInnerRect.size() - QSize(2 * inner.x(), 2 * inner.y()));
  m_focusFrame->setGeometry(client);
  // In the corner, inside the focus mark's dotted line.
  const int side = GlyphMendMark::kSize;
  // right() and bottom() name the last pixel inside, so two pixels stay free beyond the mark. With
  // a client area ending at column 70 the mark covers 52 to 68, and the dotted line runs in column
  // 69.
  m_mendMark->setGeometry(client.right() - side - 1, client.bottom() - side - 1, side, side);
}

QSize NodeGlyph::sizeHint() const {
  return QSize(px(kDefaultWidthTwips), px(kDefaultHeightTwips));
}

void NodeGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The colour is resolved at each paint, so a system colour follows the current palette.
  painter.fillRect(rect(), nodeglyph::glyphColor(m_surfaceColor, palette()));
}

// --- Methods ---

void NodeGlyph::Refresh() {}

// Only records the host's wish. Withdrawing it does not hide the mark while the keyboard focus is
// inside the picture.
void NodeGlyph::setFocusMark(bool shown) {
  m_focusMarkAsked = shown;
  showFocusMark();
}

// Asks relative to this widget, so the answer holds even while the picture or its window is not on
// screen.
bool NodeGlyph::FocusMarkShown() const {
  return m_focusFrame->isVisibleTo(const_cast<NodeGlyph*>(this));
}

void NodeGlyph::showFocusMark() {
  const QWidget* focus = QApplication::focusWidget();
  // isAncestorOf is false for the widget itself, hence the separate comparison.
  const bool focused = focus != nullptr && (focus == this || isAncestorOf(focus));
  m_focusFrame->setVisible(m_focusMarkAsked || focused);
  if (m_focusFrame->isVisible()) m_focusFrame->raise();
  // The mark stays in sight over the focus mark's line.
  if (!m_mendMark->isHidden()) m_mendMark->raise();
}

void NodeGlyph::setMendMark(bool shown) {
  // isHidden reflects the mark's own setting. isVisible would be false for as long as the picture
  // is not shown, and a repeated call could not be recognised.
  if (shown == !m_mendMark->isHidden()) return;
  m_mendMark->setVisible(shown);
  if (shown) m_mendMark->raise();
}

bool NodeGlyph::MendMarkShown() const {
  return m_mendMark->isVisibleTo(const_cast<NodeGlyph*>(this));
}

QPixmap NodeGlyph::MendMarkPicture(int side) {
  QPixmap picture(side, side);
  // A new pixmap's pixels are undefined, and the sign covers only part of the square.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  GlyphMendMark::paintSign(painter, picture.rect());
  return picture;
}

// An empty path counts as success and removes the picture. On failure the icon keeps the picture
// it had, and `failure`, which may be null, gets the path and the reader's message.
bool NodeGlyph::loadPicture(const QString& path, QString* failure) {
  QPixmap picture;
  if (!path.isEmpty()) {
    // A bus of many stations shows a handful of picture files: each is
    // decoded once and its pixmap shared, for as long as the file on disk
    // keeps its size and times (a file changed there is read again). The
    // status change time is part of it: a file replaced by one of the same
    // size that keeps the former one's modification time (a copy that keeps
    // times, a revised device package) has a new one all the same.
    const QFileInfo file(path);
    const QString key = QStringLiteral("nodeglyph:%1:%2:%3:%4")
                            .arg(file.absoluteFilePath())
                            .arg(file.size())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.metadataChangeTime().toMSecsSinceEpoch());
    // A hit spares the decoding. When a file changes, its key changes too, and the former entry
    // stays until the cache drops it.
    if (!QPixmapCache::find(key, &picture)) {
      QImageReader reader(path);
      const QImage image = reader.read();
      // Nothing is cached for an unreadable file, so the next call tries it again.
      if (image.isNull()) {
        if (failure) *failure = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return false;
      }
      picture = QPixmap::fromImage(image);
      QPixmapCache::insert(key, picture);
    }
  }
  m_icon->setPicture(picture);
  if (failure) failure->clear();
  return true;
}

// The title changes even if the picture cannot be read. The result is false in either case; the
// outcome of loading is told through `failure`.
bool NodeGlyph::ShowProfibusPicture(const QString& Titel, const QString& PicturePath, QString* failure) {
  m_title->setText(Titel);
  if (loadPicture(PicturePath, failure)) m_picProfibus->update();
  return false;
}

// Returns true only if the text really changed.
bool NodeGlyph::ChangeTitel(const QString& newtitel) {
  if (m_title->text() == newtitel) return false;
  m_title->setText(newtitel);
  return true;
}

void NodeGlyph::ChangePicture(const QString& newPicPath, QString* failure) {
  loadPicture(newPicPath, failure);
}

// Colours the outer frame only, but switches the border of both. An index outside the table
// changes nothing.
void NodeGlyph::BorderColor(qint16 index) {
  // Red is the lowest byte: 0x000000FF is full red, and 0x0000C000 has only green, at 192.
  static constexpr FrameStyle kStyles[] = {
      {0x000000FF, true},   // red
      {0x0000C000, true},   // green
      {0x00C00000, true},   // blue
      {0x00FFFFFF, false},  // white, no frame lines
      {0x00C0C0C0, true},   // grey
  };
  if (index < 0 || index >= qint16(std::size(kStyles))) return;
  const FrameStyle& style = kStyles[index];
  m_picture1->setBackColor(style.color);
  m_picture1->setBordered(style.bordered);
  m_picProfibus->setBordered(style.bordered);
  // Row 3 takes the borders away, which moves each client origin from (2, 2) to (0, 0); without
  // this call the children would stay at their old places.
  placeChildren();
}

// Any index but 0, negative ones included, selects the grey. It shows only around the outer frame,
// which paints over the rest.
void NodeGlyph::BackColorControl(qint16 index) {
  const quint32 color = index != 0 ? kSurfaceMonitorColor : kWindowBackground;
  if (m_surfaceColor == color) return;
  m_surfaceColor = color;
  update();
}

// --- Properties ---

quint32 NodeGlyph::BackColor() const {
  return m_picProfibus->backColor();
}

// The signal goes out even for an unchanged colour; only the repaint is skipped then.
void NodeGlyph::setBackColor(quint32 New_BackColor) {
  m_picProfibus->setBackColor(New_BackColor);
  emit propertyChanged(kBackColor);
}

// The inner frame's mode speaks for all three; after a restore the title's and the icon's may
// differ from it.
qint16 NodeGlyph::OLEDragMode() const {
  return m_dragModeInner;
}

// Other values are dropped without a signal.
void NodeGlyph::setOLEDragMode(qint16 New_OLEDragMode) {
  if (New_OLEDragMode != 0 && New_OLEDragMode != 1) return;
  m_dragModeInner = New_OLEDragMode;
  m_dragModeTitle = New_OLEDragMode;
  m_dragModeIcon = New_OLEDragMode;
  emit propertyChanged(kOLEDragMode);
}

// The title's text stands for all four children, which the setter keeps alike.
QString NodeGlyph::ToolTipText() const {
  return m_title->toolTip();
}

void NodeGlyph::setToolTipText(const QString& New_ToolTipText) {
  for (QWidget* child : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_picProfibus),
                         static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_picture1)}) {
    // Setting an equal text would still send the child a change event, which would pass through
    // this widget's event filter.
    if (child->toolTip() != New_ToolTipText) child->setToolTip(New_ToolTipText);
  }
  emit propertyChanged(kToolTipText);
}

// Stores the value only; QWidget's own enabled state is not touched here.
void NodeGlyph::setEnabledValue(bool New_Enabled) {
  m_enabled = New_Enabled;
  emit propertyChanged(kEnabled);
}

void NodeGlyph::setMousePointer(qint16 New_MousePointer) {
  m_mousePointer = New_MousePointer;
  emit propertyChanged(kMousePointer);
}

void NodeGlyph::sethWnd(qint32 New_hWnd) {
  m_hWnd = New_hWnd;
  emit propertyChanged(kHWnd);
}

void NodeGlyph::sethDC(qint32 New_hDC) {
  m_hDC = New_hDC;
  emit propertyChanged(kHDC);
}

void NodeGlyph::setLinkMode(qint16 New_LinkMode) {
  m_linkMode = New_LinkMode;
  emit propertyChanged(kLinkMode);
}

// --- Saved state ---

void NodeGlyph::WriteProperties(NodeGlyphPropertyBag& bag) const {
  // Each default must match the one in ReadProperties: a value equal to its default leaves no
  // entry, and the reader then supplies its own.
  bag.WriteProperty(kEnabled, QVariant(m_enabled), QVariant(false));
  bag.WriteProperty(kBackColor, colour(m_picProfibus->backColor()), colour(kDefaultBackColor));
  bag.WriteProperty(kBackColor, colour(m_picProfibus->backColor()), colour(kDefaultBackColor));
  bag.WriteProperty(kOLEDragMode, short16(m_dragModeInner), short16(0));
  bag.WriteProperty(kMousePointer, short16(m_mousePointer), short16(0));
  // The four writes share one name, so they end in a single entry; setter and restore give all
  // four children the same text.
  bag.WriteProperty(kToolTipText, m_title->toolTip(), QString());
  bag.WriteProperty(kToolTipText, m_picProfibus->toolTip(), QString());
  bag.WriteProperty(kToolTipText, m_icon->toolTip(), QString());
  bag.WriteProperty(kToolTipText, m_picture1->toolTip(), QString());
  bag.WriteProperty(kHWnd, long32(m_hWnd), long32(0));
  bag.WriteProperty(kHDC, long32(m_hDC), long32(0));
  bag.WriteProperty(kLinkMode, short16(m_linkMode), short16(0));
}

// An empty bag yields the defaults. Title text, picture, frame style and surface colour are not
// part of the saved state and stay as they are.
void NodeGlyph::ReadProperties(const NodeGlyphPropertyBag& bag) {
  // Assigned straight to the children: restoring is not a change the container needs to hear about.
  m_enabled = bag.ReadProperty(kEnabled, false).toBool();
  m_picProfibus->setBackColor(bag.ReadProperty(kBackColor, colour(kDefaultBackColor)).value<quint32>());
  m_picProfibus->setBackColor(bag.ReadProperty(kBackColor, colour(kDefaultBackColor)).value<quint32>());
  // Only the inner frame's drag mode is restored; the title and the picture keep theirs. A mode that is neither
  // manual nor automatic restores as manual.
  m_dragModeInner = bag.ReadProperty(kOLEDragMode, short16(0)).value<qint16>() == 1 ? 1 : 0;
  m_mousePointer = bag.ReadProperty(kMousePointer, short16(0)).value<qint16>();
  m_title->setToolTip(bag.ReadProperty(kToolTipText, QString()).toString());
  m_picProfibus->setToolTip(bag.ReadProperty(kToolTipText, QString()).toString());
  m_icon->setToolTip(bag.ReadProperty(kToolTipText, QString()).toString());
  m_picture1->setToolTip(bag.ReadProperty(kToolTipText, QString()).toString());
  m_hWnd = bag.ReadProperty(kHWnd, long32(0)).value<qint32>();
  m_hDC = bag.ReadProperty(kHDC, long32(0)).value<qint32>();
  m_linkMode = bag.ReadProperty(kLinkMode, short16(0)).value<qint16>();
}
