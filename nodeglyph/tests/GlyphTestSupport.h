// Shared helpers of the station picture tests.
#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include "NodeGlyph.h"

// How long a test waits for what must come (a tool tip, a drag's end): the
// wait ends as soon as it comes, and a busy machine must not fail the test.
constexpr int kPatience = 60000;

// A named child of the station picture ("Picture1", "PicProfibus", "lblTitle", "ImgIcon").
inline QWidget* glyphPart(NodeGlyph& glyph, const char* name) {
  auto* child = glyph.findChild<QWidget*>(QString::fromLatin1(name));
  if (!child) qFatal("station picture has no child %s", name);
  return child;
}

// The widget itself for "surface", else the named child.
inline QWidget* glyphTarget(NodeGlyph& glyph, const QByteArray& name) {
  return name == "surface" ? static_cast<QWidget*>(&glyph) : glyphPart(glyph, name.constData());
}

inline QColor pixelAt(QWidget& widget, QPoint at) {
  return widget.grab().toImage().pixelColor(at);
}

// A pointer move without a button held, delivered the way the window system delivers it.
inline void hover(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// One press and release of a button at a point (any point, the corner (0, 0) included).
inline void clickAt(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  const QPointF local(at);
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, modifiers);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, modifiers);
  QApplication::sendEvent(widget, &release);
}

// Every signal of one station picture, as text lines in the order raised.
class EventLog : public QObject {
 public:
  explicit EventLog(NodeGlyph& glyph) {
    auto mouse = [this](const char* name) {
      return [this, name](int button, int shift, float x, float y) {
        lines << QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(name)).arg(button).arg(shift).arg(x).arg(y);
      };
    };
    connect(&glyph, &NodeGlyph::MouseDown, this, mouse("MouseDown"));
    connect(&glyph, &NodeGlyph::MouseUp, this, mouse("MouseUp"));
    connect(&glyph, &NodeGlyph::MouseMove, this, mouse("MouseMove"));
    connect(&glyph, &NodeGlyph::Click, this, [this] { lines << QStringLiteral("Click"); });
    connect(&glyph, &NodeGlyph::DblClick, this, [this] { lines << QStringLiteral("DblClick"); });
    connect(&glyph, &NodeGlyph::MakeToolTip, this, [this] { lines << QStringLiteral("MakeToolTip"); });
    connect(&glyph, &NodeGlyph::RemoveToolTip, this, [this] { lines << QStringLiteral("RemoveToolTip"); });
    connect(&glyph, &NodeGlyph::KeyDown, this,
            [this](int code, int shift) { lines << QStringLiteral("KeyDown %1 %2").arg(code).arg(shift); });
    connect(&glyph, &NodeGlyph::KeyPress, this,
            [this](int ascii) { lines << QStringLiteral("KeyPress %1").arg(ascii); });
    connect(&glyph, &NodeGlyph::KeyUp, this,
            [this](int code, int shift) { lines << QStringLiteral("KeyUp %1 %2").arg(code).arg(shift); });
    connect(&glyph, &NodeGlyph::OLEStartDrag, this,
            [this](QMimeData*, int*) { lines << QStringLiteral("OLEStartDrag"); });
    connect(&glyph, &NodeGlyph::GotFocus, this,
            [this](Qt::FocusReason reason) { lines << QStringLiteral("GotFocus %1").arg(int(reason)); });
  }

  // The event names only, without their arguments.
  QStringList names() const {
    QStringList result;
    for (const QString& line : lines) result << line.section(QLatin1Char(' '), 0, 0);
    return result;
  }

  QStringList lines;
};

// A small picture file of one colour.
inline QString writePicture(const QString& folder, const QString& name, QColor color) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(color);
  const QString path = folder + QLatin1Char('/') + name;
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}
