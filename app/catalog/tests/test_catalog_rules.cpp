// The catalog's text rules: GSD names, device names, drag texts, catalog
// paths, device pictures, the splitter widths and new-folder paths.
#include <QtTest>

#include "catalog/CatalogRules.h"

// Checks the catalog's text and number rules as plain function calls, without a window, a tree or
// the engine. Qt Test runs each private slot. Where a slot has a partner with the suffix _data, it
// runs once per row, and QFETCH reads the columns by name, so column names and types must agree in
// both. The other slots list their cases inline and stop at the first one that fails. No state is
// shared, so the order of the slots does not matter.
class CatalogRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void gsdNameRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passes");
    QTest::newRow("upper") << "ABC1234.GSD" << true;
    QTest::newRow("gse") << "abc.gse" << true;
    QTest::newRow("gs") << "abc.gs" << true;
    // At most four characters may follow the dot of the first ".gs": "gsdx" has four and passes,
    // "gsdxy" has five and fails.
    QTest::newRow("four after dot") << "x.gsdx" << true;
    QTest::newRow("five after dot") << "x.gsdxy" << false;
    QTest::newRow("backup") << "abc.gsd.bak" << false;
    // Measured from the first ".gs", the rest is "gsx.gsd", seven characters, so the valid ending
    // does not help.
    QTest::newRow("first .gs counts") << "my.gsx.gsd" << false;
    QTest::newRow("no gs") << "abcd" << false;
    QTest::newRow("mixed case") << "Abc.Gsd" << true;
  }
  void gsdNameRule() {
    QFETCH(QString, name);
    QFETCH(bool, passes);
    QCOMPARE(PassesGsdNameRule(name), passes);
  }

  void plainBaseNames() {
    for (const char* bad : {"", ".", "..", "../x.gsd", "sub/x.gsd", "/etc/passwd", "a\\b"})
      QVERIFY2(!IsPlainBaseName(QString::fromLatin1(bad)), bad);
    // Two leading dots are fine as long as the name is not exactly "..".
    for (const char* good : {"x.gsd", "SI028158", "..x", "a b.gse"})
      QVERIFY2(IsPlainBaseName(QString::fromLatin1(good)), good);
  }

  void deviceNameRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("blank before paren") << "IO block (8 DI)"
                                        << "IO block";
    QTest::newRow("no paren") << "ET 200M"
                              << "ET 200M";
    // The cut drops the character before the parenthesis without checking that it is a blank, so
    // "Valve(2)" loses its "e".
    QTest::newRow("letter before paren") << "Valve(2)"
                                         << "Valv";
    QTest::newRow("paren first") << "(A)"
                                 << "(A)";
    // The cut would leave nothing: the whole text stays.
    QTest::newRow("blank paren") << " (A)"
                                 << " (A)";
  }
  void deviceNameRule() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(DeviceNameRule(text), name);
  }

  // An effect of 1 goes with a filled drag text, 0 with an empty one, and -1 with no text at all.
  void dragTexts_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("drag");
    QTest::addColumn<int>("effect");
    QTest::newRow("module") << "Module@A.GSD@3"
                            << "8 DI" << true << "Module@A.GSD@3@8 DI" << 1;
    // A master's tag is already the whole drag text; the node's caption is not appended, unlike
    // for modules and slaves.
    QTest::newRow("master") << "Master@M.GSD@ZEP Automation"
                            << "Ferrix-M" << true << "Master@M.GSD@ZEP Automation" << 1;
    QTest::newRow("slave") << "Device@A.GSD"
                           << "IO block (8 DI)" << true << "Device@A.GSD@IO block" << 1;
    QTest::newRow("slave no paren") << "Device@A.GSD"
                                    << "Valve" << true << "Device@A.GSD@Valve" << 1;
    QTest::newRow("root") << "Root"
                          << "PROFIBUS DP" << true << "" << 0;
    QTest::newRow("category") << ""
                              << "I/O" << false << "" << -1;
    QTest::newRow("three fields other kind") << "Other@A@B"
                                             << "x" << true << "" << 0;
    // The extra "@" splits the tag into four fields instead of three, so it no longer counts as a
    // module.
    QTest::newRow("module with @ in file") << "Module@A@B.GSD@3"
                                           << "x" << true << "" << 0;
  }
  void dragTexts() {
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(bool, hasText);
    QFETCH(QString, drag);
    QFETCH(int, effect);
    const CatalogDragData data = DragDataFor(tag, text);
    QCOMPARE(data.hasText, hasText);
    QCOMPARE(data.text, drag);
    QCOMPARE(data.allowedEffect, effect);
  }

  void catalogPaths() {
    const CatalogPath plain = ParseCatalogPath(QStringLiteral("3@V@M"));
    QCOMPARE(plain.count, 3);
    QCOMPARE(plain.family, 3);
    // One trailing "@" adds no field, but a second one leaves an empty fourth field that counts.
    QCOMPARE(ParseCatalogPath(QStringLiteral("3@V@M@")).count, 3);
    QCOMPARE(ParseCatalogPath(QStringLiteral("3@V@M@@")).count, 4);
    QCOMPARE(ParseCatalogPath(QStringLiteral("3@V@M@X")).count, 4);
    QCOMPARE(ParseCatalogPath(QStringLiteral("5")).count, 1);
    QCOMPARE(ParseCatalogPath(QString()).count, 0);
    // A family that is not a number reads as 0, while leading blanks before a number are skipped.
    QCOMPARE(ParseCatalogPath(QStringLiteral("x@V@M")).family, 0);
    QCOMPARE(ParseCatalogPath(QStringLiteral(" 12@V@M")).family, 12);
  }

  void devicePictures() {
    QCOMPARE(DevicePicturesForFamily(0).image, 11);
    QCOMPARE(DevicePicturesForFamily(0).selected, 12);
    // Pictures go up in pairs from 11, so family 12 gets 11 + 2 * 12 = 35.
    QCOMPARE(DevicePicturesForFamily(12).image, 35);
    QCOMPARE(DevicePicturesForFamily(12).expanded, 35);
    // The series ends at 12: family 13 yields -1, not 37.
    QCOMPARE(DevicePicturesForFamily(13).image, -1);
    QCOMPARE(DevicePicturesForFamily(-1).image, -1);
    QCOMPARE(DevicePicturesForFamily(200).image, 3);
    QCOMPARE(DevicePicturesForFamily(200).selected, 4);
  }

  void splitterWidths() {
    // Below the collapsed width: 500 and the collapsed mark.
    QCOMPARE(SplitterDragWidth(3840, 499 - 3840, 12000).width, 500);
    // Widths 499 and 500 both come out as 500; only the mark tells them apart.
    QVERIFY(SplitterDragWidth(3840, 499 - 3840, 12000).collapsed);
    QCOMPARE(SplitterDragWidth(3840, 500 - 3840, 12000).width, 500);
    QVERIFY(!SplitterDragWidth(3840, 500 - 3840, 12000).collapsed);
    // A main window 5000 wide bounds the panel at 4000.
    QCOMPARE(SplitterDragWidth(3000, 999, 5000).width, 3999);
    QCOMPARE(SplitterDragWidth(3000, 1000, 5000).width, 4000);
    // 3000 + 3000 would be 6000, so the bound of 5000 - 1000 applies.
    QCOMPARE(SplitterDragWidth(3000, 3000, 5000).width, 4000);
  }

  void newFolderPaths() {
    // The root already ends in a slash, so no second one is added.
    QCOMPARE(NewFolderPath(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
    QCOMPARE(NewFolderPath(QStringLiteral("/data"), QStringLiteral("x")), QStringLiteral("/data/x"));
  }
};

QTEST_GUILESS_MAIN(CatalogRulesTest)
#include "test_catalog_rules.moc"
