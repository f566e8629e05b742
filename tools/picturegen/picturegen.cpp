// Draws every picture the program ships: toolbar buttons, catalog tree
// symbols, station pictures of masters and slave families, window icons and
// the splash picture. Usage: picturegen <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Set once in main before the first picture is drawn; Save puts it in front of each file name.
QString g_out;

// Colours can be built before main, as QColor needs no application object. Fonts do need one and
// are made inside the drawing functions.
const QColor kInk(0x26, 0x32, 0x38);
const QColor kBlue(0x1f, 0x6f, 0xb5);
const QColor kTeal(0x00, 0x89, 0x7b);
const QColor kAmber(0xf2, 0xa9, 0x00);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kPaper(0xfa, 0xfa, 0xfa);

// Runs the drawing at once on a fresh image of w by h pixels, so callers may capture locals by
// reference. Coordinates are pixels from the top left corner. A picture that cannot be written is
// reported on stderr and the run goes on with the next.
void Save(const QString& name, int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  draw(p);
  // The painter has to let go of the image before it is saved.
  p.end();
  const QString path = g_out + QLatin1Char('/') + name;
  if (!image.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Round caps and joins keep the ends and corners of thin lines soft at these small sizes.
QPen Pen(const QColor& c, double w = 1.2) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// --- toolbar (24 x 24) -------------------------------------------------------

void Sheet(QPainter& p) {
  // The outline cuts the top right corner from (15, 2.5) to (19.5, 7), and the two lines at the
  // end add the folded flap. Ink pen and white brush stay set afterwards, so callers choose their
  // own before drawing on.
  QPainterPath path;
  path.moveTo(5, 2.5);
  path.lineTo(15, 2.5);
  path.lineTo(19.5, 7);
  path.lineTo(19.5, 21.5);
  path.lineTo(5, 21.5);
  path.closeSubpath();
  p.setPen(Pen(kInk));
  p.setBrush(Qt::white);
  p.drawPath(path);
  p.drawLine(QPointF(15, 2.5), QPointF(15, 7));
  p.drawLine(QPointF(15, 7), QPointF(19.5, 7));
}

// Painted from back to front: the paper going in, the body, then the printed sheet, which starts
// at y = 14 and so covers the lower 3 pixels of the body.
void Printer(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7, 3, 10, 6));
  p.setBrush(QColor(0x90, 0xa4, 0xae));
  p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7, 14, 10, 7));
  p.setPen(Pen(kInk, 0.8));
  p.drawLine(QPointF(9, 17), QPointF(15, 17));
  p.drawLine(QPointF(9, 19), QPointF(14, 19));
}

void Toolbar() {
  Save("TBBNew.png", 24, 24, [](QPainter& p) {
    Sheet(p);
    // A plus sign centred on (12, 14), 6 pixels long each way.
    p.setPen(Pen(kAmber, 2));
    p.drawLine(QPointF(9, 14), QPointF(15, 14));
    p.drawLine(QPointF(12, 11), QPointF(12, 17));
  });
  Save("TBBOpen.png", 24, 24, [](QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    QPainterPath back;
    back.moveTo(2.5, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(19.5, 8);
    back.lineTo(19.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xff, 0xe0, 0x82));
    // Drawn after the back so that it covers it. Its top edge is shifted to the right, up to x =
    // 22, which makes the folder look open.
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(6, 11);
    front.lineTo(22, 11);
    front.lineTo(19.5, 19.5);
    front.closeSubpath();
    p.drawPath(front);
  });
  Save("TBBSave.png", 24, 24, [](QPainter& p) {
    p.setPen(Pen(kInk));
    // Later shapes lie on earlier ones here: the white field and the grey one cover the blue case,
    // and the ink slot comes last because it sits inside the white field.
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 3, 11, 7));
    p.setBrush(QColor(0xcf, 0xd8, 0xdc));
    p.drawRect(QRectF(7, 13.5, 10, 7.5));
    p.setBrush(kInk);
    p.drawRect(QRectF(13.5, 4.5, 2, 4));
  });
  Save("TBBPrint.png", 24, 24, [](QPainter& p) { Printer(p); });
  Save("TBBPrintPreview.png", 24, 24, [](QPainter& p) {
    Sheet(p);
    p.setPen(Pen(kInk, 1.8));
    p.setBrush(QColor(0xbb, 0xde, 0xfb));
    p.drawEllipse(QPointF(11, 13), 4.2, 4.2);
    // The handle starts 3 pixels right of and below the centre of the lens, about 4.24 away, which
    // is just at its rim of radius 4.2.
    p.drawLine(QPointF(14, 16), QPointF(18.5, 20.5));
  });
  Save("TBBDownload.png", 24, 24, [](QPainter& p) {
    // Down into the master module.
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRoundedRect(QRectF(3, 15, 18, 6), 1.5, 1.5);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(17.5, 18), 1.3, 1.3);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // A shaft 5 pixels wide and a head 12 wide, both centred on x = 12. The tip ends at y = 14,
    // one pixel above the module.
    QPainterPath arrow;
    arrow.moveTo(9.5, 2);
    arrow.lineTo(14.5, 2);
    arrow.lineTo(14.5, 8);
    arrow.lineTo(18, 8);
    arrow.lineTo(12, 14);
    arrow.lineTo(6, 8);
    arrow.lineTo(9.5, 8);
    arrow.closeSubpath();
    p.drawPath(arrow);
  });
  // Both monitor buttons share these shapes and differ in colour alone, so the picture does not
  // jump when one replaces the other.
  auto monitor = [](QPainter& p, bool active) {
    p.setPen(Pen(kInk));
    p.setBrush(active ? QColor(0x1b, 0x5e, 0x20) : QColor(0x37, 0x47, 0x4f));
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 13), 1.5, 1.5);
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRect(QRectF(8, 16.5, 8, 2.5));
    p.drawRect(QRectF(5, 19, 14, 2));
    p.setPen(Pen(active ? QColor(0x69, 0xf0, 0xae) : QColor(0x78, 0x90, 0x9c), 1.5));
    // Without this the open wave would be filled like a closed shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath wave;
    wave.moveTo(4.5, 11);
    wave.lineTo(8, 11);
    wave.lineTo(10, 6.5);
    wave.lineTo(13, 14);
    wave.lineTo(15, 9);
    wave.lineTo(19.5, 9);
    p.drawPath(wave);
  };
  Save("TBBMonitorModify.png", 24, 24, [&](QPainter& p) { monitor(p, true); });
  Save("TBBNotMonitorModify.png", 24, 24, [&](QPainter& p) { monitor(p, false); });
}

// --- device families ---------------------------------------------------------

struct Family {
  // Becomes part of three file names, so changing a word renames the pictures made for that
  // family.
  const char* word;  // the family word of the settings keys
  // Should stay at three characters or fewer: the font sizes are stepped for one, two, and more
  // than two characters.
  const char* badge;
  QColor color;
};

// Tree makes three pictures from each entry, so a new family needs nothing but a line here.
const Family kFamilies[] = {
    {"General", "DP", QColor(0x54, 0x6e, 0x7a)},
    {"Drives", "M", QColor(0x1e, 0x88, 0xe5)},
    {"SwitchingDevices", "SW", QColor(0x8e, 0x24, 0xaa)},
    {"IO", "I/O", QColor(0x2e, 0x7d, 0x32)},
    {"Valves", "V", QColor(0x00, 0x83, 0x8f)},
    {"Controllers", "C", QColor(0xef, 0x6c, 0x00)},
    {"HMI", "HMI", QColor(0x5d, 0x40, 0x37)},
    {"Encoder", "E", QColor(0x39, 0x49, 0xab)},
    {"NCRC", "NC", QColor(0x6d, 0x4c, 0x41)},
    {"Gateway", "GW", QColor(0x00, 0x79, 0x6b)},
    {"PLCs", "PLC", QColor(0xc6, 0x28, 0x28)},
    {"IdentSystems", "ID", QColor(0xad, 0x14, 0x57)},
    {"PA", "PA", QColor(0x55, 0x8b, 0x2f)},
};

// Draws a rounded box with centred white text. The rim is a darker shade of the fill and the
// corner radius is 22% of the height, so one function serves the 11-pixel tree symbol and the
// 24-pixel station emblem. Font, pen and brush stay changed for the caller.
void Badge(QPainter& p, const QRectF& r, const QColor& color, const QString& text, double fontPx) {
  p.setPen(Pen(color.darker(140), 1));
  p.setBrush(color);
  p.drawRoundedRect(r, r.height() * 0.22, r.height() * 0.22);
  // Where this font is not installed, Qt takes another one, and the lettering of the pictures
  // changes with it.
  QFont font(QStringLiteral("DejaVu Sans"));
  // A size in pixels does not depend on the screen resolution, as one in points would. Fractions
  // are cut off by the cast.
  font.setPixelSize(static_cast<int>(fontPx));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, text);
}

// Catalog tree symbol (16 x 16): a small device with the family colour; the
// selected form has a highlight ring.
void TreeSymbol(const QString& name, const QColor& color, const QString& text, bool selected) {
  Save(name, 16, 16, [&](QPainter& p) {
    // The highlight fills the whole tile and has to come first. The badge then covers the middle,
    // which leaves 1.5 pixels at the sides and 2.5 above and below as the ring.
    if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xff, 0xc1, 0x07, 150));
      p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    }
    // Longer text gets a smaller font to fit 13 pixels: "HMI" takes 5, "PB" takes 6 and "M" takes
    // 8.
    Badge(p, QRectF(1.5, 2.5, 13, 11), color, text, text.size() > 2 ? 5 : (text.size() > 1 ? 6 : 8));
  });
}

// Station picture of a slave (64 x 64): a device housing with a bus connector,
// status lamp and the family emblem.
void Station(const QString& name, const QColor& color, const QString& text) {
  Save(name, 64, 64, [&](QPainter& p) {
    // The gradient runs from 6 to 58, the top and bottom of the housing (6 + 52), so it has to be
    // moved along with it.
    QLinearGradient body(0, 6, 0, 58);
    body.setColorAt(0, QColor(0xf5, 0xf7, 0xf8));
    body.setColorAt(1, QColor(0xcf, 0xd8, 0xdc));
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8, 6, 48, 52), 4, 4);
    // bus connector at the top
    p.setBrush(QColor(0x7b, 0x1f, 0xa2));
    // Reaches from y = 2 to 9 and so overlaps the top of the housing at 6; drawn after it, it
    // looks plugged in.
    p.drawRoundedRect(QRectF(24, 2, 16, 7), 1.5, 1.5);
    Badge(p, QRectF(14, 16, 36, 24), color, text, text.size() > 2 ? 11 : 14);
    // status lamps
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(18, 49), 2.5, 2.5);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(26, 49), 2.5, 2.5);
    p.setPen(Pen(QColor(0x78, 0x90, 0x9c), 1.2));
    // Four slots, at x = 34, 38, 42 and 46, centred on the height of the lamps at y = 49.
    for (int x = 34; x <= 48; x += 4) p.drawLine(QPointF(x, 46), QPointF(x, 52));
  });
}

// Draws one module 40 pixels wide, or two of 26 side by side for hot standby. Everything inside a
// module is placed relative to its left edge, so both forms share the same drawing code.
void Master(const QString& name, bool hotStandby) {
  Save(name, 64, 64, [&](QPainter& p) {
    auto module = [&](double x, const QColor& front) {
      QLinearGradient body(0, 4, 0, 60);
      body.setColorAt(0, QColor(0x45, 0x5a, 0x64));
      body.setColorAt(1, QColor(0x26, 0x32, 0x38));
      p.setPen(Pen(QColor(0x10, 0x16, 0x1a), 1.5));
      p.setBrush(body);
      p.drawRoundedRect(QRectF(x, 4, hotStandby ? 26 : 40, 56), 3, 3);
      p.setBrush(front);
      p.setPen(Qt::NoPen);
      // Leaves 4 pixels free on both sides: 32 wide in the single module, 18 in the narrow one.
      p.drawRect(QRectF(x + 4, 10, (hotStandby ? 26 : 40) - 8, 6));
      p.setBrush(kGreen.lighter(130));
      p.drawEllipse(QPointF(x + 8, 24), 2.5, 2.5);
      p.setBrush(kAmber);
      p.drawEllipse(QPointF(x + 8, 32), 2.5, 2.5);
      p.setBrush(QColor(0x7b, 0x1f, 0xa2));
      p.drawRoundedRect(QRectF(x + 4, 44, (hotStandby ? 26 : 40) - 8, 9), 1.5, 1.5);
    };
    if (hotStandby) {
      module(5, kRed);
      module(33, kRed);
      p.setPen(Pen(kAmber, 2.2));
      // Bridges the gap between the two modules: the left one ends at 5 + 26 = 31 and the right
      // one starts at 33.
      p.drawLine(QPointF(31, 26), QPointF(33, 26));
    } else {
      // 12 pixels are left on either side: 12 + 40 + 12 = 64.
      module(12, kBlue);
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(9);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::white);
      // Aligned to the right because the lamps take up the left side as far as x = 22.5.
      p.drawText(QRectF(18, 20, 32, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("DP-M"));
    }
  });
}

void Tree() {
  TreeSymbol("TVProfibus.png", QColor(0x7b, 0x1f, 0xa2), "PB", false);
  TreeSymbol("TVProfibusSel.png", QColor(0x7b, 0x1f, 0xa2), "PB", true);
  // Without text the badge is a plain box in the module's colour.
  TreeSymbol("TVModule.png", QColor(0x78, 0x90, 0x9c), "", false);
  TreeSymbol("TVModuleSel.png", QColor(0x78, 0x90, 0x9c), "", true);
  TreeSymbol("TVFerrixMaster.png", kBlue.darker(120), "M", false);
  TreeSymbol("TVFerrixMasterSel.png", kBlue.darker(120), "M", true);
  // A selected folder is shown open instead of with the highlight ring of the other symbols. The
  // front is drawn over the same closed shape, so both forms line up.
  auto folder = [](QPainter& p, bool open) {
    p.setPen(Pen(QColor(0xb2, 0x80, 0x00), 1));
    p.setBrush(QColor(0xff, 0xca, 0x28));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    if (open) {
      p.setBrush(QColor(0xff, 0xe0, 0x82));
      QPainterPath front;
      front.moveTo(1.5, 13.5);
      front.lineTo(4, 7.5);
      front.lineTo(16, 7.5);
      front.lineTo(14.5, 13.5);
      front.closeSubpath();
      p.drawPath(front);
    }
  };
  Save("TVFolder.png", 16, 16, [&](QPainter& p) { folder(p, false); });
  Save("TVFolderSel.png", 16, 16, [&](QPainter& p) { folder(p, true); });
  // The family "IO" gives TVIO.png, TVIOSel.png and BVIO.png; the 13 families give 39 files.
  for (const Family& f : kFamilies) {
    const QString word = QString::fromLatin1(f.word);
    TreeSymbol("TV" + word + ".png", f.color, QString::fromLatin1(f.badge), false);
    TreeSymbol("TV" + word + "Sel.png", f.color, QString::fromLatin1(f.badge), true);
    Station("BV" + word + ".png", f.color, QString::fromLatin1(f.badge));
  }
  // Has the colour and badge of the family "General", so it looks the same as BVGeneral.png.
  Station("Slave.png", QColor(0x54, 0x6e, 0x7a), "DP");
  Master("Master.png", false);
  Master("HotMaster.png", true);
}

// --- icons and splash --------------------------------------------------------

void Logo(QPainter& p, double s) {
  // A bus line with three stations, on a blue tile.
  p.setPen(Qt::NoPen);
  // Sizes and positions are fractions of s, so one drawing serves the 32, 64 and 72 pixel forms.
  // It starts at the origin, and a caller that wants it elsewhere moves the painter first.
  QLinearGradient tile(0, 0, 0, s);
  tile.setColorAt(0, kBlue.lighter(115));
  tile.setColorAt(1, kBlue.darker(125));
  p.setBrush(tile);
  // Half a pixel of inset on every side keeps the smoothed edge of the tile inside the picture.
  p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.2, s * 0.2);
  p.setPen(Pen(Qt::white, s * 0.07));
  p.drawLine(QPointF(s * 0.15, s * 0.62), QPointF(s * 0.85, s * 0.62));
  p.setBrush(Qt::white);
  // Each x is the middle of a station. With s = 64 the first box runs from 10.24 to 21.76, and its
  // stem goes from y = 26.88 down to the bus line at 39.68.
  for (double x : {0.25, 0.5, 0.75}) {
    p.drawLine(QPointF(s * x, s * 0.62), QPointF(s * x, s * 0.42));
    p.drawRoundedRect(QRectF(s * (x - 0.09), s * 0.22, s * 0.18, s * 0.2), s * 0.03, s * 0.03);
  }
  p.setBrush(kAmber);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(s * 0.5, s * 0.78), s * 0.07, s * 0.07);
}

void Icons() {
  Save("Logo.png", 32, 32, [](QPainter& p) { Logo(p, 32); });
  Save("BigIcon.png", 64, 64, [](QPainter& p) { Logo(p, 64); });
  Save("BusView.png", 32, 32, [](QPainter& p) {
    p.setPen(Pen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 2, 2);
    p.setBrush(kBlue);
    p.drawRect(QRectF(2, 4, 28, 5));
    p.setPen(Pen(QColor(0x7b, 0x1f, 0xa2), 2));
    p.drawLine(QPointF(6, 22), QPointF(26, 22));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.setPen(Pen(kInk, 1));
    // Boxes of 6 pixels around 8, 16 and 24 leave gaps of 2 between them. The bus line is drawn
    // before them, so the stems end on top of it.
    for (int x : {8, 16, 24}) {
      p.drawLine(QPointF(x, 22), QPointF(x, 18));
      p.drawRect(QRectF(x - 3, 12, 6, 6));
    }
  });
  Save("Splash.png", 505, 277, [](QPainter& p) {
    // The picture size appears in the Save call, the gradient and the fill; the three have to
    // change together.
    QLinearGradient bg(0, 0, 505, 277);
    bg.setColorAt(0, QColor(0x0d, 0x2b, 0x45));
    bg.setColorAt(1, QColor(0x1f, 0x5f, 0x8b));
    p.fillRect(QRect(0, 0, 505, 277), bg);
    // The bus: a line with stations along the lower part.
    p.setPen(Pen(QColor(0xb3, 0x9d, 0xdb), 3));
    p.drawLine(QPointF(40, 210), QPointF(465, 210));
    for (int i = 0; i < 6; ++i) {
      // The stations stand at 70, 143, 216, 289, 362 and 435. The last box ends at 451, still
      // above the bus line, which runs to 465.
      const double x = 70 + i * 73;
      p.setPen(Pen(QColor(0xb3, 0x9d, 0xdb), 2));
      p.drawLine(QPointF(x, 210), QPointF(x, 190));
      p.setPen(Pen(QColor(0xe3, 0xf2, 0xfd), 1.5));
      // The first station stands out from the other five by its blue box and amber lamp.
      p.setBrush(i == 0 ? QColor(0x1e, 0x88, 0xe5) : QColor(0x26, 0x32, 0x38));
      p.drawRoundedRect(QRectF(x - 16, 160, 32, 30), 4, 4);
      p.setPen(Qt::NoPen);
      p.setBrush(i == 0 ? kAmber : kGreen.lighter(140));
      p.drawEllipse(QPointF(x - 8, 183), 2.5, 2.5);
    }
    // Logo draws at the origin, so the painter is moved for it. The restore undoes the move, which
    // would otherwise shift both texts as well. The tile covers 40 to 112, and the title starts to
    // its right at 130.
    p.save();
    p.translate(40, 40);
    Logo(p, 72);
    p.restore();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(130, 38, 350, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trellan"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(0xbb, 0xde, 0xfb));
    p.drawText(QRectF(132, 86, 350, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PROFIBUS DP"));
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  // Has to be set before the application object is made, which picks its platform then. With it
  // the program runs on a machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after the application is made, because Qt takes its own options out of argc and argv
  // first.
  if (argc < 2) {
    std::fprintf(stderr, "usage: picturegen <output folder>\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  // Creates missing parent folders too, and an existing folder is fine. If it cannot be created,
  // Save reports the pictures it fails to write.
  QDir().mkpath(g_out);
  Toolbar();
  Tree();
  Icons();
  return 0;
}
