// Context help: the page of a topic in the current language's help folder,
// the English fallback, the help window, and the shipped help set.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QWindow>
#include <QtTest>

#include "TestFolder.h"
#include "services/Help.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/WindowRegistry.h"

namespace {

class HelpHost : public QWidget, public LanguageMenuHost {
 public:
  QAction* LanguageMenuEntry(int) override { return nullptr; }
  bool FillMenu(const QString&) override { return false; }
};

// Chooses a language whose documents the folder holds (entry 1 English).
void Choose(const TestFolder& folder, int entry) {
  for (const char* name : {"English", "German"})
    folder.Write(QStringLiteral("XML/Language/%1.xml").arg(QLatin1String(name)),
                 "<TRELLAN><LanguageMenu>" + QByteArray(name) + "</LanguageMenu></TRELLAN>");
  ResetLanguagesForTests();
  GetNumberOfLanguages(folder.Path() + QStringLiteral("/XML/Language"));
  HelpHost host;
  SwitchLanguage(host, entry);
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    ScriptMessageBoxes();
  }
  void cleanup() {
    HelpService::CloseWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRegistry::Instance().ClearForTests();
  }

  void topicPageOfTheLanguageElseEnglishElseTheIndex() {
    TestFolder folder;
    folder.Write(QStringLiteral("Help/English/index.html"), "<html>en index</html>");
    folder.Write(QStringLiteral("Help/English/117.html"), "<html>en 117</html>");
    folder.Write(QStringLiteral("Help/English/90.html"), "<html>en 90</html>");
    folder.Write(QStringLiteral("Help/German/index.html"), "<html>de index</html>");
    folder.Write(QStringLiteral("Help/German/90.html"), "<html>de 90</html>");
    folder.Write(QStringLiteral("Help/German/94.html"), "");
    const QString en = folder.Path() + QStringLiteral("/Help/English");
    const QString de = folder.Path() + QStringLiteral("/Help/German");

    // Before any language is chosen the English pages serve.
    ResetLanguagesForTests();
    QCOMPARE(HelpService::PageFor(117), en + QStringLiteral("/117.html"));

    Choose(folder, 2);
    QCOMPARE(HelpService::PageFor(90), de + QStringLiteral("/90.html"));
    QCOMPARE(HelpService::PageFor(117), en + QStringLiteral("/117.html"));
    // An empty page counts as missing; a topic nobody wrote opens the index.
    QCOMPARE(HelpService::PageFor(94), de + QStringLiteral("/index.html"));
    QCOMPARE(HelpService::PageFor(999), de + QStringLiteral("/index.html"));
    QCOMPARE(HelpService::PageFor(0), de + QStringLiteral("/index.html"));

    Choose(folder, 1);
    QCOMPARE(HelpService::PageFor(90), en + QStringLiteral("/90.html"));
    QCOMPARE(HelpService::PageFor(999), en + QStringLiteral("/index.html"));
  }

  void noHelpShippedShowsNothing() {
    TestFolder folder;
    ResetLanguagesForTests();
    QCOMPARE(HelpService::PageFor(90), QString());
    QVERIFY(!HelpService::Show(nullptr, 90));
    QVERIFY(HelpService::Browser() == nullptr);
  }

  void helpWindowShowsTheTopicAndIsReused() {
    TestFolder folder;
    folder.Write(QStringLiteral("Help/English/index.html"), "<html><head><title>Index</title></head>i</html>");
    folder.Write(QStringLiteral("Help/English/117.html"),
                 "<html><head><title>About</title></head><a href=\"index.html\">x</a></html>");
    ResetLanguagesForTests();
    Globals().AppTitle = QStringLiteral("Trellan ");
    QVERIFY(HelpService::Show(nullptr, 117));
    QTextBrowser* browser = HelpService::Browser();
    QVERIFY(browser != nullptr);
    QCOMPARE(browser->source().toLocalFile(), folder.Path() + QStringLiteral("/Help/English/117.html"));
    QCOMPARE(browser->window()->windowTitle(), QStringLiteral("Trellan - About"));
    QVERIFY(browser->window()->isVisible());
    QVERIFY(HelpService::Show(nullptr, 5));
    QCOMPARE(HelpService::Browser(), browser);
    QCOMPARE(browser->source().toLocalFile(), folder.Path() + QStringLiteral("/Help/English/index.html"));
    HelpService::CloseWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(HelpService::Browser() == nullptr);
  }

  void helpAskedFromAModalDialogBelongsToIt() {
    TestFolder folder;
    folder.Write(QStringLiteral("Help/English/index.html"), "<html>i</html>");
    ResetLanguagesForTests();
    QDialog dialog;
    bool shownInside = false;
    QTimer::singleShot(0, &dialog, [&] {
      HelpService::Show(&dialog, 212);
      QTextBrowser* browser = HelpService::Browser();
      shownInside = browser != nullptr && browser->window()->parentWidget() == &dialog &&
                    browser->window()->windowType() == Qt::Dialog && browser->window()->isVisible();
      dialog.accept();
    });
    dialog.exec();
    QVERIFY(shownInside);
  }

  // A window working over a disabled window it belongs to (the scan window
  // over the main window) is no modal dialog, yet the help it asks for
  // belongs to it: it stays above both, also after a click on the disabled
  // window, and takes input. Help asked for by an enabled window stands on
  // its own, as before.
  void helpAskedFromAWindowOverADisabledOneBelongsToIt() {
    TestFolder folder;
    folder.Write(QStringLiteral("Help/English/index.html"), "<html>i</html>");
    ResetLanguagesForTests();
    QWidget main;
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(HelpService::Show(&main, 202));
    QWidget* help = HelpService::Browser()->window();
    QCOMPARE(help->parentWidget(), nullptr);

    auto* working = new QWidget(&main, Qt::Dialog);
    auto* button = new QPushButton(working);
    working->show();
    QVERIFY(QTest::qWaitForWindowExposed(working));
    main.setEnabled(false);
    working->setEnabled(true);
    QVERIFY(HelpService::Show(button, 202));
    QCOMPARE(HelpService::Browser()->window(), help);
    QCOMPARE(help->parentWidget(), working);
    QVERIFY(help->isWindow());
    // A dialog to the window system: only such a window is kept above its
    // owner (the window system is told of no owner of a plain window).
    QCOMPARE(help->windowType(), Qt::Dialog);
    QVERIFY(help->windowHandle() != nullptr);
    QCOMPARE(help->windowHandle()->transientParent(), working->windowHandle());
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QVERIFY(help->isVisible());
    QVERIFY(help->isEnabled());

    // The main window enabled again, its own help stands on its own again.
    main.setEnabled(true);
    QVERIFY(HelpService::Show(&main, 202));
    QCOMPARE(help->parentWidget(), nullptr);
    QCOMPARE(help->windowType(), Qt::Window);
    QVERIFY(help->isVisible());
  }

  void f1OpensTheTopicOfTheFocusedControl() {
    TestFolder folder;
    folder.Write(QStringLiteral("Help/English/index.html"), "<html>i</html>");
    folder.Write(QStringLiteral("Help/English/212.html"), "<html>master</html>");
    folder.Write(QStringLiteral("Help/English/217.html"), "<html>bus parameters</html>");
    ResetLanguagesForTests();
    QWidget dialog;
    HelpService::SetHelpContextID(&dialog, 212);
    auto* frame = new QWidget(&dialog);
    HelpService::SetHelpContextID(frame, 217);
    auto* inFrame = new QLineEdit(frame);
    auto* plain = new QLineEdit(&dialog);
    HelpService::InstallContextHelp(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // A control without a topic of its own takes its frame's, else the window's.
    inFrame->setFocus();
    QTest::keyClick(inFrame, Qt::Key_F1);
    QVERIFY(HelpService::Browser() != nullptr);
    QVERIFY(HelpService::Browser()->source().toLocalFile().endsWith(QStringLiteral("/217.html")));
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_F1);
    QVERIFY(HelpService::Browser()->source().toLocalFile().endsWith(QStringLiteral("/212.html")));
    QCOMPARE(HelpService::HelpContextIdOf(nullptr), 0);
  }

  void shippedHelpHasAPageForEveryTopicOfTheProgram() {
    const QString english = BuiltProgramFolder() + QStringLiteral("/Help/English");
    const QList<int> topics = {90,  94,  117, 121, 122, 123, 124, 125, 126, 128, 129, 142, 143, 154,
                               155, 158, 176, 179, 180, 181, 182, 190, 194, 195, 196, 198, 200, 202,
                               207, 211, 212, 213, 214, 215, 217, 218, 219, 221, 222, 228, 230, 231,
                               232, 233, 234, 235, 237, 238, 239, 243, 250, 272, 278, 317};
    QFile indexFile(english + QStringLiteral("/index.html"));
    QVERIFY(indexFile.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(indexFile.readAll());
    for (int topic : topics) {
      const QString page = english + QStringLiteral("/%1.html").arg(topic);
      QVERIFY2(QFileInfo(page).size() > 0, qPrintable(page));
      QVERIFY2(index.contains(QStringLiteral("href=\"%1.html\"").arg(topic)), qPrintable(page));
    }
    // Every link of every page leads to a page of the set.
    QDir dir(english);
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& name : dir.entryList({QStringLiteral("*.html")})) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(file.readAll());
      for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(dir.exists(target), qPrintable(name + QStringLiteral(" -> ") + target));
      }
    }
  }
};

QTEST_MAIN(HelpTest)
#include "test_help.moc"
