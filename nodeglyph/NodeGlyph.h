// NodeGlyph: one station picture on a bus view.
//
// A title line, a device picture, a coloured state frame around both and an inner background that the host uses to
// mark the selected station. The widget knows nothing of stations: what it shows arrives through its methods and
// properties, and what the user does on it leaves as signals.
//
// It is built of four children at fixed positions (twips, 15 per pixel), nested as listed:
//   Picture1     the state frame band (colour and border set by BorderColor)
//   PicProfibus  the inner frame inside Picture1 (its background is BackColor)
//   lblTitle     the title, inside PicProfibus
//   ImgIcon      the device picture, stretched to its box, inside PicProfibus
// What no child covers is the control surface (coloured by BackColorControl). Resizing the widget never moves the
// children: a smaller widget cuts the frame off on the right and at the bottom.
//
// Colours are 32-bit values: 0x00BBGGRR for a fixed colour, 0x800000NN for system colour NN, resolved against the
// widget's palette when painted.
//
// Position, size, visibility and the host's tool tip are plain QWidget properties (move, resize, setVisible,
// setToolTip). The host's tool tip reaches the children only when the pointer crosses the control surface; the
// children's own tool tip is ToolTipText.
//
// Signals are emitted synchronously while the input event is handled. A handler may call back into the widget; to get
// rid of the widget from a handler use deleteLater().
#pragma once

#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "NodeGlyphExport.h"
#include "NodeGlyphPropertyBag.h"

class QDrag;
class QKeyEvent;
class QMimeData;
class QMouseEvent;

namespace nodeglyph {
class GlyphBox;
class GlyphFocusFrame;
class GlyphImage;
class GlyphMendMark;
class GlyphTitle;
}  // namespace nodeglyph

class NODEGLYPH_EXPORT NodeGlyph : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTwipsPerPixel = 15;
  // The extent of the bus view's template picture; a new widget starts with it.
  static constexpr int kDefaultWidthTwips = 1275;
  static constexpr int kDefaultHeightTwips = 1125;

  static constexpr quint32 kDefaultBackColor = 0x80000018;  // tool-tip background
  static constexpr quint32 kFreshBackColor = 0x00FFFFFF;    // white: a new widget without saved state

  // A new widget without saved state: caption "Titel", no picture, stored values 0 and false, inner frame white.
  explicit NodeGlyph(QWidget* parent = nullptr);
  // A widget restored from saved state (see ReadProperties).
  explicit NodeGlyph(const NodeGlyphPropertyBag& saved, QWidget* parent = nullptr);
  ~NodeGlyph() override;

  // --- Methods ---

  // Does nothing; the widget repaints itself when something changes.
  void Refresh();

  // Sets the title, then loads the picture file (an empty path clears the picture). Returns false.
  // When the file cannot be loaded (missing, unreadable, not a picture) the title has already been replaced, the
  // previous picture stays, and `failure` receives the reason; on success `failure` is cleared.
  bool ShowProfibusPicture(const QString& Titel, const QString& PicturePath, QString* failure = nullptr);

  // Replaces the title when `newtitel` differs from it (exact comparison, case counts). True when it changed.
  bool ChangeTitel(const QString& newtitel);

  // Loads a new picture (an empty path clears it); the title is untouched. A file that cannot be loaded changes
  // nothing and its reason goes to `failure`; on success `failure` is cleared.
  void ChangePicture(const QString& newPicPath, QString* failure = nullptr);

  // Colours the state frame: 0 red, 1 green, 2 blue, 4 grey, each with the frame lines of Picture1 and PicProfibus;
  // 3 white without frame lines. Any other index changes nothing.
  void BorderColor(qint16 index);

  // Colours the control surface: light grey 0xE0E0E0 for any index but 0, the window background for 0.
  void BackColorControl(qint16 index);

  // The focus mark, a dotted frame over the inner frame, shows while the widget or one of its parts has the keyboard
  // focus, and while the host asks for it: a host that keeps the keyboard focus elsewhere and lets its keys act on
  // this picture (as the bus view's canvas does for the selected station) marks the picture with it.
  void setFocusMark(bool shown);
  bool FocusMarkShown() const;

  // The mend mark, a warning sign over the lower right corner of the picture, shows while the host asks for it: the
  // host marks a station that breaks a rule and is to be mended (its tool tip says why). It stands apart from the
  // selection's background, the state frame's colours and the focus mark, and shows over each of them.
  void setMendMark(bool shown);
  bool MendMarkShown() const;
  // The mend mark's sign on a transparent square of `side` pixels, for the host's lists that mark the same station.
  static QPixmap MendMarkPicture(int side);

  // Starts a drag from PicProfibus, then one from lblTitle, then one from ImgIcon, each after the previous one has
  // ended. Each raises OLEStartDrag first.
  void OLEDrag();

  // --- Properties (every setter reports the property's name through propertyChanged) ---

  // Background of the inner frame PicProfibus.
  quint32 BackColor() const;
  void setBackColor(quint32 New_BackColor);

  // Drag mode of PicProfibus (0 manual, 1 automatic: a left-button drag starts a drag). The setter sets it on
  // PicProfibus, lblTitle and ImgIcon; values other than 0 and 1 are ignored.
  qint16 OLEDragMode() const;
  void setOLEDragMode(qint16 New_OLEDragMode);

  // The children's own tool tip (read from lblTitle; the setter sets lblTitle, PicProfibus, ImgIcon and Picture1).
  QString ToolTipText() const;
  void setToolTipText(const QString& New_ToolTipText);

  // Stored values: kept and saved, with no effect on appearance or behaviour.
  bool Enabled() const { return m_enabled; }
  void setEnabledValue(bool New_Enabled);
  qint16 MousePointer() const { return m_mousePointer; }
  void setMousePointer(qint16 New_MousePointer);
  qint32 hWnd() const { return m_hWnd; }
  void sethWnd(qint32 New_hWnd);
  qint32 hDC() const { return m_hDC; }
  void sethDC(qint32 New_hDC);
  qint16 LinkMode() const { return m_linkMode; }
  void setLinkMode(qint16 New_LinkMode);

  // --- Saved state ---
  // Saves and restores "Enabled", "BackColor", "OLEDragMode", "MousePointer", "ToolTipText", "hWnd", "hDC" and
  // "LinkMode", in this order; a value equal to its default is not stored and a missing one restores its default.
  // The title, the picture, the frame and the surface colour are not saved: the host sets them.
  void WriteProperties(NodeGlyphPropertyBag& bag) const;
  void ReadProperties(const NodeGlyphPropertyBag& bag);

  QSize sizeHint() const override;

 signals:
  // Button: 1 left, 2 right, 4 middle (MouseMove: the buttons held). Shift: 1 Shift, 2 Ctrl, 4 Alt.
  // X, Y: twips, relative to the child (or the control surface) where the action happened.
  // KeyCode: the platform's virtual-key code (Delete 46, C 67, ...).
  void KeyDown(int KeyCode, int Shift);  // declared for hosts that expect it; never emitted
  void KeyPress(int KeyAscii);           // declared for hosts that expect it; never emitted
  void KeyUp(int KeyCode, int Shift);
  // The same keys as Qt's own events, for hosts that decide what a key does from its press: every press on
  // PicProfibus or the control surface (a held key's repeats included) and every release that KeyUp reports.
  void KeyPressed(const QKeyEvent& event);
  void KeyReleased(const QKeyEvent& event);
  void Click();
  void DblClick();
  void MakeToolTip();
  void RemoveToolTip();
  void MouseDown(int Button, int Shift, float X, float Y);
  void MouseMove(int Button, int Shift, float X, float Y);
  void MouseUp(int Button, int Shift, float X, float Y);
  // Data starts empty and AllowedEffects at 3 (copy 1 | move 2); what the handler leaves in them is what the drag
  // offers. AllowedEffects 0 cancels the drag.
  void OLEStartDrag(QMimeData* Data, int* AllowedEffects);
  // The focus entered the widget from outside it, for Qt's `reason`: a host tells the user's own moves (a click, Tab,
  // Backtab) from the focus a closing window, popup or hidden widget hands on.
  void GotFocus(Qt::FocusReason reason);
  // A property was set through its setter.
  void propertyChanged(const QString& name);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  // Runs a drag that OLEStartDrag allowed. Takes the drag object; the default executes it with QDrag::exec.
  virtual Qt::DropAction runDrag(QDrag* drag, Qt::DropActions allowed);

 private:
  enum class Part { Surface, Picture1, PicProfibus, Title, Icon };

  void buildChildren();
  void InitProperties();
  void placeChildren();
  bool loadPicture(const QString& path, QString* failure);
  bool route(Part part, QWidget* widget, QEvent* event);
  bool mousePressed(Part part, QMouseEvent* event);
  bool mouseDoubleClicked(Part part, QMouseEvent* event);
  bool mouseReleased(Part part, QWidget* widget, QMouseEvent* event);
  bool mouseMoved(Part part, QMouseEvent* event);
  void focusLeft(QEvent* event);
  void showFocusMark();
  void startDrag(Part part);
  QWidget* widgetOf(Part part) const;
  int dragModeOf(Part part) const;

  nodeglyph::GlyphBox* m_picture1 = nullptr;
  nodeglyph::GlyphBox* m_picProfibus = nullptr;
  nodeglyph::GlyphTitle* m_title = nullptr;
  nodeglyph::GlyphImage* m_icon = nullptr;
  nodeglyph::GlyphFocusFrame* m_focusFrame = nullptr;
  nodeglyph::GlyphMendMark* m_mendMark = nullptr;

  quint32 m_surfaceColor = 0x80000005;
  // Drag modes of PicProfibus, lblTitle and ImgIcon: a restored state sets only the first.
  qint16 m_dragModeInner = 0;
  qint16 m_dragModeTitle = 0;
  qint16 m_dragModeIcon = 0;

  bool m_enabled = false;
  qint16 m_mousePointer = 0;
  qint32 m_hWnd = 0;
  qint32 m_hDC = 0;
  qint16 m_linkMode = 0;

  // Input state between events.
  bool m_clickSuppressed = false;  // the release after a double click raises no Click
  bool m_focusInside = false;
  bool m_focusMarkAsked = false;
  bool m_dragArmed = false;
  Part m_dragPart = Part::Surface;
  QPointF m_dragOrigin;
};
