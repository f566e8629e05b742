// Settings and language documents: loading, the load message, and lookups
// where a missing key differs from an empty one.
#include <QtTest>

#include "TestFolder.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

// Loads settings and language documents from a temporary folder and checks what the lookups
// return. A test writes its XML through TestFolder, scripts the message boxes, loads with
// SetTrellanXmlDok or SetTrellanXmlLng, and then reads through Setting and RootSetting or through
// Lng and LngOr. An absent key comes back as nullopt, a present but empty one as empty text.
// Globals() is shared by the tests, so LanguageName has to be set before a language document is
// loaded.
class XmlDocumentsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and data row, so no test depends on another
  // having set the name.
  void init() { QApplication::setApplicationName(QStringLiteral("Trellan")); }

  void missingKeyIsToldApartFromEmptyText() {
    TestFolder folder;
    folder.WriteSettings("<DLLName>libqvmlink.so</DLLName><Vendor></Vendor><Titel/>");
    // With the boxes scripted, a load that failed unexpectedly would be recorded instead of
    // halting the run at a modal box.
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(Setting(QStringLiteral("DLLName")), std::optional<QString>(QStringLiteral("libqvmlink.so")));
    // A null QString equals an empty one, so this checks that the optional holds a value, not
    // which kind of empty text it is.
    QCOMPARE(Setting(QStringLiteral("Vendor")), std::optional<QString>(QString()));
    QCOMPARE(Setting(QStringLiteral("Titel")), std::optional<QString>(QString()));
    QCOMPARE(Setting(QStringLiteral("NoSuchKey")), std::nullopt);
    // A path must address the element itself, not a part of its name.
    QCOMPARE(Setting(QStringLiteral("DLL")), std::nullopt);
  }

  void firstMatchInDocumentOrderWins() {
    TestFolder folder;
    // The first Error section lacks the key; the lookup still finds it in the
    // second, and of two matches the first one counts.
    folder.WriteLanguage(QStringLiteral("English"),
                         "<Error><Other>x</Other></Error>"
                         "<Error><ErrA>first</ErrA><ErrA>second</ErrA></Error>"
                         "<Error><ErrA>third</ErrA></Error>");
    Globals().LanguageName = QStringLiteral("English");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlLng());
    QCOMPARE(Lng(QStringLiteral("/Error/ErrA")), std::optional<QString>(QStringLiteral("first")));
  }

  void textIsKeptAsWrittenWithNestedContent() {
    TestFolder folder;
    folder.WriteLanguage(QStringLiteral("English"), "<CmdOk> OK </CmdOk><Mixed>a<b>b</b>c</Mixed><Amp>A &amp; B</Amp>");
    Globals().LanguageName = QStringLiteral("English");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlLng());
    QCOMPARE(*Lng(QStringLiteral("/CmdOk")), QStringLiteral(" OK "));
    // Text of nested elements is joined in document order: a, then b from the inner element, then
    // c.
    QCOMPARE(*Lng(QStringLiteral("/Mixed")), QStringLiteral("abc"));
    QCOMPARE(*Lng(QStringLiteral("/Amp")), QStringLiteral("A & B"));
    // Keys that are not plain element paths select nothing.
    QCOMPARE(Lng(QStringLiteral("/CmdOk[1]")), std::nullopt);
    QCOMPARE(Lng(QStringLiteral("//CmdOk")), std::nullopt);
  }

  void latin1AndUtf8DocumentsGiveTheSameText() {
    TestFolder folder;
    // The literal is split after \xdf because the following e is itself a hexadecimal digit and
    // would be read as part of the escape.
    QByteArray latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TRELLAN><Text>Gr\xfc\xdf"
        "e \xe4\xf6</Text></TRELLAN>\n";
    folder.Write(QStringLiteral("XML/Language/German.xml"), latin1);
    folder.Write(QStringLiteral("XML/Language/Utf.xml"),
                 QString(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TRELLAN><Text>Grüße äö</Text>"
                                        "</TRELLAN>\n"))
                     .toUtf8());
    ScriptMessageBoxes();
    Globals().LanguageName = QStringLiteral("German");
    QVERIFY(SetTrellanXmlLng());
    // Lookup paths start below the root element: /Text finds TRELLAN/Text.
    QCOMPARE(*Lng(QStringLiteral("/Text")), QStringLiteral("Grüße äö"));
    Globals().LanguageName = QStringLiteral("Utf");
    QVERIFY(SetTrellanXmlLng());
    QCOMPARE(*Lng(QStringLiteral("/Text")), QStringLiteral("Grüße äö"));
  }

  void missingSettingsShowOneMessageAndFail() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    // No settings were written to the folder, so the load finds no file.
    QVERIFY(!SetTrellanXmlDok());
    QCOMPARE(boxes.shown.size(), 1);
    // The file, then the system's reason.
    const QStringList lines = boxes.shown[0].text.split(QChar(13));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0],
             QStringLiteral("Error on loading XML-file:  ") + folder.Path() + QStringLiteral("/XML/Trellan.xml"));
    QCOMPARE(lines[1], QStringLiteral("No such file or directory"));
    QCOMPARE(boxes.shown[0].style, int(MsgCritical));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Trellan"));
    // After a failed load, lookups give nullopt as they do for an absent key.
    QCOMPARE(Setting(QStringLiteral("DLLName")), std::nullopt);
  }

  // A document that is not well-formed is named with the parser's reason
  // and the line and column where it stopped, in the wording of the language
  // name (the language document itself may be the broken one).
  void loadMessageWordingFollowsTheLanguageName_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("reason");
    QTest::newRow("German") << "German"
                            << "Fehler beim Laden der XML-Datei:  "
                            << "End-Tag passt nicht zum Start-Tag (Zeile 3, Spalte 11)";
    // The match on the language name is case-sensitive: german in lower case gets the English
    // wording.
    QTest::newRow("german") << "german"
                            << "Error on loading XML-file:  "
                            << "Start-end tags mismatch (line 3, column 11)";
    QTest::newRow("English") << "English"
                             << "Error on loading XML-file:  "
                             << "Start-end tags mismatch (line 3, column 11)";
  }
  void loadMessageWordingFollowsTheLanguageName() {
    QFETCH(QString, language);
    QFETCH(QString, prefix);
    QFETCH(QString, reason);
    TestFolder folder;
    // The third line gives the expected position: two blanks and <Menu> fill columns 1 to 8, </
    // takes 9 and 10, and the mismatched name TRELLAN starts at column 11.
    folder.Write(QStringLiteral("XML/Language/") + language + QStringLiteral(".xml"),
                 "<TRELLAN>\n  <Text>Grüße</Text>\n  <Menu></TRELLAN>\n");
    // The name selects both the file to load and the wording of the message, so it must be set
    // first.
    Globals().LanguageName = language;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    QVERIFY(!SetTrellanXmlLng());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, prefix + LanguageDocPath(language) + QChar(13) + reason);
  }

  void malformedLanguageLeavesAnEmptyDocument() {
    TestFolder folder;
    folder.WriteLanguage(QStringLiteral("English"), "<CmdOk>OK</CmdOk>");
    folder.Write(QStringLiteral("XML/Language/Broken.xml"), "<TRELLAN><CmdOk>OK</TRELLAN>");
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    QVERIFY(Lng(QStringLiteral("/CmdOk")).has_value());
    // Closing drops the document, so a key found a moment ago is gone.
    CloseTrellanXmlLng();
    QCOMPARE(Lng(QStringLiteral("/CmdOk")), std::nullopt);
    Globals().LanguageName = QStringLiteral("Broken");
    QVERIFY(!SetTrellanXmlLng());
    QCOMPARE(boxes.shown.size(), 1);
    // CmdOk and its text precede the mismatched end tag, yet nothing of the partly read document
    // can be looked up.
    QCOMPARE(Lng(QStringLiteral("/CmdOk")), std::nullopt);
    QCOMPARE(LngOr(QStringLiteral("/CmdOk"), QStringLiteral("fallback")), QStringLiteral("fallback"));
  }

  void rootSettingsUseTheKeyRoot() {
    TestFolder folder;
    folder.WriteSettings("<MaxMaster>16</MaxMaster>", "<HotStandbyEn>1</HotStandbyEn>");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(*RootSetting(QStringLiteral("HotStandbyEn")), QStringLiteral("1"));
    // MaxMaster is in the same document but outside the key root, and RootSetting does not fall
    // back to the general settings.
    QCOMPARE(RootSetting(QStringLiteral("MaxMaster")), std::nullopt);
    // The document stays loaded and only the root is cleared, so RootSetting must use XmlRoot at
    // each look-up, not just at loading.
    Globals().XmlRoot.clear();
    QCOMPARE(RootSetting(QStringLiteral("HotStandbyEn")), std::nullopt);
  }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code in the same translation unit.
QTEST_MAIN(XmlDocumentsTest)
#include "test_xml.moc"
