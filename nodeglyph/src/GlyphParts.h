// The children a station picture is built of. Each one only paints; the station picture handles their input.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace nodeglyph {

// A picture box: a filled rectangle with an optional fixed border, drawn as the classic sunken 2-pixel edge. Its
// client area starts inside the border, so children placed relative to it move when the border goes.
class GlyphBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(uint backColor READ backColor)
  Q_PROPERTY(bool bordered READ bordered)

 public:
  static constexpr int kBorderWidth = 2;

  explicit GlyphBox(QWidget* parent);

  uint backColor() const { return m_backColor; }
  void setBackColor(uint oleColor);
  bool bordered() const { return m_bordered; }
  void setBordered(bool bordered);
  QPoint clientOrigin() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint m_backColor = 0x8000000F;  // button face, the framework's picture-box default
  bool m_bordered = true;
};

// The title line: one opaque band with the caption as plain text (never rich text, no mnemonics) on one line. A caption
// a little too wide for the band in the title font is drawn in a smaller one, down to a floor that stays readable; one
// still too wide ends in "…".
class GlyphTitle : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text)
  Q_PROPERTY(QString shownText READ shownText)
  Q_PROPERTY(uint backColor READ backColor)

 public:
  explicit GlyphTitle(QWidget* parent);

  // The title font and the smallest size a caption is drawn in, in pixels.
  static constexpr int kTitlePixelSize = 11;
  static constexpr int kSmallestPixelSize = 9;

  QString text() const { return m_text; }
  void setText(const QString& text);
  uint backColor() const { return m_backColor; }

  // The font the caption is drawn in and the caption as the band shows it.
  QFont shownFont() const;
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect band() const;

  QString m_text;
  uint m_backColor = 0x80000018;  // tool-tip background
  uint m_foreColor = 0x80000012;  // button text
};

// The focus mark: a dotted frame drawn over the inner frame's client area, title and picture included. It takes no
// input: the mouse reaches the parts beneath it.
class GlyphFocusFrame : public QWidget {
  Q_OBJECT

 public:
  explicit GlyphFocusFrame(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The mend mark: a warning sign (a black "!" on an amber triangle with a dark edge) for a station that breaks a rule
// and is to be mended. It keeps clear of the colours the picture uses for other things (the selection's background,
// the state frame's red, green, blue and grey, the dotted focus mark), so that it reads the same on each of them. It
// takes no input: the mouse reaches the parts beneath it.
class GlyphMendMark : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 17;

  explicit GlyphMendMark(QWidget* parent);

  // The sign drawn on a transparent square of `size` pixels (tests and hosts read it the same way).
  static void paintSign(QPainter& painter, const QRect& square);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The device picture, stretched to the element's size; transparent where there is none.
class GlyphImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QPixmap picture READ picture)

 public:
  explicit GlyphImage(QWidget* parent);

  QPixmap picture() const { return m_picture; }
  void setPicture(const QPixmap& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_picture;
};

}  // namespace nodeglyph
