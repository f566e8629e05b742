// What a station picture shows: children at their twip geometry, title, picture, frame, colours and properties.
#include <QSignalSpy>
#include <QTemporaryDir>

#include "GlyphTestSupport.h"

namespace {

// Points of the widget (pixels) at its default size, frame lines on.
const QPoint kSurface(1, 1);
// The points follow from the default geometry with the child offsets added up. PicProfibus spans x
// from 3 + 4 = 7 to 79 and Picture1 ends at 84, its last two columns being the frame line, so x =
// 81 lies on the band between them. pixelAt looks these numbers up directly in the grabbed image,
// which fits a device pixel ratio of 1.
const QPoint kFrameBand(81, 40);   // between the frame line and the inner frame, right side
const QPoint kFrameLine(3, 40);    // the left frame line of Picture1 (frame colour once the lines are gone)
// The title band ends at y = 3 + 4 + 2 + 15 - 1 = 23 and the picture starts at 3 + 4 + 26 = 33, so
// y = 27 touches neither.
const QPoint kInnerFrame(40, 27);  // inner frame between title and picture
const QPoint kTitleBand(75, 20);   // right end of the title band, past the text
const QPoint kIconCentre(44, 50);

// Red sits in the lowest byte: 0x00C000 gives (0, 0xC0, 0) and 0xC00000 gives a blue of 0xC0. The
// top byte is dropped, so palette values such as 0x80000001 cannot be converted here.
QColor rgb(quint32 bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data only fills the
// table for its namesake, which then runs once per row. Slots that need a glyph build their own on
// the stack, so no look carries over to the next slot. The tests open no window: pixelAt grabs the
// widget, which renders it off screen. Children are found by object name and read through Qt
// properties, so renaming either one fails at run time, not at compile time.
class AppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  void freshInstanceHasDesignLayoutAndValues();
  void borderColorSetsFrameColourAndLines_data();
  void borderColorSetsFrameColourAndLines();
  void borderColorWithoutFrameLinesThenWithThem();
  void borderColorOutOfRangeChangesNothing();
  void changeTitelComparesExactly();
  void titleIsPlainText();
  void titleTooWideIsCutNotWrappedAway();
  void stationTitlesShowWhole_data();
  void stationTitlesShowWhole();
  void titleOfMegabytesShowsItsBeginning();
  void showProfibusPictureWithEmptyPath();
  void showProfibusPictureLoadsPicture();
  void showProfibusPictureFailureKeepsPictureReplacesTitle_data();
  void showProfibusPictureFailureKeepsPictureReplacesTitle();
  void changePictureKeepsTitleAndFailsCleanly();
  void stationsShareAPictureFileUntilItChanges();
  void aPictureReplacedUnderItsOldTimeIsReadAnew();
  void backColorColoursInnerFrameNotTitle();
  void backColorControlColoursSurface();
  void settersStoreValuesAndReportChanges();
  void toolTipTextGoesToEveryChild();
  void mendMarkShowsOverEveryLook();
  void mendMarkPictureIsTheSameSign();
};

void AppearanceTest::freshInstanceHasDesignLayoutAndValues() {
  NodeGlyph glyph;
  // 15 twips per pixel; children inside the 2-pixel frame lines of their containers.
  QCOMPARE(glyph.size(), QSize(85, 75));
  QCOMPARE(glyphPart(glyph, "Picture1")->geometry(), QRect(3, 3, 82, 72));
  QCOMPARE(glyphPart(glyph, "PicProfibus")->geometry(), QRect(4, 4, 73, 64));
  QCOMPARE(glyphPart(glyph, "lblTitle")->geometry(), QRect(2, 2, 69, 15));
  // Geometry is relative to the parent, here PicProfibus inside Picture1, so the picture's top
  // left corner is (3 + 4 + 3, 3 + 4 + 26) = (10, 33) in the widget.
  QCOMPARE(glyphPart(glyph, "ImgIcon")->geometry(), QRect(3, 26, 69, 35));

  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), QStringLiteral("Titel"));
  QVERIFY(glyphPart(glyph, "ImgIcon")->property("picture").value<QPixmap>().isNull());
  QCOMPARE(glyph.BackColor(), 0x00FFFFFFu);
  QCOMPARE(pixelAt(glyph, kInnerFrame), QColor(Qt::white));
  QCOMPARE(pixelAt(glyph, kTitleBand), glyph.palette().color(QPalette::ToolTipBase));
  QCOMPARE(pixelAt(glyph, kSurface), glyph.palette().color(QPalette::Base));
  // Before the host's first BorderColor the band has the picture-box default, the button face.
  QCOMPARE(pixelAt(glyph, kFrameBand), glyph.palette().color(QPalette::Button));

  QCOMPARE(glyph.Enabled(), false);
  QCOMPARE(glyph.MousePointer(), qint16(0));
  QCOMPARE(glyph.hWnd(), 0);
  QCOMPARE(glyph.hDC(), 0);
  QCOMPARE(glyph.LinkMode(), qint16(0));
  QCOMPARE(glyph.OLEDragMode(), qint16(0));
  QCOMPARE(glyph.ToolTipText(), QString());
}

void AppearanceTest::borderColorSetsFrameColourAndLines_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<quint32>("color");
  QTest::addColumn<bool>("lines");
  // The u suffix makes the literal a quint32, as the column declares; Qt Test stops the run when a
  // cell's type differs from its column's.
  QTest::newRow("0 red") << 0 << 0x0000FFu << true;
  QTest::newRow("1 green") << 1 << 0x00C000u << true;
  QTest::newRow("2 blue") << 2 << 0xC00000u << true;
  QTest::newRow("3 white") << 3 << 0xFFFFFFu << false;
  QTest::newRow("4 grey") << 4 << 0xC0C0C0u << true;
}

void AppearanceTest::borderColorSetsFrameColourAndLines() {
  QFETCH(int, index);
  QFETCH(quint32, color);
  QFETCH(bool, lines);
  NodeGlyph glyph;
  glyph.BorderColor(qint16(index));

  QCOMPARE(glyphPart(glyph, "Picture1")->property("backColor").toUInt(), color);
  QCOMPARE(glyphPart(glyph, "Picture1")->property("bordered").toBool(), lines);
  QCOMPARE(glyphPart(glyph, "PicProfibus")->property("bordered").toBool(), lines);
  QCOMPARE(pixelAt(glyph, kFrameBand), rgb(color));
  // White is the one row without lines, and there the pixel where the line would be must have the
  // band's own colour. With lines only a difference is asked for, so the line may have any other
  // colour.
  if (lines)
    QVERIFY(pixelAt(glyph, kFrameLine) != rgb(color));
  else
    QCOMPARE(pixelAt(glyph, kFrameLine), rgb(color));
}

void AppearanceTest::borderColorWithoutFrameLinesThenWithThem() {
  NodeGlyph glyph;
  // A fresh glyph already has its lines, so the test must first take them away to see them come
  // back.
  glyph.BorderColor(3);
  // Without lines the children sit at the very corner of their containers' client areas.
  QCOMPARE(glyphPart(glyph, "PicProfibus")->pos(), QPoint(2, 2));
  QCOMPARE(glyphPart(glyph, "lblTitle")->pos(), QPoint(0, 0));
  glyph.BorderColor(4);
  QCOMPARE(glyphPart(glyph, "Picture1")->property("bordered").toBool(), true);
  QCOMPARE(glyphPart(glyph, "PicProfibus")->property("bordered").toBool(), true);
  // With the lines back, their 2 pixels push each child in again: (2, 2) becomes (4, 4) and (0, 0)
  // becomes (2, 2).
  QCOMPARE(glyphPart(glyph, "PicProfibus")->pos(), QPoint(4, 4));
  QCOMPARE(glyphPart(glyph, "lblTitle")->pos(), QPoint(2, 2));
  QCOMPARE(pixelAt(glyph, kFrameBand), QColor(0xC0, 0xC0, 0xC0));
}

void AppearanceTest::borderColorOutOfRangeChangesNothing() {
  NodeGlyph glyph;
  // Index 3 is the only look without lines, so falling back to any other valid index would show up
  // in the bordered checks below.
  glyph.BorderColor(3);
  // 5 is the first index past the last valid one, -1 lies just below the range, and 32767 is the
  // largest qint16.
  for (qint16 index : {qint16(5), qint16(-1), qint16(32767)}) {
    glyph.BorderColor(index);
    QCOMPARE(glyphPart(glyph, "Picture1")->property("backColor").toUInt(), 0xFFFFFFu);
    QCOMPARE(glyphPart(glyph, "Picture1")->property("bordered").toBool(), false);
    QCOMPARE(glyphPart(glyph, "PicProfibus")->property("bordered").toBool(), false);
  }
}

void AppearanceTest::changeTitelComparesExactly() {
  NodeGlyph glyph;
  QWidget* title = glyphPart(glyph, "lblTitle");
  // ChangeTitel returns whether the text changed. "Titel" is what a fresh glyph shows, so setting
  // it again is no change.
  QCOMPARE(glyph.ChangeTitel(QStringLiteral("Titel")), false);
  QCOMPARE(glyph.ChangeTitel(QStringLiteral("Slave_3")), true);
  QCOMPARE(title->property("text").toString(), QStringLiteral("Slave_3"));
  QCOMPARE(glyph.ChangeTitel(QStringLiteral("Slave_3")), false);
  QCOMPARE(glyph.ChangeTitel(QStringLiteral("SLAVE_3")), true);
  QCOMPARE(title->property("text").toString(), QStringLiteral("SLAVE_3"));
  // The trailing blank alone makes this a different title, just as the change of case did above;
  // nothing is trimmed or folded before the comparison.
  QCOMPARE(glyph.ChangeTitel(QStringLiteral("SLAVE_3 ")), true);
  QCOMPARE(glyph.ChangeTitel(QString()), true);
  QCOMPARE(title->property("text").toString(), QString());
}

void AppearanceTest::titleIsPlainText() {
  // A station name is shown as it stands, never interpreted as markup.
  NodeGlyph glyph;
  const QString name = QStringLiteral("<font color=\"#ff0000\">WWWWWWWW</font>");
  glyph.ChangeTitel(name);
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), name);
  const QImage title = glyphPart(glyph, "lblTitle")->grab().toImage();
  int dark = 0;
  for (int y = 0; y < title.height(); ++y) {
    for (int x = 0; x < title.width(); ++x) {
      const QColor c = title.pixelColor(x, y);
      // Pure red (255, 0, 0) meets all three conditions, while dark text fails the first one, so
      // one coloured pixel is enough to show that the markup was obeyed.
      QVERIFY2(!(c.red() > 150 && c.green() < 100 && c.blue() < 100), "title drawn in the markup's colour");
      if (c.lightness() < 100) ++dark;
    }
  }
  // Without this count a title that was not drawn at all would pass the colour check.
  QVERIFY2(dark > 0, "title text not drawn");
}

void AppearanceTest::titleTooWideIsCutNotWrappedAway() {
  // A caption whose second word does not fit the band any more: the band shows
  // as much of it as fits on its one line, not only the first word.
  NodeGlyph glyph;
  QWidget* title = glyphPart(glyph, "lblTitle");
  const QFontMetrics metrics(title->font());
  const QString first = QStringLiteral("(2) ");
  // The name grows by one letter at a time, measured in the title's own font, until it is just
  // wider than the band. The test therefore does not depend on the font a machine provides.
  QString name = first + QStringLiteral("Changed");
  while (metrics.horizontalAdvance(name) <= title->width()) name += QLatin1Char('d');
  glyph.ChangeTitel(name);
  const QImage image = title->grab().toImage();
  int rightmostInk = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 100) rightmostInk = std::max(rightmostInk, x);
  // Ink further right than the first word's advance plus 4 pixels must come from the second word.
  // The start value of -1 makes an empty band fail here too.
  QVERIFY2(rightmostInk > metrics.horizontalAdvance(first) + 4, "only the first word of the caption is shown");
  // Cutting concerns the drawing only; the text property keeps the full name.
  QCOMPARE(title->property("text").toString(), name);
}

void AppearanceTest::stationTitlesShowWhole_data() {
  // The bus view cuts a name to what the design's narrow face fits beside
  // the address: seven, six or five characters.
  QTest::addColumn<QString>("title");
  // The titles are all eleven characters long: "(7) " takes four and leaves seven for the name,
  // "(12) " leaves six and "(100) " five. A trailing blank fills up a shorter name and counts as
  // part of the title.
  QTest::newRow("one digit") << QStringLiteral("(7) Remote ");
  QTest::newRow("two digits") << QStringLiteral("(12) Remote");
  QTest::newRow("two digits, capitals") << QStringLiteral("(45) Modula");
  QTest::newRow("three digits") << QStringLiteral("(100) Drive");
  QTest::newRow("highest address") << QStringLiteral("(125) Encod");
  QTest::newRow("master") << QStringLiteral("(1) Ferrix ");
}

void AppearanceTest::stationTitlesShowWhole() {
  QFETCH(QString, title);
  NodeGlyph glyph;
  glyph.ChangeTitel(title);
  QWidget* band = glyphPart(glyph, "lblTitle");
  // shownText is what the band really draws, so equality means that nothing was cut off and no
  // ellipsis was added.
  QCOMPARE(band->property("shownText").toString(), title);
  // Drawn in a readable size, not shrunk to nothing.
  const QImage image = band->grab().toImage();
  int rightmostInk = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 100) rightmostInk = std::max(rightmostInk, x);
  // The band is 69 pixels wide, so ink must reach past column 34. Half the width is asked for and
  // not the full one, since a trailing blank leaves no ink and faces differ in width.
  QVERIFY2(rightmostInk > band->width() / 2, qPrintable(QString::number(rightmostInk)));
}

void AppearanceTest::titleOfMegabytesShowsItsBeginning() {
  NodeGlyph glyph;
  // The title has 4 + 4,194,304 characters, far more than a 69-pixel band can show.
  const QString title = QStringLiteral("(3) ") + QString(4 * 1024 * 1024, QLatin1Char('n'));
  glyph.ChangeTitel(title);
  QWidget* band = glyphPart(glyph, "lblTitle");
  QCOMPARE(band->property("text").toString(), title);
  const QString shown = band->property("shownText").toString();
  QVERIFY(shown.endsWith(QChar(0x2026)));
  // chopped(1) takes off the ellipsis; what remains must be an unchanged beginning of the title.
  QVERIFY(title.startsWith(shown.chopped(1)));
  QVERIFY(!band->grab().isNull());
}

void AppearanceTest::showProfibusPictureWithEmptyPath() {
  QTemporaryDir dir;
  NodeGlyph glyph;
  // The glyph needs a picture first, or the null check below would pass without the empty path
  // having removed anything.
  glyph.ChangePicture(writePicture(dir.path(), QStringLiteral("old.bmp"), Qt::red));
  QString failure = QStringLiteral("stale");
  // The result is false here, on a loaded picture and on a failed one alike, so it does not tell
  // them apart; the failure text does. It starts as "stale" to prove that the call empties it.
  QCOMPARE(glyph.ShowProfibusPicture(QStringLiteral("A"), QString(), &failure), false);
  QCOMPARE(failure, QString());
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), QStringLiteral("A"));
  QVERIFY(glyphPart(glyph, "ImgIcon")->property("picture").value<QPixmap>().isNull());
  QCOMPARE(pixelAt(glyph, kIconCentre), QColor(Qt::white));  // the inner frame shows through
}

void AppearanceTest::showProfibusPictureLoadsPicture() {
  QTemporaryDir dir;
  NodeGlyph glyph;
  QString failure;
  QCOMPARE(
      glyph.ShowProfibusPicture(QStringLiteral("DP-Master"),
                                writePicture(dir.path(), QStringLiteral("master.bmp"), QColor(0, 0, 255)), &failure),
      false);
  QCOMPARE(failure, QString());
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), QStringLiteral("DP-Master"));
  // Stretched over the whole picture element, corners included.
  QCOMPARE(pixelAt(glyph, kIconCentre), QColor(0, 0, 255));
  // (10, 33) is the element's first pixel and x = 78 its last column, 10 + 69 - 1. The file is
  // only 40 by 20 pixels, so an unstretched picture would not reach (78, 60).
  QCOMPARE(pixelAt(glyph, QPoint(10, 33)), QColor(0, 0, 255));
  QCOMPARE(pixelAt(glyph, QPoint(78, 60)), QColor(0, 0, 255));
}

void AppearanceTest::showProfibusPictureFailureKeepsPictureReplacesTitle_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("missing") << QStringLiteral("nothere.bmp");
  QTest::newRow("not a picture") << QStringLiteral("notes.bmp");
  QTest::newRow("folder") << QStringLiteral("sub");
  // A single blank is not an empty path: it must be reported as a failure and keep the old
  // picture, where an empty path clears the picture without a message.
  QTest::newRow("blank name") << QStringLiteral(" ");
}

void AppearanceTest::showProfibusPictureFailureKeepsPictureReplacesTitle() {
  QFETCH(QString, file);
  QTemporaryDir dir;
  QFile notes(dir.filePath(QStringLiteral("notes.bmp")));
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.write("this is text, not a bitmap\n");
  notes.close();
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

  NodeGlyph glyph;
  // The green picture and the title "Old" give the failing call something to keep and something to
  // replace.
  glyph.ShowProfibusPicture(QStringLiteral("Old"), writePicture(dir.path(), QStringLiteral("old.bmp"), Qt::green));
  QString failure;
  // The blank goes in bare; joined to the folder it would be one more missing file inside it and
  // not a blank path.
  QCOMPARE(glyph.ShowProfibusPicture(QStringLiteral("New"), file == QStringLiteral(" ") ? file : dir.filePath(file),
                                     &failure),
           false);
  QVERIFY(!failure.isEmpty());
  // The title is replaced even though the picture could not be loaded, so after a failure the
  // glyph shows the new name over the old picture.
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), QStringLiteral("New"));
  QCOMPARE(pixelAt(glyph, kIconCentre), QColor(Qt::green));
}

void AppearanceTest::changePictureKeepsTitleAndFailsCleanly() {
  QTemporaryDir dir;
  NodeGlyph glyph;
  glyph.ChangeTitel(QStringLiteral("Slave_9"));
  QString failure = QStringLiteral("stale");
  glyph.ChangePicture(writePicture(dir.path(), QStringLiteral("a.png"), Qt::red), &failure);
  QCOMPARE(failure, QString());
  QCOMPARE(pixelAt(glyph, kIconCentre), QColor(Qt::red));

  glyph.ChangePicture(dir.filePath(QStringLiteral("gone.bmp")), &failure);
  // The message must name the file, so that whoever reads it knows which picture is concerned.
  QVERIFY(failure.contains(QStringLiteral("gone.bmp")));
  QCOMPARE(pixelAt(glyph, kIconCentre), QColor(Qt::red));

  // failure still holds the message of the call before, so this also shows that clearing the
  // picture empties it.
  glyph.ChangePicture(QString(), &failure);
  QCOMPARE(failure, QString());
  QVERIFY(glyphPart(glyph, "ImgIcon")->property("picture").value<QPixmap>().isNull());
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("text").toString(), QStringLiteral("Slave_9"));
}

// A bus of many stations decodes each picture file once; a file rewritten on
// disk is read again.
void AppearanceTest::stationsShareAPictureFileUntilItChanges() {
  QTemporaryDir dir;
  const QString path = writePicture(dir.path(), QStringLiteral("slave.png"), Qt::red);
  NodeGlyph first, second;
  first.ShowProfibusPicture(QStringLiteral("(3) A"), path);
  second.ShowProfibusPicture(QStringLiteral("(4) B"), path);
  const auto picture = [](NodeGlyph& glyph) {
    return glyphPart(glyph, "ImgIcon")->property("picture").value<QPixmap>();
  };
  QVERIFY(!picture(first).isNull());
  // Equal cache keys mean that both pixmaps share the same data; two separate decodings of the
  // file would have different keys even with equal pixels.
  QCOMPARE(picture(second).cacheKey(), picture(first).cacheKey());

  writePicture(dir.path(), QStringLiteral("slave.png"), Qt::blue);
  QFile file(path);
  // QFile sets file times only while the file is open. ReadWrite opens it without emptying it,
  // whereas WriteOnly would truncate the picture just written.
  QVERIFY(file.open(QIODevice::ReadWrite));
  // The time is set a minute ahead because both writes may fall into the same tick of a coarse
  // file system clock and then look like one version.
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  file.close();
  NodeGlyph third;
  QString failure = QStringLiteral("stale");
  third.ShowProfibusPicture(QStringLiteral("(5) C"), path, &failure);
  QCOMPARE(failure, QString());
  QCOMPARE(pixelAt(third, kIconCentre), QColor(Qt::blue));
  // A glyph keeps the picture it has loaded; a changed file shows only in a glyph that is given
  // the path afterwards.
  QCOMPARE(pixelAt(first, kIconCentre), QColor(Qt::red));
}

// A picture file replaced by one of the same size that keeps the former
// file's modification time (a copy that keeps times, a revised device
// package) is still another file: the stations show the new picture.
void AppearanceTest::aPictureReplacedUnderItsOldTimeIsReadAnew() {
  QTemporaryDir dir;
  // An uncompressed bitmap has the same size in red and in blue, which a PNG does not promise, and
  // this test needs equal sizes.
  const QString path = writePicture(dir.path(), QStringLiteral("slave.bmp"), Qt::red);
  const QFileInfo before(path);
  const QDateTime modified = before.lastModified();
  NodeGlyph first;
  first.ShowProfibusPicture(QStringLiteral("(3) A"), path);
  QCOMPARE(pixelAt(first, kIconCentre), QColor(Qt::red));

  // The pause sets the two writes apart, so that a time the file system itself records for the
  // rewrite can differ even after the modification time is put back.
  QTest::qWait(20);
  writePicture(dir.path(), QStringLiteral("slave.bmp"), Qt::blue);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
  file.close();
  const QFileInfo after(path);
  // These two checks guard the test itself: if size or time differed, a new picture below would
  // prove nothing about files that look alike.
  QCOMPARE(after.size(), before.size());
  QCOMPARE(after.lastModified(), modified);
  NodeGlyph second;
  second.ShowProfibusPicture(QStringLiteral("(4) B"), path);
  QCOMPARE(pixelAt(second, kIconCentre), QColor(Qt::blue));
}

void AppearanceTest::backColorColoursInnerFrameNotTitle() {
  NodeGlyph glyph;
  QSignalSpy changed(&glyph, &NodeGlyph::propertyChanged);
  glyph.setBackColor(0x80000001);  // the selection mark
  QCOMPARE(glyph.BackColor(), 0x80000001u);
  // This value selects a palette colour and not a fixed one. The Active group is named so that the
  // expectation does not depend on whether the unshown widget counts as active.
  QCOMPARE(pixelAt(glyph, kInnerFrame), glyph.palette().color(QPalette::Active, QPalette::Highlight));
  QCOMPARE(pixelAt(glyph, kTitleBand), glyph.palette().color(QPalette::ToolTipBase));
  QCOMPARE(glyphPart(glyph, "lblTitle")->property("backColor").toUInt(), 0x80000018u);

  glyph.setBackColor(0x00336699);  // fixed colours are 0x00BBGGRR
  QCOMPARE(pixelAt(glyph, kInnerFrame), QColor(0x99, 0x66, 0x33));
  // Each of the two calls above changed the colour, and each reported it once, with the property's
  // name as the argument.
  QCOMPARE(changed.count(), 2);
  QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("BackColor"));
}

void AppearanceTest::backColorControlColoursSurface() {
  NodeGlyph glyph;
  // The inner frame first gets a value other than the default, so that the last check would notice
  // BackColorControl resetting it.
  glyph.setBackColor(0x80000018);
  const QColor inner = pixelAt(glyph, kInnerFrame);
  // Not only 1 but also a negative and a larger index must give the grey; 0 alone brings back the
  // palette's Base.
  for (qint16 index : {qint16(1), qint16(-3), qint16(7)}) {
    glyph.BackColorControl(index);
    QCOMPARE(pixelAt(glyph, kSurface), QColor(0xE0, 0xE0, 0xE0));
  }
  glyph.BackColorControl(0);
  QCOMPARE(pixelAt(glyph, kSurface), glyph.palette().color(QPalette::Base));
  QCOMPARE(pixelAt(glyph, kInnerFrame), inner);
}

void AppearanceTest::settersStoreValuesAndReportChanges() {
  NodeGlyph glyph;
  QSignalSpy changed(&glyph, &NodeGlyph::propertyChanged);
  glyph.setEnabledValue(true);
  glyph.setMousePointer(11);
  glyph.sethWnd(-12345);
  // 70000 does not fit into 16 bits, so the value would come back changed if it were stored as
  // narrowly as LinkMode or MousePointer.
  glyph.sethDC(70000);
  glyph.setLinkMode(2);
  glyph.setOLEDragMode(1);
  glyph.setOLEDragMode(2);  // not a drag mode: ignored, nothing reported
  glyph.setToolTipText(QStringLiteral("tip"));

  QCOMPARE(glyph.Enabled(), true);
  QVERIFY(glyph.isEnabled());  // the stored value enables or disables nothing
  QCOMPARE(glyph.MousePointer(), qint16(11));
  QCOMPARE(glyph.hWnd(), -12345);
  QCOMPARE(glyph.hDC(), 70000);
  QCOMPARE(glyph.LinkMode(), qint16(2));
  QCOMPARE(glyph.OLEDragMode(), qint16(1));
  QStringList names;
  for (const auto& call : changed) names << call.at(0).toString();
  // Eight setter calls give seven reports, in call order, because the rejected drag mode adds
  // none.
  QCOMPARE(names, (QStringList{"Enabled", "MousePointer", "hWnd", "hDC", "LinkMode", "OLEDragMode", "ToolTipText"}));
}

void AppearanceTest::toolTipTextGoesToEveryChild() {
  NodeGlyph glyph;
  glyph.setToolTip(QStringLiteral("host"));
  // The markup must be stored untouched. Escaping happens only when NodeGlyph::route shows the
  // tip, so escaping here as well would put the entities on screen.
  glyph.setToolTipText(QStringLiteral("Slave_4 <b>x</b>"));
  // Picture1 is included because route shows no tip at all over a child whose own text is empty.
  for (const char* name : {"lblTitle", "PicProfibus", "ImgIcon", "Picture1"})
    QCOMPARE(glyphPart(glyph, name)->toolTip(), QStringLiteral("Slave_4 <b>x</b>"));
  QCOMPARE(glyph.ToolTipText(), QStringLiteral("Slave_4 <b>x</b>"));
  QCOMPARE(glyph.toolTip(), QStringLiteral("host"));  // the host's own tool tip is not the children's
}

namespace {

const QColor kMendAmber(0xFF, 0xB4, 0x00);

// A point inside the sign's triangle, left of its "!", in the widget's coordinates.
QPoint mendMarkPoint(NodeGlyph& glyph) {
  QWidget* mark = glyphPart(glyph, "MendMark");
  // For a sign 16 pixels wide and high this gives (16 / 2 - 4, 16 * 3 / 4) = (4, 12), the same
  // point that the test of the separate picture looks at.
  return mark->mapTo(&glyph, QPoint(mark->width() / 2 - 4, mark->height() * 3 / 4));
}

}  // namespace

void AppearanceTest::mendMarkShowsOverEveryLook() {
  NodeGlyph glyph;
  const QPoint at = mendMarkPoint(glyph);
  QVERIFY(!glyph.MendMarkShown());
  // The spot must not be amber beforehand, or the comparisons below would hold without any sign.
  QVERIFY(pixelAt(glyph, at) != kMendAmber);

  glyph.setMendMark(true);
  QVERIFY(glyph.MendMarkShown());
  // Inside the inner frame, clear of the title band.
  QWidget* mark = glyphPart(glyph, "MendMark");
  // geometry() is in the parent's coordinates, so the mark can be compared directly with
  // PicProfibus's rect and with the title's geometry.
  QVERIFY(glyphPart(glyph, "PicProfibus")->rect().contains(mark->geometry()));
  QVERIFY(!mark->geometry().intersects(glyphPart(glyph, "lblTitle")->geometry()));
  // The same sign on every state frame (with and without frame lines), on
  // the selection's background and under the focus mark.
  for (qint16 frame : {0, 1, 2, 3, 4}) {
    // Five frames, three backgrounds and two focus states make 30 looks on one glyph, so a setter
    // that hides or covers the mark is caught in whatever state the round before left.
    for (quint32 back : {NodeGlyph::kDefaultBackColor, quint32(0x80000001), NodeGlyph::kFreshBackColor}) {
      for (bool focusMark : {false, true}) {
        glyph.BorderColor(frame);
        glyph.setBackColor(back);
        glyph.setFocusMark(focusMark);
        QVERIFY(glyph.MendMarkShown());
        // The point is worked out anew in each round because the containers move with the frame
        // lines: at index 3 PicProfibus sits at (2, 2) instead of (4, 4).
        QCOMPARE(pixelAt(glyph, mendMarkPoint(glyph)), kMendAmber);
      }
    }
  }
  // The sign takes no input: the mouse reaches the picture beneath it.
  QWidget* under = glyph.childAt(mendMarkPoint(glyph));
  // childAt passes over widgets that are transparent for the mouse, but also over hidden ones, so
  // this check means something only while the mark is shown.
  QVERIFY(under != nullptr && under != mark);

  glyph.setMendMark(false);
  QVERIFY(!glyph.MendMarkShown());
  QVERIFY(pixelAt(glyph, mendMarkPoint(glyph)) != kMendAmber);
}

void AppearanceTest::mendMarkPictureIsTheSameSign() {
  // The picture comes from a static call, so the sign can be had without a glyph.
  const QImage sign = NodeGlyph::MendMarkPicture(16).toImage();
  QCOMPARE(sign.size(), QSize(16, 16));
  // Transparent around the triangle, amber inside it.
  QCOMPARE(sign.pixelColor(0, 0).alpha(), 0);
  QCOMPARE(sign.pixelColor(15, 0).alpha(), 0);
  // The colour must match exactly, so (4, 12) has to lie fully inside the triangle, clear of its
  // smoothed edges and of the "!".
  QCOMPARE(sign.pixelColor(4, 12), kMendAmber);
}

// The macro creates the QApplication that widgets and pixmaps need before it runs the slots. The
// moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
