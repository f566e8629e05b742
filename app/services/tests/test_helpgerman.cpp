// The German help pages: one for every English page, linked as the English
// set is, readable as UTF-8, and the ones the help opens once German is the
// chosen language.
#include <QAction>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QtTest>

#include "TestFolder.h"
#include "services/AppGlobals.h"
#include "services/Help.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

class LanguageHost : public QWidget, public LanguageMenuHost {
 public:
  QAction* LanguageMenuEntry(int) override { return nullptr; }
  bool FillMenu(const QString&) override { return true; }
};

struct HelpPage {
  QString text;
  bool utf8 = false;
};

HelpPage ReadPage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder decoder(QStringDecoder::Utf8);
  HelpPage page;
  page.text = decoder(file.readAll());
  page.utf8 = !decoder.hasError();
  return page;
}

// The link targets of a page, in the order they appear.
QStringList LinksOf(const QString& text) {
  static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
  QStringList targets;
  for (auto it = link.globalMatch(text); it.hasNext();) targets << it.next().captured(1);
  return targets;
}

QString TitleOf(const QString& text) {
  static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
  return title.match(text).captured(1).trimmed();
}

QSet<QString> PagesIn(const QDir& dir) {
  const QStringList names = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
  return QSet<QString>(names.begin(), names.end());
}

// The source's help folders: what the program ships, free of pages a build
// folder may keep after they were removed.
QString SourceHelp(const char* language) {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/data/Help/") +
         QLatin1String(language);
}

// Chooses the entry of the shipped language list whose document is named.
bool ChooseShippedLanguage(const QString& fileName) {
  const QString folder = BuiltProgramFolder() + QStringLiteral("/XML/Language");
  const int count = GetNumberOfLanguages(folder);
  for (int n = 1; n <= count && n <= kLanguageEntries; ++n) {
    if (LanguageList()[static_cast<size_t>(n - 1)].FileName != fileName) continue;
    LanguageHost host;
    SwitchLanguage(host, n);
    return ActualLanguage() == n;
  }
  return false;
}

}  // namespace

class HelpGermanTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    ScriptMessageBoxes();
    ResetGlobalsForTests();
    ResetLanguagesForTests();
  }
  void cleanup() {
    HelpService::CloseWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRegistry::Instance().ClearForTests();
    LanguageDoc().Release();
    SettingsDoc().Release();
    ResetLanguagesForTests();
    ResetGlobalsForTests();
  }

  void germanPagesMirrorTheEnglishSet() {
    const QDir english(SourceHelp("English"));
    const QDir german(SourceHelp("German"));
    const QSet<QString> englishPages = PagesIn(english);
    QVERIFY2(englishPages.contains(QStringLiteral("index.html")), qPrintable(english.path()));
    const QSet<QString> germanPages = PagesIn(german);
    const QStringList missing = QSet<QString>(englishPages).subtract(germanPages).values();
    const QStringList extra = QSet<QString>(germanPages).subtract(englishPages).values();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no German page: ") + missing.join(u' ')));
    QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("no English page: ") + extra.join(u' ')));

    for (const QString& name : englishPages) {
      const HelpPage de = ReadPage(german.filePath(name));
      const HelpPage en = ReadPage(english.filePath(name));
      QVERIFY2(de.utf8 && !de.text.isEmpty(), qPrintable(name));
      QVERIFY2(de.text.contains(QStringLiteral("<html lang=\"de\">")), qPrintable(name));
      QVERIFY2(de.text.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
      // The help window takes its caption from the page title.
      QVERIFY2(!TitleOf(de.text).isEmpty(), qPrintable(name));

      // Every link stays inside the German pages and reaches one of them.
      const QStringList links = LinksOf(de.text);
      for (const QString& target : links) {
        const QString where = name + QStringLiteral(" -> ") + target;
        QVERIFY2(!target.contains(QLatin1Char(':')) && !target.contains(QLatin1Char('/')), qPrintable(where));
        QVERIFY2(QFileInfo(german.filePath(target)).isFile(), qPrintable(where));
      }
      // A reader can follow the same ways through the pages in either
      // language; the contents may list the topics in another order.
      QStringList englishLinks = LinksOf(en.text);
      QStringList germanLinks = links;
      if (name == QLatin1String("index.html")) {
        englishLinks.sort();
        germanLinks.sort();
      }
      QVERIFY2(germanLinks == englishLinks, qPrintable(name));
    }
  }

  void germanChosenOpensTheGermanPages() {
    const QString bin = BuiltProgramFolder();
    QVERIFY(!bin.isEmpty());
    Globals().ProgramFolderOverride = bin;
    Globals().XmlRoot = QStringLiteral("/TRELLAN");
    const QString german = bin + QStringLiteral("/Help/German");
    const QString english = bin + QStringLiteral("/Help/English");

    QVERIFY(ChooseShippedLanguage(QStringLiteral("German.xml")));
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QCOMPARE(CurrentHelpFolder(), german);
    for (int topic : {90, 94, 117, 123, 217, 278, 317})
      QCOMPARE(HelpService::PageFor(topic), german + QStringLiteral("/%1.html").arg(topic));
    QCOMPARE(HelpService::PageFor(0), german + QStringLiteral("/index.html"));
    QCOMPARE(HelpService::PageFor(999), german + QStringLiteral("/index.html"));

    // The window reads the page as UTF-8: the umlaut of the title survives.
    QVERIFY(HelpService::Show(nullptr, 117));
    QVERIFY(HelpService::Browser() != nullptr);
    QCOMPARE(HelpService::Browser()->documentTitle(), QStringLiteral("Über Trellan"));
    QVERIFY(HelpService::Browser()->toPlainText().contains(QStringLiteral("Verbindungsbibliothek")));

    // Back to English, the English pages serve again, and the open window
    // shows its page in English at once.
    QVERIFY(ChooseShippedLanguage(QStringLiteral("English.xml")));
    QCOMPARE(HelpService::PageFor(117), english + QStringLiteral("/117.html"));
    QCOMPARE(HelpService::Browser()->source().toLocalFile(), english + QStringLiteral("/117.html"));
    QCOMPARE(HelpService::Browser()->documentTitle(), QStringLiteral("About Trellan"));
    QVERIFY(!HelpService::Browser()->isBackwardAvailable());
    // A page the reader went to follows as well.
    QVERIFY(HelpService::Show(nullptr, 228));
    QVERIFY(ChooseShippedLanguage(QStringLiteral("German.xml")));
    QCOMPARE(HelpService::Browser()->source().toLocalFile(), german + QStringLiteral("/228.html"));
    QCOMPARE(HelpService::Browser()->documentTitle(), QStringLiteral("Slave-Monitor"));
  }

  // Qt's own texts (the standard buttons of every question box) follow the
  // language chosen, where the system has Qt's translations.
  void standardButtonsFollowTheLanguage() {
    const QString bin = BuiltProgramFolder();
    QVERIFY(!bin.isEmpty());
    Globals().ProgramFolderOverride = bin;
    Globals().XmlRoot = QStringLiteral("/TRELLAN");
    const auto buttons = [] {
      QMessageBox box;
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      QStringList texts;
      for (auto which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(which)->text().remove(QLatin1Char('&'));
      return texts;
    };
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
      QSKIP("no Qt translations on this system (scripts/setup-deps.sh installs them)");
    QVERIFY(ChooseShippedLanguage(QStringLiteral("German.xml")));
    QCOMPARE(buttons(), (QStringList{"Ja", "Nein", "Abbrechen"}));
    QVERIFY(ChooseShippedLanguage(QStringLiteral("English.xml")));
    QCOMPARE(buttons(), (QStringList{"Yes", "No", "Cancel"}));
    QVERIFY(ChooseShippedLanguage(QStringLiteral("German.xml")));
    QCOMPARE(buttons(), (QStringList{"Ja", "Nein", "Abbrechen"}));
    // A language Qt has no texts for keeps Qt's English, and nothing fails.
    QVERIFY(!UseQtTranslations(QStringLiteral("tlh")));
    QCOMPARE(buttons(), (QStringList{"Yes", "No", "Cancel"}));
  }
};

QTEST_MAIN(HelpGermanTest)
#include "test_helpgerman.moc"
