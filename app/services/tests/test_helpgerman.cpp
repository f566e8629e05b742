// The German help pages: one for every English page, linked as the English
// set is, readable as UTF-8, and the ones the help opens once German is the
// chosen language.
#include <QAction>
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

    // Back to English, the English pages serve again.
    QVERIFY(ChooseShippedLanguage(QStringLiteral("English.xml")));
    QCOMPARE(HelpService::PageFor(117), english + QStringLiteral("/117.html"));
  }
};

QTEST_MAIN(HelpGermanTest)
#include "test_helpgerman.moc"
