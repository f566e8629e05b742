// The rules of the start that stand apart from the window: the command-line
// fields, the engine's set-up text, the number of master systems and the
// caption of the catalog folder.
#include <QtTest>

#include "mainwindow/CommandLine.h"
#include "mainwindow/StartupValues.h"

// Checks functions that turn text into start values: the parsed command line, the engine's set-up
// text, the master system limit and the catalog caption. Each slot ending in `_data` fills a
// table, and Qt Test runs the slot of the same name once per row, reading the columns back with
// `QFETCH`. The results of `ParseCommandLine` also feed the set-up checks, so a change in field
// splitting shows up in both places. No window or engine is started, and no state passes from one
// slot to the next.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // Fields are split at `@` and numbered from 0, so a line with five `@` has six fields and ends
  // with field 5. In `hotStandby` the -1 is the plain value left when field 6 is not given, and
  // 300 is the switch-over time left without a field 7.
  void fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("oem");  // -1: not given
    QTest::addColumn<int>("hotStandby");
    QTest::addColumn<int>("switchover");
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty line") << "" << 0 << "" << -1 << -1 << 300 << 0 << false;
    QTest::newRow("project only") << "/p/a.xml" << 1 << "/p/a.xml" << -1 << -1 << 300 << 0 << false;
    QTest::newRow("five fields") << "/p/a.xml@0@4096@1@77" << 5 << "/p/a.xml" << -1 << -1 << 300 << 0 << false;
    QTest::newRow("six fields") << "/p/a.xml@0@4096@1@77@1" << 6 << "/p/a.xml" << 1 << -1 << 300 << 0 << false;
    QTest::newRow("field 5 with blanks") << "@@@@@ 100 " << 6 << "" << 100 << -1 << 300 << 0 << false;
    QTest::newRow("field 5 rounds half to even") << "@@@@@2.5" << 6 << "" << 2 << -1 << 300 << 0 << false;
    // An empty field 5 counts as given and fails, while fields 1 to 4 may stay empty, as the rows
    // above show.
    QTest::newRow("empty field 5 fails") << "@@@@@@1" << 7 << "" << -1 << -1 << 300 << 0 << true;
    QTest::newRow("field 5 not a number fails") << "@@@@@1x" << 6 << "" << -1 << -1 << 300 << 0 << true;
    // 40000 is beyond 32767, the largest signed 16-bit number, and has to be reported instead of
    // wrapping to a negative value.
    QTest::newRow("field 5 overflow fails") << "@@@@@40000" << 6 << "" << -1 << -1 << 300 << 0 << true;
    QTest::newRow("hot standby without time") << "@@@@@0@1" << 7 << "" << 0 << 1 << 300 << 0 << false;
    // Field 6 is read more loosely than field 5: blanks and trailing text are accepted here,
    // whereas `1x` in field 5 fails.
    QTest::newRow("leading number of field 6") << "@@@@@0@ 3abc" << 7 << "" << 0 << 3 << 300 << 0 << false;
    QTest::newRow("field 6 no number") << "@@@@@0@on" << 7 << "" << 0 << 0 << 300 << 0 << false;
    QTest::newRow("switch-over time") << "@@@@@0@1@450" << 8 << "" << 0 << 1 << 450 << 0 << false;
    QTest::newRow("switch-over 70000 fails") << "@@@@@0@1@70000" << 8 << "" << 0 << 1 << 300 << 0 << true;
    QTest::newRow("monitor variant") << "x.xml@@@@@0@-1@300@1" << 9 << "x.xml" << 0 << -1 << 300 << 1 << false;
    QTest::newRow("negative overflow fails") << "@@@@@0@-40000" << 7 << "" << 0 << -1 << 300 << 0 << true;
  }
  void fields() {
    QFETCH(QString, text);
    QFETCH(int, fields);
    QFETCH(QString, project);
    QFETCH(int, oem);
    QFETCH(int, hotStandby);
    QFETCH(int, switchover);
    QFETCH(int, monitor);
    QFETCH(bool, fails);
    const StartCommandLine line = ParseCommandLine(text);
    QCOMPARE(line.FieldCount(), fields);
    QCOMPARE(!line.failure.isEmpty(), fails);
    // After a failure only the field count is checked, so the value columns of failing rows are
    // not compared.
    if (fails) return;
    QCOMPARE(line.ProjectToOpen, project);
    QCOMPARE(line.OemVariant.has_value() ? int(*line.OemVariant) : -1, oem);
    QCOMPARE(int(line.CmdHotStandby), hotStandby);
    QCOMPARE(int(line.CmdSwitchoverTime), switchover);
    QCOMPARE(int(line.CmdMonitorMode), monitor);
  }

  // The set-up text, and the hosting program's window the engine reads in it.
  void setupText_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("hostWindow");
    QTest::newRow("no command line") << ""
                                     << "libqvmlink.so?/data" << 0;
    QTest::newRow("project, fewer than six fields") << "/p/a.xml@0@0@7@99"
                                                    << "libqvmlink.so?/data" << 0;
    // Fields 3, 4 and 5 (7, 99 and 1) are appended, fields 1 and 2 are left out, and field 4 is
    // also read as the window number.
    QTest::newRow("project and six fields") << "/p/a.xml@0@0@7@99@1"
                                            << "libqvmlink.so?/data@7@99@1" << 99;
    // The separators stay even around empty fields, because a reader of the set-up text can tell
    // the values apart only by position.
    QTest::newRow("empty fields stay empty") << "/p/a.xml@@@@@0"
                                             << "libqvmlink.so?/data@@@0" << 0;
    QTest::newRow("no project, six fields") << "@0@0@7@99@1"
                                            << "libqvmlink.so?/data" << 0;
    // The text of field 4 is passed on unchanged, blank included; only the window number is cut
    // down to its leading 12.
    QTest::newRow("window number before other text") << "/p/a.xml@0@0@7@ 12ab@1"
                                                     << "libqvmlink.so?/data@7@ 12ab@1" << 12;
    QTest::newRow("hex is no number") << "/p/a.xml@0@0@7@0x10@1"
                                      << "libqvmlink.so?/data@7@0x10@1" << 0;
    // A number too large for 32 bits stops at the upper limit instead of wrapping.
    QTest::newRow("beyond 32 bits") << "/p/a.xml@0@0@7@99999999999@1"
                                    << "libqvmlink.so?/data@7@99999999999@1" << 2147483647;
    QTest::newRow("negative") << "/p/a.xml@0@0@7@-5@1"
                              << "libqvmlink.so?/data@7@-5@1" << -5;
  }
  void setupText() {
    QFETCH(QString, line);
    QFETCH(QString, setup);
    QFETCH(int, hostWindow);
    QCOMPARE(BuildSetupString(QStringLiteral("libqvmlink.so"), QStringLiteral("/data"), ParseCommandLine(line)), setup);
    QCOMPARE(HostWindowOf(ParseCommandLine(line)), hostWindow);
  }

  // In the set-up text `?` ends the library name and `@` separates the fields, so a folder holding
  // either would be split in the wrong place.
  void dataFolderCharacters() {
    QVERIFY(DataFolderUsableInSetup(QStringLiteral("/home/u/Documents/Trellan")));
    QVERIFY(!DataFolderUsableInSetup(QStringLiteral("/home/u@host/data")));
    QVERIFY(!DataFolderUsableInSetup(QStringLiteral("/data?/x")));
  }

  // The text is read up to its first non-numeric character, rounded with halves going to the even
  // neighbour (2.5 gives 2, 3.5 gives 4), then held within 1 to 16.
  void maxMasters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("masters");
    QTest::newRow("20") << "20" << 16;
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("8") << "8" << 8;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("-3") << "-3" << 1;
    // Rounded to 0, which holds no master system: one stays.
    QTest::newRow("0.5") << "0.5" << 1;
    QTest::newRow("0.25") << "0.25" << 1;
    QTest::newRow("0.51") << "0.51" << 1;
    QTest::newRow("1.5") << "1.5" << 2;
    QTest::newRow("2.5") << "2.5" << 2;
    QTest::newRow("3.5") << "3.5" << 4;
    QTest::newRow("16.4") << "16.4" << 16;
    QTest::newRow("no number") << "many" << 1;
    QTest::newRow("leading blanks") << "  12 masters" << 12;
  }
  void maxMasters() {
    QFETCH(QString, text);
    QFETCH(int, masters);
    QCOMPARE(int(MaxMastersFromSetting(text)), masters);
  }

  // At most the last two folder names are kept; anything before them becomes `...`, so
  // `/data/sub/GSD` loses `/data`.
  void catalogFolderCaption_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("caption");
    QTest::newRow("below the root") << "/GSD"
                                    << "Folder: /GSD";
    QTest::newRow("two levels") << "/data/GSD"
                                << "Folder: /data/GSD";
    QTest::newRow("three levels") << "/data/sub/GSD"
                                  << "Folder: .../sub/GSD";
    QTest::newRow("deep") << "/home/u/Documents/Trellan/GSD"
                          << "Folder: .../Trellan/GSD";
  }
  void catalogFolderCaption() {
    QFETCH(QString, folder);
    QFETCH(QString, caption);
    QCOMPARE(CatalogFolderCaption(QStringLiteral("Folder: "), folder), caption);
  }
};

QTEST_MAIN(CommandLineTest)
#include "test_mainwindow_commandline.moc"
