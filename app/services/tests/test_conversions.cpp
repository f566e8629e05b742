// Twips, design colours, number parsing and rounding.
#include <QtTest>

#include "services/Conversions.h"

// Checks the conversion helpers against fixed pairs of input and result: twips to pixels and back,
// design colour values, numbers read from text, and rounding into 16- and 32-bit integers. Qt Test
// runs the private slots; one whose name ends in _data fills a table, and the slot without that
// ending is run once for each row. The cases share no state, so their order does not matter.
class ConversionsTest : public QObject {
  Q_OBJECT

 private slots:
  void twips() {
    QCOMPARE(TwipsToPixels(7575), 505);
    QCOMPARE(TwipsToPixels(4155), 277);
    // At 15 twips to the pixel, 7 twips are 0.47 pixels and give 0, while 8 are 0.53 and give 1:
    // the result is rounded, not cut off.
    QCOMPARE(TwipsToPixels(7), 0);
    QCOMPARE(TwipsToPixels(8), 1);
    QCOMPARE(TwipsToPixels(-15), -1);
    QCOMPARE(PixelsToTwips(505), 7575);
    QCOMPARE(TwipsToPixels(QRect(150, 300, 1500, 750)), QRect(10, 20, 100, 50));
  }

  void designColours() {
    QCOMPARE(DesignColor(0x000000FF), QColor(255, 0, 0));
    QCOMPARE(DesignColor(0x00FF0000), QColor(0, 0, 255));
    QCOMPARE(DesignColor(0x0000C000), QColor(0, 192, 0));
    // Red sits in the lowest byte and blue in the third, so 0x12, 0x34, 0x56 become 0x00563412.
    QCOMPARE(DesignColorValue(QColor(0x12, 0x34, 0x56)), 0x00563412u);
    // With the top bit set, the value picks a palette colour, so the expected colour is read from
    // the running application.
    QCOMPARE(DesignColor(0x8000000F), QApplication::palette().color(QPalette::Button));
    QCOMPARE(DesignColor(0x80000005), QApplication::palette().color(QPalette::Base));
    QCOMPARE(DesignColor(0x80000012), QApplication::palette().color(QPalette::ButtonText));
  }

  void leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "42" << 42.0;
    QTest::newRow("blanks first") << "  \t12abc" << 12.0;
    QTest::newRow("sign and decimals") << "-3.75 ms" << -3.75;
    QTest::newRow("exponent") << "1.5E3x" << 1500.0;
    QTest::newRow("D exponent") << "2D2" << 200.0;
    // An E with no digits after it ends the number instead of spoiling it.
    QTest::newRow("lone E") << "7E" << 7.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    // Hex that fits 16 bits is read as signed: &HFFFF is -1, while &H10000 stays 65536.
    QTest::newRow("hex 16-bit") << "&HFFFF" << -1.0;
    QTest::newRow("hex 32-bit") << "&H10000" << 65536.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("none") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("leading point") << ".5" << 0.5;
  }
  void leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(LeadingNumber(text), value);
  }

  void wholeTextNumbers() {
    QCOMPARE(ParseNumber(u" 12 "), std::optional<double>(12.0));
    // LeadingNumber takes the 12 from such text; ParseNumber wants the whole text to be a number,
    // apart from blanks around it.
    QCOMPARE(ParseNumber(u"12abc"), std::nullopt);
    QCOMPARE(ParseNumber(u""), std::nullopt);
    QCOMPARE(ParseNumber(u"  "), std::nullopt);
    QCOMPARE(ParseNumber(u"&H7FFF"), std::optional<double>(32767.0));
    QCOMPARE(ParseNumber(u"&HG"), std::nullopt);
    QCOMPARE(ParseNumber(u"1e400"), std::nullopt);
  }

  void halfToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("2.51") << 2.51 << 3.0;
    QTest::newRow("-0.4") << -0.4 << 0.0;
  }
  void halfToEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
  }

  void sixteenBitOverflowIsAFailure() {
    QCOMPARE(ToInt16(32767.0), std::optional<int16_t>(32767));
    QCOMPARE(ToInt16(32767.5), std::nullopt);  // rounds to 32768
    // The range counts after rounding: this tie goes to the even 32766 and still fits.
    QCOMPARE(ToInt16(32766.5), std::optional<int16_t>(32766));
    QCOMPARE(ToInt16(-32768.0), std::optional<int16_t>(-32768));
    QCOMPARE(ToInt16(-32769.0), std::nullopt);
    QCOMPARE(ToInt16(std::nan("")), std::nullopt);
    QCOMPARE(TextToInt16(u"40000"), std::nullopt);
    QCOMPARE(TextToInt16(u" 125 "), std::optional<int16_t>(125));
    QCOMPARE(TextToInt16(u"12x"), std::nullopt);
    QCOMPARE(ToInt32(2147483647.0), std::optional<int32_t>(2147483647));
    QCOMPARE(ToInt32(2147483648.0), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    QCOMPARE(TextToInt32(u"-2147483648"), std::optional<int32_t>(-2147483647 - 1));
  }
};

QTEST_MAIN(ConversionsTest)
#include "test_conversions.moc"
