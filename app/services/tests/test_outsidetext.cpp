// Text from outside the program shown literally: labels, tool tips and
// captions whose text looks like markup or holds an '&'.
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

#include "services/OutsideText.h"

namespace {

// A tool tip's text as Qt shows it: as rich text where it looks like markup.
QString ShownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

}  // namespace

class OutsideTextTest : public QObject {
  Q_OBJECT

 private slots:
  void toolTipShowsTextAsWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("tags") << QStringLiteral("<i>Vendor</i>");
    QTest::newRow("font tag and colour") << QStringLiteral("<u>M</u><font color=red>aster");
    QTest::newRow("entity") << QStringLiteral("<b>A &amp; B</b>");
    QTest::newRow("two lines of markup") << QStringLiteral("<b>first</b>\nsecond  line");
    QTest::newRow("plain") << QStringLiteral("Ferrix master");
    QTest::newRow("a lone angle bracket") << QStringLiteral("a < b");
  }
  void toolTipShowsTextAsWritten() {
    QFETCH(QString, text);
    QCOMPARE(ShownToolTip(PlainToolTip(text)), text);
    // Text Qt would not take for markup stays a plain tool tip.
    if (!Qt::mightBeRichText(text)) QCOMPARE(PlainToolTip(text), text);
  }

  void labelShowsTextAsWritten() {
    QLabel label;
    label.setText(QStringLiteral("before"));
    const QString text = QStringLiteral("<i>Vendor</i> & <b>Co</b>");
    SetPlainText(&label, text);
    QCOMPARE(label.text(), text);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QVERIFY(label.sizeHint().width() >= label.fontMetrics().horizontalAdvance(text));
  }

  void readableBeginningOfALongText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString room(kShownTextLength, QLatin1Char('a'));
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("Cabinet 2") << QStringLiteral("Cabinet 2");
    QTest::newRow("exactly the room") << room << room;
    QTest::newRow("one more") << room + QLatin1Char('b') << room + QChar(0x2026);
    QTest::newRow("megabytes") << room + QString(4 * 1024 * 1024, QLatin1Char('c')) << room + QChar(0x2026);
    // A character of two halves across the end goes whole or not at all.
    QTest::newRow("pair across the end") << room.left(kShownTextLength - 1) + pair + QLatin1Char('d')
                                         << room.left(kShownTextLength - 1) + QChar(0x2026);
    QTest::newRow("pair just inside") << room.left(kShownTextLength - 2) + pair + QLatin1Char('d')
                                      << room.left(kShownTextLength - 2) + pair + QChar(0x2026);
  }
  void readableBeginningOfALongText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ReadableBeginning(text), shown);
  }

  // No label, tool tip or caption is handed a text of megabytes.
  void widgetsAreHandedTheReadableBeginning() {
    const QString whole = QStringLiteral("<i>Line</i> & ") + QString(5 * 1024 * 1024, QLatin1Char('w'));
    const QString shown = ReadableBeginning(whole);
    QLabel label;
    SetPlainText(&label, whole);
    QCOMPARE(label.text(), shown);
    QCOMPARE(ShownToolTip(PlainToolTip(whole)), shown);
    QCOMPARE(LiteralCaption(whole), LiteralCaption(shown));
    QVERIFY(LiteralCaption(whole).size() <= kShownTextLength + 2);
  }

  // A tool tip of several lines shows every line, each its readable
  // beginning, literally.
  void toolTipOfLinesShowsEveryLine() {
    const QString room(kShownTextLength, QLatin1Char('r'));
    const QStringList lines{QStringLiteral("To mend:"), QStringLiteral("station 5 \"<b>Valve</b>\": ") + room,
                            QStringLiteral("station 6: group 1")};
    QCOMPARE(ShownToolTip(PlainToolTipOfLines(lines)),
             QStringList({lines[0], ReadableBeginning(lines[1]), lines[2]}).join(QLatin1Char('\n')));
    QCOMPARE(PlainToolTipOfLines({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\nb"));
    QCOMPARE(PlainToolTipOfLines({QStringLiteral(" "), QString()}), QString());
  }

  // A tool tip the program composes (a mark's reasons and mends) shows
  // whole and literally, each line as it stands; one with a long line is
  // laid out as rich text, which Qt wraps at the tool tip's width.
  void wholeToolTipShowsEveryCharacter() {
    const QString longLine = QStringLiteral("station 5 \"<b>Valve</b>\": ") + QString(3 * kShownTextLength, 'r');
    const QString text = QStringLiteral("(5) Valve  block\nTo mend:\n") + longLine;
    const QString tip = WholeToolTip(text);
    QVERIFY(Qt::mightBeRichText(tip));
    QCOMPARE(ShownToolTip(tip), text);
    QCOMPARE(WholeToolTip(QStringLiteral(" \n")), QString());
  }

  void captionKeepsItsAmpersands_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("one") << QStringLiteral("R&D") << QStringLiteral("R&&D");
    QTest::newRow("two in a row") << QStringLiteral("A&&B") << QStringLiteral("A&&&&B");
    QTest::newRow("at the end") << QStringLiteral("Line&") << QStringLiteral("Line&&");
    QTest::newRow("none") << QStringLiteral("Line A") << QStringLiteral("Line A");
  }
  void captionKeepsItsAmpersands() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(LiteralCaption(text), caption);
    QPushButton button(LiteralCaption(text));
    QVERIFY(QKeySequence::mnemonic(button.text()).isEmpty());
  }
};

QTEST_MAIN(OutsideTextTest)
#include "test_outsidetext.moc"
