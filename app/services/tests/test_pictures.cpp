// Picture keys and device pictures: the start-up check of the 58 entries, the
// file test, and the choice of a slave's station picture.
#include <QtTest>

#include "TestFolder.h"
#include "services/MessageBoxes.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"

namespace {

// A settings document naming a non-empty picture for every checked key.
QByteArray AllPictureSettings(const TestFolder& folder) {
  QByteArray settings;
  // Each key gets a settings element and a matching file, for example
  // <TBBNew>/Pictures/TBBNew.png</TBBNew> and Pictures/TBBNew.png below the test folder. Three
  // bytes of content are enough, because the check asks only for a non-empty file and does not
  // decode the picture.
  for (const PictureCheckEntry& entry : PictureCheckEntries()) {
    const QByteArray key = entry.key.toLatin1();
    settings += "<" + key + ">/Pictures/" + key + ".png</" + key + ">";
    folder.Write(QStringLiteral("Pictures/") + entry.key + QStringLiteral(".png"), "PNG");
  }
  // The text is returned and not written, so that a test can damage single entries before it calls
  // WriteSettings.
  return settings;
}

// Supplies the two texts the picture check shows: the start of the message and the title of its
// box.
void LoadLanguage(const TestFolder& folder) {
  folder.WriteLanguage(QStringLiteral("English"),
                       "<Error><ErrBitmapPath>Picture missing:</ErrBitmapPath>"
                       "<ErrorGeneral>General error</ErrorGeneral></Error>");
  // The name selects the language file, so it has to be set before SetTrellanXmlLng loads the
  // texts.
  Globals().LanguageName = QStringLiteral("English");
  QVERIFY(SetTrellanXmlLng());
}

}  // namespace

// Tests the start-up check over all picture entries, the test of a single file, and the two ways
// to a slave's picture: by name prefix in a folder and by family number from the catalog path.
// Each test builds its files and settings in a TestFolder, and the settings must be written before
// SetTrellanXmlDok reads them. PictureLookupScope marks a project load, during which look-ups
// answer from what was read first.
class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function and each data row.
  void init() { QApplication::setApplicationName(QStringLiteral("Trellan")); }

  void checkTableHoldsTheFiftyEightEntriesInOrder() {
    const QList<PictureCheckEntry> entries = PictureCheckEntries();
    // The 58 are 19 single entries followed by three for each of the 13 device families: 19 + 3 *
    // 13.
    QCOMPARE(entries.size(), 58);
    // Keys and labels alternate, so entry i has its key at 2 * i and its label at 2 * i + 1. The
    // labels are compared to the letter: the leading blank of " Master standard" separates it from
    // the message text, and both monitor entries share one label.
    const QStringList expectedFirst = {"TBBNew",
                                       "New-Toolbar-Icon",
                                       "TBBOpen",
                                       "Open-Toolbar-Icon",
                                       "TBBSave",
                                       "Save-Toolbar-Icon",
                                       "TBBPrint",
                                       "Print-Toolbar-Icon",
                                       "TBBPrintPreview",
                                       "PrintPreview-Toolbar-Icon",
                                       "TBBDownload",
                                       "Download-Toolbar-Icon",
                                       "TBBMonitorModify",
                                       "MonitorModify-Toolbar-Iconp",
                                       "TBBNotMonitorModify",
                                       "MonitorModify-Toolbar-Iconp",
                                       "LogoBitmap",
                                       "LogoBitmap",
                                       "MasterBitmap",
                                       " Master standard",
                                       "HotMasterBitmap",
                                       " Hot Standby Master",
                                       "TVProfibus",
                                       "TVProfibus",
                                       "TVProfibusSel",
                                       "TVProfibusSel",
                                       "TVModule",
                                       "TVModule",
                                       "TVModuleSel",
                                       "TVModuleSel",
                                       "TVFolder",
                                       "TVFolder",
                                       "TVFolderSel",
                                       "TVFolderSel",
                                       "TVFerrixMaster",
                                       "TVFerrixMaster",
                                       "TVFerrixMasterSel",
                                       "TVFerrixMasterSel"};
    for (int i = 0; i < 19; ++i) {
      QCOMPARE(entries[i].key, expectedFirst[2 * i]);
      QCOMPARE(entries[i].label, expectedFirst[2 * i + 1]);
    }
    // The order is part of the contract: a family's position is the number by which a catalog path
    // names it, so General is 0 and PA is 12.
    const QStringList families = {"General", "Drives", "SwitchingDevices", "IO",   "Valves",       "Controllers", "HMI",
                                  "Encoder", "NCRC",   "Gateway",          "PLCs", "IdentSystems", "PA"};
    QCOMPARE(DeviceFamilyWords(), families);
    for (int f = 0; f < 13; ++f) {
      const QStringList keys = {"TV" + families[f], "TV" + families[f] + "Sel", "BV" + families[f]};
      for (int k = 0; k < 3; ++k) {
        // Family f takes the three entries from 19 + 3 * f on. PA, with f = 12, fills 55 to 57,
        // the end of the table.
        QCOMPARE(entries[19 + 3 * f + k].key, keys[k]);
        QCOMPARE(entries[19 + 3 * f + k].label, keys[k]);
      }
    }
  }

  void checkWithEveryFilePresentShowsNothing() {
    TestFolder folder;
    folder.WriteSettings(AllPictureSettings(folder));
    // The scripted boxes record each request in shown, and they are in place before anything is
    // loaded that might show one.
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    LoadLanguage(folder);
    TestAllPicturePaths(folder.Path());
    QCOMPARE(boxes.shown.size(), 0);
  }

  void everyKindOfMissingPictureIsNamedByItsLabel() {
    TestFolder folder;
    QByteArray settings = AllPictureSettings(folder);
    // An empty file, an empty text (the program folder itself), a missing
    // element, and both monitor pictures gone.
    folder.Write(QStringLiteral("Pictures/TBBNew.png"), "");
    // The replacement works only while the searched text is exactly what AllPictureSettings
    // builds. If that format changes, nothing is replaced and the expected message does not come.
    settings.replace("<MasterBitmap>/Pictures/MasterBitmap.png</MasterBitmap>", "<MasterBitmap></MasterBitmap>");
    settings.replace("<BVPA>/Pictures/BVPA.png</BVPA>", "");
    QFile::remove(folder.Path() + QStringLiteral("/Pictures/TBBMonitorModify.png"));
    QFile::remove(folder.Path() + QStringLiteral("/Pictures/TBBNotMonitorModify.png"));
    // Written only now, after the entries have been damaged.
    folder.WriteSettings(settings);
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    LoadLanguage(folder);
    TestAllPicturePaths(folder.Path());
    QStringList texts;
    // Each missing picture gives a box of its own, with the information style and the title from
    // the language file.
    for (const MessageBoxRequest& box : boxes.shown) {
      QCOMPARE(box.style, int(MsgInformation));
      QCOMPARE(box.title, QStringLiteral("General error"));
      texts << box.text;
    }
    // The messages follow the order of the table, not the order in which the entries were damaged:
    // positions 0, 6, 7, 9 and 57. Text and label are joined without a blank. The two monitor
    // entries give the same message twice, so equal messages are not merged.
    QCOMPARE(texts, QStringList({"Picture missing:New-Toolbar-Icon", "Picture missing:MonitorModify-Toolbar-Iconp",
                                 "Picture missing:MonitorModify-Toolbar-Iconp", "Picture missing: Master standard",
                                 "Picture missing:BVPA"}));
  }

  void fileTestAnswersFalseForAnythingButANonEmptyFile() {
    TestFolder folder;
    folder.Write(QStringLiteral("full.png"), "x");
    folder.Write(QStringLiteral("empty.png"), "");
    QVERIFY(TestPicturePath(folder.Path() + QStringLiteral("/full.png")));
    QVERIFY(!TestPicturePath(folder.Path() + QStringLiteral("/empty.png")));
    // An existing folder is not a picture. The check meets this case when a settings text is
    // empty, since the path is then the program folder alone.
    QVERIFY(!TestPicturePath(folder.Path()));
    QVERIFY(!TestPicturePath(QString()));
    QVERIFY(!TestPicturePath(folder.Path() + QStringLiteral("/none.png")));
  }

  void slavePictureByNamePrefixGivesTheLastMatchWithItsRealName() {
    TestFolder folder;
    const QString bitmaps = folder.Path() + QStringLiteral("/Bitmap");
    folder.Write(QStringLiteral("Bitmap/ABC.BMP"), "1");
    folder.Write(QStringLiteral("Bitmap/abcdef.dib"), "2");
    folder.Write(QStringLiteral("Bitmap/xyz.bmp"), "3");
    // In name order this folder comes after both matching files, so it would win the search for
    // "abc" if folders counted.
    QDir().mkpath(bitmaps + QStringLiteral("/ABCZ"));
    // Both files match; the later one in name order wins, spelled as on disk
    // so that the path opens on a case-sensitive file system.
    QCOMPARE(FindPictureForSlave(QStringLiteral("abc"), bitmaps), bitmaps + QStringLiteral("/abcdef.dib"));
    // The case of the name is ignored, but the answer keeps the spelling on disk.
    QCOMPARE(FindPictureForSlave(QStringLiteral("XYZ"), bitmaps), bitmaps + QStringLiteral("/xyz.bmp"));
    QVERIFY(QFileInfo::exists(FindPictureForSlave(QStringLiteral("Abc"), bitmaps)));
    // A sub-folder is never a picture; an empty name finds nothing.
    QCOMPARE(FindPictureForSlave(QStringLiteral("abcz"), bitmaps), QString());
    QCOMPARE(FindPictureForSlave(QString(), bitmaps), QString());
    // A folder that does not exist gives an empty answer, like a name without a match.
    QCOMPARE(FindPictureForSlave(QStringLiteral("abc"), folder.Path() + QStringLiteral("/none")), QString());
    // A name from a GSD file cannot reach outside the folder.
    QCOMPARE(FindPictureForSlave(QStringLiteral("../Bitmap/abc"), bitmaps), QString());
  }

  // A project load reads the folder once for all its stations; outside a load
  // every look-up reads the folder as it is now.
  void slavePictureFolderIsReadOncePerLoad() {
    TestFolder folder;
    const QString bitmaps = folder.Path() + QStringLiteral("/Bitmap");
    folder.Write(QStringLiteral("Bitmap/abc.bmp"), "1");
    {
      // The object needs a name: it marks the load for as long as it lives, and an unnamed
      // temporary would be gone at the end of its own statement.
      const PictureLookupScope load;
      QCOMPARE(FindPictureForSlave(QStringLiteral("abc"), bitmaps), bitmaps + QStringLiteral("/abc.bmp"));
      // Written after the first look-up of the load, so neither new file may be found before the
      // scope ends. A fresh read would make abcz.bmp the last match for "abc".
      folder.Write(QStringLiteral("Bitmap/abcz.bmp"), "2");
      folder.Write(QStringLiteral("Bitmap/xyz.bmp"), "3");
      {
        // An inner scope joins the load already running and does not read the folder again.
        const PictureLookupScope nested;
        QCOMPARE(FindPictureForSlave(QStringLiteral("ABC"), bitmaps), bitmaps + QStringLiteral("/abc.bmp"));
      }
      // The end of the inner scope must not end the outer load: the list read first still holds,
      // and xyz.bmp is not in it.
      QCOMPARE(FindPictureForSlave(QStringLiteral("xyz"), bitmaps), QString());
      QCOMPARE(FindPictureForSlave(QString(), bitmaps), QString());
      // Within a load, what was read for one folder must not answer for another.
      QCOMPARE(FindPictureForSlave(QStringLiteral("abc"), folder.Path() + QStringLiteral("/none")), QString());
    }
    // The load is over, so the folder is read anew and the later match abcz.bmp wins.
    QCOMPARE(FindPictureForSlave(QStringLiteral("abc"), bitmaps), bitmaps + QStringLiteral("/abcz.bmp"));
    QCOMPARE(FindPictureForSlave(QStringLiteral("xyz"), bitmaps), bitmaps + QStringLiteral("/xyz.bmp"));
  }

  void familyPictureByTheFirstFieldOfTheCatalogPath_data() {
    QTest::addColumn<QString>("catalogPath");
    // An empty text in this column means that no picture is expected.
    QTest::addColumn<QString>("picture");
    QTest::newRow("PA") << "12@ZEP@Device"
                        << "/Pictures/BVPA.png";
    QTest::newRow("General") << "0@ZEP"
                             << "/Pictures/BVGeneral.png";
    // An empty first field counts as 0, which is General, and so does a field that does not begin
    // with a number.
    QTest::newRow("empty first field") << "@ZEP"
                                       << "/Pictures/BVGeneral.png";
    QTest::newRow("not a number") << "IO@ZEP"
                                  << "/Pictures/BVGeneral.png";
    // The leading digits count and the text after them is ignored, so this is family 3, IO.
    QTest::newRow("number with text") << "3abc@ZEP"
                                      << "/Pictures/BVIO.png";
    QTest::newRow("blank before number") << " 1@ZEP"
                                         << "/Pictures/BVDrives.png";
    QTest::newRow("no separator") << "9"
                                  << "/Pictures/BVGateway.png";
    // The last family is 12, so 13 is the first number without a picture.
    QTest::newRow("13") << "13@ZEP"
                        << "";
    QTest::newRow("negative") << "-1@ZEP"
                              << "";
    // The fraction is not cut to 2, which would give the picture of SwitchingDevices.
    QTest::newRow("fraction") << "2.5@ZEP"
                              << "";
    // A wholly empty path gives no picture, unlike a path whose first field alone is empty.
    QTest::newRow("empty path") << ""
                                << "";
  }
  void familyPictureByTheFirstFieldOfTheCatalogPath() {
    QFETCH(QString, catalogPath);
    QFETCH(QString, picture);
    TestFolder folder;
    QByteArray settings;
    // Every family gets its entry, so an empty answer below can come only from the number and not
    // from a missing key.
    for (const QString& family : DeviceFamilyWords())
      settings +=
          "<BV" + family.toLatin1() + ">/Pictures/BV" + family.toLatin1() + ".png</BV" + family.toLatin1() + ">";
    folder.WriteSettings(settings);
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    // The program folder is put in front of the settings text as it stands. No picture files are
    // written in this test, so the answer does not depend on their existence.
    const QString expected = picture.isEmpty() ? QString() : QStringLiteral("/app") + picture;
    QCOMPARE(GetPicturePathOfSlave(catalogPath, QStringLiteral("/app")), expected);
    // A load reads each entry once and answers the same for every station.
    const PictureLookupScope load;
    QCOMPARE(GetPicturePathOfSlave(catalogPath, QStringLiteral("/app")), expected);
    QCOMPARE(GetPicturePathOfSlave(catalogPath, QStringLiteral("/app")), expected);
  }

  void familyWithoutItsKeyGivesNoPicture() {
    TestFolder folder;
    folder.WriteSettings("<BVGeneral>/Pictures/BVGeneral.png</BVGeneral>");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    // Family 4 is Valves, which has no entry here. The answer stays empty and does not fall back
    // to the General picture, though that one is present.
    QCOMPARE(GetPicturePathOfSlave(QStringLiteral("4@x"), QStringLiteral("/app")), QString());
    QCOMPARE(GetPicturePathOfSlave(QStringLiteral("0@x"), QStringLiteral("/app")),
             QStringLiteral("/app/Pictures/BVGeneral.png"));
  }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
