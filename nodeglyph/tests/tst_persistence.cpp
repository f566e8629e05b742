// Saving and restoring a station picture's design state.
#include <QTemporaryDir>

#include "GlyphTestSupport.h"

class PersistenceTest : public QObject {
  Q_OBJECT

 private slots:
  void allDefaultInstanceStoresNothing();
  void freshInstanceStoresOnlyItsWhiteInnerFrame();
  void changedInstanceRoundTrips();
  void missingEntriesRestoreTheirDefaults();
  void bagKeepsFirstWriteOrderAndSkipsDefaults();
};

void PersistenceTest::allDefaultInstanceStoresNothing() {
  // The braces matter: with parentheses this line would declare a function.
  NodeGlyph glyph{NodeGlyphPropertyBag()};
  NodeGlyphPropertyBag saved;
  glyph.WriteProperties(saved);
  QVERIFY(saved.isEmpty());
  // Restored from nothing the inner frame has its default, not the white of a fresh instance.
  QCOMPARE(glyph.BackColor(), 0x80000018u);
  // The default is a system colour reference, so the drawn pixel is compared with the palette's
  // tool tip background and not with a fixed colour.
  QCOMPARE(pixelAt(glyph, QPoint(40, 27)), glyph.palette().color(QPalette::ToolTipBase));
  QCOMPARE(NodeGlyph().BackColor(), 0x00FFFFFFu);
}

void PersistenceTest::freshInstanceStoresOnlyItsWhiteInnerFrame() {
  // This is the state of the bus view's template picture.
  NodeGlyph glyph;
  NodeGlyphPropertyBag saved;
  glyph.WriteProperties(saved);
  // White differs from the stored default 0x80000018 and so has to be written. If it were left
  // out, restoring would turn the inner frame to the tool tip colour.
  QCOMPARE(saved.names(), QStringList{QStringLiteral("BackColor")});
  QCOMPARE(saved.ReadProperty(QStringLiteral("BackColor"), QVariant()).value<quint32>(), 0x00FFFFFFu);
}

void PersistenceTest::changedInstanceRoundTrips() {
  QTemporaryDir dir;
  NodeGlyph glyph;
  // The values set here differ from their defaults, since an equal one would be left out of the
  // bag and its restoring would go untested.
  glyph.setEnabledValue(true);
  glyph.setBackColor(0x80000001);
  glyph.setOLEDragMode(1);
  glyph.setMousePointer(13);
  glyph.setToolTipText(QStringLiteral("Slave_12"));
  glyph.sethWnd(4242);
  glyph.sethDC(-7);
  glyph.setLinkMode(3);
  // Not saved: the host sets these after creating a picture.
  glyph.ShowProfibusPicture(QStringLiteral("Slave_12"), writePicture(dir.path(), QStringLiteral("s.bmp"), Qt::blue));
  glyph.BorderColor(0);
  glyph.BackColorControl(1);

  NodeGlyphPropertyBag saved;
  glyph.WriteProperties(saved);
  QCOMPARE(saved.names(), (QStringList{"Enabled", "BackColor", "OLEDragMode", "MousePointer", "ToolTipText", "hWnd",
                                       "hDC", "LinkMode"}));
  QCOMPARE(saved.ReadProperty(QStringLiteral("ToolTipText"), QString()).toString(), QStringLiteral("Slave_12"));

  NodeGlyph restored(saved);
  QCOMPARE(restored.Enabled(), true);
  QCOMPARE(restored.BackColor(), 0x80000001u);
  QCOMPARE(restored.OLEDragMode(), qint16(1));
  QCOMPARE(restored.MousePointer(), qint16(13));
  // Restoring puts the text on the four parts directly, with no need for the pointer to cross the
  // surface first.
  for (const char* name : {"lblTitle", "PicProfibus", "ImgIcon", "Picture1"})
    QCOMPARE(glyphPart(restored, name)->toolTip(), QStringLiteral("Slave_12"));
  QCOMPARE(restored.hWnd(), 4242);
  QCOMPARE(restored.hDC(), -7);
  QCOMPARE(restored.LinkMode(), qint16(3));

  // Title, picture and the two colours set after creation are back at their starting values, which
  // shows that they did not travel in the bag.
  QCOMPARE(glyphPart(restored, "lblTitle")->property("text").toString(), QStringLiteral("Titel"));
  QVERIFY(glyphPart(restored, "ImgIcon")->property("picture").value<QPixmap>().isNull());
  QCOMPARE(glyphPart(restored, "Picture1")->property("backColor").toUInt(), 0x8000000Fu);
  QCOMPARE(pixelAt(restored, QPoint(1, 1)), restored.palette().color(QPalette::Base));

  NodeGlyphPropertyBag again;
  restored.WriteProperties(again);
  QCOMPARE(again.names(), saved.names());
}

void PersistenceTest::missingEntriesRestoreTheirDefaults() {
  NodeGlyph glyph;
  glyph.setMousePointer(5);
  glyph.setLinkMode(1);
  glyph.setOLEDragMode(1);
  glyph.setToolTipText(QStringLiteral("old"));

  NodeGlyphPropertyBag bag;
  bag.WriteProperty(QStringLiteral("hWnd"), QVariant::fromValue<qint32>(99), QVariant::fromValue<qint32>(0));
  // Reading into a picture already in use resets what the bag lacks instead of keeping it: pointer
  // 5 becomes 0 and the old tool tip is cleared from the parts.
  glyph.ReadProperties(bag);
  QCOMPARE(glyph.hWnd(), 99);
  QCOMPARE(glyph.MousePointer(), qint16(0));
  QCOMPARE(glyph.LinkMode(), qint16(0));
  QCOMPARE(glyph.OLEDragMode(), qint16(0));
  QCOMPARE(glyph.BackColor(), 0x80000018u);
  for (const char* name : {"lblTitle", "PicProfibus", "ImgIcon", "Picture1"})
    QCOMPARE(glyphPart(glyph, name)->toolTip(), QString());
}

void PersistenceTest::bagKeepsFirstWriteOrderAndSkipsDefaults() {
  NodeGlyphPropertyBag bag;
  bag.WriteProperty(QStringLiteral("A"), 1, 0);
  bag.WriteProperty(QStringLiteral("B"), 0, 0);
  bag.WriteProperty(QStringLiteral("C"), QStringLiteral("x"), QString());
  // A second write replaces the value but keeps the place, so A stays ahead of C.
  bag.WriteProperty(QStringLiteral("A"), 2, 0);
  QCOMPARE(bag.names(), (QStringList{"A", "C"}));
  QCOMPARE(bag.ReadProperty(QStringLiteral("A"), 0).toInt(), 2);
  // B was written as its default 0 and therefore not stored. The reader's own default, 7, comes
  // back, so writer and reader must agree on defaults.
  QCOMPARE(bag.ReadProperty(QStringLiteral("B"), 7).toInt(), 7);
  QVERIFY(!bag.contains(QStringLiteral("B")));
}

QTEST_MAIN(PersistenceTest)
#include "tst_persistence.moc"
