// The language list of the language folder, the language entries of a
// window's menu, and the switch across every window with such a menu.
#include <QAction>
#include <QtTest>

#include <array>

#include "TestFolder.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

// A window with the ten language entries; it counts its caption refreshes.
class MenuWindow : public QWidget, public LanguageMenuHost {
 public:
  // Passing false makes TakesLanguageSwitch() answer no, which is how the tests model a window
  // that is still being set up. Only entry 1 starts visible, so another entry that is visible
  // later was shown by the code under test.
  explicit MenuWindow(bool takesSwitch = true) : takesSwitch_(takesSwitch) {
    for (int n = 1; n <= kLanguageEntries; ++n) {
      auto* entry = new QAction(QStringLiteral("Language %1").arg(n), this);
      entry->setCheckable(true);
      entry->setVisible(n == 1);
      entries_[static_cast<size_t>(n - 1)] = entry;
    }
    // The switch finds its windows through this registry, so a window takes part from construction
    // on. The destructor has to take it out again, or a later switch would reach a destroyed
    // window.
    WindowRegistry::Instance().Add(this);
  }
  ~MenuWindow() override { WindowRegistry::Instance().Remove(this); }
  QAction* LanguageMenuEntry(int n) override { return entries_[static_cast<size_t>(n - 1)]; }
  // Records the language name passed in, so the length of refreshedWith is the number of
  // refreshes. The caption is read from the loaded document, and value_or keeps the old one when
  // that document has no such text.
  bool FillMenu(const QString& language) override {
    refreshedWith.append(language);
    caption = Lng(QStringLiteral("/File")).value_or(caption);
    return false;
  }
  bool TakesLanguageSwitch() const override { return takesSwitch_; }
  // Folds the marks into one number: 0 for none, the entry's number for exactly one, -1 for
  // several. With entries 2 and 5 checked, found goes 0, 2, -1, so a comparison with 2 also proves
  // that no second mark was left behind.
  int Checked() {
    int found = 0;
    for (int n = 1; n <= kLanguageEntries; ++n)
      if (LanguageMenuEntry(n)->isChecked()) found = found == 0 ? n : -1;
    return found;
  }

  QStringList refreshedWith;
  QString caption;

 private:
  std::array<QAction*, kLanguageEntries> entries_{};
  bool takesSwitch_;
};

// Both texts go into the XML unescaped, so a caller must pass text without markup characters.
QByteArray Document(const QByteArray& menuText, const QByteArray& file = "File") {
  return "<?xml version=\"1.0\"?>\n<TRELLAN><LanguageMenu>" + menuText + "</LanguageMenu><File>" + file +
         "</File></TRELLAN>";
}

QString Stored() {
  return ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString();
}

}  // namespace

// The language list, the settings and the window registry outlive a single test. The tests that
// use the list write their documents first, then call GetNumberOfLanguages() to fill it, and only
// then fill menus or switch by entry number.
class LanguagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function, so a language stored or a window registered by
  // one test can't decide the result of the next.
  void init() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    ResetLanguagesForTests();
    WindowRegistry::Instance().ClearForTests();
    QFile::remove(RegistryFilePath());
  }

  void twelveDocumentsOfferTheFirstTenByName() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    const QString languages = folder.Path() + QStringLiteral("/XML/Language");
    for (int i = 1; i <= 12; ++i) {
      // The padding to two digits makes name order equal number order; without it L10.xml would
      // sort ahead of L2.xml and the index checks below would not hold.
      const QByteArray n = QByteArray::number(i).rightJustified(2, '0');
      folder.Write(QStringLiteral("XML/Language/L%1.xml").arg(QString::fromLatin1(n)), Document("Lang " + n));
    }
    // No menu text: counted and stored, offered by no entry.
    folder.Write(QStringLiteral("XML/Language/L03.xml"), "<TRELLAN><File>x</File></TRELLAN>");
    // A directory with a matching name and a file with another extension must both stay out of the
    // count, which remains 12.
    QDir().mkpath(languages + QStringLiteral("/Folder.xml"));
    folder.Write(QStringLiteral("XML/Language/notes.txt"), "x");

    QCOMPARE(GetNumberOfLanguages(languages), int16_t(12));
    QCOMPARE(boxes.shown.size(), 0);
    const LanguageTable& list = LanguageList();
    QCOMPARE(list[0].FileName, QStringLiteral("L01.xml"));
    QCOMPARE(list[0].MenuText, QStringLiteral("Lang 01"));
    QCOMPARE(list[2].FileName, QStringLiteral("L03.xml"));
    QCOMPARE(list[2].MenuText, QString());
    QCOMPARE(list[9].FileName, QStringLiteral("L10.xml"));

    MenuWindow window;
    SetLanguageToMenu(window);
    for (int n = 1; n <= kLanguageEntries; ++n) {
      QCOMPARE(window.LanguageMenuEntry(n)->isVisible(), n != 3);
      // The expected number is padded like the file's text: n = 1 gives "&Lang 01" and n = 10
      // gives "&Lang 10". The ampersand is not in the document; it is added for the menu.
      if (n != 3) QCOMPARE(window.LanguageMenuEntry(n)->text(), QStringLiteral("&Lang %1").arg(n, 2, 10, QChar('0')));
    }
    // A list place without menu text only hides its entry. The text set by the window's
    // constructor stays, and the following entries don't move up.
    QCOMPARE(window.LanguageMenuEntry(3)->text(), QStringLiteral("Language 3"));
  }

  void sevenDocumentsShowSevenEntries() {
    TestFolder folder;
    ScriptMessageBoxes();
    for (int i = 1; i <= 7; ++i)
      folder.Write(QStringLiteral("XML/Language/L%1.xml").arg(i), Document("Lang " + QByteArray::number(i)));
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language")), int16_t(7));
    MenuWindow window;
    SetLanguageToMenu(window);
    for (int n = 1; n <= kLanguageEntries; ++n) QCOMPARE(window.LanguageMenuEntry(n)->isVisible(), n <= 7);
  }

  void malformedDocumentStopsTheListWithItsPath() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    folder.Write(QStringLiteral("XML/Language/A.xml"), Document("A"));
    folder.Write(QStringLiteral("XML/Language/B.xml"), Document("B"));
    // The closing tag doesn't match the open LanguageMenu element. The two opening tags take 9 and
    // 14 characters and the C one more, so "</" stands in columns 25 and 26 and the parser stops
    // at 27, as expected below.
    folder.Write(QStringLiteral("XML/Language/C.xml"), "<TRELLAN><LanguageMenu>C</TRELLAN>");
    folder.Write(QStringLiteral("XML/Language/D.xml"), Document("D"));
    const QString languages = folder.Path() + QStringLiteral("/XML/Language");
    QCOMPARE(GetNumberOfLanguages(languages), int16_t(0));
    QCOMPARE(boxes.shown.size(), 1);
    // The file and the parser's reason with where it stopped.
    QCOMPARE(boxes.shown[0].text, QStringLiteral("3: Error on loading XML-file:  ") + languages + "/C.xml" + QChar(13) +
                                      QStringLiteral("Start-end tags mismatch (line 1, column 27)"));
    QCOMPARE(boxes.shown[0].style, int(MsgCritical));
    // The count is 0 after a failure, yet the places read before it stay filled, while D.xml,
    // which sorts after the broken file, is never entered.
    QCOMPARE(LanguageList()[1].FileName, QStringLiteral("B.xml"));
    QCOMPARE(LanguageList()[3].FileName, QString());
  }

  void emptyOrMissingFolderOffersNothingSilently() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    QDir().mkpath(folder.Path() + QStringLiteral("/XML/Language"));
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language")), int16_t(0));
    // A folder that doesn't exist gives the same result as an empty one: a count of 0 and no
    // message.
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/none")), int16_t(0));
    QCOMPARE(boxes.shown.size(), 0);
  }

  void switchReachesEveryWindowThatHasItsCaption() {
    TestFolder folder;
    ScriptMessageBoxes();
    folder.Write(QStringLiteral("XML/Language/English.xml"), Document("English", "File"));
    folder.Write(QStringLiteral("XML/Language/German.xml"), Document("Deutsch", "Datei"));
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language")), int16_t(2));
    MenuWindow main;
    MenuWindow view;
    MenuWindow settingUp(false);
    settingUp.LanguageMenuEntry(1)->setChecked(true);

    // The number is the place in the list sorted by file name, so 2 is German.xml. The name kept
    // and stored is the file name without its extension, "German", not the menu text "Deutsch".
    SwitchLanguage(main, 2);
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QCOMPARE(Stored(), QStringLiteral("German"));
    QCOMPARE(int(ActualLanguage()), 2);
    QCOMPARE(main.Checked(), 2);
    QCOMPARE(view.Checked(), 2);
    QCOMPARE(view.caption, QStringLiteral("Datei"));
    QCOMPARE(view.refreshedWith, QStringList({"German"}));
    // A bus view still being set up keeps its mark and its captions.
    QCOMPARE(settingUp.Checked(), 1);
    QVERIFY(settingUp.refreshedWith.isEmpty());

    // The entry that carries the mark changes nothing and writes nothing.
    WriteRegistryKey(QStringLiteral("LanguageSetting"), QStringLiteral("marker"), RegText);
    // The mark on view came from the switch made through main, so this shows that the early exit
    // also works in a window that didn't start the switch. The marker would be overwritten by any
    // write.
    SwitchLanguage(view, 2);
    QCOMPARE(Stored(), QStringLiteral("marker"));
    QCOMPARE(view.refreshedWith.size(), 1);

    SwitchLanguage(view, 1);
    QCOMPARE(Stored(), QStringLiteral("English"));
    QCOMPARE(main.Checked(), 1);
    QCOMPARE(main.caption, QStringLiteral("File"));
  }

  void documentThatFailsKeepsThePreviousLanguage() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    folder.Write(QStringLiteral("XML/Language/English.xml"), Document("English", "File"));
    folder.Write(QStringLiteral("XML/Language/German.xml"), Document("Deutsch", "Datei"));
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language")), int16_t(2));
    MenuWindow main;
    SwitchLanguage(main, 1);
    // The file is broken only after the list was built, so the entry is still offered and the
    // failure comes from the switch itself.
    folder.Write(QStringLiteral("XML/Language/German.xml"), "<TRELLAN><File>kaputt");
    SwitchLanguage(main, 2);
    // One message in total: loading the previous document again adds none of its own.
    QCOMPARE(boxes.shown.size(), 1);
    // The broken file, and the parser's reason (in the wording of the
    // language asked for).
    const QStringList lines = boxes.shown[0].text.split(QChar(13));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("German.xml")));
    QVERIFY2(lines[1].contains(QStringLiteral("Zeile 1")), qPrintable(lines[1]));
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
    QCOMPARE(Stored(), QStringLiteral("English"));
    QCOMPARE(int(ActualLanguage()), 1);
    QCOMPARE(main.Checked(), 1);
    // The previous document is loaded again: its texts still read.
    QCOMPARE(Lng(QStringLiteral("/File")), std::optional<QString>(QStringLiteral("File")));
  }

  void noLanguageChosenYetClearsEveryMark() {
    TestFolder folder;
    MenuWindow main;
    main.LanguageMenuEntry(4)->setChecked(true);
    Change_Actual_Language(main);
    QCOMPARE(main.Checked(), 0);
    QCOMPARE(main.refreshedWith, QStringList({QString()}));
  }

  // A project load renews each new view at once and every window once at its
  // end, not all windows for every view it makes.
  void aBatchRenewsEachNewWindowAndAllWindowsOnceAtItsEnd() {
    TestFolder folder;
    MenuWindow main;
    {
      // The batch lasts as long as this object. It is declared before the windows of the block, so
      // they are destroyed, and leave the registry, before it ends; the closing renewal then finds
      // only main.
      const LanguageSwitchBatch load;
      MenuWindow first;
      Change_Actual_Language(first);
      MenuWindow second;
      MenuWindow notSetUp(false);
      {
        // The end of an inner batch must not start the renewal. The count of 0 for main right
        // after it shows that only the outermost one does.
        const LanguageSwitchBatch nested;
        Change_Actual_Language(second);
        // Asking on behalf of a window that doesn't take the switch refreshes nothing, even though
        // it is the one passed in.
        Change_Actual_Language(notSetUp);
      }
      QCOMPARE(main.refreshedWith.size(), 0);
      QCOMPARE(first.refreshedWith.size(), 1);
      QCOMPARE(second.refreshedWith.size(), 1);
      QCOMPARE(notSetUp.refreshedWith.size(), 0);
      // The mark and the language are made to disagree here, so the renewal at the end of the
      // block has something visible to correct: the mark moves from 3 to 1.
      main.LanguageMenuEntry(3)->setChecked(true);
      ActualLanguage() = 1;
    }
    QCOMPARE(main.refreshedWith.size(), 1);
    QCOMPARE(main.Checked(), 1);
    // A batch in which no window asked renews nothing.
    { const LanguageSwitchBatch idle; }
    QCOMPARE(main.refreshedWith.size(), 1);
  }

  void helpPagesOfTheLanguageElseEnglish() {
    TestFolder folder;
    ScriptMessageBoxes();
    folder.Write(QStringLiteral("XML/Language/English.xml"), Document("English"));
    folder.Write(QStringLiteral("XML/Language/German.xml"), Document("Deutsch"));
    folder.Write(QStringLiteral("XML/Language/French.xml"), Document("Francais"));
    folder.Write(QStringLiteral("Help/English/index.html"), "<html>en</html>");
    folder.Write(QStringLiteral("Help/German/index.html"), "<html>de</html>");
    folder.Write(QStringLiteral("Help/French/index.html"), "");
    QCOMPARE(GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language")), int16_t(3));
    MenuWindow main;
    // Sorted by file name the list is English, French, German, so German is entry 3 although it
    // was written second.
    SwitchLanguage(main, 3);  // German
    QCOMPARE(CurrentHelpFolder(), folder.Path() + QStringLiteral("/Help/German"));
    // An index page that exists but has no content counts as missing, so the English folder is
    // used instead.
    SwitchLanguage(main, 2);  // French: its index is empty
    QCOMPARE(CurrentHelpFolder(), folder.Path() + QStringLiteral("/Help/English"));
  }
};

QTEST_MAIN(LanguagesTest)
#include "test_languages.moc"
