// Every paste into a text box takes one road: the clipboard's text (or the
// selection's, or a foreign drop's) is read once, judged by every rule and by
// the box's own paste rule, and inserted by the road itself. The box's own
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
#include "Patience.h"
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
    QTRY_COMPARE_WITH_TIMEOUT(TextOf(widget), expected, kPatience);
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
