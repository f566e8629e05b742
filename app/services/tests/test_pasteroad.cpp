// Every paste into a text box takes one road: the clipboard's text (or the
// selection's, or a foreign drop's) is read once, made over by the box's own
// paste rule, judged as so made by every rule, and inserted by the road
// itself. The box's own
// data-object paste, which reads the clipboard's data a second time, is never
// reached: with an empty clipboard, with data that holds no text and with
// text, whatever route the paste comes by.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "CountedClipboardData.h"
#include "TestFolder.h"
#include "TextRoutes.h"
#include "services/InPlaceEditor.h"
#include "services/KeyFilters.h"
#include "services/Latin1TextGuard.h"
#include "services/MessageBoxes.h"
#include "services/TextBound.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

using namespace text_routes;
using namespace counted_clipboard;

namespace {

enum class Box { Line, Plain, Rich, Validating, Number, Bound, InPlace, Short };

struct MadeBox {
  std::unique_ptr<QWidget> widget;
  std::unique_ptr<InPlaceEditor> editor;
};

MadeBox Make(Box kind) {
  MadeBox made;
  switch (kind) {
    case Box::Line:
      made.widget = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
      break;
    case Box::Plain:
      made.widget = std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
      break;
    case Box::Rich: {
      auto rich = std::make_unique<QTextEdit>();
      rich->setPlainText(QStringLiteral("Motor"));
      made.widget = std::move(rich);
      break;
    }
    case Box::Validating: {
      auto box = std::make_unique<ValidatingLineEdit>();
      box->setText(QStringLiteral("Motor"));
      // The box's own rule: the first character only.
      box->PasteFilter = [](const QString& text) { return text.left(1); };
      made.widget = std::move(box);
      break;
    }
    case Box::Number: {
      auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
      InstallKeyFilter(box.get(), KeyFilterKind::Number);
      made.widget = std::move(box);
      break;
    }
    case Box::Bound: {
      auto box = std::make_unique<QPlainTextEdit>();
      ShowWhole(box.get(), QStringLiteral("Motor"), 8, LineEnds::Single);
      made.widget = std::move(box);
      break;
    }
    case Box::Short: {
      auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
      box->setMaxLength(8);
      made.widget = std::move(box);
      break;
    }
    case Box::InPlace: {
      auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
      made.editor = std::make_unique<InPlaceEditor>(box.get());
      made.editor->RefuseChar = [](QChar ch) { return ch == QLatin1Char('x'); };
      made.widget = std::move(box);
      break;
    }
  }
  return made;
}

// What a paste of "12" leaves in each box: the box's rule applied.
QString Pasted12(Box kind) {
  return kind == Box::Validating ? QStringLiteral("Motor1") : QStringLiteral("Motor12");
}

// The boxes with a paste rule of their own, empty, as the windows make them:
// a number box of three characters (a station address), a hexadecimal one,
// an in-place editor of a number cell, a name and a comment.
enum class Kind { Number, Hex, NumberCell, Name, Comment };

MadeBox MakeEmpty(Kind kind) {
  MadeBox made;
  switch (kind) {
    case Kind::Number: {
      auto box = std::make_unique<ValidatingLineEdit>();
      box->setMaxLength(3);
      box->KeyPress = [](int16_t& key) { NumberPressed(key); };
      TakesTypedCharactersOnly(box.get(), KeyFilterKind::Number);
      made.widget = std::move(box);
      break;
    }
    case Kind::Hex: {
      auto box = std::make_unique<QLineEdit>();
      box->setMaxLength(4);
      InstallKeyFilter(box.get(), KeyFilterKind::HexValue);
      made.widget = std::move(box);
      break;
    }
    case Kind::NumberCell: {
      auto box = std::make_unique<QLineEdit>();
      box->setMaxLength(3);
      TakesTypedCharactersOnly(box.get(), KeyFilterKind::Number);
      made.editor = std::make_unique<InPlaceEditor>(box.get());
      made.editor->RefuseChar = [](QChar ch) { return !ch.isDigit(); };
      made.widget = std::move(box);
      break;
    }
    case Kind::Name: {
      auto box = std::make_unique<QLineEdit>();
      ShowWhole(box.get(), QString(), 8);
      made.widget = std::move(box);
      break;
    }
    case Kind::Comment: {
      auto box = std::make_unique<QPlainTextEdit>();
      ShowWhole(box.get(), QString(), 8, LineEnds::CrLf);
      made.widget = std::move(box);
      break;
    }
  }
  return made;
}

bool TakesNumber(Kind kind) {
  return kind == Kind::Number || kind == Kind::Hex || kind == Kind::NumberCell;
}

}  // namespace

class PasteRoadTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorOnlyLatin1>Latin-1 only.</ErrorOnlyLatin1>"
                          "<ErrorOnlyNumerical>Only numbers.</ErrorOnlyNumerical>"
                          "<ErrorTextTooLong>At most %1.</ErrorTextTooLong>"
                          "<ErrorOnlyHexValue>Only hexadecimal values.</ErrorOnlyHexValue>"
                          "<ErrorNulCharacter>No NUL.</ErrorNulCharacter>"
                          "<ErrorLineBreakInLine>One line only.</ErrorLineBreakInLine>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    InstallLatin1TextGuard();
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() {
    SetMessageBoxHandler(nullptr);
    TextInputFilter::SetSelectionSource(nullptr);
  }

  // Box × route × what the clipboard holds: nothing goes in but the text the
  // road read once and the box's rule made of it, and the data is never asked
  // what it holds (the toolkit's own paste asks that first).
  void everyPasteReadsTheTextOnce_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("clip");
    const std::pair<const char*, Box> boxes[] = {{"line", Box::Line},
                                                 {"multi-line", Box::Plain},
                                                 {"rich", Box::Rich},
                                                 {"validating", Box::Validating},
                                                 {"number", Box::Number},
                                                 {"bounded", Box::Bound},
                                                 {"in-place editor", Box::InPlace}};
    const std::pair<const char*, Clip> clips[] = {
        {"empty", Clip::Empty}, {"no text", Clip::NoText}, {"text", Clip::Text}};
    for (const auto& [boxName, box] : boxes) {
      for (const NamedRoute& r : kRoutes) {
        if (r.route == Route::Typed || r.route == Route::InputMethod) continue;
        // A validating box takes no drop and no paste of the middle button.
        if (box == Box::Validating && (r.route == Route::Drop || r.route == Route::MiddleButton)) continue;
        // An open in-place editor has no context menu (its paste would pass
        // the window's check).
        if (box == Box::InPlace && r.route == Route::ContextMenu) continue;
        for (const auto& [clipName, clip] : clips) {
          QTest::newRow(qPrintable(
              QStringLiteral("%1, %2, %3").arg(QLatin1String(boxName), QLatin1String(r.name), QLatin1String(clipName))))
              << int(box) << int(r.route) << int(clip);
        }
      }
    }
  }
  void everyPasteReadsTheTextOnce() {
    QFETCH(int, box);
    QFETCH(int, route);
    QFETCH(int, clip);
    const int oneRead = AsksOfOneRead(Clip(clip));
    MadeBox made = Make(Box(box));
    QWidget* widget = made.widget.get();
    QVERIFY(ShowFocused(widget));
    if (made.editor) made.editor->Open();
    PutAtEnd(widget);
    const QString text = QStringLiteral("12");
    const QString expected = Clip(clip) == Clip::Text ? Pasted12(Box(box)) : QStringLiteral("Motor");

    switch (Route(route)) {
      case Route::PasteKey:
      case Route::ShiftInsert:
      case Route::ContextMenu: {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        if (CountedData* data = MakeData(Clip(clip), text)) clipboard->setMimeData(data);
        reads = {};
        if (Route(route) == Route::ContextMenu)
          // The data asks of building the menu (the toolkit enables the
          // entry by them) are not the paste's. Enabled or not as the
          // toolkit decides, the entry is chosen.
          ContextMenuPaste(widget, [](QAction& paste) {
            reads = {};
            paste.setEnabled(true);
          });
        else
          QTest::keyClick(widget, Route(route) == Route::PasteKey ? Qt::Key_V : Qt::Key_Insert,
                          Route(route) == Route::PasteKey ? Qt::ControlModifier : Qt::ShiftModifier);
        // Data without text is refused when the drag enters; with text it
        // is read once.
        if (Clip(clip) == Clip::Text) QCOMPARE(reads.textAsks, oneRead);
        break;
      }
      case Route::MiddleButton: {
        // The window system's selection, stood in for: read once.
        int selectionReads = 0;
        const QString selection = Clip(clip) == Clip::Text ? text : QString();
        TextInputFilter::SetSelectionSource([&] {
          ++selectionReads;
          return selection;
        });
        MiddleReleaseSeen release(MouseTarget(widget));
        reads = {};
        QTest::mouseClick(MouseTarget(widget), Qt::MiddleButton, {}, EndPoint(widget));
        QCOMPARE(selectionReads, 1);
        QVERIFY(!release.seen);
        break;
      }
      case Route::Drop: {
        std::unique_ptr<CountedData> data(MakeData(Clip(clip), text));
        if (data == nullptr) data = std::make_unique<CountedData>();
        // A drop from another program: the drag's data is not the program's own.
        Drop(widget, *data, [] { reads = {}; });
        // Data without text is refused when the drag enters; with text it
        // is read once.
        if (Clip(clip) == Clip::Text) QCOMPARE(reads.textAsks, oneRead);
        break;
      }
      default:
        QFAIL("no such route");
    }
    QCOMPARE(reads.formatAsks, 0);
    ROUTE_COMPARE(Route(route), TextOf(widget), expected);
    QVERIFY(boxes_->shown.isEmpty());
  }

  // A text a rule refuses, pasted by key: told once, nothing of it goes in,
  // and the clipboard's data is read once all the same.
  void aRefusedPasteIsToldAndReadOnce_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");
    QTest::newRow("beyond Latin-1") << int(Box::Plain) << QStringLiteral("日本") << QStringLiteral("Latin-1 only.");
    QTest::newRow("not a number") << int(Box::Number) << QStringLiteral("1a") << QStringLiteral("Only numbers.");
    QTest::newRow("past the room") << int(Box::Bound) << QStringLiteral("1234") << QStringLiteral("At most 8.");
    // The toolkit would cut it at the box's maximum length.
    QTest::newRow("past the maximum length")
        << int(Box::Short) << QStringLiteral("1234") << QStringLiteral("At most 8.");
  }
  void aRefusedPasteIsToldAndReadOnce() {
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, told);
    const int oneRead = AsksOfOneRead(Clip::Text);
    MadeBox made = Make(Box(box));
    QVERIFY(ShowFocused(made.widget.get()));
    PutAtEnd(made.widget.get());
    QApplication::clipboard()->setMimeData(MakeData(Clip::Text, text));
    reads = {};
    QTest::keyClick(made.widget.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(reads.textAsks, oneRead);
    QCOMPARE(reads.formatAsks, 0);
    QCOMPARE(TextOf(made.widget.get()), QStringLiteral("Motor"));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.first().text, told);
  }

  // Box kind × what the copied text holds around or within it × route: the
  // box's paste rule makes its text first (a one-line box drops the line end
  // at the end, a box that takes a number the blanks around it), and every
  // rule, the room among them, judges what would go in. A number copied
  // with its line end or blanks fits a box of three characters; a line break
  // within the text finds no place in a one-line box, and a NUL none in any
  // box: each refused with its word.
  void whatGoesInIsWhatTheBoxsRuleMakes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("told");
    const std::pair<const char*, Kind> kinds[] = {{"number", Kind::Number},
                                                  {"hexadecimal", Kind::Hex},
                                                  {"number cell", Kind::NumberCell},
                                                  {"name", Kind::Name},
                                                  {"comment", Kind::Comment}};
    const std::pair<const char*, Route> routes[] = {{"Ctrl+V", Route::PasteKey}, {"drop", Route::Drop}};
    const QString none;
    const QString oneLine = QStringLiteral("One line only.");
    for (const auto& [kindName, kind] : kinds) {
      const bool number = TakesNumber(kind);
      const bool multiLine = kind == Kind::Comment;
      struct Case {
        const char* name;
        QString text, expected, told;
      };
      const Case cases[] = {
          {"line end", QStringLiteral("125\n"), multiLine ? QStringLiteral("125\n") : QStringLiteral("125"), none},
          {"CR LF", QStringLiteral("125\r\n"), multiLine ? QStringLiteral("125\n") : QStringLiteral("125"), none},
          {"CR", QStringLiteral("125\r"), multiLine ? QStringLiteral("125\n") : QStringLiteral("125"), none},
          {"blanks around", QStringLiteral(" 125 "), number ? QStringLiteral("125") : QStringLiteral(" 125 "), none},
          {"blanks and line end", QStringLiteral(" 125 \r\n"),
           number      ? QStringLiteral("125")
           : multiLine ? QStringLiteral(" 125 \n")
                       : QStringLiteral(" 125 "),
           none},
          {"inner line break", QStringLiteral("12\n5"), multiLine ? QStringLiteral("12\n5") : QString(),
           multiLine ? none : oneLine},
          {"inner CR LF", QStringLiteral("12\r\n5\r\n"), multiLine ? QStringLiteral("12\n5\n") : QString(),
           multiLine ? none : oneLine},
          {"NUL", QStringLiteral("12") + QChar(u'\0') + QStringLiteral("5"), QString(), QStringLiteral("No NUL.")},
          {"NUL at the end", QStringLiteral("125") + QChar(u'\0'), QString(), QStringLiteral("No NUL.")},
          // Judged by the room once made: four digits do not fit.
          {"too long once made", QStringLiteral(" 1234 \n"),
           kind == Kind::Hex ? QStringLiteral("1234")
           : number          ? QString()
           : multiLine       ? QStringLiteral(" 1234 \n")
                             : QStringLiteral(" 1234 "),
           kind == Kind::Number || kind == Kind::NumberCell ? QStringLiteral("At most 3.") : none},
      };
      for (const auto& [routeName, route] : routes) {
        // A validating box takes no drop.
        if (kind == Kind::Number && route == Route::Drop) continue;
        for (const Case& c : cases) {
          QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(QLatin1String(kindName), QLatin1String(c.name), QLatin1String(routeName))))
              << int(kind) << int(route) << c.text << c.expected << c.told;
        }
      }
    }
  }
  void whatGoesInIsWhatTheBoxsRuleMakes() {
    QFETCH(int, kind);
    QFETCH(int, route);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, told);
    MadeBox made = MakeEmpty(Kind(kind));
    QWidget* widget = made.widget.get();
    QVERIFY(ShowFocused(widget));
    if (made.editor) made.editor->Open();
    Enter(widget, Route(route), text);
    ROUTE_COMPARE(Route(route), TextOf(widget), expected);
    ROUTE_COMPARE(Route(route), boxes_->shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) QCOMPARE(boxes_->shown.first().text, told);
  }

  // An input method's text is judged as a paste's is: a NUL nowhere, a line
  // break in no one-line box.
  void anInputMethodsTextIsJudgedAlike_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("told");
    QTest::newRow("name, NUL") << int(Kind::Name) << QStringLiteral("1") + QChar(u'\0') << QString()
                               << QStringLiteral("No NUL.");
    QTest::newRow("comment, NUL") << int(Kind::Comment) << QStringLiteral("1") + QChar(u'\0') << QString()
                                  << QStringLiteral("No NUL.");
    QTest::newRow("name, line break") << int(Kind::Name) << QStringLiteral("1\n2") << QString()
                                      << QStringLiteral("One line only.");
    QTest::newRow("comment, line break") << int(Kind::Comment) << QStringLiteral("1\n2") << QStringLiteral("1\n2")
                                         << QString();
  }
  void anInputMethodsTextIsJudgedAlike() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, told);
    MadeBox made = MakeEmpty(Kind(kind));
    QVERIFY(ShowFocused(made.widget.get()));
    Enter(made.widget.get(), Route::InputMethod, text);
    QCOMPARE(TextOf(made.widget.get()), expected);
    QCOMPARE(boxes_->shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) QCOMPARE(boxes_->shown.first().text, told);
  }

  // The in-place editor's check: a refused character leaves nothing behind,
  // line breaks of a copied cell are left out, as typed.
  void theInPlaceEditorsCheckIsTheBoxsRule() {
    MadeBox made = Make(Box::InPlace);
    QVERIFY(ShowFocused(made.widget.get()));
    made.editor->Open();
    PutAtEnd(made.widget.get());
    QApplication::clipboard()->setText(QStringLiteral("1x"));
    QTest::keyClick(made.widget.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(TextOf(made.widget.get()), QStringLiteral("Motor"));
    QApplication::clipboard()->setText(QStringLiteral("12\r\n"));
    QTest::keyClick(made.widget.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(TextOf(made.widget.get()), QStringLiteral("Motor12"));
  }
};

QTEST_MAIN(PasteRoadTest)
#include "test_pasteroad.moc"
