// The About box, the information window of a project load and the hover-help
// window.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "TestFolder.h"
#include "dialogs/AboutForm.h"
#include "dialogs/LoadInfo.h"
#include "dialogs/frmHelp.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "trellan_version.h"

namespace {

// Loads a small English language document and the given settings, so that a test knows each
// caption it expects. The settings come from the caller because they can override a language text,
// as the link line's label does. The QVERIFYs here return only from this helper: on a failure the
// test is marked failed, but its body still runs on.
void WriteAboutTexts(const TestFolder& folder, const QByteArray& settings) {
  folder.WriteLanguage(
      QStringLiteral("English"),
      "<About><AboutTitel>About it</AboutTitel><Version>Program</Version>"
      "<VersionQVMLINK>Link (language)</VersionQVMLINK><RQVersion>Engine</RQVersion></About>"
      "<CmdOk>Fine</CmdOk><LoadInfo><Caption>Loaded</Caption><OldTagTranslation>Notes:</OldTagTranslation>"
      "<CatalogCaption>Catalog changed</CatalogCaption><CatalogChange>Brought in line:</CatalogChange>"
      "</LoadInfo>");
  folder.WriteSettings(settings);
  // Matches the name the document was written under. It is set before the load because
  // SetTrellanXmlLng takes no argument to say which language is wanted.
  Globals().LanguageName = QStringLiteral("English");
  QVERIFY(SetTrellanXmlLng());
  QVERIFY(SetTrellanXmlDok());
}

// Points the box at the built program, where the link library and the pictures lie. A test that
// needs one of them absent changes a single field of the returned copy.
AboutContext BuiltContext() {
  AboutContext context;
  context.appPath = BuiltProgramFolder();
  context.logoPath = BuiltProgramFolder() + QStringLiteral("/Pictures/Logo.png");
  return context;
}

// Runs `inspect` on the modal window once it is shown, then closes it. The
// answer goes with the context returned: a window that never comes leaves
// nothing waiting for a later test.
[[nodiscard]] std::unique_ptr<QObject> WhenModal(std::function<void(QWidget*)> inspect) {
  // The timer lives only as long as this object, so the caller must keep the returned pointer in a
  // variable until the modal call is over. Dropped at once, it would cancel the timer, and the
  // modal window would then wait with nothing to close it.
  auto context = std::make_unique<QObject>();
  // A zero timer fires only when an event loop runs, here the one the modal window starts. It must
  // therefore be armed before the blocking call that shows the window.
  QTimer::singleShot(0, context.get(), [inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    // The pointer is null when no modal window is up, so the callback has to check it. A failed
    // QVERIFY in the callback leaves only the callback, and the window is still closed below. The
    // callback may close the window but must not delete it, as the pointer is used once more.
    inspect(modal);
    if (modal != nullptr) modal->close();
  });
  return context;
}

}  // namespace

// Modal windows are examined from a timer callback while their call blocks; the other windows are
// built directly and read through their public widgets. Language, settings and globals are set
// before a window is constructed, because the captions are compared straight after construction.
// PbCore is shared by all the slots.
class InfoWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    PbCore::Instance().SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
  }
  // Runs after each slot, also after one that failed halfway. An override left in place would
  // still hold references to locals of the finished test.
  void cleanup() { PbCore::Instance().SetResultOverride({}); }

  void aboutBoxShowsTheThreeVersions() {
    TestFolder folder;
    ScriptMessageBoxes();
    // The link label is given in both documents with different words, and the one from the
    // settings is expected to win.
    WriteAboutTexts(folder,
                    "<SplashScreen>/Pictures/Splash.png</SplashScreen>"
                    "<LblVersionQVMLINK>Link (settings)</LblVersionQVMLINK>");
    // Must be set before the box is built; the engine's value line shows this text unchanged.
    Globals().EngineVersion = QStringLiteral("0.1.0.0 Dec 12 2026");
    AboutForm box(BuiltContext());
    QCOMPARE(box.windowTitle(), QStringLiteral("About it"));
    QCOMPARE(box.lblVersion->text(), QStringLiteral("Program"));
    QCOMPARE(box.lblVersionQVMLINK->text(), QStringLiteral("Link (settings)"));
    QCOMPARE(box.lblPbcoreVersion->text(), QStringLiteral("Engine"));
    QCOMPARE(box.cmdOK->text(), QStringLiteral("Fine"));
    // The program's line is the version string itself, nothing after it.
    QCOMPARE(box.lblVersionValue->text(), QStringLiteral(TRELLAN_FILE_VERSION));
    QCOMPARE(box.lvlQVMLINKVersionNumber->text(), QStringLiteral(TRELLAN_FILE_VERSION));
    QCOMPARE(box.lblPbcoreVersionValue->text(), QStringLiteral("0.1.0.0 Dec 12 2026"));
    // The box is never shown, so isVisible would be false for all its labels. isHidden tells only
    // whether a label was hidden on purpose.
    QVERIFY(!box.lblVersionQVMLINK->isHidden());
    QVERIFY(!box.lvlQVMLINKVersionNumber->isHidden());
    QVERIFY(!box.Image1->pixmap().isNull());
    // The picture spans the box above the version lines.
    QCOMPARE(box.Image1->geometry(), TwipsToPixels(QRect(0, 0, 7560 - 80, 4320 - 100)));
    QVERIFY(!box.windowIcon().isNull());
    QCOMPARE(HelpService::HelpContextIdOf(&box), 117);
    QCOMPARE(HelpService::HelpContextIdOf(box.cmdOK), 117);
  }

  void aboutBoxCaptionsAreNotCut() {
    // A caption wider than the design's room takes what its text needs, up to
    // the value column.
    TestFolder folder;
    ScriptMessageBoxes();
    folder.WriteLanguage(QStringLiteral("English"),
                         "<About><Version>Programmversion:</Version><VersionQVMLINK>Version der "
                         "Verbindungsbibliothek und noch viel mehr Text:</VersionQVMLINK>"
                         "<RQVersion>Engine-Version:</RQVersion></About>");
    // With no label in the settings, the link line takes the overlong text of the language
    // document.
    folder.WriteSettings("");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    QVERIFY(SetTrellanXmlDok());
    AboutForm box(BuiltContext());
    const int valueColumn = box.lblVersionValue->x();
    // The link caption is left out because it cannot meet both conditions: full text width and an
    // end before the value column.
    for (QLabel* caption : {box.lblVersion, box.lblPbcoreVersion}) {
      QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->objectName()));
      QVERIFY(caption->x() + caption->width() <= valueColumn);
    }
    // A text too long for any room stops at the value column.
    QCOMPARE(box.lblVersionQVMLINK->x() + box.lblVersionQVMLINK->width(), valueColumn);
    // Every line is as high as its letters, descenders included.
    for (QLabel* line : {box.lblVersion, box.lblVersionValue, box.lblVersionQVMLINK, box.lvlQVMLINKVersionNumber,
                         box.lblPbcoreVersion, box.lblPbcoreVersionValue})
      QVERIFY2(line->height() >= line->sizeHint().height(), qPrintable(line->objectName()));
  }

  void aboutBoxWithoutLinkLineOrItsSettingOrItsLibrary() {
    TestFolder folder;
    ScriptMessageBoxes();
    WriteAboutTexts(folder, "");
    // With this variant the link line's label and value are hidden, yet both are still filled, as
    // the text checks below show.
    Globals().OemVariant = 100;
    AboutContext context = BuiltContext();
    context.appPath = folder.Path();  // no link library here
    AboutForm box(context);
    QCOMPARE(box.lblVersionQVMLINK->text(), QStringLiteral("Link (language)"));
    // The placeholder shown when the link library is not found under appPath.
    QCOMPARE(box.lvlQVMLINKVersionNumber->text(), QStringLiteral("???"));
    QVERIFY(box.lblVersionQVMLINK->isHidden());
    QVERIFY(box.lvlQVMLINKVersionNumber->isHidden());
    QVERIFY(!box.lblVersionValue->isHidden());
    QVERIFY(!box.lblPbcoreVersionValue->isHidden());
    // No picture file: the picture stays empty, the rest is filled.
    QVERIFY(box.Image1->pixmap().isNull());
    QCOMPARE(box.lblVersion->text(), QStringLiteral("Program"));
  }

  // No language document is written or loaded here, so the captions must be those of the design.
  void aboutBoxKeepsDesignTextsWithoutALanguage() {
    TestFolder folder;
    ScriptMessageBoxes();
    AboutForm box(BuiltContext());
    QCOMPARE(box.lblVersion->text(), QStringLiteral("Version: "));
    QCOMPARE(box.lblVersionQVMLINK->text(), QStringLiteral("QVMLINK.Dll-Version:"));
    QCOMPARE(box.lblPbcoreVersion->text(), QStringLiteral("PBCORE.DLL-Version:"));
    QCOMPARE(box.cmdOK->text(), QStringLiteral("OK"));
  }

  void aboutBoxPlacement_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("position");
    const QSize screen(19200, 14400);
    // Box 7560 x 5415 twips.
    QTest::newRow("main at the top left") << QRect(0, 0, 12000, 9000) << QPoint(6000 - 3780, 4500 - 2707);
    // Main's left and top count one and a half times: 12000 / 2 + 1000 / 2 + 1000 = 7500, less
    // half the box, 3780, gives 3720. Down the screen 4500 + 1000 + 2000 - 2707 gives 4793, where
    // 2707 is 5415 / 2 rounded down.
    QTest::newRow("half the main top lower")
        << QRect(1000, 2000, 12000, 9000) << QPoint(6500 + 1000 - 3780, 5500 + 2000 - 2707);
    // Unlimited, the top would be 4500 + 4500 + 9000 - 2707 = 15293, below the 14400 of the
    // screen. It is pulled up to leave 100 twips under the box: 8885.
    QTest::newRow("low on the screen") << QRect(0, 9000, 12000, 9000) << QPoint(2220, 14400 - 5415 - 100);
    // Only the top is held at 0. The left, 500 - 3780 = -3280, stays negative.
    QTest::newRow("above the screen") << QRect(0, -9000, 1000, 1000) << QPoint(-3280, 0);
    // The left would be 6000 + 6000 + 12000 - 3780 = 20220, past the screen's 19200, and is
    // limited to 11540.
    QTest::newRow("right of the screen") << QRect(12000, 0, 12000, 9000) << QPoint(19200 - 7560 - 100, 1793);
  }
  void aboutBoxPlacement() {
    QFETCH(QRect, main);
    QFETCH(QPoint, position);
    QCOMPARE(AboutBoxPosition(main, QSize(7560, 5415), QSize(19200, 14400)), position);
  }

  void aboutBoxClosesWithOkAndIsGone() {
    TestFolder folder;
    ScriptMessageBoxes();
    // Becomes null by itself when the window is destroyed, which a plain pointer could not show.
    QPointer<QWidget> seen;
    const auto answer = WhenModal([&](QWidget* modal) {
      seen = modal;
      QVERIFY(qobject_cast<AboutForm*>(modal) != nullptr);
      static_cast<AboutForm*>(modal)->cmdOK->click();
    });
    AboutForm::ShowModal(nullptr);
    // No event loop runs at this point, so a deletion that was put off has to be delivered by hand
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull());
  }

  void loadNotesAreListedInDeliveryOrder() {
    TestFolder folder;
    ScriptMessageBoxes();
    WriteAboutTexts(folder, "");
    QStringList listed;
    QString caption;
    QString text;
    QString button;
    // The texts are copied out while the window is up, since the checks come after ShowMessages
    // has returned.
    const auto answer = WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<LoadInfo*>(modal);
      QVERIFY(window != nullptr);
      for (int i = 0; i < window->LoadInfoList->count(); ++i) listed << window->LoadInfoList->item(i)->text();
      caption = window->windowTitle();
      text = window->StaticText->text();
      button = window->cmdOK->text();
    });
    QVERIFY(LoadInfo::ShowMessages({"first", "second", "third"}));
    QCOMPARE(listed, QStringList({"first", "second", "third"}));
    // The window around the notes speaks the program's language.
    QCOMPARE(caption, QStringLiteral("Loaded"));
    QCOMPARE(text, QStringLiteral("Notes:"));
    QCOMPARE(button, QStringLiteral("Fine"));
    // No notes: no window.
    QVERIFY(!LoadInfo::ShowMessages({}));
    // The notes of a catalog change come of no load: the window says what
    // they came of.
    listed.clear();
    // The first timer fired once and is spent, so the second window needs its own.
    const auto again = WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<LoadInfo*>(modal);
      QVERIFY(window != nullptr);
      for (int i = 0; i < window->LoadInfoList->count(); ++i) listed << window->LoadInfoList->item(i)->text();
      caption = window->windowTitle();
      text = window->StaticText->text();
    });
    QVERIFY(LoadInfo::ShowMessages({"changed"}, nullptr, NotesOccasion::CatalogChange));
    QCOMPARE(listed, QStringList({"changed"}));
    QCOMPARE(caption, QStringLiteral("Catalog changed"));
    QCOMPARE(text, QStringLiteral("Brought in line:"));
    QVERIFY(!LoadInfo::ShowMessages({}, nullptr, NotesOccasion::CatalogChange));
  }

  // A note names where it stands and what changed, often wider than the list:
  // it wraps at the list's width and reads whole without scrolling sideways.
  void aLongNoteWrapsWithinTheList() {
    TestFolder folder;
    ScriptMessageBoxes();
    WriteAboutTexts(folder, "");
    const QString note = QStringLiteral(
        "master system 2 (BusNo 1), station 4, module 1, input tag 1 \"Level\": another tag of the project has "
        "this name; it is named \"Level_4\" now");
    int rowHeight = 0;
    int lineHeight = 0;
    int rowWidth = 0;
    int listWidth = 0;
    // Starts as true so that the test fails if the callback never runs. The sizes alone would pass
    // then, as 0 >= 2 * 0 and 0 <= 0 both hold.
    bool sideways = true;
    const auto answer = WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<LoadInfo*>(modal);
      QVERIFY(window != nullptr);
      QListWidget* list = window->LoadInfoList;
      // Lets the pending layout events run, so that the row is measured at its final width.
      QTest::qWait(20);
      const QRect row = list->visualItemRect(list->item(0));
      rowHeight = row.height();
      rowWidth = row.width();
      lineHeight = list->fontMetrics().height();
      listWidth = list->viewport()->width();
      sideways = list->horizontalScrollBar()->isVisible();
    });
    QVERIFY(LoadInfo::ShowMessages({note, QStringLiteral("short")}));
    // A row at least two text lines high proves that the note was wrapped and not cut.
    QVERIFY2(rowHeight >= 2 * lineHeight, qPrintable(QStringLiteral("row %1, line %2").arg(rowHeight).arg(lineHeight)));
    QVERIFY(rowWidth <= listWidth);
    QVERIFY(!sideways);
  }

  // Many or long notes: the user pulls the window larger, and the list takes
  // what is gained; the text stays across the top, OK centred at the bottom.
  // The window never gets smaller than its design.
  void theLoadNotesWindowCanBeResized() {
    TestFolder folder;
    ScriptMessageBoxes();
    WriteAboutTexts(folder, "");
    QSize first, least, grown;
    QRect listFirst, listGrown, okGrown, textGrown;
    const auto answer = WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<LoadInfo*>(modal);
      QVERIFY(window != nullptr);
      first = window->size();
      least = window->minimumSize();
      listFirst = window->LoadInfoList->geometry();
      window->resize(first + QSize(300, 200));
      // Delivers the layout work that follows the resize before the geometry is read.
      QCoreApplication::processEvents();
      grown = window->size();
      listGrown = window->LoadInfoList->geometry();
      okGrown = window->cmdOK->geometry();
      textGrown = window->StaticText->geometry();
      // Asks for less than the design size; the window is expected to stay at its first size.
      window->resize(first - QSize(100, 100));
      QCoreApplication::processEvents();
      least = window->size();
    });
    QVERIFY(LoadInfo::ShowMessages({"first", "second"}));
    QCOMPARE(grown, first + QSize(300, 200));
    QCOMPARE(listGrown.size(), listFirst.size() + QSize(300, 200));
    QCOMPARE(listGrown.topLeft(), listFirst.topLeft());
    QVERIFY(okGrown.top() > listGrown.bottom());
    // Allows two pixels for the rounding of halves.
    QVERIFY(qAbs(okGrown.center().x() - grown.width() / 2) <= 2);
    QVERIFY(grown.height() - okGrown.bottom() < okGrown.height());
    QCOMPARE(textGrown.width(), listGrown.width());
    QCOMPARE(least, first);
  }

  void noExplanatoryTextNoWindow() {
    TestFolder folder;
    ScriptMessageBoxes();
    folder.WriteLanguage(QStringLiteral("English"), "<CmdOk>OK</CmdOk>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    bool shown = false;
    // Armed before the call, so that an unwanted window would be recorded and closed instead of
    // blocking the test. If none comes, the timer fires harmlessly during the wait below.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        shown = true;
        modal->close();
      }
    });
    guard.start(0);
    QVERIFY(!LoadInfo::ShowMessages({"note"}));
    QTest::qWait(5);
    QVERIFY(!shown);
  }

  void engineNotesAreTakenUntilTheEngineHasNoMore() {
    int calls = 0;
    // An empty answer lets the call go on to the engine; a number takes the place of its result.
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) != "PBCORE_LoadXML_GetLoadInfo") return std::nullopt;
      ++calls;
      // Result 0 delivers a note and 1 says there are no more. Three notes therefore take four
      // calls.
      if (calls > 3) return 1;
      // The note ends at its NUL; the blanks after it are not part of it.
      std::string note = "note " + std::to_string(calls);
      PbcoreText* t = PbCore::Instance().Transfer();
      // The extra byte copies the terminating NUL, which marks where the note ends in the transfer
      // buffer.
      std::memcpy(t->data, note.c_str(), note.size() + 1);
      return 0;
    });
    QCOMPARE(LoadInfo::EngineLoadMessages(), QStringList({"note 1", "note 2", "note 3"}));
    QCOMPARE(calls, 4);
  }

  void hoverHelpWindow() {
    frmHelp help;
    QCOMPARE(help.palette().color(QPalette::Window), QColor(255, 255, 128));
    QCOMPARE(help.Label1->palette().color(QPalette::Window), QColor(255, 255, 128));
    QCOMPARE(help.Label1->pos(), QPoint(1, 0));
    QCOMPARE(help.Label1->text(), QStringLiteral("Label1"));
    help.SetCaption(QStringLiteral("A much longer hover text for the scan table"));
    // Setting the caption must also resize the label to the new text.
    QCOMPARE(help.Label1->size(), help.Label1->sizeHint());
    QVERIFY(help.windowTitle().isEmpty());
  }
};

QTEST_MAIN(InfoWindowsTest)
#include "test_infowindows.moc"
