// Registry values, the status word and the data folder.
#include <QSettings>
#include <QtTest>

#include "TestFolder.h"
#include "services/MessageBoxes.h"
#include "services/Registry.h"

// Checks the settings store, the status word kept in it, and the choice of the project data
// folder. Globals().OemVariant selects the edition, and with it the settings file and the name of
// the standard folder, so init() resets it to 0 before each test. The status word is checked first
// as plain arithmetic in NextStatus(), then through the value WriteStatus() stores. Folder tests
// write the settings, call SetTrellanXmlDok(), and then ask CreateDeafultProjectFolder() for the
// result.
class RegistryTest : public QObject {
  Q_OBJECT

  static void RemoveAllKeys() {
    // RegistryFilePath() follows the current edition, so the loop switches to 0, 1 and 100 in turn
    // to reach the file of each.
    for (int16_t oem : {int16_t(0), int16_t(1), int16_t(100)}) {
      Globals().OemVariant = oem;
      QFile::remove(RegistryFilePath());
    }
    Globals().OemVariant = 0;
  }

 private slots:
  void init() { RemoveAllKeys(); }

  // Reading is not passive here: a missing value comes back as its default and is also stored, an
  // empty text for RegText and 0 for RegNumber.
  void firstReadCreatesTheValueWithItsDefault() {
    TestFolder folder;
    QVERIFY(!QFile::exists(RegistryFilePath()));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Toolbar"), RegText), QVariant(QString()));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0u);
    QSettings stored(RegistryFilePath(), QSettings::IniFormat);
    QVERIFY(stored.contains(QStringLiteral("Toolbar")));
    QCOMPARE(stored.value(QStringLiteral("Toolbar")).toString(), QString());
    QVERIFY(stored.contains(QStringLiteral("Status")));
    QCOMPARE(stored.value(QStringLiteral("Status")).toString(), QStringLiteral("0"));
  }

  void textsAreStoredWithoutOuterBlanks() {
    TestFolder folder;
    QVERIFY(WriteRegistryKey(QStringLiteral("LanguageSetting"), QStringLiteral("  German  "), RegText));
    QCOMPARE(ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString(), QStringLiteral("German"));
    // Only blanks are trimmed, and inner blanks stay.
    QVERIFY(WriteRegistryKey(QStringLiteral("RecentFile1"), QStringLiteral("\t/p/My Project.xml "), RegText));
    // A leading tab is no blank, so it stays and only the final space goes; QString::trimmed()
    // would have removed both.
    QCOMPARE(ReadRegistryKey(QStringLiteral("RecentFile1"), RegText).toString(), QStringLiteral("\t/p/My Project.xml"));
  }

  void longTextsReadBackWhole() {
    TestFolder folder;
    const QString longText(400, QLatin1Char('x'));
    QVERIFY(WriteRegistryKey(QStringLiteral("RecentFile2"), longText, RegText));
    QCOMPARE(ReadRegistryKey(QStringLiteral("RecentFile2"), RegText).toString(), longText);
    QCOMPARE(ReadRegistryKey(QStringLiteral("RecentFile2"), RegText).toString(), longText);
  }

  // Each row writes a QVariant as RegNumber and reads it back as an unsigned word. Blanks around
  // 273 are ignored, &H marks hexadecimal, so &H1A gives 26, and text that is no number gives 0
  // without failing the write.
  void numbersConvertOrBecomeZero_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<uint>("stored");
    QTest::newRow("int") << QVariant(0x19) << 0x19u;
    QTest::newRow("text number") << QVariant(QStringLiteral(" 273 ")) << 273u;
    QTest::newRow("hex text") << QVariant(QStringLiteral("&H1A")) << 0x1Au;
    QTest::newRow("half to even") << QVariant(QStringLiteral("2.5")) << 2u;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0u;
    QTest::newRow("empty") << QVariant(QString()) << 0u;
    QTest::newRow("negative") << QVariant(-1) << 0xFFFFFFFFu;
  }
  void numbersConvertOrBecomeZero() {
    QFETCH(QVariant, value);
    QFETCH(uint, stored);
    TestFolder folder;
    QVERIFY(WriteRegistryKey(QStringLiteral("Status"), value, RegNumber));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), stored);
  }

  // Type 2 is neither RegText nor RegNumber. The write still reports success but stores nothing,
  // and the read returns an invalid QVariant without creating a default.
  void otherTypesReadAndWriteNothing() {
    TestFolder folder;
    QVERIFY(WriteRegistryKey(QStringLiteral("Toolbar"), QStringLiteral("true"), 2));
    QVERIFY(!ReadRegistryKey(QStringLiteral("Toolbar"), 2).isValid());
    QVERIFY(!QSettings(RegistryFilePath(), QSettings::IniFormat).contains(QStringLiteral("Toolbar")));
  }

  void editionChoosesTheKey() {
    TestFolder folder;
    QCOMPARE(RegistryKeyPath(0), QStringLiteral("SOFTWARE\\ZEP\\Ferrix Trellan for Profibus"));
    QCOMPARE(RegistryKeyPath(1), QStringLiteral("SOFTWARE\\Kovalt\\Profibus"));
    QCOMPARE(RegistryKeyPath(100), QStringLiteral("SOFTWARE\\Varnex GmbH\\Plantdesk2"));
    QCOMPARE(RegistryKeyPath(7), RegistryKeyPath(0));

    QVERIFY(WriteRegistryKey(QStringLiteral("LanguageSetting"), QStringLiteral("English"), RegText));
    Globals().OemVariant = 100;
    QVERIFY(RegistryFilePath().contains(QStringLiteral("Varnex GmbH")));
    // The text written under edition 0 is not visible here: edition 100 has its own file, and this
    // read finds the empty default.
    QCOMPARE(ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString(), QString());
    QVERIFY(WriteRegistryKey(QStringLiteral("LanguageSetting"), QStringLiteral("German"), RegText));
    Globals().OemVariant = 0;
    QCOMPARE(ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString(), QStringLiteral("English"));
    // The values live in the user's configuration folder.
    QVERIFY(RegistryFilePath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
  }

  // Rows give the word before an event, the event and the word after it. The low bits work as
  // separate flags, while the third hex digit holds one failure kind from 1 to 4, set together
  // with flag 0x04.
  void statusWordArithmetic_data() {
    QTest::addColumn<uint>("before");
    QTest::addColumn<int>("event");
    QTest::addColumn<uint>("after");
    QTest::newRow("start") << 0x1Fu << int(StatusEvent::Start) << 0x00u;
    QTest::newRow("opened") << 0x71Fu << int(StatusEvent::ProjectOpened) << 0x01u;
    QTest::newRow("saved, edited") << 0x11u << int(StatusEvent::Edited) << 0x19u;
    // Ending the program swaps 0x01 for 0x02 and keeps the rest: 0x10 + 0x08 + 0x01 becomes 0x10 +
    // 0x08 + 0x02.
    QTest::newRow("saved+edited, end") << 0x19u << int(StatusEvent::ProgramEnd) << 0x1Au;
    QTest::newRow("saved, end") << 0x11u << int(StatusEvent::ProgramEnd) << 0x12u;
    // An edit drops the failure, both 0x100 and 0x04, keeps 0x01 and adds 0x08.
    QTest::newRow("set-up failure, edited") << 0x105u << int(StatusEvent::Edited) << 0x09u;
    QTest::newRow("saved without download") << 0x09u << int(StatusEvent::SavedNotDownloaded) << 0x19u;
    QTest::newRow("download") << 0x01u << int(StatusEvent::SavedOrDownloaded) << 0x11u;
    QTest::newRow("set-up failed") << 0x01u << int(StatusEvent::SetupFailed) << 0x105u;
    // The new kind must replace the old one. Merely setting bits would turn 0x105 into 0x305, and
    // 0x300 is the kind for a refused field 1.
    QTest::newRow("open failed drops older kind") << 0x105u << int(StatusEvent::OpenFailed) << 0x205u;
    QTest::newRow("field 1 refused") << 0x00u << int(StatusEvent::CommandField1Refused) << 0x304u;
    QTest::newRow("field 2 refused") << 0x08u << int(StatusEvent::CommandField2Refused) << 0x40Cu;
    QTest::newRow("end clears open bit") << 0x0Bu << int(StatusEvent::ProgramEnd) << 0x0Au;
  }
  void statusWordArithmetic() {
    QFETCH(uint, before);
    QFETCH(int, event);
    QFETCH(uint, after);
    QCOMPARE(NextStatus(before, static_cast<StatusEvent>(event)), after);
  }

  // Each write starts from the word the previous one stored: 0x01, then 0x10 added, then 0x08,
  // giving 0x19; the program end turns that into 0x1A.
  void statusWriteReadsMasksAndWrites() {
    TestFolder folder;
    QVERIFY(WriteStatus(StatusEvent::ProjectOpened));
    QVERIFY(WriteStatus(StatusEvent::SavedNotDownloaded));
    QVERIFY(WriteStatus(StatusEvent::Edited));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x19u);
    QVERIFY(WriteStatus(StatusEvent::ProgramEnd));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x1Au);
  }

  // A write that leaves the word as it is stored does not rewrite the
  // settings file (a line added by hand stays); one that changes it does.
  void statusWriteLeavesAnUnchangedWordUnwritten() {
    TestFolder folder;
    QVERIFY(WriteStatus(StatusEvent::ProjectOpened));
    QVERIFY(WriteStatus(StatusEvent::Edited));
    QFile file(RegistryFilePath());
    // The line is added without QSettings. As a comment in the INI file it is ignored on reading
    // and lost when QSettings writes the file anew, which makes it a marker for a rewrite.
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write("; kept by hand\n");
    file.close();
    const auto kept = [&file] {
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
      const bool found = file.readAll().contains("; kept by hand");
      file.close();
      return found;
    };
    QVERIFY(WriteStatus(StatusEvent::Edited));
    QVERIFY(kept());
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x09u);
    QVERIFY(WriteStatus(StatusEvent::SavedNotDownloaded));
    QVERIFY(!kept());
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x19u);
  }

  // Held writes (nested holds too) reach the file only when the last hold
  // ends, applied in the order they were made.
  void heldStatusWritesApplyInTheirOrderWhenTheLastHoldEnds() {
    TestFolder folder;
    QVERIFY(WriteStatus(StatusEvent::SavedNotDownloaded));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x11u);
    {
      // The braces matter: a hold lasts as long as its object, and the waiting writes are applied
      // when outer is destroyed.
      const HeldStatusWrites outer;
      {
        const HeldStatusWrites inner;
        QVERIFY(WriteStatus(StatusEvent::Edited));
      }
      // The inner hold is gone by now, but outer still holds, so the edit has not reached the
      // file.
      QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x11u);
      QVERIFY(WriteStatus(StatusEvent::ProgramEnd));
      QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x11u);
    }
    // Edited, then the end: 0x19, then 0x1A (the other order gives 0x1B).
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x1Au);
    // Nothing is left held for the next write.
    QVERIFY(WriteStatus(StatusEvent::ProjectOpened));
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), 0x01u);
  }

  void configuredFolderIsCreatedLevelByLevel() {
    TestFolder folder;
    QTemporaryDir root;
    // The path is configured with backslashes, and neither Trellan nor Data exists yet in the new
    // temporary folder. The result keeps the configured spelling, while the folders are made as
    // separate levels.
    const QString configured = root.path() + QStringLiteral("\\Trellan\\Data");
    folder.WriteSettings("<DefaultProjectPath>" + configured.toUtf8() + "</DefaultProjectPath>");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(CreateDeafultProjectFolder(), configured);
    QCOMPARE(Globals().DefaultProjectFolder, configured);
    QVERIFY(QFileInfo(root.path() + QStringLiteral("/Trellan/Data/projects")).isDir());
    QVERIFY(QFileInfo(root.path() + QStringLiteral("/Trellan/Data/GSD")).isDir());
    // The bitmap folder below GSD is someone else's to make.
    QVERIFY(!QFileInfo(root.path() + QStringLiteral("/Trellan/Data/GSD/Bitmaps")).exists());
  }

  void unusableConfigurationFallsBackToTheStandardFolder_data() {
    QTest::addColumn<QByteArray>("settings");
    // With several levels, a first one that does not exist makes the whole path unusable, and the
    // standard folder is used.
    QTest::newRow("missing first level") << QByteArray("<DefaultProjectPath>no-such-drive/a/b</DefaultProjectPath>");
    QTest::newRow("empty") << QByteArray("<DefaultProjectPath></DefaultProjectPath>");
    QTest::newRow("absent") << QByteArray();
  }
  void unusableConfigurationFallsBackToTheStandardFolder() {
    QFETCH(QByteArray, settings);
    TestFolder folder;
    folder.WriteSettings(settings);
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/Ferrix Trellan for Profibus");
    QCOMPARE(CreateDeafultProjectFolder(), standard);
    QVERIFY(QFileInfo(standard + QStringLiteral("/projects")).isDir());
    QVERIFY(QFileInfo(standard + QStringLiteral("/GSD")).isDir());
    // The edition also picks the name of the standard folder, so the same settings now lead
    // elsewhere.
    Globals().OemVariant = 100;
    QVERIFY(CreateDeafultProjectFolder().endsWith(QStringLiteral("/Plantdesk2")));
  }

  // A single name has no parent level that must exist, unlike the path with a missing first level
  // above, so the folder is created in the current folder and returned as the relative name.
  void singleLevelConfigurationIsRelativeToTheCurrentFolder() {
    TestFolder folder;
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    folder.WriteSettings("<DefaultProjectPath>TrellanData</DefaultProjectPath>");
    ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(CreateDeafultProjectFolder(), QStringLiteral("TrellanData"));
    QVERIFY(QFileInfo(work.path() + QStringLiteral("/TrellanData/GSD")).isDir());
    // The current folder belongs to the whole process, so it is restored before work is removed.
    QDir::setCurrent(before);
  }
};

QTEST_MAIN(RegistryTest)
#include "test_registry.moc"
