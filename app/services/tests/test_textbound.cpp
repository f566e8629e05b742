// The room of the text boxes that edit a text of the project: a line box
// keeps to it by its maximum length, a multi-line box by the one filter that
// refuses, by every route a text comes by, what would make its text longer
// (a line break counting as two where the project keeps CR LF) and says so.
// A stored text longer than a box's typing limit is shown whole up to the
// bound of every text of the project.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "TestFolder.h"
#include "TextRoutes.h"
#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TextBound.h"
#include "services/TrellanXml.h"

using namespace text_routes;

namespace {

enum class Box { Line, MultiLine };

// Room of the boxes of the table: "Motor" and three more characters.
constexpr int kRoom = 8;

std::unique_ptr<QWidget> MakeBox(Box kind) {
  if (kind == Box::Line) {
    auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
    BoundTextBox(box.get(), kRoom);
    return box;
  }
  auto box = std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
  BoundTextBox(box.get(), kRoom, LineEnds::CrLf);
  return box;
}

// At the box's end, by the route.
void Add(QWidget* box, Route route, const QString& text) {
  PutAtEnd(box);
  Enter(box, route, text);
}

}  // namespace

class TextBoundTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

  // The room as the refusal names it.
  static QString RefusalFor(int room) { return QStringLiteral("At most %1.").arg(room); }

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorTextTooLong>At most %1.</ErrorTextTooLong>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  // Box × route: a text that fits the room arrives; one that does not never
  // makes the box's text longer than its room. A multi-line box refuses it
  // whole and says so once; a line box takes what its maximum length allows.
  void keepsToItsRoomByEveryRoute_data() {
    AddBoxRouteRows<Box>({{"line", Box::Line}, {"multi-line", Box::MultiLine}}, [](Box, Route) { return true; });
  }
  void keepsToItsRoomByEveryRoute() {
    QFETCH(int, box);
    QFETCH(int, route);
    if (!RouteAvailable(Route(route))) QSKIP("the window system has no selection to paste");
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    QVERIFY(ShowFocused(widget.get()));

    // Three characters fill the room.
    Add(widget.get(), Route(route), QStringLiteral(" |M|1"));
    QTRY_COMPARE(TextOf(widget.get()), QStringLiteral("Motor M1"));
    QVERIFY(boxes_->shown.isEmpty());

    // One more is too many.
    Add(widget.get(), Route(route), QStringLiteral("2"));
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor M1"));
    if (Box(box) == Box::Line) {
      QVERIFY(boxes_->shown.isEmpty());
      return;
    }
    QTRY_COMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.front().text, RefusalFor(kRoom));
    QCOMPARE(boxes_->shown.front().style, int(MsgInformation | MsgOkOnly));
    QCOMPARE(boxes_->shown.front().title, QStringLiteral("Error"));

    // A text that would overrun the room is refused whole, not cut.
    boxes_->shown.clear();
    auto* plain = qobject_cast<QPlainTextEdit*>(widget.get());
    plain->setPlainText(QStringLiteral("Motor"));
    Add(widget.get(), Route(route), QStringLiteral(" |M|1|2"));
    QTRY_COMPARE(boxes_->shown.size(), 1);
    // Typed, the keys that fit arrive before the one that does not.
    QCOMPARE(TextOf(widget.get()), Route(route) == Route::Typed ? QStringLiteral("Motor M1") : QStringLiteral("Motor"));
  }

  // The project keeps a line break of a comment as CR LF: in such a box it
  // takes two characters of the room, by a key as by a paste; a selection
  // that a text replaces gives its room back, a drop (which lands beside the
  // selection) does not.
  void lineBreaksAndSelections() {
    QPlainTextEdit box(QStringLiteral("Motor"));
    BoundTextBox(&box, kRoom, LineEnds::CrLf);
    box.show();
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QVERIFY(boxes_->shown.isEmpty());
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QCOMPARE(boxes_->shown.size(), 2);
    // A pasted CR LF is one line break of the box, two characters.
    QApplication::clipboard()->setText(QStringLiteral("\r\n"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QTest::keyClicks(&box, QStringLiteral("A"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\nA"));

    // Selected, "Motor" makes room for a paste of eight.
    boxes_->shown.clear();
    box.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Pump\r\nP1"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Pump\nP1"));
    QVERIFY(boxes_->shown.isEmpty());
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.toPlainText(), QStringLiteral("x"));

    // A box kept with its own line breaks counts each as one.
    QPlainTextEdit single;
    BoundTextBox(&single, 3, LineEnds::Single);
    single.show();
    single.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(&single, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(single.toPlainText(), QStringLiteral("a\nb"));
  }

  // Deleting, moving and Tab out of a full box work as ever.
  void aFullBoxStillEdits() {
    QWidget window;
    auto* box = new QPlainTextEdit(QStringLiteral("Motor M1"), &window);
    box->setTabChangesFocus(true);
    BoundTextBox(box, kRoom, LineEnds::CrLf);
    auto* next = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor "));
    QTest::keyClicks(box, QStringLiteral("P1"));
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QVERIFY(boxes_->shown.isEmpty());
  }

  // A text of the project is shown whole, beyond the typing limit, up to
  // the bound; a shorter one leaves the typing limit as the room.
  void showWholeUpToTheBound() {
    QLineEdit line;
    ShowWhole(&line, QStringLiteral("A name longer than forty characters, as a file held it"), 40);
    QCOMPARE(line.text(), QStringLiteral("A name longer than forty characters, as a file held it"));
    ShowWhole(&line, QStringLiteral("Pump"), 40);
    QCOMPARE(line.maxLength(), 40);
    const QString beyond(PBCORE_TEXT_BOUND + 5, QLatin1Char('n'));
    ShowWhole(&line, beyond, 40);
    QCOMPARE(line.text(), beyond.left(PBCORE_TEXT_BOUND));
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);
    BoundTextBox(&line, 1 << 20);
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);

    QPlainTextEdit plain;
    ShowWhole(&plain, QStringLiteral("a\nb"), 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), QStringLiteral("a\nb"));
    // Cut where the project's characters reach the bound: a line break
    // that would take the last character alone is left out.
    const QString comment = QString(PBCORE_TEXT_BOUND - 1, QLatin1Char('c')) + QStringLiteral("\nd");
    ShowWhole(&plain, comment, 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), QString(PBCORE_TEXT_BOUND - 1, QLatin1Char('c')));
  }
};

QTEST_MAIN(TextBoundTest)
#include "test_textbound.moc"
